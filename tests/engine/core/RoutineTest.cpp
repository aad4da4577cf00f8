/*
 * Checks how coroutine routines owned by a component start, wait, nest and end. StartRoutine runs
 * a body up to its first wait, and stepping the world then resumes it when the wait is over.
 * Bodies write to the log of the Runner that owns them, and tests compare that log or the number
 * of live routines. A routine ends by finishing, by an exception, by being stopped, or when its
 * owner is deactivated or destroyed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace Engine;
using ::testing::ElementsAre;

namespace {

// Has no behaviour of its own: it serves as the owner of routines and keeps the lines they write.
struct Runner : Component {
    std::vector<std::string> log;
};

class RoutineTest : public ::testing::Test {
protected:
    World world;  // 60 frames a second, virtual clock
    // Must stay below world: members are initialized in order of declaration, and creating an
    // object needs a world.
    Runner* runner = GameObject::Create("Runner")->AddComponent<Runner>();
};

// The arguments are copied into the coroutine, so they are still there when it resumes frames
// later.
Routine WaitScaled(Runner* r, double s) {
    co_await WaitForSeconds(s);
    r->log.push_back("scaled");
}
Routine WaitReal(Runner* r, double s) {
    co_await WaitForSecondsRealtime(s);
    r->log.push_back("real");
}

TEST_F(RoutineTest, TimeScaleZeroFreezesScaledWaitsOnly) {
    Time::SetTimeScale(0);
    runner->StartRoutine(WaitScaled(runner, 0.5));
    runner->StartRoutine(WaitReal(runner, 0.5));
    // A full second of frames. The real-time wait ends halfway through, while the scaled one has
    // not advanced at all.
    world.Step(60);
    EXPECT_THAT(runner->log, ElementsAre("real"));
    Time::SetTimeScale(1);
    // 29 frames are 0.483 s, still short of 0.5. Two more make 0.517 s and end the wait.
    world.Step(29);
    EXPECT_THAT(runner->log, ElementsAre("real"));
    world.Step(2);
    EXPECT_THAT(runner->log, ElementsAre("real", "scaled"));
}

TEST_F(RoutineTest, RunsAtOnceUntilFirstWaitThenOncePerFrame) {
    // The runner comes in as a parameter and not as a capture: parameters are copied into the
    // coroutine, while captures stay in the lambda object, which would have to outlive the
    // routine.
    auto body = [](Runner* r) -> Routine {
        r->log.push_back("a");
        co_await NextFrame();
        r->log.push_back("b");
        co_await NextFrame();
        r->log.push_back("c");
    };
    runner->StartRoutine(body(runner));
    EXPECT_THAT(runner->log, ElementsAre("a"));
    world.Step();
    EXPECT_THAT(runner->log, ElementsAre("a", "b"));
    world.Step();
    EXPECT_THAT(runner->log, ElementsAre("a", "b", "c"));
}

TEST_F(RoutineTest, WaitsForConditionsAndOtherRoutines) {
    bool open = false;
    auto child = [](Runner* r) -> Routine {
        r->log.push_back("child start");
        co_await WaitForSeconds(0.1);
        r->log.push_back("child end");
    };
    // This one does capture, by reference, so the lambda and both locals have to live until the
    // routine is done. They last to the end of the test.
    auto parent = [&](Runner* r) -> Routine {
        co_await WaitUntil([&] { return open; });
        r->log.push_back("open");
        co_await child(r);
        r->log.push_back("parent end");
    };
    RoutineHandle h = runner->StartRoutine(parent(runner));
    world.Step(5);
    EXPECT_TRUE(runner->log.empty());
    open = true;
    // One frame is enough to see the condition met, write "open" and run the child up to its own
    // first wait.
    world.Step();
    EXPECT_THAT(runner->log, ElementsAre("open", "child start"));
    world.StepSeconds(0.2);
    EXPECT_THAT(runner->log, ElementsAre("open", "child start", "child end", "parent end"));
    EXPECT_FALSE(world.routines().IsRunning(h));
}

TEST_F(RoutineTest, WaitForRoutineStartedElsewhere) {
    auto slow = [](Runner* r) -> Routine {
        co_await WaitForSeconds(0.25);
        r->log.push_back("slow");
    };
    RoutineHandle slowHandle = runner->StartRoutine(slow(runner));
    auto watcher = [](Runner* r, RoutineHandle h) -> Routine {
        // Waits on a handle to a routine that was started separately, unlike awaiting a Routine
        // directly, which starts it as a child.
        co_await WaitForRoutine{h};
        r->log.push_back("watcher");
    };
    runner->StartRoutine(watcher(runner, slowHandle));
    world.StepSeconds(0.5);
    EXPECT_THAT(runner->log, ElementsAre("slow", "watcher"));
}

TEST_F(RoutineTest, StopsWhenOwnerDeactivatedOrDestroyed) {
    auto forever = [](Runner* r, std::string tag) -> Routine {
        for (;;) {
            co_await NextFrame();
            r->log.push_back(tag);
        }
    };
    runner->StartRoutine(forever(runner, "tick"));
    world.Step(2);
    // Deactivation ends the routine for good. Switching the object back on does not resume it, so
    // two more frames add no tick.
    runner->gameObject().SetActive(false);
    runner->gameObject().SetActive(true);
    world.Step(2);
    EXPECT_THAT(runner->log, ElementsAre("tick", "tick"));

    auto* other = GameObject::Create("Other")->AddComponent<Runner>();
    other->StartRoutine(forever(other, "other"));
    EXPECT_EQ(world.routines().CountOwnedBy(other->Id()), 1u);
    world.Destroy(&other->gameObject());
    world.Step();
    // Zero over the whole world shows that the first runner's routine was dropped as well, and not
    // merely paused.
    EXPECT_EQ(world.routines().Count(), 0u);
}

// A routine that switches off its own owner is not cut short in mid-run. It continues to its next
// wait and is dropped there, so "never" is not written.
TEST_F(RoutineTest, RoutineMayDeactivateItsOwnObject) {
    auto body = [](Runner* r) -> Routine {
        co_await NextFrame();
        r->gameObject().SetActive(false);
        r->log.push_back("after deactivate");
        co_await NextFrame();
        r->log.push_back("never");
    };
    runner->StartRoutine(body(runner));
    world.Step(3);
    EXPECT_THAT(runner->log, ElementsAre("after deactivate"));
    EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefused) {
    runner->gameObject().SetActive(false);
    LogCapture log;
    Log::SetConsoleEnabled(false);
    RoutineHandle h = runner->StartRoutine(WaitScaled(runner, 0));
    Log::SetConsoleEnabled(true);
    // A refused start returns a null handle and logs an error instead of throwing.
    EXPECT_TRUE(h.isNull());
    EXPECT_TRUE(log.Contains(LogLevel::error, "inactive")) << log.Dump();
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdate) {
    struct Late : Component {
        std::vector<std::string>* log;
        void LateUpdate() override { log->push_back("late"); }
    };
    auto* late = GameObject::Create("L")->AddComponent<Late>();
    // Both write to one list, which makes their order within the frame visible.
    late->log = &runner->log;
    // Uses up the first frame of Late; the line it writes is cleared below.
    world.Step();  // Start
    auto body = [](Runner* r) -> Routine {
        co_await EndOfFrame();
        r->log.push_back("end of frame");
    };
    runner->log.clear();
    runner->StartRoutine(body(runner));
    world.Step();
    EXPECT_THAT(runner->log, ElementsAre("late", "end of frame"));
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithALogLine) {
    auto body = []() -> Routine {
        // The wait makes the throw happen inside Step and not inside StartRoutine, so the world
        // has to catch it.
        co_await NextFrame();
        throw std::runtime_error("bad data");
    };
    LogCapture log;
    Log::SetConsoleEnabled(false);
    runner->StartRoutine(body());
    world.Step(2);
    Log::SetConsoleEnabled(true);
    EXPECT_TRUE(log.Contains(LogLevel::error, "bad data")) << log.Dump();
    EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(RoutineTest, StoppingAParentStopsItsChild) {
    auto child = [](Runner* r) -> Routine {
        co_await WaitForSeconds(1);
        r->log.push_back("child");
    };
    auto parent = [&](Runner* r) -> Routine {
        co_await child(r);
        r->log.push_back("parent");
    };
    RoutineHandle h = runner->StartRoutine(parent(runner));
    // The parent ran at once as far as its co_await, so the child is already a routine of its own
    // and counts separately.
    EXPECT_EQ(world.routines().Count(), 2u);
    runner->StopRoutine(h);
    // Two seconds are well past the child's wait of one, so a child left running would have
    // written its line by now.
    world.StepSeconds(2);
    EXPECT_TRUE(runner->log.empty());
    EXPECT_EQ(world.routines().Count(), 0u);
}

}  // namespace
