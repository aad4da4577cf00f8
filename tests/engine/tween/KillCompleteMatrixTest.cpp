// The kill and complete matrix of Tween.h: every way of ending a tween, called from every
// place it can be called from. Each cell checks that the call was synchronous (the value and
// the OnComplete count are final when it returns), that the handle reads empty at once, that
// nothing more happens in the frames after, and that nothing was logged.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace Engine {
namespace {

enum class Op {
    kill,
    killAndComplete,
    complete,
    completeWithoutCallbacks,
    killAll,
    killAllAndComplete
};
constexpr Op OPS[] = {Op::kill,     Op::killAndComplete,
                      Op::complete, Op::completeWithoutCallbacks,
                      Op::killAll,  Op::killAllAndComplete};
const char* OpName(Op op) {
    switch (op) {
        case Op::kill:
            return "Kill()";
        case Op::killAndComplete:
            return "Kill(true)";
        case Op::complete:
            return "Complete()";
        case Op::completeWithoutCallbacks:
            return "Complete(false)";
        case Op::killAll:
            return "KillAll(target)";
        case Op::killAllAndComplete:
            return "KillAll(target, true)";
    }
    return "?";
}

enum class From {
    outside,                   // between frames
    routine,                   // a routine of a component, in the routine phase
    ownOnUpdate,               // the tween's own OnUpdate, halfway
    ownOnComplete,             // the tween's own OnComplete after it ran to its end
    ownOnCompleteOfComplete,   // its own OnComplete, run by an outside Complete()
    otherOnUpdateBefore,       // OnUpdate of a tween started before it (advanced first)
    otherOnUpdateAfter,        // OnUpdate of a tween started after it
    otherOnComplete,           // OnComplete of another tween
    otherOnCompleteOfKillAll,  // OnComplete of another tween of the target, run by KillAll(t, true)
    targetDestroyed,           // outside, after the target was destroyed
};

enum class Ends { whereItIs, atEnd };
struct Outcome {
    Ends ends;
    int onCompleteRuns;
};
struct Row {
    From from;
    const char* name;
    Outcome byOp[6];  // in the order of OPS
};

constexpr Ends NOW = Ends::whereItIs, END = Ends::atEnd;

// clang-format off
const Row MATRIX[] = {
    // outcomes of: Kill(), Kill(true), Complete(), Complete(false), KillAll(t), KillAll(t, true)
    {From::outside,                  "outside",                  {{NOW, 0}, {END, 1}, {END, 1}, {END, 0}, {NOW, 0}, {END, 1}}},
    {From::routine,                  "routine",                  {{NOW, 0}, {END, 1}, {END, 1}, {END, 0}, {NOW, 0}, {END, 1}}},
    {From::ownOnUpdate,              "own OnUpdate",             {{NOW, 0}, {END, 1}, {END, 1}, {END, 0}, {NOW, 0}, {END, 1}}},
    {From::ownOnComplete,            "own OnComplete",           {{END, 1}, {END, 1}, {END, 1}, {END, 1}, {END, 1}, {END, 1}}},
    {From::ownOnCompleteOfComplete,  "own OnComplete of Complete", {{END, 1}, {END, 1}, {END, 1}, {END, 1}, {END, 1}, {END, 1}}},
    {From::otherOnUpdateBefore,      "earlier tween's OnUpdate", {{NOW, 0}, {END, 1}, {END, 1}, {END, 0}, {NOW, 0}, {END, 1}}},
    {From::otherOnUpdateAfter,       "later tween's OnUpdate",   {{NOW, 0}, {END, 1}, {END, 1}, {END, 0}, {NOW, 0}, {END, 1}}},
    {From::otherOnComplete,          "other tween's OnComplete", {{NOW, 0}, {END, 1}, {END, 1}, {END, 0}, {NOW, 0}, {END, 1}}},
    {From::otherOnCompleteOfKillAll, "other OnComplete in KillAll", {{NOW, 0}, {END, 1}, {END, 1}, {END, 0}, {NOW, 0}, {END, 1}}},
    {From::targetDestroyed,          "target destroyed",         {{NOW, 0}, {NOW, 0}, {NOW, 0}, {NOW, 0}, {NOW, 0}, {NOW, 0}}},
};
// clang-format on

struct Host : Component {
    std::function<void()> job;
    Routine RunHalfwayThrough() {
        co_await WaitForSeconds(0.5);
        job();
    }
};

void RunCell(From from, Op op, Outcome expected) {
    World world;
    LogCapture log;
    Log::SetConsoleEnabled(false);
    TweenManager& tweens = world.Subsystem<TweenManager>();
    GameObject* owner = GameObject::Create("Owner");
    auto* host = owner->AddComponent<Host>();
    const ObjectId ownerId = owner->Id();
    auto frame = [&] { return world.time().frameCount; };

    float value = 0;
    int completions = 0;
    bool called = false, emptyAtReturn = false;
    float before = NAN, valueAtReturn = NAN;
    int completionsAtReturn = -1;
    Tween victim, other;

    auto call = [&] {
        if (called) return;
        called = true;
        before = value;
        switch (op) {
            case Op::kill:
                victim.Kill();
                break;
            case Op::killAndComplete:
                victim.Kill(true);
                break;
            case Op::complete:
                victim.Complete();
                break;
            case Op::completeWithoutCallbacks:
                victim.Complete(false);
                break;
            // By id: in the last row the target object no longer exists.
            case Op::killAll:
                tweens.KillAll(ownerId);
                break;
            case Op::killAllAndComplete:
                tweens.KillAll(ownerId, true);
                break;
        }
        emptyAtReturn = !victim.isActive();
        valueAtReturn = value;
        completionsAtReturn = completions;
    };

    if (from == From::otherOnUpdateBefore) {
        other = Tween::Interval(1.0f).OnUpdate([&] {
            if (frame() == 30) call();
        });
    }
    if (from == From::otherOnCompleteOfKillAll) {
        other = Tween::Interval(1.0f).SetTarget(owner).OnComplete(call);
    }
    victim = Tween::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f)
                 .SetEase(Ease::linear)
                 .SetTarget(owner)
                 .OnComplete([&] {
                     ++completions;
                     if (from == From::ownOnComplete || from == From::ownOnCompleteOfComplete)
                         call();
                 });

