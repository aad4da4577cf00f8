#pragma once
// The puzzle minigames' manager: the answers that must be given (optionally in order) and
// those that are always wrong; right answers advance at the frame end, wrong ones are
// counted and may lose the minigame.
#include <vector>

#include "engine/core/Object.h"
#include "game/minigame/MiniGameManager.h"
#include "game/minigame/PuzzleAnswer.h"

namespace InGame::SequencePuzzle {

class SequencedPuzzleManager : public MiniGameManager {
public:
    std::vector<Engine::Ref<PuzzleAnswer>> sequencedAnswers;
    std::vector<Engine::Ref<PuzzleAnswer>> wrongAnswers;
    bool mustAnswerInOrder = true;
    bool listenToCurrentOnly = false;
    bool canLose = false;
    int acceptedWrongCount = 0;

    std::vector<Engine::Ref<PuzzleAnswer>> distinctAnswers;
    int currentAnswerIndex = 0;
    int advanceThisFrame = 0;
    int wrongCount = 0;
    Engine::Event<int> OnRightAnswerSubmitted;

    void Win() override;
    void Lose() override;
    void DoOnWrong() override;

    void OnAswerSubmitted(PuzzleAnswer* answer);
    void UpdateProgress();
    void UnsubscribeFromAnswers();
    // The frame-end step: right answers of this frame move the index; all given wins.
    void ProcessFrameEnd();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool IsWrongAnswer(const PuzzleAnswer* answer) const;
    int frameEndHandler_ = 0;
};

}  // namespace InGame::SequencePuzzle
