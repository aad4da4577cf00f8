/*
 * Reaches the world's render system to switch screen drawing on or off, then reads the last screen
 * back, either as a PNG or as a hash. Both readers treat a missing render system or an empty
 * picture as nothing rendered, so ConfigureRendering has to come before the frames whose screen is
 * wanted. Loading a scene from disk stands apart from this and only prepares what those frames
 * will show.
 */
#include "host/inkstory/Screenshot.h"

#include <functional>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/PixelView.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneLoader.h"

namespace Host {

void ConfigureRendering(Engine::World& world, bool window, bool screenshot) {
    Engine::RenderSystem::Of(world).SetScreenRendering(window || screenshot);
}

bool WriteScreenshot(Engine::World& world, const std::filesystem::path& file) {
    const Engine::RenderSystem* render = world.FindSubsystem<Engine::RenderSystem>();
    if (!render || render->screen().isEmpty()) {
        Engine::Log::Error("No screenshot written to '" + file.string() +
                           "': no frame was rendered (run at least one frame)");
        return false;
    }
    std::error_code ec;
    // The error code overload does not throw; a folder that cannot be made is left to show up as a
    // failed save.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!Engine::SavePngFile(render->screen(), file.string(), Engine::PngCompression::fast)) return false;
    Engine::Log::Info("Screenshot of frame " + std::to_string(render->lastFrame().frame) +
                      " written to '" + file.string() + "'");
    return true;
}

uint64_t ScreenDigest(Engine::World& world) {
    const Engine::RenderSystem* render = world.FindSubsystem<Engine::RenderSystem>();
    if (!render) return 0;
    const Engine::PixelView view = Engine::ViewPixels(render->screen());
    if (!view) return 0;
    // A row 100 pixels wide counts 100 bytes in r8 and 400 in any other format.
    const size_t rowBytes = static_cast<size_t>(view.width) * (view.format == Engine::PictureFormat::r8 ? 1 : 4);
    uint64_t digest = 14695981039346656037ull;
    for (int y = 0; y < view.height; ++y) {
        // Row by row: the padding at the end of each row is not part of the picture.
        std::string_view row(reinterpret_cast<const char*>(view.data) + static_cast<size_t>(y) * view.stride, rowBytes);
        // Multiplying after each row makes the order of rows matter. The algorithm behind
        // std::hash belongs to the standard library, so compare digests only between builds that
        // use the same one.
        digest = (digest ^ std::hash<std::string_view>{}(row)) * 1099511628211ull;
    }
    return digest;
}

std::vector<std::string> LoadSceneFileAsActive(Engine::World& world,
                                               const std::filesystem::path& file) {
    // Checked before a scene is created, so a missing file leaves the world as it was.
    if (!std::filesystem::is_regular_file(file)) {
        const std::string error = "The scene file '" + file.string() + "' does not exist";
        Engine::Log::Error(error);
        return {error};
    }
    Engine::Scene& scene = world.CreateScene(file.stem().string(), file.string());
    // The scene becomes active before its file is read, and nothing here removes it again when the
    // load reports errors.
    world.SetActiveScene(&scene);
    Engine::SceneLoadOptions options;
    options.contentFolder = Engine::Paths::AssetsFolder();
    options.label = file.string();
    return Engine::LoadSceneFile(scene, file, options).errors;
}

}  // namespace Host
