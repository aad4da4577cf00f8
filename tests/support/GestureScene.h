#pragma once
// The draw scene of the canvas tests with a gesture level on it: the free-drawing recogniser
// reading the board, a spawner of creatures (a switched-off template in the scene, no types
// until the caller gives some) and the feedback. The scene's draw-and-guess game keeps the
// canvas stamping but hears no guesses. For the gesture tests and benchmarks.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/DrawScene.h"

namespace DrawAI {
class DrawingAI;
}
namespace InGame::Gestures {
struct GestureData;
class GestureFeedback;
class GestureSpawnManager;
}  // namespace InGame::Gestures

namespace TestSupport {

struct GestureScene : DrawScene {
    DrawAI::DrawingAI* ai = nullptr;
    InGame::Gestures::GestureSpawnManager* spawner = nullptr;
    InGame::Gestures::GestureFeedback* feedback = nullptr;

    // Makes the scene, with the model from the content folder, and runs its first frame.
    void BuildGestures();

    // A creature type that carries `word`, floating from (0, 4) to (0, -4) at `speed`.
    static std::shared_ptr<InGame::Gestures::GestureData> Type(const std::string& word, float speed);

    // One stroke through world points; the stamps are drawn before the finger lifts.
    void Stroke(const std::vector<Engine::Vec2>& points);
};

}  // namespace TestSupport
