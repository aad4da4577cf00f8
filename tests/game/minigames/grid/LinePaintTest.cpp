// The line-paint puzzle on the virtual clock with real 3D triggers and scripted swipes and keys:
// direction choice, bounds by swipe and by key, stepping, toggling, the answer, the board's own
// space, the warning for a drawing no walk can make, and the planned walk the bot swipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics3d/Physics3D.h"
#include "game/minigames/grid/LinePaint.h"
#include "game/sequences/CommonSteps.h"
#include "tests/support/Construction.h"

using namespace Engine;
using namespace InGame;
using namespace InGame::LinePaint;

namespace {

// Plays the line-paint puzzle on small boards and compares the character's grid position, the
// check states and the number of submissions after its moves. Build lays out a board from a list
// of segments, AddCheck puts a trigger box on each, and Swipe and Key schedule scripted input for
// coming frames and step the world through them. Settle then lets the move finish before the
// result is read. The last tests ask LinePaintPlan for a walk and either swipe it in the world or
// follow it on the plan's own graph.
struct Segment {
    Vec2 from, to;  // grid points (x, z) in steps
    bool correct;
};

class LinePaintTest : public ::testing::Test {
protected:
    World world;
    LogCapture capture;
    // input is taken from world and script from input. Members are initialised in the order they
    // are declared, so world has to stay above both.
    Input& input = world.Subsystem<Input>();
    ScriptedInput& script = input.UseScript();
    GameObject* board = nullptr;
    LinePaintCharacter* character = nullptr;
    LinePaintAnswer* answer = nullptr;
    LinePaintIndicatorManager* indicators = nullptr;
    std::vector<LinePaintCheck*> checks;
    int submitted = 0;
    static constexpr float S = 1.0f;

    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // A board of (0..columns) x (0..rows) grid points, the character at `start`; the board can
    // be turned (stood up to face a camera looking along Z).
    void Build(const std::vector<Segment>& segments, Vec2 start = {0, 0}, int columns = 2, int rows = 2,
               Vec3 boardEuler = {0, 0, 0}) {
        TestSupport::Construction made(world);
        board = GameObject::Create("Board");
        // The board is off the world origin by fractions of a unit, so a position read in world
        // space would not pass for a grid point.
        board->transform().SetPosition({0.5f, -1, 0.25f});
        board->transform().SetLocalEulerAngles(boardEuler);
        auto* lo = GameObject::Create("Min");
        lo->transform().SetParent(&board->transform(), false);
        auto* hi = GameObject::Create("Max");
        hi->transform().SetParent(&board->transform(), false);
        hi->transform().SetLocalPosition({columns * S, 0, rows * S});

        auto* arrows = GameObject::Create("Arrows");
        indicators = arrows->AddComponent<LinePaintIndicatorManager>();
        // An arrow's place in the list is the value of its directionArrow, which lets
        // ActiveArrow's result be compared with a direction. All eight start hidden.
        for (int d = 0; d < 8; ++d) {
            auto* a = GameObject::Create("Arrow " + std::to_string(d));
            a->SetActive(false);
            indicators->arrowIndicators.push_back(a);
        }

        auto* c = GameObject::Create("Painter");
        c->transform().SetParent(&board->transform(), false);
        c->transform().SetLocalPosition({start.x * S, 0, start.y * S});
        auto* body = c->AddComponent<Rigidbody>();
        body->useGravity = false;
        c->AddComponent<SphereCollider>()->radius = 0.1f;
        auto* detector = c->AddComponent<CollisionDetector>();
        character = c->AddComponent<LinePaintCharacter>();
        character->detector = detector;
        character->characterSpeed = 4;
        character->characterStepDistance = S;
        character->minPosition = &lo->transform();
        character->maxPosition = &hi->transform();
        character->indicatorManager = indicators;

        auto* a = GameObject::Create("Drawing");
        answer = a->AddComponent<LinePaintAnswer>();
        answer->paintCharacter = character;
        for (const auto& seg : segments) AddCheck(seg);
        answer->OnAnswerSubmitted.Add(this, "count", [this](PuzzleAnswer*) { ++submitted; });
    }

