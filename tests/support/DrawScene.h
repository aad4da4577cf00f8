#pragma once
// A draw-and-guess scene made in code, for the tests and benchmarks of the canvas: a canvas
// camera drawing into a 768-pixel render texture, the brush, the board, an optional HUD and the
// classifier, which loads "models/model_middle" from the assets folder when the scene starts.
// The geometry is the game's: brushSize 0.25, 32 canvas pixels per world unit.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/input/PointerEvents.h"

namespace Engine {
class TextLabel;
}
namespace DrawAI {
class DrawCanvas;
class Game;
class HUD;
class TensorModel;
}  // namespace DrawAI

namespace TestSupport {

struct DrawScene {
    static constexpr int BRUSH_LAYER = 30;
    static inline const Engine::Color BOARD{0, 0.23f, 0.18f, 1};

    std::unique_ptr<Engine::World> world;
    DrawAI::Game* game = nullptr;
    DrawAI::DrawCanvas* canvas = nullptr;
    DrawAI::HUD* hud = nullptr;
    Engine::TextLabel* label = nullptr;
    DrawAI::TensorModel* model = nullptr;

    // Makes the scene and runs its first frame (the model loads, the game begins).
    void Build(const std::string& target, bool withHud);

    // A pointer event at a world point (without an event system the position is the world point).
    static std::unique_ptr<Engine::PointerEventData> Pointer(Engine::Vec2 at, int id = 0);
};

}  // namespace TestSupport