    switch (from) {
        case From::outside:
            world.Step(30);
            call();
            break;
        case From::routine:
            host->job = call;
            host->StartRoutine(host->RunHalfwayThrough());
            break;
        case From::ownOnUpdate:
            victim.OnUpdate([&] {
                if (frame() == 30) call();
            });
            break;
        case From::ownOnComplete:
            break;
        case From::ownOnCompleteOfComplete:
            world.Step(30);
            victim.Complete();
            break;
        case From::otherOnUpdateBefore:
            break;
        case From::otherOnUpdateAfter:
            other = Tween::Interval(1.0f).OnUpdate([&] {
                if (frame() == 30) call();
            });
            break;
        case From::otherOnComplete:
            other = Tween::Interval(0.5f).OnComplete(call);
            break;
        case From::otherOnCompleteOfKillAll:
            world.Step(30);
            tweens.KillAll(ownerId, true);
            break;
        case From::targetDestroyed:
            world.Step(30);
            world.DestroyImmediate(owner);
            call();
            break;
    }
    world.Step(120);

    ASSERT_TRUE(called);
    const float want = expected.ends == Ends::atEnd ? 10.0f : before;
    EXPECT_TRUE(emptyAtReturn) << "the handle still reads as running after the call";
    EXPECT_EQ(valueAtReturn, want) << "value when the call returned (it was " << before << ")";
    EXPECT_EQ(completionsAtReturn, expected.onCompleteRuns)
        << "OnComplete runs when the call returned";
    EXPECT_EQ(value, want) << "value 120 frames later";
    EXPECT_EQ(completions, expected.onCompleteRuns) << "OnComplete runs 120 frames later";
    if (expected.ends == Ends::whereItIs) {
        EXPECT_GT(before, 0.0f) << "the cell never saw the tween move";
    }
    EXPECT_EQ(tweens.Count(), 0u);
    EXPECT_TRUE(log.Records().empty()) << log.Dump();
    Log::SetConsoleEnabled(true);
}

TEST(KillCompleteMatrix, EveryCellIsSynchronousReentrantAndRunsOnCompleteAtMostOnce) {
    for (const Row& row : MATRIX) {
        for (size_t i = 0; i < std::size(OPS); ++i) {
            SCOPED_TRACE(std::string(OpName(OPS[i])) + " from " + row.name);
            RunCell(row.from, OPS[i], row.byOp[i]);
        }
    }
}

// The corner the table cannot show: a Kill() in the OnUpdate of the tween's last frame keeps
// the end value that frame wrote but still skips OnComplete.
TEST(KillCompleteMatrix, KillInTheLastOnUpdateKeepsTheEndValueAndSkipsOnComplete) {
    World world;
    float value = 0;
    int completions = 0;
    Tween t;
    t = Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f)
            .OnUpdate([&] {
                if (value == 1.0f) t.Kill();
            })
            .OnComplete([&] { ++completions; });
    world.Step(60);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.isActive());
}

// Two tweens that complete each other from their OnComplete: each ends once, no recursion.
TEST(KillCompleteMatrix, TweensCompletingEachOtherFromTheirCallbacksEachEndOnce) {
    World world;
    float a = 0, b = 0;
    int aDone = 0, bDone = 0;
    Tween ta, tb;
    ta = Tween::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f).OnComplete([&] {
        ++aDone;
        tb.Complete();
    });
    tb = Tween::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f).OnComplete([&] {
        ++bDone;
        ta.Complete();
        ta.Kill(true);
    });
    world.Step(10);
    ta.Complete();
    EXPECT_EQ(aDone, 1);
    EXPECT_EQ(bDone, 1);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
}

// A setter that ends its own tween while it runs must not pull the tween out from under itself.
TEST(KillCompleteMatrix, SetterEndingItsOwnTweenIsSafe) {
    for (bool complete : {false, true}) {
        World world;
        float value = 0;
        int completions = 0;
        Tween t;
        t = Tween::To([&] { return value; },
                      [&](float v) {
                          value = v;
                          if (v > 0.5f) t.Kill(complete);
                      },
                      1.0f, 1.0f)
                .SetEase(Ease::linear)
                .OnComplete([&] { ++completions; });
        world.Step(60);
        EXPECT_FALSE(t.isActive());
        EXPECT_EQ(completions, complete ? 1 : 0);
        EXPECT_NEAR(value, complete ? 1.0f : 31.0f / 60, 1e-5f) << "complete " << complete;
    }
}

}  // namespace
}  // namespace Engine
