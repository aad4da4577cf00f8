#pragma once
// An answer watches one thing the player must do and reports progress and a right or
// wrong submission to the scene's puzzle manager.
#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace InGame {

class PuzzleAnswer : public Engine::Component {
public:
    Engine::Event<> OnProgressed;
    Engine::Event<PuzzleAnswer*> OnAnswerSubmitted;
    Engine::ActionList<> onCorrectActions, onIncorrectActions, onProgressActions;

    bool Completed() const { return completed_; }
    void SetCompleted(bool value) { completed_ = value; }

    virtual float NormalizedProgress() const { return normalizedProgress; }
    // Clamped to [0, 1]; only a change notifies.
    virtual void SetNormalizedProgress(float value);
    // True: a right answer (progress goes to 1); false: a wrong one.
    virtual void SubmitAnswer(bool setCompleted);
    virtual void PlayRightActions() { onCorrectActions.Invoke(); }
    virtual void PlayWrongActions() { onIncorrectActions.Invoke(); }

protected:
    void OnProgressUpdated();
    float normalizedProgress = 0;

private:
    bool completed_ = false;
};

}  // namespace InGame
