/*
 * Drives the steps by events: RunStep subscribes to a step and starts it, the step's EndStep
 * raises StepEnded, and OnFinishStep unsubscribes and moves on, until the list is used up and
 * OnSecuenceFinished is raised. A sequence begins on Start, by a direct StartSequence call or, for
 * MiniGameSequencer, on an ending of the minigame. stepIndex holds the position, and starting a
 * list that has steps puts it back to 0.
 */
#include "game/sequences/Sequencer.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/minigame/MiniGameManager.h"

namespace Halvorn::Sequences::Detail {

void SequenceStep::WarnIfEndless(const char* stepType, const char* field, float seconds) const {
    // NaN and infinity fail the first test; 3600 seconds still passes, 3601 warns. The value
    // itself is left as it is.
    if (std::isfinite(seconds) && seconds <= LONGEST_WAIT_SECONDS) return;
    Engine::Log::Warning(std::string(stepType) + " on '" + gameObject().name + "' has a " + field + " of " +
                         std::to_string(seconds) + " seconds; its sequence would wait for ever.");
}

void Sequencer::Start() {
    if (playSequenceOnStart) StartSequence();
}

void Sequencer::StartSequence() {
    if (steps.empty()) {
        // An empty list counts as finished at once, so listeners still hear the end.
        EndSequence();
        return;
    }
    stepIndex = 0;
    RunStep(0);
}

void Sequencer::RunStep(int index) {
    SequenceStep* step = steps[static_cast<size_t>(index)].Get();
    if (!step) {
        // A missing step cannot end itself; skip it so the rest of the sequence still plays.
        Engine::Log::Error("Sequencer on '" + gameObject().name + "' has no step at position " +
                           std::to_string(index) + "; skipping it.");
        ExcecuteNextStep();
        return;
    }
    // Subscribe before starting: an instant step raises StepEnded inside StartStep, and a later
    // subscription would miss it and leave the sequence standing.
    step->StepEnded.Add(this, &Sequencer::OnFinishStep);
    step->StartStep();
}

void Sequencer::OnFinishStep(SequenceStep* finishedStep) {
    // Removed before moving on, so a step listed twice, or played again by a later start, does not
    // advance the sequence twice.
    finishedStep->StepEnded.Remove(this, &Sequencer::OnFinishStep);
    ExcecuteNextStep();
}

void Sequencer::ExcecuteNextStep() {
    // With three steps the index goes 0, 1, 2 and then 3, which is past the end and finishes the
    // sequence.
    stepIndex += 1;
    if (stepIndex < static_cast<int>(steps.size())) {
        RunStep(stepIndex);
    } else {
        EndSequence();
    }
}

void Sequencer::EndSequence() { OnSecuenceFinished.Raise(); }

// Replaces the base Start without calling it, so playSequenceOnStart has no effect here; the
// chosen ending starts the sequence.
void MiniGameSequencer::Start() {
    if (!gameManager) {
        Engine::Log::Error("MiniGameSequencer on '" + gameObject().name + "' has no minigame manager.");
        return;
    }
    Engine::Event<>* ending = sequenceType == GameSequenceType::win    ? &gameManager->OnLevelCompleted
                              : sequenceType == GameSequenceType::lose ? &gameManager->OnLevelFailed
                                                                       : &gameManager->OnLevelGoBack;
    ending->Add(static_cast<Sequencer*>(this), &Sequencer::StartSequence);
}

}  // namespace Halvorn::Sequences::Detail

using namespace Halvorn::Sequences::Detail;

INKSTORY_ENUM(GameSequenceType, "GameSequenceType", {"win", GameSequenceType::win},
              {"lose", GameSequenceType::lose}, {"goBack", GameSequenceType::goBack});

INKSTORY_COMPONENT(SequenceStep, "SequenceStep") {
    type.Operation("StartStep", &SequenceStep::StartStep).Operation("EndStep", &SequenceStep::EndStep);
}

INKSTORY_COMPONENT(Sequencer, "Sequencer") {
    type.Field("playSequenceOnStart", &Sequencer::playSequenceOnStart)
        .Field("steps", &Sequencer::steps)
        .Operation("StartSequence", &Sequencer::StartSequence);
}

INKSTORY_COMPONENT(MiniGameSequencer, "MiniGameSequencer") {
    type.Base<Sequencer>()
        .Field("sequenceType", &MiniGameSequencer::sequenceType)
        .Inject("gameManager", &MiniGameSequencer::gameManager);
}
