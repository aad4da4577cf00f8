/*
 * Turns the engine's component callbacks into the game hooks, gated by runState. The BeginGame
 * here leaves the state IDLE, so the hooks stay silent until an override sets RUNNING.
 */
#include "game/minigame/BaseGame.h"

#include "engine/core/Time.h"
#include "engine/scene/Registry.h"

namespace BaseGame {

void BaseGame::Start() {
    // Set before BeginGame, whose override may switch to RUNNING; the other order would overwrite
    // that.
    runState = RunState::IDLE;
    BeginGame(false);
    // The frame end comes after every Update and LateUpdate of the frame.
    frameEndHandler_ = world().AddPhaseHandler(Engine::FramePhase::frameEnd, [this] {
        if (runState == RunState::RUNNING) LateUpdateGame(Engine::Time::deltaTime());
    });
}

void BaseGame::OnDestroy() {
    // The handler captures `this`, so it must not outlive the component; 0 means none is
    // registered.
    if (frameEndHandler_) world().RemovePhaseHandler(frameEndHandler_);
    frameEndHandler_ = 0;
}

void BaseGame::Update() {
    deltaTime = Engine::Time::deltaTime();
    if (runState == RunState::RUNNING) UpdateGame(deltaTime);
}

void BaseGame::FixedUpdate() {
    if (runState == RunState::RUNNING) FixedUpdateGame(Engine::Time::fixedDeltaTime());
}

void BaseGame::BeginGame(bool isRefresh) {
    deltaTime = Engine::Time::deltaTime();
}

void BaseGame::SetWin() {
    if (runState != RunState::RUNNING) return;
    // Changed before Cleanup, so an ending requested from inside Cleanup stops at the guard above.
    runState = RunState::WIN;
    Cleanup();
}

void BaseGame::SetLose() {
    if (runState != RunState::RUNNING) return;
    runState = RunState::LOSE;
    Cleanup();
}

}  // namespace BaseGame

namespace BaseGame {
INKSTORY_ENUM(RunState, "RunState", {"IDLE", RunState::IDLE}, {"RUNNING", RunState::RUNNING},
              {"WIN", RunState::WIN}, {"LOSE", RunState::LOSE});
}  // namespace BaseGame
