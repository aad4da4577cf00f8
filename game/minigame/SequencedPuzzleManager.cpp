/*
 * Runs a puzzle made of a list of right answers and a list of wrong ones. Start subscribes to
 * both; each submission is then judged right, wrong or ignored. Right answers are only counted
 * during the frame, and the frame-end handler moves the index and declares the win. Progress is
 * recomputed from the index, that count and the current answer's partial progress.
 */
#include "game/minigame/SequencedPuzzleManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Registry.h"

namespace InGame::SequencePuzzle {

void SequencedPuzzleManager::Start() {
    distinctAnswers.clear();
    auto addDistinct = [&](const Engine::Ref<PuzzleAnswer>& a) {
        if (!a) return;
        // An answer found in both lists is subscribed once; a second subscription would handle one
        // submission twice.
        if (std::find(distinctAnswers.begin(), distinctAnswers.end(), a) == distinctAnswers.end()) {
            distinctAnswers.push_back(a);
        }
    };
    if (sequencedAnswers.empty()) {
        Engine::Log::Warning("SequencedPuzzleManager on '" + gameObject().name +
                             "' has no sequencedAnswers; no answer can win this minigame.");
    }
    for (const auto& a : sequencedAnswers) addDistinct(a);
    for (const auto& a : wrongAnswers) addDistinct(a);
    SetTargetProgress(static_cast<int>(sequencedAnswers.size()));
    for (const auto& a : distinctAnswers) {
        a->OnAnswerSubmitted.Add(this, &SequencedPuzzleManager::OnAswerSubmitted);
        a->OnProgressed.Add(this, &SequencedPuzzleManager::UpdateProgress);
    }
    frameEndHandler_ = world().AddPhaseHandler(Engine::FramePhase::frameEnd, [this] { ProcessFrameEnd(); });
}

void SequencedPuzzleManager::OnDestroy() {
    // The handler and the subscriptions below point at this object, so they are taken back before
    // it goes. Answers already destroyed are skipped.
    if (frameEndHandler_) world().RemovePhaseHandler(frameEndHandler_);
    frameEndHandler_ = 0;
    for (const auto& a : distinctAnswers) {
        if (PuzzleAnswer* answer = a.Get()) {
            answer->OnAnswerSubmitted.Remove(this, &SequencedPuzzleManager::OnAswerSubmitted);
            answer->OnProgressed.Remove(this, &SequencedPuzzleManager::UpdateProgress);
        }
    }
}

bool SequencedPuzzleManager::IsWrongAnswer(const PuzzleAnswer* answer) const {
    return std::any_of(wrongAnswers.begin(), wrongAnswers.end(),
                       [&](const Engine::Ref<PuzzleAnswer>& w) { return w.Get() == answer; });
}

void SequencedPuzzleManager::OnAswerSubmitted(PuzzleAnswer* answer) {
    // The wrong list takes precedence: an answer on both lists is judged wrong.
    bool listedWrong = IsWrongAnswer(answer);
    PuzzleAnswer* current = currentAnswerIndex < static_cast<int>(sequencedAnswers.size())
                                ? sequencedAnswers[static_cast<size_t>(currentAnswerIndex)].Get()
                                : nullptr;
    // Here an answer out of turn is ignored without penalty. Answers on the wrong list still pass,
    // so they can cost a try.
    if (mustAnswerInOrder && listenToCurrentOnly && !listedWrong && answer != current) return;

    bool inOrder = !mustAnswerInOrder || answer == current;
    if (!listedWrong && inOrder && answer->Completed()) {
        OnRightAnswerSubmitted.Raise(currentAnswerIndex);
        // The index itself stays put until the frame end, so `current` is the same answer for
        // every submission of this frame.
        advanceThisFrame += 1;
        UpdateProgress();
        // A right answer counts once; submitting it again no longer reaches this manager.
        answer->OnAnswerSubmitted.Remove(this, &SequencedPuzzleManager::OnAswerSubmitted);
        answer->PlayRightActions();
        PlayCorrectFX();
        return;
    }
    answer->PlayWrongActions();
    // Tested before this mistake is counted. With acceptedWrongCount 2 and wrongCount starting at
    // 0, the first two mistakes go to DoOnWrong and the third loses. Without canLose, each one
    // goes to DoOnWrong.
    if (wrongCount >= acceptedWrongCount && canLose) {
        Lose();
    } else {
        DoOnWrong();
    }
}

void SequencedPuzzleManager::DoOnWrong() {
    // Counted before the base raises OnWrongAnswer. A mistake that loses the game does not come
    // through here.
    wrongCount += 1;
    MiniGameManager::DoOnWrong();
}

void SequencedPuzzleManager::UpdateProgress() {
    // The right answers of this frame count already. The answer at the index adds its partial
    // progress only while unfinished: answered out of turn (in a puzzle without order) it is
    // already among the right ones, and would otherwise hide the count of the others.
    float partial = 0;
    if (currentAnswerIndex < static_cast<int>(sequencedAnswers.size())) {
        if (PuzzleAnswer* a = sequencedAnswers[static_cast<size_t>(currentAnswerIndex)].Get(); a && !a->Completed()) {
            partial = a->NormalizedProgress();
        }
    }
    // For example, without order: index 1, one right answer this frame and the current answer half
    // done give 1 + 1 + 0.5 = 2.5.
    currentProgress = static_cast<float>(currentAnswerIndex + advanceThisFrame) + partial;
    OnProgressUpdated.Raise();
}

void SequencedPuzzleManager::ProcessFrameEnd() {
    if (advanceThisFrame <= 0) return;
    currentAnswerIndex += advanceThisFrame;
    advanceThisFrame = 0;
    // If the game was already lost during this frame, the loss stands, because the base Win
    // returns once `finished` is set.
    if (currentAnswerIndex == static_cast<int>(sequencedAnswers.size())) Win();
}

void SequencedPuzzleManager::Win() {
    // Read before the base call, which sets the flag; afterwards a first ending could not be told
    // from a repeated one.
    bool wasFinished = finished;
    MiniGameManager::Win();
    if (!wasFinished) UnsubscribeFromAnswers();
}

void SequencedPuzzleManager::Lose() {
    bool wasFinished = finished;
    MiniGameManager::Lose();
    if (!wasFinished) UnsubscribeFromAnswers();
}

void SequencedPuzzleManager::UnsubscribeFromAnswers() {
    for (const auto& a : distinctAnswers) {
        // Only submissions are dropped at the ending; the progress subscriptions stay until
        // OnDestroy.
        if (PuzzleAnswer* answer = a.Get()) answer->OnAnswerSubmitted.Remove(this, &SequencedPuzzleManager::OnAswerSubmitted);
    }
}

}  // namespace InGame::SequencePuzzle

using InGame::SequencePuzzle::SequencedPuzzleManager;

INKSTORY_COMPONENT(SequencedPuzzleManager, "SequencedPuzzleManager") {
    type.Base<InGame::MiniGameManager>()
        .Field("sequencedAnswers", &SequencedPuzzleManager::sequencedAnswers)
        .Field("wrongAnswers", &SequencedPuzzleManager::wrongAnswers)
        .Field("mustAnswerInOrder", &SequencedPuzzleManager::mustAnswerInOrder)
        .Field("listenToCurrentOnly", &SequencedPuzzleManager::listenToCurrentOnly)
        .Field("canLose", &SequencedPuzzleManager::canLose)
        .Field("acceptedWrongCount", &SequencedPuzzleManager::acceptedWrongCount);
}
