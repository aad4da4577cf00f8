/*
 * Moves a character over a grid by swipe or arrow key and flips painted segments as it enters
 * them, until their states match the drawing. Update turns input into one tweened step, the
 * detector's trigger flips at most one check during that step, and the raised event makes the
 * answer compare all checks. The end of the tween frees the character for the next step. The
 * second half rebuilds the same board as a graph and searches it breadth first over pairs of grid
 * point and check mask. The answer's Start uses that search to warn about drawings that cannot be
 * finished. The graph tests steps with the same WithinLimits as a swipe, so a change to the
 * movement rules must keep the two in agreement.
 */
#include "game/minigames/grid/LinePaint.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Ease.h"

namespace InGame::LinePaint {

using namespace Engine;

// The swipe's vertical axis becomes the board's Z and the height stays 0. The length is free:
// Build passes half a step to find a step's middle.
Vec3 StepOffset(directionArrow direction, float s) {
    // The cast works only while directionArrow keeps the order of SwipeDirection.
    Vec2 step = SwipeStep(static_cast<SwipeDirection>(direction));
    return {step.x * s, 0, step.y * s};
}

// The sequence is picked from the state being left, so it must be read before the flip. The state
// flips even when no sequence is set, so the puzzle does not depend on the visuals.
void LinePaintCheck::ToogleCheckState() {
    Halvorn::Sequences::Detail::Sequencer* sequence = currentState ? unPaintSequence.Get() : paintSequence.Get();
    if (sequence) sequence->StartSequence();
    currentState = !currentState;
}

// Every entry is set, not just the chosen one, so the arrow shown before goes dark in the same
// pass. Empty entries are skipped, and an index past the list leaves all arrows off.
void LinePaintIndicatorManager::SetArrow(directionArrow arrow) {
    const int index = static_cast<int>(arrow);
    for (size_t i = 0; i < arrowIndicators.size(); ++i) {
        if (GameObject* g = arrowIndicators[i].Get()) g->SetActive(static_cast<int>(i) == index);
    }
}

void LinePaintIndicatorManager::TurnOffAllArrows() {
    for (const auto& arrow : arrowIndicators) {
        if (GameObject* g = arrow.Get()) g->SetActive(false);
    }
}

// Missing references are only logged. The rest of the class tests them again on use, so a
// half-wired character stands still or paints nothing instead of crashing.
void LinePaintCharacter::Start() {
    if (CollisionDetector* d = detector.Get()) d->OnTriggered.Add(this, &LinePaintCharacter::HandleTrigger);
    else Log::Warning("LinePaintCharacter on '" + gameObject().name + "' has no detector: no check will ever toggle");
    if (!minPosition || !maxPosition) {
        Log::Warning("LinePaintCharacter on '" + gameObject().name + "' needs both minPosition and maxPosition: it cannot move");
    }
}

void LinePaintCharacter::OnDestroy() {
    if (CollisionDetector* d = detector.Get()) d->OnTriggered.RemoveReceiver(this);
}

// The tracker must be updated before its pressed, held and released states are read. While the
// finger is held only the direction and its arrow change; the step itself starts on release. Keys
// are read last, in every frame.
void LinePaintCharacter::Update() {
    // The travel counts from the press of this finger, so a release left over from the tap
    // that opened the minigame is no swipe.
    tracker_.Update(world().Subsystem<Input>(), Time::unscaledTime());
    LinePaintIndicatorManager* indicators = indicatorManager.Get();
    if (tracker_.pressedThisFrame()) {
        lastPosition = tracker_.startPosition();
    } else if (tracker_.held()) {
        deltaPosition = tracker_.delta();
        if (deltaPosition.x != 0 || deltaPosition.y != 0) {
            SetDirection(deltaPosition.x, deltaPosition.y);
            // Clearing first matters when the new direction is blocked: no arrow may then promise
            // a step that the release would refuse.
            if (indicators) indicators->TurnOffAllArrows();
            if (indicators && CanMoveInDirection()) indicators->SetArrow(currentDirectionArrow);
        }
    } else if (tracker_.releasedThisFrame() && CanMoveInDirection()) {
        SetMovementInDirection();
        if (indicators) indicators->TurnOffAllArrows();
    }
    SetMovement();
}

// When the travel gives no direction, the last one found stays in place.
void LinePaintCharacter::SetDirection(float deltaX, float deltaY) {
    if (auto d = ClassifySwipe({deltaX, deltaY}, directionThreshold)) currentDirectionArrow = static_cast<directionArrow>(*d);
}

// Limits, checks and the character must all pass through here before they are compared, or a
// turned board would mix two spaces.
Vec3 LinePaintCharacter::BoardPoint(Vec3 world) const {
    const Transform* board = transform().parent();
    return board ? board->InverseTransformPoint(world) : world;
}

// Only the axes the step moves along are tested, so a diagonal needs room on both. Landing exactly
// on a limit is allowed: with a step of 4 and max.z 8, going up from z 4 reaches 8 and passes,
// while from 8 it would reach 12 and fails. Without both limits no step is allowed.
bool LinePaintCharacter::WithinLimits(Vec3 position, directionArrow direction) const {
    const Transform* lo = minPosition.Get();
    const Transform* hi = maxPosition.Get();
    if (!lo || !hi) return false;
    const Vec3 offset = StepOffset(direction, characterStepDistance);
    const Vec3 candidate = position + offset;
    const Vec3 min = BoardPoint(lo->position()), max = BoardPoint(hi->position());
    // Written as a negated comparison so that a NaN coordinate refuses the step instead of letting
    // it through.
    if (offset.z > 0 && !(candidate.z <= max.z)) return false;
    if (offset.z < 0 && !(candidate.z >= min.z)) return false;
    if (offset.x > 0 && !(candidate.x <= max.x)) return false;
    if (offset.x < 0 && !(candidate.x >= min.x)) return false;
    return true;
}

bool LinePaintCharacter::CanMoveInDirection() const {
    return !isMoving && WithinLimits(boardPosition(), currentDirectionArrow);
}

// Tests neither the limits nor isMoving. Update asks CanMoveInDirection first, and any other
// caller has to do the same.
void LinePaintCharacter::SetMovementInDirection() {
    MoveCharacter(boardPosition() + StepOffset(currentDirectionArrow, characterStepDistance));
}

// Keys move along one axis at a time, never diagonally, and have their own bounds instead of
// WithinLimits. With a step of 4 and max.z 8, a key press at z 4 does nothing because 8 < 8 fails,
// although a swipe may go there.
void LinePaintCharacter::SetMovement() {
    const Input& input = world().Subsystem<Input>();
    const Transform* lo = minPosition.Get();
    const Transform* hi = maxPosition.Get();
    if (!lo || !hi) return;
    // While the keyboard's ring is out the arrows steer it, and the swipes it makes move.
    if (input.keyboardFinger().visible()) return;
    const float s = characterStepDistance;
    const Vec3 min = BoardPoint(lo->position()), max = BoardPoint(hi->position());
    // Strict bounds: by keys the character never lands on a limit itself.
    if (input.GetKeyDown(KeyCode::upArrow) && !isMoving && boardPosition().z + s < max.z) MoveBy({0, 0, s});
    // isMoving is tested again for each key because a step begun by an earlier line sets it within
    // this same frame.
    if (input.GetKeyDown(KeyCode::downArrow) && !isMoving && boardPosition().z - s > min.z) MoveBy({0, 0, -s});
    if (input.GetKeyDown(KeyCode::leftArrow) && !isMoving && boardPosition().x - s > min.x) MoveBy({-s, 0, 0});
    if (input.GetKeyDown(KeyCode::rightArrow) && !isMoving && boardPosition().x + s < max.x) MoveBy({s, 0, 0});
}

void LinePaintCharacter::MoveBy(Vec3 offset) { MoveCharacter(boardPosition() + offset); }

// Takes a board-space target and trusts the caller to have checked it. The tween runs in world
// space, so the target is converted first and the duration comes from the world distance: 4 units
// at speed 4 take 1 second.
void LinePaintCharacter::MoveCharacter(Vec3 targetPosition) {
    // Set before the tween exists, because the tween's completion is what clears it through
    // EndMovement.
    isMoving = true;
    const Transform* board = transform().parent();
    const Vec3 worldTarget = board ? board->TransformPoint(targetPosition) : targetPosition;
    const float distance = Vec3::Distance(transform().position(), worldTarget);
    // A speed of zero or less would never arrive: the step then ends at once.
    float duration = 0;
    if (characterSpeed > 0) duration = distance / characterSpeed;
    else Log::Warning("LinePaintCharacter on '" + gameObject().name + "': characterSpeed must be above 0");
    characterTweenStart =
        Tween::Move(transform(), worldTarget, duration).SetEase(Ease::linear).OnComplete([this] { EndMovement(); });
    // Swipes and keys both end up here, so the step actions run once for either.
    OnStepActions.Invoke();
}

// isInteracting lets only the first check of a step count, which matters where two segments cross.
// It stays set until EndMovement. Triggers without a check are ignored and do not use up the step.
void LinePaintCharacter::HandleTrigger(std::shared_ptr<TriggeredInfoObject> trigger) {
    GameObject* other = trigger ? trigger->other.Get() : nullptr;
    LinePaintCheck* check = other ? other->GetComponent<LinePaintCheck>() : nullptr;
    if (!check || isInteracting) return;
    isInteracting = true;
    check->ToogleCheckState();
    // Raised after the flip, so that CheckAnswer already sees the new state.
    OnCheckStateChanged.Raise();
}

// Both flags are cleared together: the next step may begin, and it may toggle a check of its own.
void LinePaintCharacter::EndMovement() {
    isInteracting = false;
    isMoving = false;
}

void LinePaintAnswer::Start() {
    if (LinePaintCharacter* c = paintCharacter.Get()) c->OnCheckStateChanged.Add(this, &LinePaintAnswer::CheckAnswer);
    else Log::Warning("LinePaintAnswer on '" + gameObject().name + "' has no paintCharacter: it can never be solved");
    // Said once, at the start: a drawing no walk can leave behind would otherwise just never end.
    std::string problem;
    std::optional<LinePaintPlan> plan = LinePaintPlan::Build(*this, problem);
    if (plan) {
        const uint32_t goal = LinePaintPlan::GoalOf(*this);
        // Only checks that must end painted matter here. One that must stay unpainted starts that
        // way, so it is no problem if no step reaches it.
        for (int i : plan->unreachableChecks()) {
            if (levelLineChecks[static_cast<size_t>(i)]->correctState) {
                problem = "the check '" + levelLineChecks[static_cast<size_t>(i)]->gameObject().name +
                          "' must end painted, but no step of the grid crosses it";
                break;
            }
        }
        if (problem.empty()) {
            // paintCharacter and the list entries can be used without a test here, because Build
            // returns a plan only when they are all set.
            const int start = plan->PointAt(paintCharacter->boardPosition());
            if (start < 0) problem = "the character does not stand on a point of its grid";
            bool gaveUp = false;
            // The search starts from mask 0, since each check begins unpainted. If it stops at its
            // bound of 1,048,576 states, nothing has been proven, so gaveUp holds the warning
            // back.
            if (start >= 0 && goal != 0 && !plan->Route(start, 0, goal, 1u << 20, &gaveUp) && !gaveUp) {
                problem = "no walk of the character leaves every check in its state";
            }
        }
    }
    if (!problem.empty()) Log::Warning("Line-paint puzzle '" + gameObject().name + "' can never be solved: " + problem);
}

void LinePaintAnswer::OnDestroy() {
    if (LinePaintCharacter* c = paintCharacter.Get()) c->OnCheckStateChanged.RemoveReceiver(this);
}

// Runs after each toggle, while the character may still be on its way. A drawing that does not
// match yet is just unfinished, so a wrong answer is never submitted from here.
void LinePaintAnswer::CheckAnswer() {
    if (AreAllLineChecksCorrect()) SubmitAnswer(true);
}

// A missing check counts as wrong, so it blocks the solution. An empty list counts as correct.
bool LinePaintAnswer::AreAllLineChecksCorrect() const {
    for (const auto& ref : levelLineChecks) {
        const LinePaintCheck* check = ref.Get();
        if (!check || !check->IsInCorrectState()) return false;
    }
    return true;
}

// ---- the plan ---------------------------------------------------------------------------------

std::optional<LinePaintPlan> LinePaintPlan::Build(const LinePaintAnswer& answer, std::string& problem) {
    const LinePaintCharacter* c = answer.paintCharacter.Get();
    if (!c) {
        problem = "it has no paintCharacter";
        return std::nullopt;
    }
    if (!c->minPosition || !c->maxPosition) {
        problem = "its character has no minPosition or maxPosition";
        return std::nullopt;
    }
    const float s = c->characterStepDistance;
    // The negated test also catches NaN, which would pass a plain s <= 0. The step is a divisor
    // below.
    if (!(s > 0) || !std::isfinite(s)) {
        problem = "its character's characterStepDistance is not above 0";
        return std::nullopt;
    }
    // Each check needs a bit of its own in a 32-bit mask, and each further one doubles the states
    // to search.
    if (answer.levelLineChecks.size() > static_cast<size_t>(MAX_CHECKS)) {
        problem = "it has more than " + std::to_string(MAX_CHECKS) + " checks to work out";
        return std::nullopt;
    }
    for (const auto& check : answer.levelLineChecks) {
        if (!check) {
            problem = "one of its levelLineChecks is missing";
            return std::nullopt;
        }
    }
    // The grid is laid out from where the character stands now, so Build should run while it is at
    // rest. Halfway through a step the points would be shifted.
    const Vec3 origin = c->boardPosition();
    const Vec3 min = c->BoardPoint(c->minPosition->position()), max = c->BoardPoint(c->maxPosition->position());
    // Counts the whole steps from the character to each limit. With origin 2, min -6, max 10 and
    // step 4 the indices run from -2 to 2, five columns. The 1e-3 absorbs rounding: a quotient of
    // -1.9999 would otherwise round up to -1 and lose a column.
    const int i0 = static_cast<int>(std::ceil((min.x - origin.x) / s - 1e-3f)),
              i1 = static_cast<int>(std::floor((max.x - origin.x) / s + 1e-3f));
    const int j0 = static_cast<int>(std::ceil((min.z - origin.z) / s - 1e-3f)),
              j1 = static_cast<int>(std::floor((max.z - origin.z) / s + 1e-3f));
    const long columns = i1 - i0 + 1, rows = j1 - j0 + 1;
    // The cap of 4096 points, 64 by 64 for instance, bounds both this loop and the search tables.
    if (columns <= 0 || rows <= 0 || columns * rows > 4096) {
        problem = columns <= 0 || rows <= 0 ? "its limits leave the character no grid" : "its grid is too large to work out";
        return std::nullopt;
    }
    LinePaintPlan plan;
    plan.step_ = s;
    plan.checks_ = static_cast<int>(answer.levelLineChecks.size());
    // Points are stored row by row, so with five columns the third point of the second row has
    // index 7.
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) plan.points_.push_back(origin + Vec3{i * s, 0, j * s});
    }
    plan.edges_.resize(plan.points_.size());
    std::vector<bool> crossed(answer.levelLineChecks.size(), false);
    for (int p = 0; p < plan.pointCount(); ++p) {
        for (int d = 0; d < SWIPE_DIRECTION_COUNT; ++d) {
            auto direction = static_cast<directionArrow>(d);
            const Vec3 from = plan.points_[static_cast<size_t>(p)];
            if (!c->WithinLimits(from, direction)) continue;
            // The target is looked up by position, not computed from the index, so a step that
            // lands on no known point gives no edge.
            const int to = plan.PointAt(from + StepOffset(direction, s));
            if (to < 0) continue;
            // The check a step crosses sits at its middle; where two would (crossing
            // diagonals), the first listed is the one counted.
            const Vec3 middle = from + StepOffset(direction, s * 0.5f);
            int check = -1;
            for (size_t k = 0; k < answer.levelLineChecks.size(); ++k) {
                const Vec3 at = c->BoardPoint(answer.levelLineChecks[k]->transform().position());
                // The window is a quarter step either way. With step 4, a step right from (0, 0)
                // has its middle at (2, 0) and a diagonal one at (2, 2), and each accepts checks
                // less than 1 away on both axes, so the windows do not overlap. A step and its
                // reverse share a middle and so toggle the same check.
                if (std::abs(at.x - middle.x) < s * 0.25f && std::abs(at.z - middle.z) < s * 0.25f) {
                    check = static_cast<int>(k);
                    break;
                }
            }
            if (check >= 0) crossed[static_cast<size_t>(check)] = true;
            plan.edges_[static_cast<size_t>(p)].push_back({to, direction, check});
        }
    }
    for (size_t k = 0; k < crossed.size(); ++k) {
        if (!crossed[k]) plan.unreachable_.push_back(static_cast<int>(k));
    }
    return plan;
}

