/*
 * Tests the binding container by itself, with no scene contexts or installers involved. Tests
 * create components in the fixture's World, bind them to containers on the stack and compare the
 * pointers that TryResolve hands back, walking from the nearest container up through its parents.
 * The containers hold plain links to instances and parents that something else owns, so what
 * happens when one of those is destroyed is part of what is checked. The static container is the
 * state the tests share, and it has to be emptied between them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/di/DiContainer.h"
#include "engine/scene/FieldCodec.h"
#include "tests/engine/di/DiFixture.h"

using namespace Engine;
using namespace DiTest;

namespace {

// A plain object served by the static container, like a timeline clip behaviour.
struct LocalizationManager {
    std::string language = "en";
};
// A consumer that is not a component, so no scene ever injects it; a test has to call Inject on
// it. Both fields start null, which lets a test tell a filled field from an untouched one.
struct DialogueBehaviour {
    LocalizationManager* localizationManager = nullptr;
    ProgressionManager* progressionManager = nullptr;  // optional
};

// The strings given here are the names that appear in error messages. A field declared with Inject
// makes injection fail when nothing binds its type, while one declared with InjectOptional just
// stays null.
INKSTORY_STRUCT(DialogueBehaviour, "DialogueBehaviour") {
    s.Inject("localizationManager", &DialogueBehaviour::localizationManager)
        .InjectOptional("progressionManager", &DialogueBehaviour::progressionManager);
}

class DiContainerTest : public ::testing::Test {
protected:
    // The static container outlives each test, while some tests bind local variables to it.
    // TearDown runs after the test body has returned, so Clear drops those pointers before the
    // next test could resolve them.
    void TearDown() override { StaticContext::Container().Clear(); }
    World world;
};

TEST_F(DiContainerTest, BindsOneInstanceToItsClassAndInterfaces) {
    auto* g = GameObject::Create("HUB");
    auto* hub = g->AddComponent<HUBManager>();
    auto* events = g->AddComponent<HUBEventsManager>();
    DiContainer c("Hub_0_0");
    // The types listed are the keys under which the one instance can be found. Here hub gets two
    // keys, its interface and its class.
    c.Bind<IHUBManager, HUBManager>(hub);
    c.Bind<IHUBEventsSubmitter>(events);  // the interface only

    EXPECT_EQ(c.TryResolve<HUBManager>(), hub);
    EXPECT_EQ(c.TryResolve<IHUBManager>(), static_cast<IHUBManager*>(hub));
    EXPECT_EQ(c.TryResolve<IHUBEventsSubmitter>(), static_cast<IHUBEventsSubmitter*>(events));
    // The adjusted pointer is the real interface: calling through it reaches the component.
    c.TryResolve<IHUBEventsSubmitter>()->SubmitMinigameCompleted();
    EXPECT_EQ(events->completed, 1);
    // Lookup goes by the listed type, not by inheritance: events is a HUBEventsManager, but that
    // type was never given as a key.
    EXPECT_EQ(c.TryResolve<HUBEventsManager>(), nullptr) << "bound to its interface only";
    EXPECT_EQ(c.TryResolve<ProgressionManager>(), nullptr);

    DiContainer self("self");
    self.Bind(events);  // no type listed: its own class
    EXPECT_EQ(self.TryResolve<HUBEventsManager>(), events);
    EXPECT_EQ(self.TryResolve<IHUBEventsSubmitter>(), nullptr);
}

TEST_F(DiContainerTest, LookupGoesUpTheParentsAndTheNearestBindingWins) {
    auto* g = GameObject::Create("Services");
    auto* projectProgression = g->AddComponent<ProgressionManager>();
    auto* hubProgression = g->AddComponent<ProgressionManager>();
    auto* hub = g->AddComponent<HUBManager>();
    DiContainer project("ProjectContext", &StaticContext::Container());
    // Each container takes its parent's address, so the chain is declared from the outermost
    // inwards. Locals are destroyed in reverse order, which means children go before their
    // parents.
    DiContainer hubContext("Hub_0_0", &project);
    DiContainer minigame("Minigame_1", &hubContext);
    project.Bind(projectProgression);
    hubContext.Bind<IHUBManager>(hub);

    EXPECT_EQ(minigame.TryResolve<IHUBManager>(), static_cast<IHUBManager*>(hub));
    // Neither minigame nor hubContext binds this type, so the search passes both and ends at
    // project.
    EXPECT_EQ(minigame.TryResolve<ProgressionManager>(), projectProgression);
    EXPECT_EQ(project.TryResolve<IHUBManager>(), nullptr) << "parents never see their children's bindings";
    // This binding hides the one in project, but only for lookups that start at minigame;
    // hubContext still finds projectProgression.
    minigame.Bind(hubProgression);
    EXPECT_EQ(minigame.TryResolve<ProgressionManager>(), hubProgression);
    EXPECT_EQ(hubContext.TryResolve<ProgressionManager>(), projectProgression);
    EXPECT_EQ(minigame.SearchPath(), "Minigame_1, Hub_0_0, ProjectContext, static");
    EXPECT_TRUE(minigame.HasLocalBinding<ProgressionManager>());
    // IHUBManager resolves from minigame, yet HasLocalBinding is false because the binding sits in
    // hubContext.
    EXPECT_FALSE(minigame.HasLocalBinding<IHUBManager>());

    LocalizationManager localization;
    // Bound after the chain was built and still found from its far end, so a lookup must walk the
    // parents when it is called rather than use a copy made earlier.
    StaticContext::Container().Bind(&localization);
    EXPECT_EQ(minigame.TryResolve<LocalizationManager>(), &localization) << "the static container is the last stop";
}

TEST_F(DiContainerTest, WiringMistakesAreClearErrors) {
    auto* hub = GameObject::Create("HUB")->AddComponent<HUBManager>();
    auto* other = GameObject::Create("HUB2")->AddComponent<HUBManager>();
    DiContainer c("Hub_0_0");
    c.Bind<IHUBManager, HUBManager>(hub);

    try {
        // HUBManager is already a key from the two-type Bind above, so the clash is on that key
        // even though the earlier call listed the interface first.
        c.Bind<HUBManager>(other);
        FAIL() << "a second binding of one type in one container must throw";
    } catch (const DiError& e) {
        EXPECT_STREQ(e.what(),
                     "the context Hub_0_0 already binds HUBManager to a HUBManager on 'HUB'; it cannot also bind it "
                     "to a HUBManager on 'HUB2' (a type is bound once per context)");
    }
    EXPECT_EQ(c.TryResolve<HUBManager>(), hub) << "the first binding stays";

    try {
        // The cast gives the null a pointer type. The error is raised when binding, where the
        // installer at fault is still known, and not later when a consumer finds nothing.
        c.Bind<ProgressionManager>(static_cast<ProgressionManager*>(nullptr));
        FAIL() << "binding nothing must throw";
    } catch (const DiError& e) {
        EXPECT_STREQ(e.what(), "the context Hub_0_0 cannot bind ProgressionManager to an empty instance (is the "
                               "installer's field set?)");
    }

    // Resolve throws where TryResolve would return null. The message lists only Hub_0_0 because
    // this container has no parent.
    try {
        (void)c.Resolve<ProgressionManager>();
        FAIL() << "Resolve of an unbound type must throw";
    } catch (const DiError& e) {
        EXPECT_STREQ(e.what(), "no context binds a ProgressionManager (searched: Hub_0_0)");
    }

    DiContainer child("child", &c);
    // child already points to c, so accepting this would give c, child, c and so on, and a search
    // for an unbound type would have no end. The refused call leaves the parent as it was, null.
    EXPECT_THROW(c.SetParent(&child), DiError) << "a cycle of parents";
    EXPECT_EQ(c.parent(), nullptr);
}

TEST_F(DiContainerTest, DestroyedInstancesReadAsUnboundAndCanBeReplaced) {
    auto* first = GameObject::Create("First")->AddComponent<ProgressionManager>();
    DiContainer parent("parent");
    DiContainer c("child", &parent);
    auto* fallback = GameObject::Create("Fallback")->AddComponent<ProgressionManager>();
    parent.Bind(fallback);
    c.Bind(first);
    ASSERT_EQ(c.TryResolve<ProgressionManager>(), first);

    // The object goes at once, not at the end of a step, so the next lookup already meets the dead
    // binding. From here on first may only be compared, not dereferenced.
    world.DestroyImmediate(&first->gameObject());
    EXPECT_EQ(c.TryResolve<ProgressionManager>(), fallback) << "a dead binding is skipped, never handed out";
    EXPECT_FALSE(c.HasLocalBinding<ProgressionManager>());

    auto* second = GameObject::Create("Second")->AddComponent<ProgressionManager>();
    EXPECT_NO_THROW(c.Bind(second)) << "replacing a dead binding is not a duplicate";
    EXPECT_EQ(c.TryResolve<ProgressionManager>(), second);
    EXPECT_TRUE(c.Unbind<ProgressionManager>());
    // The second call returns false although parent still binds the type: Unbind touches its own
    // container only, and the lookup below then reaches fallback.
    EXPECT_FALSE(c.Unbind<ProgressionManager>());
    EXPECT_EQ(c.TryResolve<ProgressionManager>(), fallback);

    // Bound through an interface pointer, the instance is still known to be a scene object.
    auto* events = GameObject::Create("Events")->AddComponent<HUBEventsManager>();
    // The static type passed to Bind is now an interface that does not derive from Component, so
    // the container has to discover from the object itself that its lifetime must be watched.
    IHUBEventsSubmitter* submitter = events;
    c.Bind(submitter);
    ASSERT_EQ(c.TryResolve<IHUBEventsSubmitter>(), submitter);
    world.DestroyImmediate(&events->gameObject());
    EXPECT_EQ(c.TryResolve<IHUBEventsSubmitter>(), nullptr);
}

TEST_F(DiContainerTest, ChildrenOfADestroyedContainerMoveUpToItsParent) {
    auto* progression = GameObject::Create("P")->AddComponent<ProgressionManager>();
    auto* hub = GameObject::Create("H")->AddComponent<HUBManager>();
    DiContainer project("ProjectContext");
    project.Bind(progression);
    // Held by pointer so that the middle of the chain can be destroyed while the containers on
    // both sides live on.
    auto hubContext = std::make_unique<DiContainer>("Hub_0_0", &project);
    hubContext->Bind<IHUBManager>(hub);
    DiContainer minigame("Minigame_1", hubContext.get());
    ASSERT_NE(minigame.TryResolve<IHUBManager>(), nullptr);

    // Without the move to project, minigame would keep a dangling parent pointer and the next
    // lookup would follow it. Bindings of the destroyed container are lost, not handed down, so
    // IHUBManager becomes unbound.
    hubContext.reset();
    EXPECT_EQ(minigame.parent(), &project);
    EXPECT_EQ(minigame.TryResolve<IHUBManager>(), nullptr);
    EXPECT_EQ(minigame.TryResolve<ProgressionManager>(), progression);
    EXPECT_EQ(minigame.SearchPath(), "Minigame_1, ProjectContext");
}

TEST_F(DiContainerTest, PlainObjectsAreInjectedByHandFromTheStaticContainer) {
    LocalizationManager localization;
    DialogueBehaviour behaviour;
    LogCapture log;
    // Returns false because a required field found no binding. The message says "injected by hand"
    // since a plain object has no GameObject to name.
    EXPECT_FALSE(StaticContext::Container().Inject(behaviour));
    EXPECT_TRUE(log.Contains(LogLevel::error,
                             "DialogueBehaviour (injected by hand) needs a LocalizationManager for its field "
                             "'localizationManager', but no context binds one (searched: static)."))
        << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::error), 1u) << "the optional field is not an error\n" << log.Dump();

    StaticContext::Container().Bind(&localization);
    EXPECT_TRUE(StaticContext::Container().Inject(behaviour));
    EXPECT_EQ(behaviour.localizationManager, &localization);
    EXPECT_EQ(behaviour.progressionManager, nullptr);

    // A type with no registration has no known fields, so Inject reports an error and returns
    // false instead of quietly doing nothing.
    struct Unregistered {
        int x = 0;
    } unregistered;
    // Drops the earlier error, so the check below can only match a message from the next call.
    log.Clear();
    EXPECT_FALSE(StaticContext::Container().Inject(unregistered));
    EXPECT_TRUE(log.Contains(LogLevel::error, "declare them with Inject in its registration")) << log.Dump();
}

}  // namespace
