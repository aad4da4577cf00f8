#pragma once
// The minigame's single source of truth: progress against a target and one ending (won or
// lost, first one wins), plus go-back, wrong-answer and progress notifications.
#include <memory>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Audio {
class AudioManager;
}
namespace Engine {
class AudioClip;
}

namespace InGame {

class MiniGameManager : public Engine::Component {
public:
    Engine::Event<> OnLevelCompleted, OnLevelFailed, OnLevelGoBack, OnWrongAnswer, OnProgressUpdated;
    std::shared_ptr<Engine::AudioClip> customCorrectAudioClip;
    Audio::AudioManager* audioManager = nullptr;  // injected

    float Progress() const { return currentProgress; }
    // Stores the value and always raises OnProgressUpdated, even when it did not change.
    void SetProgress(float value);
    int TargetProgress() const { return targetProgress_; }
    void SetTargetProgress(int value) { targetProgress_ = value; }
    bool IsFinished() const { return finished; }

    virtual void Win();
    virtual void Lose();
    virtual void DoOnWrong();
    void ForceWin() { Win(); }
    // Outside the won/lost state: may be raised any number of times.
    void ForceGoBack() { OnLevelGoBack.Raise(); }
    void PlayCorrectFX();
    void PlayWrongFX();

protected:
    bool finished = false;
    float currentProgress = 0;

private:
    int targetProgress_ = 1;
};

// Forwards the manager's events to designer-wired actions.
class LevelManagerEventListener : public Engine::Component {
public:
    Engine::ActionList<> OnLevelCleared, OnLevelFailed, OnWrongAnswer, OnProgressed;
    bool excecuteOnProgressActionsAtWin = true;
    Engine::Ref<MiniGameManager> gameManager;

protected:
    void Start() override;

private:
    void HandleCompleted() { OnLevelCleared.Invoke(); }
    void HandleFailed() { OnLevelFailed.Invoke(); }
    void HandleWrong() { OnWrongAnswer.Invoke(); }
    void HandleProgress();
};

}  // namespace InGame
