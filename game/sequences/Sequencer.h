#pragma once
// Scripted reactions as data: a Sequencer runs its steps one after another, each step
// deciding when it is finished. A step that ends before returning lets the next one start
// inside the same call, so a chain of instant steps runs within one call stack.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace InGame {
class MiniGameManager;
}

namespace Halvorn::Sequences {

class ISequencer {
public:
    virtual ~ISequencer() = default;
    virtual void StartSequence() = 0;
};

namespace Detail {

class SequenceStep : public Engine::Component {
public:
    // A wait beyond this is a typing slip (1e308 for 1): the sequence would never end in play.
    static constexpr double LONGEST_WAIT_SECONDS = 3600;

    Engine::Event<SequenceStep*> StepEnded;

    virtual void StartStep() { ExcecuteStep(); }
    virtual void ExcecuteStep() = 0;
    void EndStep() { StepEnded.Raise(this); }

protected:
    // One warning when `seconds` (the step's field `field`) is not finite or beyond the longest wait.
    void WarnIfEndless(const char* stepType, const char* field, float seconds) const;
};

class Sequencer : public Engine::Component, public ISequencer {
public:
    Engine::Event<> OnSecuenceFinished;
    bool playSequenceOnStart = false;
    std::vector<Engine::Ref<SequenceStep>> steps;
    int stepIndex = 0;

    void StartSequence() override;
    virtual void OnFinishStep(SequenceStep* finishedStep);
    virtual void EndSequence();
    void ExcecuteNextStep();

protected:
    void Start() override;

private:
    void RunStep(int index);
};

enum class GameSequenceType : int { win = 0, lose = 1, goBack = 2 };

// Attaches its sequence to one ending of the minigame; each raise starts it from step 0.
class MiniGameSequencer : public Sequencer {
public:
    InGame::MiniGameManager* gameManager = nullptr;  // injected
    GameSequenceType sequenceType = GameSequenceType::win;

protected:
    void Start() override;
};

}  // namespace Detail
}  // namespace Halvorn::Sequences
