/*
 * Pins down when component hooks, phase handlers and deferred destruction happen in a World. Tests
 * build objects carrying a Recorder, step the world by frames or seconds, and compare the shared
 * journal with the expected sequence. Creating an active object already writes Awake and OnEnable,
 * so tests interested in later events clear the journal first. Destruction takes effect at the end
 * of a step, which is why tests hold a Ref across it and ask that instead of a raw pointer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/engine/core/Recorder.h"

using namespace Engine;
using namespace EngineTest;
using ::testing::ElementsAre;

namespace {

class LifecycleTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order of declaration, so this one has to stay above world.
    Journal journal;  // outlives the world: teardown still writes OnDisable and OnDestroy
    World world;

    // Under an active parent the journal already holds this object's Awake and OnEnable when the
    // call returns.
    Recorder* Make(const std::string& name, Transform* parent = nullptr) {
        return AddRecorder(GameObject::Create(name, parent), journal);
    }
};

TEST_F(LifecycleTest, FrameRunsPhasesInTheDocumentedOrder) {
    auto* r = Make("A");
    r->recordUpdates = true;
    for (auto [phase, name] : std::vector<std::pair<FramePhase, const char*>>{
             {FramePhase::sceneLoads, "sceneLoads"}, {FramePhase::fixedUpdate, "physics"},
             {FramePhase::input, "input"}, {FramePhase::routines, "routines"},
             {FramePhase::tweens, "tweens"}, {FramePhase::timelines, "timelines"},
             {FramePhase::frameEnd, "frameEnd"}, {FramePhase::render, "render"},
             {FramePhase::destroy, "destroy"}}) {
        // The handler keeps its own copy of the name, because it runs in Step, after the loop
        // variable is gone.
        world.AddPhaseHandler(phase, [this, n = std::string(name)] { journal.push_back(n); });
    }
    // Drops the Awake and OnEnable written by Make, so the list below is one frame and nothing
    // else.
    journal.clear();
    world.time().fixedDeltaTime = 1.0f / 60.0f;  // exactly one fixed step per frame
    world.Step();
    // Start comes before the fixed step, so a component has started by its first FixedUpdate. The
    // handler for a phase runs after the component hooks of that phase: physics follows
    // A.FixedUpdate, and frameEnd follows A.LateUpdate.
    EXPECT_THAT(journal, ElementsAre("sceneLoads", "A.Start", "A.FixedUpdate", "physics", "input",
                                     "A.Update", "routines", "tweens", "timelines", "A.LateUpdate",
                                     "frameEnd", "render", "destroy"));
}

TEST_F(LifecycleTest, HandlersMayRemoveThemselvesAndAddOthersWhileRunning) {
    int selfId = 0;
    // The handler captures selfId by reference because the id is known only once AddPhaseHandler
    // has returned. By the time Step runs the handler, the variable holds it.
    selfId = world.AddPhaseHandler(FramePhase::update, [&] {
        journal.push_back("once");
        world.RemovePhaseHandler(selfId);
        // Adding grows the list while this handler runs; the new one waits for the next frame.
        world.AddPhaseHandler(FramePhase::update, [&] { journal.push_back("added"); });
    });
    world.Step();
    EXPECT_THAT(journal, ElementsAre("once"));
    world.Step();
    EXPECT_THAT(journal, ElementsAre("once", "added"));
}

// For A all three hooks run, and the third then removes the first. For B the first is gone, and
// the third asks again to remove an id that no longer exists, which must do no harm. The throw in
// the second hook stops neither the third hook nor Awake; it becomes a log line naming the
// component and its object.
TEST_F(LifecycleTest, EveryBeforeAwakeHookRunsInOrderAndRemovingOneKeepsTheOthers) {
    int first = world.AddBeforeAwake([&](Component& c) { journal.push_back(c.name() + ".first"); });
    world.AddBeforeAwake([&](Component& c) {
        journal.push_back(c.name() + ".second");
        throw std::runtime_error("broken hook");
    });
    world.AddBeforeAwake([&](Component& c) {
        journal.push_back(c.name() + ".third");
        // Removing a hook while the hooks run takes effect from the next component on.
        world.RemoveBeforeAwake(first);
    });
    LogCapture log;
    Make("A");
    Make("B");
    EXPECT_THAT(journal, ElementsAre("A.first", "A.second", "A.third", "A.Awake", "A.OnEnable", "B.second",
                                     "B.third", "B.Awake", "B.OnEnable"));
    EXPECT_TRUE(log.Contains(LogLevel::error, "Setting up Recorder on 'B' failed: broken hook")) << log.Dump();
}

TEST_F(LifecycleTest, AwakeAndOnEnableAtCreationStartBeforeFirstUpdate) {
    Make("A");
    EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable"));
    world.Step();
    // Two frames make 0.033 s, enough for one fixed step of 0.02 s but not for two. Start is
    // written once, although two frames ran.
    world.Step();
    // 1/60 s frames against 0.02 s fixed steps: the first fixed step falls in frame two.
    EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate",
                                     "A.FixedUpdate", "A.Update", "A.LateUpdate"));
}

// A component born in the middle of a frame gets Awake and OnEnable at once, but no other hook
// until the next frame, not even the LateUpdate still to come in this one.
TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        Journal* journal = nullptr;
        bool spawned = false;
        void Update() override {
            // Without the flag the second Step would create another Late, whose Awake would mix
            // into the journal.
            if (spawned) return;
            spawned = true;
            AddRecorder(GameObject::Create("Late"), *journal);
        }
    };
    auto* g = GameObject::Create("Spawner");
    g->AddComponent<Spawner>()->journal = &journal;
    world.Step();
    EXPECT_THAT(journal, ElementsAre("Late.Awake", "Late.OnEnable"));
    journal.clear();
    world.Step();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "Late.Start");
}

// Start waits for the first frame in which the component is enabled, however many frames pass
// before. Fixed steps missed while disabled are not made up.
TEST_F(LifecycleTest, DisabledComponentStartsOnlyOnceEnabled) {
    auto* r = Make("A");
    r->SetEnabled(false);
    world.Step(3);
    EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable"));
    journal.clear();
    r->SetEnabled(true);
    // The fourth frame brings the clock to 0.067 s, past the third fixed step at 0.06 s, so this
    // frame has exactly one FixedUpdate.
    world.Step();
    EXPECT_THAT(journal, ElementsAre("A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationOnly) {
    // Built by hand because Make would leave the object active, and here it must stay asleep
    // through a whole frame.
    auto* g = GameObject::Create("A");
    g->SetActive(false);
    auto* r = g->AddComponent<Recorder>();
    r->journal = &journal;
    world.Step();
    EXPECT_TRUE(journal.empty());
    // The first activation writes Awake and OnEnable. Switching off and on again adds OnDisable
    // and OnEnable but no second Awake.
    g->SetActive(true);
    g->SetActive(false);
    g->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable", "A.OnEnable"));
}

TEST_F(LifecycleTest, ActivationCascadesThroughChildren) {
    auto* parent = Make("P");
    auto* child = Make("C", &parent->transform());
    auto* grandchild = GameObject::Create("G", &child->transform());
    // Switched off by its own flag, so that turning the parent back on must not wake it.
    grandchild->SetActive(false);
    journal.clear();

    // The child keeps its own flag and loses only its effective state: activeSelf stays true while
    // activeInHierarchy turns false. Hooks run from the parent down, both when switching off and
    // when switching on.
    parent->gameObject().SetActive(false);
    EXPECT_FALSE(child->gameObject().activeInHierarchy());
    EXPECT_TRUE(child->gameObject().activeSelf());
    EXPECT_THAT(journal, ElementsAre("P.OnDisable", "C.OnDisable"));

    journal.clear();
    parent->gameObject().SetActive(true);
    EXPECT_THAT(journal, ElementsAre("P.OnEnable", "C.OnEnable"));
    EXPECT_FALSE(grandchild->activeInHierarchy());
}

TEST_F(LifecycleTest, DestroyIsDeferredToFrameEndWithDisableThenDestroy) {
    auto* parent = Make("P");
    auto* child = Make("C", &parent->transform());
    // Lets both recorders start now, so no Start lines appear in the frame under test.
    world.Step();
    journal.clear();

    // Asks for the destruction from inside an Update, then looks at the reference again in the
    // same call. It must still hold, since the object goes away at the end of the frame.
    struct Killer : Component {
        Ref<GameObject> victim;
        Journal* journal = nullptr;
        void Update() override {
            if (auto* v = victim.Get()) {
                world().Destroy(v);
                journal->push_back(std::string("still there: ") + (victim ? "yes" : "no"));
            }
        }
    };
    auto* killer = GameObject::Create("Killer")->AddComponent<Killer>();
    killer->victim = &parent->gameObject();
    killer->journal = &journal;
    Ref<Recorder> parentRef = parent, childRef = child;
    // Update lines would otherwise mix with the teardown order checked below.
    parent->recordUpdates = child->recordUpdates = false;

    world.Step();
    // The whole subtree is disabled before any of it is destroyed, with the parent first in both
    // passes.
    EXPECT_THAT(journal, ElementsAre("still there: yes", "P.OnDisable", "C.OnDisable", "P.OnDestroy",
                                     "C.OnDestroy"));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(parentRef.isDangling());
    // Killer alone is left as a root.
    EXPECT_EQ(world.ActiveScene()->rootCount(), 1u);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    auto* r = Make("A");
    Ref<Recorder> ref = r;
    // Passing the component rather than its game object removes just that component, again at the
    // end of the frame.
    world.Destroy(r);
    EXPECT_TRUE(ref);
    world.Step();
    EXPECT_FALSE(ref);
    ASSERT_EQ(world.ActiveScene()->rootCount(), 1u);
    EXPECT_EQ(world.ActiveScene()->GetRootGameObjects()[0]->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(journal.back(), "A.OnDestroy");
}

// OnDestroy is paired with Awake: a component that never woke has nothing to undo and hears
// nothing.
TEST_F(LifecycleTest, NeverAwokenObjectGetsNoOnDestroy) {
    auto* g = GameObject::Create("A");
    g->SetActive(false);
    g->AddComponent<Recorder>()->journal = &journal;
    world.Destroy(g);
    world.Step();
    EXPECT_TRUE(journal.empty());
}

TEST_F(LifecycleTest, DelayedDestroyWaitsScaledSeconds) {
    auto* r = Make("A");
    Ref<Recorder> ref = r;
    // The delay is in seconds. The object is checked at 0.4 s and at 0.6 s, well to either side of
    // 0.5, so rounding to whole frames cannot change the answer.
    world.Destroy(&r->gameObject(), 0.5);
    world.StepSeconds(0.4);
    EXPECT_TRUE(ref);
    world.StepSeconds(0.2);
    EXPECT_FALSE(ref);
}

// Plain does not override Update, so after one frame the ten of them cost nothing there and the
// Recorder alone remains listed.
TEST_F(LifecycleTest, ComponentsWithoutUpdateLeaveTheUpdateList) {
    struct Plain : Component {};
    for (int i = 0; i < 10; ++i) GameObject::Create("P")->AddComponent<Plain>();
    Make("R");
    world.Step();
    EXPECT_EQ(world.UpdateListSize(), 1u);
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndOthersKeepRunning) {
    struct Faulty : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    // Created before Good, so that an exception which ended the update pass would keep Good.Update
    // out of the journal.
    GameObject::Create("Bad")->AddComponent<Faulty>();
    Make("Good");
    LogCapture log;
    // Keeps the expected error off the console; the capture still receives it. The switch is
    // global, so it is turned back on straight after the step.
    Log::SetConsoleEnabled(false);
    world.Step();
    Log::SetConsoleEnabled(true);
    EXPECT_TRUE(log.Contains(LogLevel::error, "Update on 'Bad': boom")) << log.Dump();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "Good.Update"), journal.end());
}

// Without the scope, Awake would run inside AddComponent, before other is assigned and before B
// has its Peer, and sawOther would stay false. The scope holds Awake back until the block ends,
// when both objects are complete and linked.
TEST_F(LifecycleTest, ConstructionScopeDelaysAwakeUntilEverythingExists) {
    struct Peer : Component {
        Ref<GameObject> other;
        bool sawOther = false;
        void Awake() override { sawOther = other && other->GetComponent<Peer>() != nullptr; }
    };
    Peer* first;
    {
        ConstructionScope scope(world);
        auto* a = GameObject::Create("A");
        auto* b = GameObject::Create("B", &a->transform());
        first = a->AddComponent<Peer>();
        first->other = b;
        b->AddComponent<Peer>();
        EXPECT_FALSE(first->isAwake());
    }
    EXPECT_TRUE(first->isAwake());
    EXPECT_TRUE(first->sawOther);
}

TEST_F(LifecycleTest, PersistentObjectsSurviveSceneUnload) {
    Scene& level = world.CreateScene("Level");
    // New objects go to the active scene, so Keep and Lose both start out in Level.
    world.SetActiveScene(&level);
    auto* keep = Make("Keep");
    auto* lose = Make("Lose");
    // Moves the object to the persistent scene, which is why unloading Level does not reach it.
    world.DontDestroyOnLoad(keep->gameObject());
    Ref<Recorder> keepRef = keep, loseRef = lose;
    world.UnloadSceneNow(level);
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(loseRef);
    EXPECT_EQ(keep->gameObject().scene(), &world.PersistentScene());
}

TEST_F(LifecycleTest, TeardownRunsOnDestroyForEveryAwakeComponent) {
    Journal j;
    {
        // The object must land in this world and not in the fixture's, since the end of the block
        // tears down this one alone. Putting it in the persistent scene shows that teardown covers
        // that scene too.
        World local;
        AddRecorder(GameObject::Create("X"), j);
        local.DontDestroyOnLoad(*GameObject::Find("X"));
    }
    EXPECT_THAT(j, ElementsAre("X.Awake", "X.OnEnable", "X.OnDisable", "X.OnDestroy"));
}

}  // namespace
