// Drawn routes: a handle dragged by a scripted finger leaves points, and a walker follows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/PathMeasure.h"
#include "game/minigame/MiniGameManager.h"
#include "game/minigames/motion/TouchDraw.h"
#include "tests/engine/input/PlayFixture.h"

namespace {

using namespace Engine;
using namespace InGame;

// The glue joins the other parts: a stroke let go sends the walker along the line's points, and
// the end of the walk fails the level through the manager. Tests either draw with DragTo or hand
// the walker a route directly.
class TouchDrawTest : public InputTest::PlayFixture {
protected:
    TouchDrawLine* line = nullptr;
    TouchSelectable* handle = nullptr;
    TrayectoryCharacter* walker = nullptr;
    MiniGameManager* manager = nullptr;
    TouchDraw::TouchDrawCharacter* glue = nullptr;

    void SetUp() override {
        GameObject* pen = Place("Pen", {-1, -1, 0}, 0.4f);
        handle = pen->AddComponent<TouchSelectable>();
        handle->dragWithFinger = true;
        handle->dragPlane = DragPlane::worldXY;
        GameObject* lo = GameObject::Create("Min");
        // With the Max corner this makes a box from -2 to 2 on both axes; the pen starts inside it
        // at (-1, -1).
        lo->transform().SetPosition({-2, -2, 0});
        GameObject* hi = GameObject::Create("Max");
        hi->transform().SetPosition({2, 2, 0});
        line = GameObject::Create("Route")->AddComponent<TouchDrawLine>();
        line->selectable = handle;
        line->drawMinLimits = &lo->transform();
        line->drawMaxLimits = &hi->transform();
        GameObject* bug = GameObject::Create("Bug");
        walker = bug->AddComponent<TrayectoryCharacter>();
        walker->orientedTransform = &GameObject::Create("Heading", &bug->transform())->transform();
        manager = GameObject::Create("Manager")->AddComponent<MiniGameManager>();
        glue = GameObject::Create("Glue")->AddComponent<TouchDraw::TouchDrawCharacter>();
        glue->line = line;
        glue->trayectoryCharacter = walker;
        glue->manager = manager;
        // Lets the components start before a test touches them.
        world.Step();
    }
    // Grabs the pen and moves it in `steps` even moves to `to`, then holds.
    void DragTo(Vec3 to, int steps, bool release = true) {
        // The handle's present place, so a second drag goes on from where the first one left it.
        Vec3 from = handle->transform().position();
        Down(ScreenOf(from));
        for (int i = 1; i <= steps; ++i) Move(ScreenOf(Vec3::Lerp(from, to, static_cast<float>(i) / steps)));
        world.Step();
        // Without the release the stroke stays open: a test can look at the points before the
        // walker runs, or go on with Move.
        if (release) Up(ScreenOf(to));
    }
};

TEST_F(TouchDrawTest, ADragRecordsAPointAboutEveryThreeTenthsOfAUnit) {
    // One unit in 40 moves is 0.025 a move. A point falls at the first move more than 0.3 from the
    // last, so gaps lie between 0.3 and about 0.325, and the start plus three gaps fit in the
    // unit.
    DragTo({0, -1, 0}, 40, false);
    const auto& path = line->Path;
    ASSERT_GE(path.size(), 4u);
    EXPECT_NEAR(path[0].x, -1, 1e-4f) << "the first point is where the handle started";
    for (size_t i = 1; i < path.size(); ++i) {
        float gap = Vec3::Distance(path[i - 1], path[i]);
        EXPECT_GT(gap, 0.3f) << "point " << i;
        EXPECT_LT(gap, 0.33f) << "point " << i << ": a point was skipped";
    }
}

TEST_F(TouchDrawTest, ADragOutOfTheBoxStopsAtItsEdgeAndTheRouteFollowsTheEdge) {
    DragTo({-1, -3.5f, 0}, 10, false);
    EXPECT_NEAR(handle->transform().position().y, -2, 1e-4f);
    // The same stroke, the finger still below the box: x follows it freely while y stays held at
    // the edge.
    Move(ScreenOf({1, -3.5f, 0}));
    world.Step(2);
    EXPECT_NEAR(handle->transform().position().y, -2, 1e-4f);
    EXPECT_NEAR(handle->transform().position().x, 1, 1e-3f);
    for (const Vec3& p : line->Path) EXPECT_GE(p.y, -2 - 1e-4f);
    EXPECT_NEAR(line->Path.back().y, -2, 1e-4f);
}

TEST_F(TouchDrawTest, ATapRunsNothingAndDrawingGoesOn) {
    // A touch without a drag leaves no route to walk, so it must neither start the walker nor use
    // up the drawing.
    Tap(ScreenOf(handle->transform().position()));
    world.Step(3);
    EXPECT_FALSE(walker->Moving());
    EXPECT_TRUE(line->CanDraw());
    DragTo({1, 0.5f, 0}, 20);
    EXPECT_TRUE(walker->Moving()) << "the second stroke continues the route and runs it";
    EXPECT_FALSE(line->CanDraw()) << "no more drawing once the walker runs";
}

TEST_F(TouchDrawTest, ThreePointsAndARunOnMakeFourAndTheEndOfTheRouteLoses) {
    bool lost = false;
    manager->OnLevelFailed.Add(this, "lost", [&] { lost = true; });
    walker->continueDistance = 1;
    walker->DoPath({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // Three points given and one added by continueDistance: (1, 1) plus 1 along (0, 1) is (1, 2).
    ASSERT_EQ(walker->path.size(), 4u);
    EXPECT_NEAR(walker->path[3].x, 1, 1e-5f);
    EXPECT_NEAR(walker->path[3].y, 2, 1e-5f) << "1 past the third, from the second towards the third";
    EXPECT_NEAR(walker->transform().position().x, 0, 1e-5f) << "placed on the first point at once";
    glue->trayectoryCharacter->OnPathColmpleted.Raise(walker);  // as the walk's own end does
    EXPECT_TRUE(lost);
}

TEST_F(TouchDrawTest, TheWalkerArrivesAtConstantSpeedAndLosesAtTheEnd) {
    bool lost = false;
    manager->OnLevelFailed.Add(this, "lost", [&] { lost = true; });
    walker->speed = 2;
    // No added point, so the route is exactly 2 + 2 units and takes 2 seconds.
    walker->continueDistance = 0;
    walker->DoPath({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    world.StepSeconds(0.9);
    // 0.9 seconds at speed 2 is 1.8 along the first leg, before the corner.
    EXPECT_NEAR(walker->transform().position().x, 1.8f, 0.1f);
    EXPECT_FALSE(lost);
    // 2.2 seconds in all, a little past the 2 the route needs.
    world.StepSeconds(1.3);
    EXPECT_TRUE(lost) << "4 units at 2 a second";
    EXPECT_NEAR(walker->transform().position().y, 2, 1e-4f);
}

TEST(TrayectoryYaw, FacesEachStepAboutTheVerticalAxis) {
    struct Case {
        Vec3 step;
        // Degrees, 0 along +z and growing towards +x, so (1, 0, 1) gives 45. A step straight up
        // has no horizontal direction and gives 0.
        float yaw;
    } cases[] = {{{0, 0, -1}, 180}, {{1, 0, 0}, 90}, {{-1, 0, 0}, -90}, {{0, 0, 1}, 0}, {{1, 0, 1}, 45}, {{0, 1, 0}, 0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(TrayectoryCharacter::YawTowards(c.step), c.yaw, 1e-3f)
            << "step (" << c.step.x << ", " << c.step.y << ", " << c.step.z << ")";
    }
}

// Bad input: a route of one point or none has nowhere to go; it ends at once, so the minigame
// can still be lost, and nothing waits for a walk that never comes.
TEST_F(TouchDrawTest, ARouteOfOnePointEndsAtOnceOnThatPoint) {
    int ended = 0;
    walker->OnPathColmpleted.Add(this, "ended", [&](TrayectoryCharacter*) { ++ended; });
    walker->DoPath({{0.5f, 0.5f, 0}});
    // No step runs between the call and this check, so the end must be raised inside DoPath
    // itself.
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(walker->transform().position().x, 0.5f, 1e-5f);
    EXPECT_FALSE(walker->Moving());
    // An empty route has no point to stand on, yet it must still report its end, once.
    walker->DoPath({});
    EXPECT_EQ(ended, 2);
    walker->speed = 0;  // nor does a walker that cannot move hang its route
    walker->DoPath({{0, 0, 0}, {1, 0, 0}});
    // A few frames are allowed here, as this route has two points and its end need not come within
    // the call.
    world.Step(5);
    EXPECT_EQ(ended, 3);
}

}  // namespace