    // along is the fraction of the segment where the box sits: {1, 0} to {2, 1} at 0.5 gives (1.5,
    // 0.5). A segment with equal ends puts the check on exactly that point.
    LinePaintCheck* AddCheck(const Segment& seg, float along = 0.5f) {
        auto* g = GameObject::Create("Check " + std::to_string(checks.size()));
        g->transform().SetParent(&board->transform(), false);
        Vec2 at = seg.from + (seg.to - seg.from) * along;
        g->transform().SetLocalPosition({at.x * S, 0, at.y * S});
        auto* box = g->AddComponent<BoxCollider>();
        // Halfway along a straight step the box covers 0.35 to 0.65 of it. The painter's radius is
        // 0.1, so it touches nothing while standing on a grid point and enters the box only during
        // a step.
        box->size = {0.3f, 0.3f, 0.3f};
        box->isTrigger = true;
        auto* check = g->AddComponent<LinePaintCheck>();
        check->correctState = seg.correct;
        checks.push_back(check);
        answer->levelLineChecks.push_back(check);
        return check;
    }

    // Input is scheduled by frame number, and the frame after the current one is the earliest that
    // has not run yet.
    uint64_t Next() { return world.time().frameCount + 1; }
    void StepTo(uint64_t frame) {
        while (world.time().frameCount < frame) world.Step();
    }
    // A drag of `delta` pixels from the middle of the screen, released at its end.
    void Swipe(Vec2 delta) { StepTo(script.Drag(Next(), 0, {360, 640}, Vec2{360, 640} + delta, 3)); }
    void Key(KeyCode key) { StepTo(script.KeyPress(Next(), key)); }
    // At speed 4 a diagonal step of about 1.41 units needs about 0.35 s, so 0.6 s is enough. A
    // failed assertion leaves only this helper; the calling test runs on.
    void Settle() {
        world.StepSeconds(0.6);
        ASSERT_FALSE(character->isMoving);
    }
    // Gives the place on the board as a grid point, with board z as y. Rounding to hundredths
    // allows exact comparison: 0.99998 becomes 1, while a painter stopped at 0.53 still shows as
    // off the grid.
    Vec2 At() const {
        Vec3 p = character->boardPosition();
        return {std::round(p.x / S * 100) / 100, std::round(p.z / S * 100) / 100};
    }
    // Counts the warnings instead of just finding one, so that a repeated message is noticed.
    size_t Unsolvable() const {
        size_t n = 0;
        for (const auto& r : capture.Records()) {
            if (r.level == LogLevel::warning && r.text.find("can never be solved") != std::string::npos) ++n;
        }
        return n;
    }
    // The painter, limits and checks hang from the board, while the answer and the arrow manager
    // are separate objects and need their own calls. The list is emptied because its pointers lead
    // to destroyed checks; names then start again at Check 0.
    void TearDownBoard() {
        world.DestroyImmediate(board);
        world.DestroyImmediate(&answer->gameObject());
        world.DestroyImmediate(&indicators->gameObject());
        checks.clear();
    }
    // Returns the index of the one visible arrow, -1 when none shows and -2 when several do, so
    // one comparison also rules out a second arrow.
    int ActiveArrow() const {
        int active = -1;
        for (size_t i = 0; i < indicators->arrowIndicators.size(); ++i) {
            if (indicators->arrowIndicators[i]->activeSelf()) {
                if (active >= 0) return -2;  // two at once
                active = static_cast<int>(i);
            }
        }
        return active;
    }
};

TEST_F(LinePaintTest, ATapOnAFreshBoardStepsUpInOneSecondPerFourUnits) {
    Build({}, {1, 0});
    world.Step();
    // A tap has no drag to choose a direction, so the painter uses its current one, which is up on
    // a fresh board.
    StepTo(script.Tap(Next(), 0, {360, 640}));
    EXPECT_TRUE(character->isMoving);
    world.StepSeconds(0.2);
    EXPECT_TRUE(character->isMoving) << "a step of 1 unit at 4 units a second takes 0.25 s";
    world.StepSeconds(0.1);
    EXPECT_FALSE(character->isMoving);
    EXPECT_EQ(At(), Vec2(1, 1));
}

// An axis counts only beyond 30 pixels: (31, 31) is diagonal, (31, 30) loses its vertical part and
// goes right, and (30, 30) loses both and keeps the right of the case before. The order of the
// cases therefore matters.
TEST_F(LinePaintTest, DragsPickTheDirectionAndShowItsArrowWhileHeldAndTheReleaseStepsThatWay) {
    Build({}, {2, 2}, 4, 4);
    world.Step();
    struct Case {
        Vec2 drag;
        directionArrow expected;
    };
    // Each drag starts from the last direction; a drag within the threshold keeps it.
    const std::vector<Case> cases = {{{31, 31}, directionArrow::upRight}, {{31, 30}, directionArrow::right},
                                     {{30, 30}, directionArrow::right},   {{-40, -40}, directionArrow::downLeft},
                                     {{0, -31}, directionArrow::down},   {{-31, 31}, directionArrow::upLeft},
                                     {{0, 0}, directionArrow::upLeft}};
    for (const auto& c : cases) {
        // From the middle of the 4 by 4 board a step has room in whichever direction the case
        // picks.
        character->transform().SetLocalPosition({2 * S, 0, 2 * S});
        uint64_t down = Next();
        script.TouchDown(down, 0, {360, 640}).TouchMove(down + 1, 0, Vec2{360, 640} + c.drag);
        // Stops while the finger is still down, because the release on the next frame hides the
        // arrow.
        StepTo(down + 1);
        EXPECT_EQ(character->currentDirectionArrow, c.expected) << c.drag.x << ", " << c.drag.y;
        // A drag within the threshold still shows the arrow of the kept direction; a finger that
        // has not moved shows none.
        const bool still = c.drag.x == 0 && c.drag.y == 0;
        EXPECT_EQ(ActiveArrow(), still ? -1 : static_cast<int>(c.expected)) << "the chosen arrow, and only it, shows";
        script.TouchUp(down + 2, 0, Vec2{360, 640} + c.drag);
        StepTo(down + 2);
        EXPECT_EQ(ActiveArrow(), -1) << "the arrows go out on release";
        Settle();
        // The cast relies on directionArrow and SwipeDirection numbering the directions alike.
        Vec2 step = SwipeStep(static_cast<SwipeDirection>(c.expected));
        EXPECT_EQ(At(), Vec2(2, 2) + step) << c.drag.x << ", " << c.drag.y;
    }
}

// Limits are inclusive for swipes and exclusive for keys. From (1, 1) on a 2 by 2 board a key step
// would land on 0 or 2 whichever way it goes, so no key can move the painter.
TEST_F(LinePaintTest, SwipesMayLandOnALimitButKeysStopAStepShort) {
    Build({}, {1, 1});
    world.Step();
    Swipe({0, 100});  // to z = 2, the limit itself
    Settle();
    EXPECT_EQ(At(), Vec2(1, 2));
    Swipe({0, 100});
    Settle();
    EXPECT_EQ(At(), Vec2(1, 2)) << "beyond the limit nothing happens";

    Swipe({0, -100});
    Settle();
    ASSERT_EQ(At(), Vec2(1, 1));
    Key(KeyCode::upArrow);  // 1 + 1 is not below 2
    Settle();
    EXPECT_EQ(At(), Vec2(1, 1));
    Key(KeyCode::leftArrow);  // 1 - 1 is not above 0
    Settle();
    EXPECT_EQ(At(), Vec2(1, 1));
    EXPECT_EQ(character->currentDirectionArrow, directionArrow::down) << "keys leave the swipe's direction alone";
}

// With limits at 0 and 4 the same start leaves room: 1 + 1 = 2 is below 4 and 2 - 1 = 1 is above
// 0. The four presses end where they began.
TEST_F(LinePaintTest, KeysStepStraightWithinTheStrictLimits) {
    Build({}, {1, 1}, 4, 4);
    world.Step();
    Key(KeyCode::rightArrow);
    Settle();
    EXPECT_EQ(At(), Vec2(2, 1));
    Key(KeyCode::upArrow);
    Settle();
    EXPECT_EQ(At(), Vec2(2, 2));
    Key(KeyCode::downArrow);
    Settle();
    Key(KeyCode::leftArrow);
    Settle();
    EXPECT_EQ(At(), Vec2(1, 1));
    EXPECT_EQ(ActiveArrow(), -1) << "keys show no arrow";
}

TEST_F(LinePaintTest, WhileAStepRunsASwipeShowsNoArrowAndItsReleaseStartsNothing) {
    Build({}, {1, 0});
    character->characterSpeed = 1;  // one second a step
    world.Step();
    Swipe({0, 100});
    ASSERT_TRUE(character->isMoving);
    uint64_t down = Next();
    script.TouchDown(down, 0, {360, 640}).TouchMove(down + 1, 0, {460, 640});
    StepTo(down + 1);
    EXPECT_EQ(character->currentDirectionArrow, directionArrow::right) << "the direction still follows the finger";
    EXPECT_EQ(ActiveArrow(), -1);
    script.TouchUp(down + 2, 0, {460, 640});
    StepTo(down + 2);
    // Long enough for the first step to end and for a second, had one started, to show as an x
    // other than 1.
    world.StepSeconds(1.5);
    EXPECT_EQ(At(), Vec2(1, 1)) << "only the first step happened";
}

// Going up meets the near check at 0.3 first, coming down the far one at 0.7, and a step toggles
// just the first it enters. Written near/far, the states run 1/0, 1/1, 0/1, 0/0: four changes, of
// which only the first leaves the drawing right.
TEST_F(LinePaintTest, AStepThroughTwoChecksTogglesTheFirstAndWalkingBackUnpaints) {
    Build({});
    auto* near = AddCheck({{0, 0}, {0, 1}, true}, 0.3f);
    auto* far = AddCheck({{0, 0}, {0, 1}, false}, 0.7f);
    int painted = 0, unpainted = 0;
    {
        TestSupport::Construction made(world);
        auto makeSequence = [&](const char* name, int& counter) {
            auto* g = GameObject::Create(name);
            auto* step = g->AddComponent<Halvorn::Sequences::Detail::ActionListStep>();
            // counter refers to painted or unpainted in the test body, so it stays valid after
            // makeSequence returns.
            step->actions.AddListener(this, name, [&counter] { ++counter; });
            auto* seq = g->AddComponent<Halvorn::Sequences::Detail::Sequencer>();
            seq->steps.push_back(step);
            return seq;
        };
        // Only the near check gets sequences; the far one has none and toggles all the same.
        near->paintSequence = makeSequence("paint", painted);
        near->unPaintSequence = makeSequence("unpaint", unpainted);
    }
    int changes = 0;
    character->OnCheckStateChanged.Add(this, "changes", [&] { ++changes; });
    world.Step();
    Swipe({0, 100});
    Settle();
    EXPECT_TRUE(near->currentState);
    EXPECT_FALSE(far->currentState) << "one check per step: the first entered";
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(submitted, 1) << "the near check wanted paint and the far one none: solved";
    EXPECT_TRUE(answer->Completed());

    Swipe({0, -100});
    Settle();
    EXPECT_TRUE(far->currentState) << "walking back enters the far check first";
    EXPECT_TRUE(near->currentState);
    Swipe({0, 100});
    Settle();
    EXPECT_FALSE(near->currentState) << "and going up again, the near one";
    EXPECT_EQ(unpainted, 1);
    Swipe({0, -100});
    Settle();
    EXPECT_FALSE(far->currentState);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(painted, 1);
}

TEST_F(LinePaintTest, TheAnswerIsRightOnlyWhenEveryCheckHasItsState) {
    Build({{{0, 0}, {1, 0}, true}, {{1, 0}, {1, 1}, true}, {{1, 1}, {0, 1}, false}});
    world.Step();
    Swipe({100, 0});
    Settle();
    EXPECT_EQ(submitted, 0);
    Swipe({0, 100});
    Settle();
    EXPECT_EQ(submitted, 1);
    Swipe({-100, 0});  // paints the one that must stay bare
    Settle();
    EXPECT_EQ(submitted, 1);
    Swipe({100, 0});  // and back over it
    Settle();
    EXPECT_EQ(submitted, 2) << "each time all match the answer submits right again";
}

TEST_F(LinePaintTest, ABoardStoodUpPlaysInItsOwnSpace) {
    // Turned so its +Z is world +Y: a swipe up moves the character up the screen.
    Build({{{0, 0}, {1, 1}, true}}, {0, 0}, 2, 2, {-90, 0, 0});
    world.Step();
    // World positions are compared because At() reads board space, where a turned board looks like
    // a flat one. The diagonal step must come out as one unit right and one up, with no change in
    // depth.
    const Vec3 before = character->transform().position();
    Swipe({100, 100});
    Settle();
    const Vec3 after = character->transform().position();
    EXPECT_NEAR(after.x - before.x, S, 1e-4);
    EXPECT_NEAR(after.y - before.y, S, 1e-4);
    EXPECT_NEAR(after.z - before.z, 0, 1e-4);
    EXPECT_EQ(submitted, 1) << "the diagonal check was crossed";
}

// The extra check stands at (5, 5) on a board that ends at (2, 2), or at (1.25, 0.25), a quarter
// of the way along a diagonal step instead of at its middle. Each is expected to bring one
// warning.
TEST_F(LinePaintTest, ADrawingNoWalkCanMakeIsSaidOnceAtTheStart) {
    struct Case {
        const char* what;
        std::vector<Segment> segments;
        Vec2 offGrid;  // an extra check placed here when not (0, 0)
        bool solvable;
    };
    const std::vector<Case> cases = {
        {"a plain drawing", {{{0, 0}, {1, 0}, true}, {{1, 0}, {2, 1}, true}}, {0, 0}, true},
        {"a painted check off the grid", {{{0, 0}, {1, 0}, true}}, {5, 5}, false},
        {"a painted check between grid points", {{{0, 0}, {1, 0}, true}}, {1.25f, 0.25f}, false},
    };
    for (const auto& c : cases) {
        capture.Clear();
        Build(c.segments);
        if (c.offGrid.x != 0 || c.offGrid.y != 0) {
            TestSupport::Construction more(world);
            AddCheck({c.offGrid, c.offGrid, true});
        }
        // Two steps are run so that a warning repeated on the second would raise the count to 2.
        world.Step();
        world.Step();
        EXPECT_EQ(Unsolvable(), c.solvable ? 0u : 1u) << c.what << "\n" << capture.Dump();
        TearDownBoard();
    }
}

// With rows = 0 both limits share z = 0 and the painter can only go left and right. Whatever the
// walk, both checks are bare when it stands in the middle, only the left one is painted at the
// left end and only the right one at the right end.
TEST_F(LinePaintTest, ABoardWithoutFreeStepsCannotPaintBothSidesOfItsStart) {
    // One row of three points, the character in the middle, a check on both steps: every step
    // toggles one, so after any walk the two are never both painted.
    Build({{{0, 0}, {1, 0}, true}, {{1, 0}, {2, 0}, true}}, {1, 0}, 2, 0);
    world.Step();
    world.Step();
    EXPECT_EQ(Unsolvable(), 1u) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::warning, "no walk of the character leaves every check in its state"));
}

