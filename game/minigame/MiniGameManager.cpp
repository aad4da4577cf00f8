/*
 * Holds a minigame's progress and its single ending, and announces both through events. Win and
 * Lose share the `finished` flag, so whichever comes first blocks the other.
 * LevelManagerEventListener subscribes to those events in Start and runs the matching action list
 * for each.
 */
#include "game/minigame/MiniGameManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/audio/AudioManager.h"

namespace InGame {

void MiniGameManager::SetProgress(float value) {
    // Stored before the event, so listeners read the new value. Reaching the target does not end
    // the game here; Win has to be called for that.
    currentProgress = value;
    OnProgressUpdated.Raise();
}

void MiniGameManager::Win() {
    if (finished) return;
    // Set before the event is raised, so a listener that calls Win or Lose in response returns at
    // the guard.
    finished = true;
    OnLevelCompleted.Raise();
}

void MiniGameManager::Lose() {
    if (finished) return;
    finished = true;
    OnLevelFailed.Raise();
}

void MiniGameManager::DoOnWrong() {
    // Does not touch `finished`: wrong answers can be reported repeatedly, and the game goes on.
    PlayWrongFX();
    OnWrongAnswer.Raise();
}

void MiniGameManager::PlayCorrectFX() {
    // Without an audio manager the effect is skipped silently; the custom clip, when set, replaces
    // the standard sound.
    if (!audioManager) return;
    if (customCorrectAudioClip) {
        audioManager->PlayCustomSFX(customCorrectAudioClip);
    } else {
        audioManager->PlayCorrectSFX();
    }
}

void MiniGameManager::PlayWrongFX() {
    if (audioManager) audioManager->PlayWrongSFX();
}

void LevelManagerEventListener::Start() {
    MiniGameManager* manager = gameManager.Get();
    if (!manager) {
        Engine::Log::Error("LevelManagerEventListener on '" + gameObject().name + "' has no gameManager set.");
        return;
    }
    // Lives as long as the minigame scene: the subscriptions are never taken back.
    manager->OnLevelCompleted.Add(this, &LevelManagerEventListener::HandleCompleted);
    manager->OnLevelFailed.Add(this, &LevelManagerEventListener::HandleFailed);
    manager->OnWrongAnswer.Add(this, &LevelManagerEventListener::HandleWrong);
    manager->OnProgressUpdated.Add(this, &LevelManagerEventListener::HandleProgress);
}

void LevelManagerEventListener::HandleProgress() {
    MiniGameManager* manager = gameManager.Get();
    // With the flag off, the update that reaches the target is held back: for a target of 3,
    // progress 2 runs the actions and progress 3 does not. With it on, each update runs them.
    if (excecuteOnProgressActionsAtWin || (manager && manager->Progress() < manager->TargetProgress())) {
        OnProgressed.Invoke();
    }
}

}  // namespace InGame

using namespace InGame;

INKSTORY_COMPONENT(MiniGameManager, "MiniGameManager") {
    type.Field("customCorrectAudioClip", &MiniGameManager::customCorrectAudioClip)
        .Inject("audioManager", &MiniGameManager::audioManager)
        .Operation("Win", &MiniGameManager::Win)
        .Operation("Lose", &MiniGameManager::Lose)
        .Operation("ForceWin", &MiniGameManager::ForceWin)
        .Operation("ForceGoBack", &MiniGameManager::ForceGoBack)
        .Operation("DoOnWrong", &MiniGameManager::DoOnWrong)
        .Operation("PlayCorrectFX", &MiniGameManager::PlayCorrectFX)
        .Operation("PlayWrongFX", &MiniGameManager::PlayWrongFX)
        .Operation("SetProgress", &MiniGameManager::SetProgress);
}

INKSTORY_COMPONENT(LevelManagerEventListener, "LevelManagerEventListener") {
    type.Field("OnLevelCleared", &LevelManagerEventListener::OnLevelCleared)
        .Field("OnLevelFailed", &LevelManagerEventListener::OnLevelFailed)
        .Field("OnWrongAnswer", &LevelManagerEventListener::OnWrongAnswer)
        .Field("OnProgressed", &LevelManagerEventListener::OnProgressed)
        .Field("excecuteOnProgressActionsAtWin", &LevelManagerEventListener::excecuteOnProgressActionsAtWin)
        .Field("gameManager", &LevelManagerEventListener::gameManager);
}
