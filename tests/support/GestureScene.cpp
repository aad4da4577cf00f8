/*
 * Extends the drawing scene with gesture recognition in two stages: Build makes and starts the
 * canvas, model and game, then a second Construction scope adds the recogniser, spawner and
 * feedback. The recogniser shares the game's render and predict textures, so it reads what the
 * canvas draws. Stroke feeds it pointer events directly, without an input system.
 */
#include "tests/support/GestureScene.h"

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "game/doodle/DrawCanvas.h"
#include "game/doodle/DrawGame.h"
#include "game/doodle/DrawingAI.h"
#include "game/doodle/TensorModel.h"
#include "game/minigames/gesture/Gestures.h"
#include "tests/support/Construction.h"

namespace TestSupport {

using namespace InGame::Gestures;

void GestureScene::BuildGestures() {
    // Set before Build, because the model loads during the frame Build runs.
    Engine::Paths::SetAssetsFolder(std::filesystem::absolute("content"));
    Build("CustomItemName", false);
    model->OnPredictionReponseEvent.RemoveReceiver(game);
    Construction scene(*world);
    ai = Engine::GameObject::Create("Recogniser")->AddComponent<DrawAI::DrawingAI>();
    ai->canvasRenderer = canvas;
    ai->tensorModel = model;
    ai->renderTexture = game->renderTexture;
    ai->predictTexture = game->predictTexture;
    auto* creature = Engine::GameObject::Create("Smudge");
    creature->AddComponent<GestureGameItem>();
    creature->SetActive(false);
    spawner = Engine::GameObject::Create("Spawner")->AddComponent<GestureSpawnManager>();
    spawner->drawingAI = ai;
    spawner->gestureItemTemplate = Engine::ObjectTemplate::Of(creature);
    spawner->setCustomSpawnPoint = true;
    feedback = Engine::GameObject::Create("Feedback")->AddComponent<GestureFeedback>();
    feedback->spawnManager = spawner;
    scene.End();
    world->Step();
}

std::shared_ptr<GestureData> GestureScene::Type(const std::string& word, float speed) {
    auto type = std::make_shared<GestureData>();
    type->correctGestureWords = {word};
    type->gestureItemSpeed = speed;
    type->customSpawnPosition = {0, 4, 0};
    type->customTargetPosition = {0, -4, 0};
    return type;
}

// Needs at least one point, as front() and back() are read unchecked. The first point is sent both
// as the touch and as a drag: three points give one down, three drags, one frame and one up. Each
// event is destroyed at the end of its statement.
void GestureScene::Stroke(const std::vector<Engine::Vec2>& points) {
    ai->OnTouchDown(Pointer(points.front()).get());
    for (auto p : points) ai->OnTouchDrag(Pointer(p).get());
    world->Step();
    ai->OnTouchUp(Pointer(points.back()).get());
}

}  // namespace TestSupport
