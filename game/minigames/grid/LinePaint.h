#pragma once
// The line-paint puzzle: a character on a grid in the board's horizontal X-Z plane steps one
// grid step per swipe (eight directions) or arrow key; each step toggles the first segment
// (check) it enters between painted and unpainted; the puzzle is solved when every check is in
// the state the drawing wants.
//
// The board is the character's parent: steps, limits and checks are measured in its space, so
// a board stood up to face a camera that looks along Z plays as one lying flat. Without a
// parent (or an unturned one) that space is the world.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/input/Swipe.h"
#include "engine/tween/Tween.h"
#include "game/minigame/PuzzleAnswer.h"
#include "game/minigames/tap/CollisionDetectors.h"
#include "game/sequences/Sequencer.h"

namespace InGame::LinePaint {

// The same eight directions, in the same order, as a swipe reads them.
enum class directionArrow : int { up = 0, down = 1, left = 2, right = 3, upLeft = 4, upRight = 5, downLeft = 6, downRight = 7 };

// One step of `direction` on the board: screen up is world +Z, diagonals move s along both axes.
Engine::Vec3 StepOffset(directionArrow direction, float stepDistance);

class LinePaintCheck : public Engine::Component {
public:
    bool correctState = false;
    Engine::Ref<Halvorn::Sequences::Detail::Sequencer> paintSequence, unPaintSequence;
    bool currentState = false;

    void ToogleCheckState();
    bool IsInCorrectState() const { return currentState == correctState; }

protected:
    void Start() override { currentState = false; }
};

class LinePaintIndicatorManager : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::GameObject>> arrowIndicators;  // indexed by directionArrow

    void SetArrow(directionArrow arrow);
    void TurnOffAllArrows();
};

class LinePaintCharacter : public Engine::Component {
public:
    Engine::Event<> OnCheckStateChanged;
    Engine::Ref<CollisionDetector> detector;
    float characterSpeed = 4;
    float characterStepDistance = 4;
    Engine::Ref<Engine::Transform> minPosition, maxPosition;
    Engine::Ref<LinePaintIndicatorManager> indicatorManager;
    Engine::Tween characterTweenStart;
    bool isMoving = false;
    directionArrow currentDirectionArrow = directionArrow::up;
    float directionThreshold = 30;
    Engine::Vec2 lastPosition;
    Engine::Vec2 deltaPosition;
    bool isInteracting = false;
    // Run when a step starts (a footstep sound, a hop): every move is seen and heard.
    Engine::ActionList<> OnStepActions;

    void SetDirection(float deltaX, float deltaY);
    bool CanMoveInDirection() const;
    void SetMovementInDirection();
    void SetMovement();
    void MoveCharacter(Engine::Vec3 targetPosition);  // board space
    void HandleTrigger(std::shared_ptr<TriggeredInfoObject> trigger);
    void EndMovement();

    // Whether a step of `direction` from `position` (board space) stays within the limits, as a
    // swipe tests it.
    bool WithinLimits(Engine::Vec3 position, directionArrow direction) const;
    // A world point in the board's space, and the character's own position there.
    Engine::Vec3 BoardPoint(Engine::Vec3 world) const;
    Engine::Vec3 boardPosition() const { return BoardPoint(transform().position()); }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void MoveBy(Engine::Vec3 offset);
    Engine::SwipeTracker tracker_;
};

class LinePaintAnswer : public PuzzleAnswer {
public:
    std::vector<Engine::Ref<LinePaintCheck>> levelLineChecks;
    Engine::Ref<LinePaintCharacter> paintCharacter;

    void CheckAnswer();
    bool AreAllLineChecksCorrect() const;

protected:
    void Start() override;
    void OnDestroy() override;
};

// The board as a graph of grid points and the checks each step crosses, read from the scene:
// what the solvability warning and the bot's route are both worked out on.
class LinePaintPlan {
public:
    struct Edge {
        int to;                  // grid point index
        directionArrow direction;
        int check;               // index into levelLineChecks toggled by this step, -1: none
    };
    // Builds from the answer's character, limits and checks; `problem` says why it cannot.
    static std::optional<LinePaintPlan> Build(const LinePaintAnswer& answer, std::string& problem);

    int pointCount() const { return static_cast<int>(points_.size()); }
    int PointAt(Engine::Vec3 position) const;  // -1 when not on a grid point
    const std::vector<Edge>& EdgesFrom(int point) const { return edges_[static_cast<size_t>(point)]; }
    // Checks that no step toggles (off the grid, out of bounds, not at a step's middle).
    const std::vector<int>& unreachableChecks() const { return unreachable_; }

    // The directions of a shortest walk from `point` with check states `state` (bit i = check i
    // painted) to `goal`; nullopt when there is none, or when the search would pass `maxStates`
    // (then `gaveUp` is set, when given).
    std::optional<std::vector<directionArrow>> Route(int point, uint32_t state, uint32_t goal,
                                                     size_t maxStates = 1u << 20, bool* gaveUp = nullptr) const;
    // The check states as a mask (bit i: check i painted) and the mask the drawing wants.
    static uint32_t StateOf(const LinePaintAnswer& answer);
    static uint32_t GoalOf(const LinePaintAnswer& answer);
    static constexpr int MAX_CHECKS = 24;

private:
    std::vector<Engine::Vec3> points_;
    std::vector<std::vector<Edge>> edges_;
    std::vector<int> unreachable_;
    float step_ = 1;
    int checks_ = 0;
};

}  // namespace InGame::LinePaint