TEST_F(LinePaintTest, ThePlannedWalkSwipedStepByStepSolvesTheDrawing) {
    // A house: walls, floor line and roof, with bare segments the walk must not leave painted.
    Build({{{0, 0}, {1, 0}, true}, {{1, 0}, {2, 0}, true}, {{0, 0}, {0, 1}, true}, {{2, 0}, {2, 1}, true},
           {{0, 1}, {1, 1}, true}, {{1, 1}, {2, 1}, true}, {{0, 1}, {1, 2}, true}, {{1, 2}, {2, 1}, true},
           {{1, 0}, {1, 1}, false}, {{0, 2}, {1, 2}, false}},
          {1, 0}, 2, 2);
    world.Step();
    world.Step();
    ASSERT_EQ(Unsolvable(), 0u) << capture.Dump();
    std::string problem;
    // The plan is rebuilt before each swipe from the painter's real place and the real check
    // states, and only the route's first direction is used. Forty moves bound the loop in case the
    // drawing does not come right.
    for (int moves = 0; moves < 40 && submitted == 0; ++moves) {
        auto plan = LinePaintPlan::Build(*answer, problem);
        ASSERT_TRUE(plan) << problem;
        auto route = plan->Route(plan->PointAt(character->boardPosition()), LinePaintPlan::StateOf(*answer),
                                 LinePaintPlan::GoalOf(*answer));
        ASSERT_TRUE(route && !route->empty());
        Vec2 step = SwipeStep(static_cast<SwipeDirection>(route->front()));
        Swipe(step * 100.0f);
        Settle();
    }
    EXPECT_EQ(submitted, 1);
    EXPECT_TRUE(answer->AreAllLineChecksCorrect());
}

