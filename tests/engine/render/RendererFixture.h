#pragma once
// A World with a render system, a 100x200 screen and a private content folder, for the tests
// of cameras and renderers. The main camera looks at the origin with 10 pixels per unit, so
// world (0, 0) is screen pixel (50, 100) and one unit is ten pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace Engine::RenderTesting {

inline constexpr int SCREEN_W = 100;
inline constexpr int SCREEN_H = 200;

class RendererFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the content folder (folders made as needed).
    void Write(const std::string& contentPath, const std::string& bytes);
    // A square SVG of `pixels` per side filled with `fill`.
    static std::string SquareSvg(const std::string& fill, int pixels = 10);

    Camera& MakeCamera(Vec3 position = {0, 0, -10}, float orthographicSize = 10,
                       Color background = {1, 1, 1, 1}, const std::string& name = "Main Camera");
    // Renders one frame through the frame loop.
    void Frame() { world->Step(); }
    // A screen pixel counted from the top-left corner.
    Color ScreenAt(int x, int yFromTop) const;

    std::filesystem::path content;
    std::unique_ptr<World> world;
    RenderSystem* render = nullptr;

private:
    bool console_ = true;
};

}  // namespace Engine::RenderTesting
