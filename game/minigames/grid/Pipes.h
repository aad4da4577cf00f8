#pragma once
// The pipes puzzle: pieces turn a quarter at a time until each points in a direction it
// accepts; then every piece locks and the puzzle is solved.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "game/minigame/PuzzleAnswer.h"

namespace Engine {
class TextLabel;
}

namespace InGame::Pipes {

// Direction d is a turn of 90 * d degrees about the piece's Z axis.
enum class PipeDirection : int { up = 0, right = 1, down = 2, left = 3 };

class PipesObject : public Engine::Component {
public:
    static constexpr float ROTATION_SECONDS = 0.4f;

    Engine::Event<> OnDirectionUpdated;
    std::vector<PipeDirection> correctDirections;
    PipeDirection startDirection = PipeDirection::up;
    PipeDirection currentDirection = PipeDirection::up;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    bool IsCorrect() const;
    bool isRotating() const { return rotation_.isActive(); }
    float shownDegrees() const { return shownDegrees_; }  // about Z now, unwrapped while turning

    void ToggleDirection();

protected:
    void Start() override;

private:
    void SetShownDegrees(float degrees);
    bool enabled_ = true;
    Engine::Tween rotation_;
    float shownDegrees_ = 0;
};

class PipesPuzzleAnswer : public PuzzleAnswer {
public:
    std::vector<Engine::Ref<PipesObject>> pipes;

    void OnPipeRotated();
    // The pieces judged (those that accept some direction) and how many of them point right.
    int JudgedCount() const;
    int CorrectCount() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool Judged(const Engine::Ref<PipesObject>& pipe) const;
    // Pieces that accept no direction at all: said at the start and left out of the judgement,
    // so the rest of the puzzle can still be solved.
    std::vector<Engine::Ref<PipesObject>> ignored_;
};

// "3/7": how many judged pieces point right, after every finished turn.
class PipesProgress : public Engine::Component {
public:
    Engine::Ref<PipesPuzzleAnswer> answer;
    Engine::Ref<Engine::TextLabel> progressText;

    void UpdateProgress();

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace InGame::Pipes
