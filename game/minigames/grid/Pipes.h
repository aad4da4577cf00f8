#pragma once
// The pipes puzzle: pieces turn a quarter at a time until each points in a direction it
// accepts; then every piece locks and the puzzle is solved.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "game/minigame/PuzzleAnswer.h"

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

protected:
    void Start() override;
    void OnDestroy() override;

private:
    // Pieces that accept no direction at all: said at the start and left out of the judgement,
    // so the rest of the puzzle can still be solved.
    std::vector<Engine::Ref<PipesObject>> ignored_;
};

}  // namespace InGame::Pipes