// Walks a planned route on the plan's own graph: where it ends and the check states it leaves.
std::pair<int, uint32_t> Walk(const LinePaintPlan& plan, int point, uint32_t state,
                              const std::vector<directionArrow>& route) {
    // An edge whose check is 0 or more flips that check's bit, so a second crossing undoes the
    // first: check 2 turns state 0 into 4 and then back into 0. A negative check marks a step that
    // crosses none.
    for (directionArrow d : route) {
        const auto& edges = plan.EdgesFrom(point);
        auto e = std::find_if(edges.begin(), edges.end(), [&](const auto& edge) { return edge.direction == d; });
        // No edge in this direction means the route leaves the graph, which the caller sees as
        // point -1.
        if (e == edges.end()) return {-1, state};
        if (e->check >= 0) state ^= 1u << e->check;
        point = e->to;
    }
    return {point, state};
}

// Fifteen extras raise the checks from 9 to 24, and so the combinations of their states from 512
// to 16,777,216 at each point.
TEST_F(LinePaintTest, TheSearchFindsAShortestWalkWhateverTheNumberOfChecks) {
    // The same house drawing, once alone and once with checks off the grid (never crossed, to
    // stay bare) that make the states too many for the flat table: both give walks of the same
    // length that leave the drawing, and a bound too small gives up.
    const std::vector<Segment> house = {{{0, 0}, {1, 0}, true}, {{1, 0}, {2, 0}, true}, {{0, 0}, {0, 1}, true},
                                        {{2, 0}, {2, 1}, true}, {{0, 1}, {1, 1}, true}, {{1, 1}, {2, 1}, true},
                                        {{0, 1}, {1, 2}, true}, {{1, 2}, {2, 1}, true}, {{1, 0}, {1, 1}, false}};
    std::vector<size_t> lengths;
    for (int extra : {0, 15}) {
        Build(house, {1, 0}, 2, 2);
        {
            TestSupport::Construction more(world);
            // The extras stand at x = 9 to 23 on a board that ends at 2, and already have the bare
            // state they must keep, so the shortest walk stays the same.
            for (int k = 0; k < extra; ++k) AddCheck({{9.0f + k, 9}, {9.0f + k, 9}, false});
        }
        world.Step();
        std::string problem;
        auto plan = LinePaintPlan::Build(*answer, problem);
        ASSERT_TRUE(plan) << problem;
        const int start = plan->PointAt(character->boardPosition());
        const uint32_t goal = LinePaintPlan::GoalOf(*answer);
        auto route = plan->Route(start, 0, goal);
        ASSERT_TRUE(route) << extra << " extra checks";
        auto [end, state] = Walk(*plan, start, 0, *route);
        EXPECT_GE(end, 0) << extra << " extra checks: the walk leaves the grid";
        EXPECT_EQ(state, goal) << extra << " extra checks";
        lengths.push_back(route->size());
        // gaveUp tells why no route came back: the search stopped at its bound of 20.
        bool gaveUp = false;
        EXPECT_FALSE(plan->Route(start, 0, goal, 20, &gaveUp)) << extra << " extra checks";
        EXPECT_TRUE(gaveUp) << extra << " extra checks";
        TearDownBoard();
    }
    EXPECT_EQ(lengths[0], lengths[1]);
    const auto painted = std::count_if(house.begin(), house.end(), [](const Segment& s) { return s.correct; });
    // A step crosses one check at most, so eight painted segments need eight steps or more.
    // Equality would be wrong here: (0, 1) and (2, 1) each join three painted segments, so a walk
    // crossing every one just once would have to start at one of those two, and this one starts at
    // (1, 0).
    EXPECT_GE(lengths[0], static_cast<size_t>(painted)) << "every painted segment is crossed once at least";
}

}  // namespace
