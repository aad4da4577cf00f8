// Swipes read from the primary pointer: the eight-way reading of a drag, and the tracker and
// gesture that follow one press to its release through scripted input.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Swipe.h"
#include "tests/engine/input/PlayFixture.h"

namespace InputTest {
namespace {

struct Reading {
    Vec2 delta;
    std::optional<SwipeDirection> expected;
};

TEST(SwipeReading, EachAxisCountsOnlyBeyondTheThreshold) {
    using D = SwipeDirection;
    const std::vector<Reading> cases = {
        {{31, 31}, D::upRight},   {{31, 30}, D::right},    {{30, 30}, std::nullopt}, {{0, 0}, std::nullopt},
        {{-31, 31}, D::upLeft},   {{-31, -31}, D::downLeft}, {{31, -31}, D::downRight}, {{-31, 0}, D::left},
        {{0, 31}, D::up},         {{0, -31}, D::down},     {{-30, -30}, std::nullopt}, {{200, 29}, D::right},
        {{NAN, 50}, std::nullopt}, {{50, INFINITY}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifySwipe(c.delta, 30), c.expected) << "drag (" << c.delta.x << ", " << c.delta.y << ")";
    }
}

TEST(SwipeReading, StepsAreWholeGridSteps) {
    EXPECT_EQ(SwipeStep(SwipeDirection::upLeft), Vec2(-1, 1)) << "diagonals are not normalized";
    EXPECT_EQ(SwipeStep(SwipeDirection::downRight), Vec2(1, -1));
    EXPECT_EQ(SwipeStep(SwipeDirection::up), Vec2(0, 1));
    for (int d = 0; d < SWIPE_DIRECTION_COUNT; ++d) {
        auto direction = static_cast<SwipeDirection>(d);
        EXPECT_EQ(ClassifySwipe(SwipeStep(direction) * 100.0f, 30), direction) << SwipeDirectionName(direction);
    }
}

class SwipeTracking : public PlayFixture {
protected:
    SwipeTracker tracker;
    std::vector<SwipeDirection> swiped;
    float minDistance = 60, maxDuration = 0.5f;
    // Steps frames up to `frame`, feeding the tracker as a component would each frame.
    void Run(uint64_t frame) {
        while (Now() < frame) {
            world.Step();
            tracker.Update(input, Time::unscaledTime());
            if (auto d = tracker.Swiped(minDistance, maxDuration, 30)) swiped.push_back(*d);
        }
    }
};

TEST_F(SwipeTracking, TheWholeTravelFromThePressCountsOnRelease) {
    uint64_t up = script.Drag(Next(), 0, {300, 300}, {380, 310}, 4);
    Run(up - 1);
    EXPECT_TRUE(tracker.held());
    EXPECT_EQ(tracker.delta(), Vec2(80, 10)) << "the travel since the press, not the last frame's motion";
    EXPECT_TRUE(swiped.empty()) << "nothing is a swipe before the finger lifts";
    Run(up);
    EXPECT_TRUE(tracker.releasedThisFrame());
    EXPECT_EQ(swiped, std::vector<SwipeDirection>{SwipeDirection::right});
    Run(up + 2);
    EXPECT_EQ(swiped.size(), 1u) << "one swipe per release";
}

TEST_F(SwipeTracking, TooShortTooSlowOrUnpressedTravelsAreNoSwipe) {
    // Short: 40 pixels.
    Run(script.Drag(Next(), 0, {300, 300}, {300, 340}, 3));
    EXPECT_TRUE(swiped.empty());
    // Slow: 100 pixels over about a second.
    Run(script.Drag(Next(), 0, {300, 300}, {300, 400}, 60));
    EXPECT_TRUE(swiped.empty());
    // A release whose press the tracker never saw (it came before it started following).
    script.TouchDown(Next(), 0, {100, 100});
    world.Step();
    script.TouchMove(Next(), 0, {300, 100}).TouchUp(Next() + 1, 0, {300, 100});
    Run(Next() + 2);
    EXPECT_TRUE(swiped.empty());
    // And a good one still counts after all that.
    Run(script.Drag(Next(), 0, {300, 300}, {230, 230}, 3));
    EXPECT_EQ(swiped, std::vector<SwipeDirection>{SwipeDirection::downLeft});
}

TEST_F(SwipeTracking, TheGestureRaisesItsDirectionAndRunsItsActions) {
    auto* g = GameObject::Create("pad");
    auto* gesture = g->AddComponent<SwipeGesture>();
    std::vector<SwipeDirection> heard;
    int actions = 0;
    gesture->OnSwiped.Add(this, "heard", [&](SwipeDirection d) { heard.push_back(d); });
    gesture->OnSwipeActions.AddListener(this, "count", [&] { ++actions; });
    StepTo(script.Drag(Next(), 0, {300, 300}, {300, 420}, 4));
    world.Step();
    EXPECT_EQ(heard, std::vector<SwipeDirection>{SwipeDirection::up});
    EXPECT_EQ(actions, 1);
}

}  // namespace
}  // namespace InputTest
