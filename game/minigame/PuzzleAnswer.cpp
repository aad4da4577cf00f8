/*
 * Carries an answer's progress and submission to its listeners. A change of progress raises the
 * event first and then runs the wired actions; a submission records completion, then progress,
 * then raises OnAnswerSubmitted.
 */
#include "game/minigame/PuzzleAnswer.h"

#include <algorithm>

#include "engine/scene/Registry.h"

namespace InGame {

void PuzzleAnswer::SetNormalizedProgress(float value) {
    float clamped = std::clamp(value, 0.0f, 1.0f);
    // Compared after clamping, so going from 1 to 1.5 notifies nobody.
    if (clamped == normalizedProgress) return;
    normalizedProgress = clamped;
    OnProgressUpdated();
}

void PuzzleAnswer::OnProgressUpdated() {
    OnProgressed.Raise();
    onProgressActions.Invoke();
}

void PuzzleAnswer::SubmitAnswer(bool setCompleted) {
    // Set before the progress changes, so progress listeners already find Completed() true.
    SetCompleted(setCompleted);
    if (setCompleted) SetNormalizedProgress(1);
    OnAnswerSubmitted.Raise(this);
}

}  // namespace InGame

INKSTORY_COMPONENT(InGame::PuzzleAnswer, "PuzzleAnswer") {
    using InGame::PuzzleAnswer;
    type.Field("onCorrectActions", &PuzzleAnswer::onCorrectActions)
        .Field("onIncorrectActions", &PuzzleAnswer::onIncorrectActions)
        .Field("onProgressActions", &PuzzleAnswer::onProgressActions)
        .Operation("SubmitAnswer", &PuzzleAnswer::SubmitAnswer)
        .Operation("PlayRightActions", &PuzzleAnswer::PlayRightActions)
        .Operation("PlayWrongActions", &PuzzleAnswer::PlayWrongActions);
}