// With checks 0 and 2 painted the mask is 1 + 4 = 5. The bound on i keeps the shift valid even for
// a list that Build would refuse.
uint32_t LinePaintPlan::StateOf(const LinePaintAnswer& answer) {
    uint32_t mask = 0;
    for (size_t i = 0; i < answer.levelLineChecks.size() && i < static_cast<size_t>(MAX_CHECKS); ++i) {
        if (answer.levelLineChecks[i] && answer.levelLineChecks[i]->currentState) mask |= 1u << i;
    }
    return mask;
}

// Uses the same bit order as StateOf, so the drawing is finished exactly when the two masks are
// equal.
uint32_t LinePaintPlan::GoalOf(const LinePaintAnswer& answer) {
    uint32_t mask = 0;
    for (size_t i = 0; i < answer.levelLineChecks.size() && i < static_cast<size_t>(MAX_CHECKS); ++i) {
        if (answer.levelLineChecks[i] && answer.levelLineChecks[i]->correctState) mask |= 1u << i;
    }
    return mask;
}

// Accepts a point within a twentieth of a step on both axes, 0.2 for a step of 4, and ignores
// height. That forgives rounding after a tween but not a character that is between points.
int LinePaintPlan::PointAt(Vec3 position) const {
    const float tolerance = step_ * 0.05f;
    for (size_t i = 0; i < points_.size(); ++i) {
        if (std::abs(points_[i].x - position.x) < tolerance && std::abs(points_[i].z - position.z) < tolerance) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {

// Directions run from 0 to 7, so this value cannot be mistaken for one.
constexpr uint8_t NOT_SEEN = 0xff;

// The states a walk search has reached (a grid point and the check states), each with the
// direction of the step that first reached it. Small boards (a few dozen points, a dozen or so
// checks) get a flat table, which keeps the search within a frame; larger ones keep only the
// states reached, up to the search's bound.
class FlatSeen {
public:
    FlatSeen(int points, int bits) : bits_(bits), table_(static_cast<size_t>(points) << bits, NOT_SEEN) {}
    // Only the first arrival is stored. Breadth first that is a shortest one, and overwriting it
    // would break the walk back.
    bool Add(int p, uint32_t s, uint8_t direction) {
        uint8_t& at = table_[Index(p, s)];
        if (at != NOT_SEEN) return false;
        at = direction;
        ++count_;
        return true;
    }
    uint8_t At(int p, uint32_t s) const { return table_[Index(p, s)]; }
    size_t count() const { return count_; }

private:
    // The state fills the low bits: point 3 with 4 bits and state 5 gives 48 + 5 = 53. A state
    // needing more than bits_ bits would land in another point's cells, which is why Route widens
    // the count.
    size_t Index(int p, uint32_t s) const { return (static_cast<size_t>(p) << bits_) | s; }
    int bits_;
    std::vector<uint8_t> table_;
    size_t count_ = 0;
};

class SparseSeen {
public:
    bool Add(int p, uint32_t s, uint8_t direction) { return seen_.emplace(Key(p, s), direction).second; }
    // Throws for a state that was never added. The walk back asks only for states the search has
    // reached.
    uint8_t At(int p, uint32_t s) const { return seen_.at(Key(p, s)); }
    size_t count() const { return seen_.size(); }

private:
    static uint64_t Key(int p, uint32_t s) { return (static_cast<uint64_t>(p) << 32) | s; }
    std::unordered_map<uint64_t, uint8_t> seen_;
};

// The step that leads into a point in a direction: where it came from and the check it toggled.
struct Back {
    int from = -1;
    int check = -1;
};

// Seen is either table above; both offer Add, At and count. The start must differ from the goal,
// because the start is marked as seen and would never be reported, so Route answers that case
// first.
template <class Seen>
std::optional<std::vector<directionArrow>> Search(const LinePaintPlan& plan, Seen& seen, int point, uint32_t state,
                                                  uint32_t goal, size_t maxStates, bool* gaveUp) {
    std::vector<std::array<Back, SWIPE_DIRECTION_COUNT>> back(static_cast<size_t>(plan.pointCount()));
    for (int p = 0; p < plan.pointCount(); ++p) {
        // On the grid a point is entered in a given direction from one neighbour only, so a single
        // entry per point and direction is enough to go back.
        for (const auto& e : plan.EdgesFrom(p)) back[static_cast<size_t>(e.to)][static_cast<size_t>(e.direction)] = {p, e.check};
    }
    // Breadth first, so the first walk to reach the goal is a shortest one.
    std::vector<uint64_t> open;
    size_t head = 0;
    // The direction 0 is only a filler, as the walk back stops before reading the start's entry.
    seen.Add(point, state, 0);
    open.push_back((static_cast<uint64_t>(point) << 32) | state);
    while (head < open.size()) {
        // Copied, not held by reference, because the push_back below may move the vector's
        // storage.
        const uint64_t at = open[head++];
        const int p = static_cast<int>(at >> 32);
        const auto s = static_cast<uint32_t>(at & 0xffffffffu);
        for (const auto& e : plan.EdgesFrom(p)) {
            // Crossing a check a second time takes its paint off again, so the bit is flipped and
            // not set: state 5 crossing check 2 becomes 1.
            const uint32_t next = e.check >= 0 ? s ^ (1u << e.check) : s;
            if (!seen.Add(e.to, next, static_cast<uint8_t>(e.direction))) continue;
            if (next == goal) {
                std::vector<directionArrow> route;
                int wp = e.to;
                uint32_t ws = next;
                // Point and state must both match, since a walk may pass its starting point again
                // with other checks painted. Flipping the same bit again undoes a step, and the
                // directions come out last first, hence the reversal.
                while (wp != point || ws != state) {
                    const uint8_t d = seen.At(wp, ws);
                    route.push_back(static_cast<directionArrow>(d));
                    const Back& b = back[static_cast<size_t>(wp)][d];
                    if (b.check >= 0) ws ^= 1u << b.check;
                    wp = b.from;
                }
                return std::vector<directionArrow>(route.rbegin(), route.rend());
            }
            // Tested after the goal, so a walk found with the very last state still counts.
            if (seen.count() > maxStates) {
                if (gaveUp) *gaveUp = true;
                return std::nullopt;
            }
            open.push_back((static_cast<uint64_t>(e.to) << 32) | next);
        }
    }
    // The queue ran dry, so every reachable state was tried and no walk exists. gaveUp stays false
    // to tell this apart from a stopped search.
    return std::nullopt;
}

}  // namespace

// An empty route means the goal already holds, while nullopt means no walk was found. Callers need
// to tell the two apart.
std::optional<std::vector<directionArrow>> LinePaintPlan::Route(int point, uint32_t state, uint32_t goal,
                                                               size_t maxStates, bool* gaveUp) const {
    if (gaveUp) *gaveUp = false;
    if (point < 0 || point >= pointCount()) return std::nullopt;
    if (state == goal) return std::vector<directionArrow>{};
    // Wide enough for any bit set in the masks passed in, even beyond the plan's own checks.
    const int bits = std::max(checks_, static_cast<int>(std::bit_width(state | goal)));
    // 8 MB at most: a table any larger costs more to clear than the bounded search saves.
    constexpr int FLAT_BITS = 23;
    // One byte per point and state: 25 points with 12 checks take 102,400 bytes, with 18 checks
    // 6,553,600, and with 19 they pass the 8,388,608 limit and go to the sparse table. Testing
    // bits first keeps the shift in range.
    if (bits < 32 && (static_cast<uint64_t>(pointCount()) << bits) <= (uint64_t{1} << FLAT_BITS)) {
        FlatSeen seen(pointCount(), bits);
        return Search(*this, seen, point, state, goal, maxStates, gaveUp);
    }
    SparseSeen seen;
    return Search(*this, seen, point, state, goal, maxStates, gaveUp);
}

}  // namespace InGame::LinePaint

using namespace InGame::LinePaint;

INKSTORY_ENUM(directionArrow, "directionArrow", {"up", directionArrow::up}, {"down", directionArrow::down},
              {"left", directionArrow::left}, {"right", directionArrow::right}, {"upLeft", directionArrow::upLeft},
              {"upRight", directionArrow::upRight}, {"downLeft", directionArrow::downLeft},
              {"downRight", directionArrow::downRight});

// currentState is not registered, since Start resets it to unpainted in any case.
INKSTORY_COMPONENT(LinePaintCheck, "LinePaintCheck") {
    type.Field("correctState", &LinePaintCheck::correctState)
        .Field("paintSequence", &LinePaintCheck::paintSequence)
        .Field("unPaintSequence", &LinePaintCheck::unPaintSequence)
        .Operation("ToogleCheckState", &LinePaintCheck::ToogleCheckState);
}

// The entries must follow the values of directionArrow, up first and downRight last, because
// SetArrow picks by position.
INKSTORY_COMPONENT(LinePaintIndicatorManager, "LinePaintIndicatorManager") {
    type.Field("arrowIndicators", &LinePaintIndicatorManager::arrowIndicators)
        .Operation("TurnOffAllArrows", &LinePaintIndicatorManager::TurnOffAllArrows);
}

INKSTORY_COMPONENT(LinePaintCharacter, "LinePaintCharacter") {
    type.Field("detector", &LinePaintCharacter::detector)
        .Field("characterSpeed", &LinePaintCharacter::characterSpeed)
        .Field("characterStepDistance", &LinePaintCharacter::characterStepDistance)
        .Field("minPosition", &LinePaintCharacter::minPosition)
        .Field("maxPosition", &LinePaintCharacter::maxPosition)
        .Field("indicatorManager", &LinePaintCharacter::indicatorManager)
        .Field("currentDirectionArrow", &LinePaintCharacter::currentDirectionArrow)
        .Field("directionThreshold", &LinePaintCharacter::directionThreshold)
        .Field("OnStepActions", &LinePaintCharacter::OnStepActions)
        .Operation("SetMovementInDirection", &LinePaintCharacter::SetMovementInDirection)
        .Operation("EndMovement", &LinePaintCharacter::EndMovement);
}

// The order of levelLineChecks decides each check's bit in the masks, and which of two checks at
// the same middle the plan counts.
INKSTORY_COMPONENT(LinePaintAnswer, "LinePaintAnswer") {
    type.Base<InGame::PuzzleAnswer>()
        .Field("levelLineChecks", &LinePaintAnswer::levelLineChecks)
        .Field("paintCharacter", &LinePaintAnswer::paintCharacter)
        .Operation("CheckAnswer", &LinePaintAnswer::CheckAnswer);
}
