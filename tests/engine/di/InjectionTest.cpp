/*
 * Tests how components get their services as scenes wake. The fixture's helpers build Splash, HUB
 * and minigame scenes inside a SceneBuilder; when the builder goes out of scope, installers bind
 * into the scene's container, components are injected and then Awake runs. Tests read the result
 * from the injected fields, from the journal of installer and Awake calls, and from captured log
 * messages. Containers are chained from minigame to HUB to the application-wide one to the static
 * one, so the order in which scenes are built matters: a parent has to be loaded before the child
 * that names it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/di/Injector.h"
#include "engine/scene/Registry.h"
#include "tests/engine/di/DiFixture.h"

using namespace Engine;
using namespace DiTest;
using ::testing::ElementsAre;

// An empty body registers the type with nothing to inject. These names also appear as "type" in
// the scene text of SceneFileContextTest.cpp, which registers nothing itself, so a rename here has
// to be made there too.
INKSTORY_COMPONENT(DiTest::ProgressionManager, "ProgressionManager") {}
INKSTORY_COMPONENT(DiTest::HUBEventsManager, "HUBEventsManager") {}
// Required: with no binding an error is logged and the field stays null, which CurrentLevel turns
// into -1.
INKSTORY_COMPONENT(DiTest::HUBManager, "HUBManager") {
    type.Inject("progressionManager", &HUBManager::progressionManager);
}
INKSTORY_COMPONENT(DiTest::MiniGameManager, "MiniGameManager") {
    type.Inject("progressionManager", &MiniGameManager::progressionManager);
}
// The submitter lives in the HUB's context, which is absent when a minigame is played alone, hence
// optional. The manager comes from the minigame's own installer and is required.
INKSTORY_COMPONENT(DiTest::CompleteMinigameStep, "CompleteMinigameStep") {
    type.InjectOptional("eventsSubmitter", &CompleteMinigameStep::eventsSubmitter)
        .Inject("miniGameManager", &CompleteMinigameStep::miniGameManager);
}
// Field declares a value that scene data sets, unlike Inject, which a container fills. An
// installer needs its references before injection can start, because it supplies the bindings.
INKSTORY_COMPONENT(DiTest::ProgressionInstaller, "ProgressionInstaller") {
    type.Base<Installer>().Field("progressionManager", &ProgressionInstaller::progressionManager);
}
INKSTORY_COMPONENT(DiTest::HUBInstallers, "HUBInstallers") {
    type.Base<Installer>()
        .Field("hubManager", &HUBInstallers::hubManager)
        .Field("eventsManager", &HUBInstallers::eventsManager);
}
INKSTORY_COMPONENT(DiTest::MiniGameContextInstaller, "MiniGameContextInstaller") {
    type.Base<Installer>().Field("miniGameManager", &MiniGameContextInstaller::miniGameManager);
}

namespace {

// Each test gets a new World and journal, while the journal pointer and the static container are
// global and must be reset by hand.
class InjectionTest : public ::testing::Test {
protected:
    InjectionTest() { g_journal = &journal; }
    // A destructor's body runs before its members are destroyed, so the journal pointer is null
    // and the static bindings are gone before the world starts tearing its objects down.
    ~InjectionTest() override {
        g_journal = nullptr;
        StaticContext::Container().Clear();
    }

    // The first scene: a ProjectContext on a root object with the long-lived services under it.
    ProgressionManager* BuildSplash() {
        // Nothing wakes until this builder is destroyed on return. That is why the installer's
        // field and the installer list can be filled in after their components were added.
        SceneBuilder splash(world, "Splash");
        GameObject* project = splash.Object("ProjectContext");
        auto* context = project->AddComponent<ProjectContext>();
        // Placed under the project object so that it moves to the persistent scene together with
        // it.
        auto* progression = splash.Object("ProgressionManager", project)->AddComponent<ProgressionManager>();
        auto* installer = project->AddComponent<ProgressionInstaller>();
        installer->progressionManager = progression;
        context->installers.push_back(installer);
        return progression;
    }

    struct Hub {
        HUBManager* hubManager;
        HUBEventsManager* events;
        Scene* scene;
    };
    // The scene name doubles as the context name, since the context built here sets none. A
    // minigame passes that same name as its parent.
    Hub BuildHub(const std::string& name = "Hub_0_0") {
        SceneBuilder hub(world, name);
        // Added first on purpose: if components were injected simply in creation order, this one
        // would be injected before the installer had bound anything.
        auto* manager = hub.Add<HUBManager>("HUB");  // wakes before the installer object exists in order
        auto* events = hub.Add<HUBEventsManager>("Events");
        auto* installers = hub.Add<HUBInstallers>("Installers");
        installers->hubManager = manager;
        installers->eventsManager = events;
        hub.Context({}, {installers});
        // The result is filled in before the builder is destroyed, but the caller sees it only
        // afterwards, when the objects have woken. The scene belongs to the world, so its address
        // stays valid after the builder is gone.
        return {manager, events, &hub.scene};
    }

    struct Minigame {
        MiniGameManager* manager;
        CompleteMinigameStep* step;
        Scene* scene;
    };
    // An empty parent stands for a minigame played alone, whose context then hangs directly below
    // the application-wide one. A named parent must belong to a scene that is already loaded.
    Minigame BuildMinigame(const std::string& parent, const std::string& name = "Minigame_1") {
        SceneBuilder minigame(world, name);
        // The consumer is again created before the manager it needs and before the installer that
        // binds it.
        auto* step = minigame.Add<CompleteMinigameStep>("Step");
        auto* manager = minigame.Add<MiniGameManager>("MiniGameManager");
        auto* installer = minigame.Add<MiniGameContextInstaller>("Installer");
        installer->miniGameManager = manager;
        minigame.Context(parent, {installer});
        return {manager, step, &minigame.scene};
    }

    Journal journal;  // outlives the world
    World world;
    // Declared after world because its initializer uses it. It is also obtained before any scene
    // is built, so the injector is there when the first component wakes.
    Injector& injector = world.Subsystem<Injector>();
};

TEST_F(InjectionTest, InstallersRunBeforeAnyComponentOfTheirContextIsInjected) {
    ProgressionManager* progression = BuildSplash();
    Hub hub = BuildHub();
    // HUBManager is the first object of its scene, yet its context's installers ran first and
    // the application-wide installer before them.
    EXPECT_THAT(journal, ElementsAre("ProgressionInstaller", "HUBInstallers", "HUBManager.Awake"));
    EXPECT_EQ(hub.hubManager->progressionManager, progression);
    // 7 is the default level of ProgressionManager. Had the field been filled only after Awake,
    // the recorded value would be -1.
    EXPECT_EQ(hub.hubManager->levelSeenInAwake, 7) << "the service was there in Awake";
}

TEST_F(InjectionTest, TheProjectContextLivesForTheWholeRun) {
    ProgressionManager* progression = BuildSplash();
    // The service's parent is the object that carries the ProjectContext; it was created in
    // Splash, so finding it in the persistent scene shows that it was moved.
    GameObject* projectObject = &progression->gameObject().transform().parent()->gameObject();
    EXPECT_EQ(projectObject->scene(), &world.PersistentScene()) << "made persistent when built";

    // Splash is destroyed here. If the project object were still in it, the services would go too
    // and the HUB built next would find no progression.
    world.UnloadSceneNow(*world.FindScene("Splash"));
    Ref<ProgressionManager> alive = progression;
    ASSERT_TRUE(alive);
    Hub hub = BuildHub();
    EXPECT_EQ(hub.hubManager->progressionManager, progression);
    EXPECT_EQ(injector.ContainerFor(hub.scene).parent(), &injector.ProjectContainer());
    EXPECT_EQ(injector.ProjectContainer().parent(), &StaticContext::Container());
    // The persistent scene has no SceneContext; asking for its container gives one that sees the
    // application-wide bindings.
    EXPECT_EQ(injector.ContainerFor(&world.PersistentScene()).TryResolve<ProgressionManager>(), progression);
}

TEST_F(InjectionTest, AMinigameContextReachesTheHUBsBindingsThroughItsParent) {
    ProgressionManager* progression = BuildSplash();
    Hub hub = BuildHub();
    // Drops the entries of Splash and the HUB, so the check below also shows that loading a child
    // does not run its parents' installers again.
    journal.clear();
    Minigame minigame = BuildMinigame("Hub_0_0");

    EXPECT_THAT(journal, ElementsAre("MiniGameContextInstaller", "CompleteMinigameStep.Awake"));
    EXPECT_EQ(minigame.step->eventsSubmitter, static_cast<IHUBEventsSubmitter*>(hub.events));
    EXPECT_TRUE(minigame.step->submitterSeenInAwake);
    minigame.step->eventsSubmitter->SubmitMinigameCompleted();
    EXPECT_EQ(hub.events->completed, 1);
    EXPECT_EQ(minigame.step->miniGameManager, minigame.manager);
    // Three steps up: Minigame_1 does not bind the type, nor does Hub_0_0, and ProjectContext
    // does.
    EXPECT_EQ(minigame.manager->progressionManager, progression) << "through HUB to the application-wide context";
    EXPECT_EQ(injector.ContainerFor(minigame.scene).SearchPath(), "Minigame_1, Hub_0_0, ProjectContext, static");
    // The chain is searched upwards only, so the HUB cannot see what a minigame binds.
    EXPECT_EQ(injector.ContainerFor(hub.scene).TryResolve<MiniGameManager>(), nullptr);
}

TEST_F(InjectionTest, AParentCanBeNamedByItsContextName) {
    Hub hub = BuildHub("Hub_2_1");
    // BuildHub adds the context object last, so it is the last root. The name is changed after the
    // HUB's context was built and is still matched, so parents are looked up by their current name
    // when the child is built.
    world.FindScene("Hub_2_1")->GetRootGameObjects().back()->GetComponent<SceneContext>()->contextName = "HUB";
    // No scene is called HUB, so the match can only come from the contextName just set.
    Minigame minigame = BuildMinigame("HUB");
    EXPECT_EQ(minigame.step->eventsSubmitter, static_cast<IHUBEventsSubmitter*>(hub.events));
}

TEST_F(InjectionTest, AMissingRequiredBindingNamesConsumerFieldTypeAndSearchPath) {
    LogCapture log;
    // BuildSplash was not called, yet the expected path includes ProjectContext: the
    // application-wide container is part of the chain even with no ProjectContext component
    // loaded.
    Hub hub = BuildHub();  // nothing binds a ProgressionManager
    EXPECT_TRUE(log.Contains(LogLevel::error,
                             "HUBManager on 'HUB' needs a ProgressionManager for its field 'progressionManager', but "
                             "no context binds one (searched: Hub_0_0, ProjectContext, static)."))
        << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::error), 1u) << log.Dump();
    // The consumer still wakes, with the field empty.
    EXPECT_TRUE(hub.hubManager->isAwake());
    EXPECT_EQ(hub.hubManager->progressionManager, nullptr);
    EXPECT_EQ(hub.hubManager->levelSeenInAwake, -1);
    // Start has to follow in the next step as usual; a failed injection must not hold the
    // component back.
    world.Step();
    EXPECT_TRUE(hub.hubManager->hasStarted());
}

TEST_F(InjectionTest, OptionalFieldsStayEmptyWithoutAnError) {
    LogCapture log;
    Minigame minigame = BuildMinigame({});  // played alone: no HUB context above it
    EXPECT_EQ(minigame.step->eventsSubmitter, nullptr);
    EXPECT_FALSE(minigame.step->submitterSeenInAwake);
    // A missing parent affects only what the parent would have supplied. The minigame's own
    // binding still arrives.
    EXPECT_EQ(minigame.step->miniGameManager, minigame.manager);
    // Only the minigame manager's required progression manager is missing.
    EXPECT_EQ(log.Count(LogLevel::error), 1u) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::error, "MiniGameManager on 'MiniGameManager' needs a ProgressionManager"))
        << log.Dump();
}

TEST_F(InjectionTest, TheStaticContainerServesEveryContextAndHandInjection) {
    auto* progression = GameObject::Create("Progression", nullptr, &world.PersistentScene())
                            ->AddComponent<ProgressionManager>();
    // With no Splash scene, the HUB's search passes Hub_0_0 and ProjectContext, which do not bind
    // the type, and ends here.
    StaticContext::Container().Bind(progression);
    Hub hub = BuildHub();
    EXPECT_EQ(hub.hubManager->progressionManager, progression);

    // A component made by hand and injected from a container of choice.
    DiContainer manual("manual", &StaticContext::Container());
    // No builder is open, so the component is injected and woken inside AddComponent, before the
    // pointer is returned.
    auto* late = GameObject::Create("Late")->AddComponent<HUBManager>();
    // Undoes that automatic injection; otherwise the next check would pass even if the manual call
    // did nothing.
    late->progressionManager = nullptr;
    EXPECT_TRUE(manual.Inject(*late));
    EXPECT_EQ(late->progressionManager, progression);
    // Passed as a plain Component, so the fields to fill must be found from the object's real
    // type.
    EXPECT_TRUE(StaticContext::Container().Inject(static_cast<Component&>(*late)));
}

TEST_F(InjectionTest, AnUnloadedSceneTakesItsContextAlong) {
    BuildSplash();
    Hub hub = BuildHub();
    Minigame minigame = BuildMinigame("Hub_0_0");
    ASSERT_NE(minigame.step->eventsSubmitter, nullptr);

    // The HUB goes while its minigame stays: the minigame's context falls back to the
    // application-wide one and never hands out the HUB's dead services.
    world.UnloadSceneNow(*hub.scene);
    DiContainer& minigameContext = injector.ContainerFor(minigame.scene);
    EXPECT_EQ(minigameContext.SearchPath(), "Minigame_1, ProjectContext, static");
    EXPECT_EQ(minigameContext.TryResolve<IHUBEventsSubmitter>(), nullptr);
    // Created after the unload with no builder open, so it is injected at once from the
    // re-parented context: the optional submitter stays null and the minigame's own manager is
    // still found.
    auto* lateStep = GameObject::Create("LateStep", nullptr, minigame.scene)->AddComponent<CompleteMinigameStep>();
    EXPECT_EQ(lateStep->eventsSubmitter, nullptr);
    EXPECT_EQ(lateStep->miniGameManager, minigame.manager);

    // Loaded again, the HUB gets a fresh context: its installer runs again for the new instances.
    journal.clear();
    // Same scene name, new Scene object. The journal holds no ProgressionInstaller entry because
    // the application-wide context was never rebuilt.
    Hub again = BuildHub();
    EXPECT_THAT(journal, ElementsAre("HUBInstallers", "HUBManager.Awake"));
    EXPECT_EQ(injector.ContainerFor(again.scene).TryResolve<IHUBManager>(), static_cast<IHUBManager*>(again.hubManager));

    // A HUB scene reloaded without installers binds nothing of the old one.
    world.UnloadSceneNow(*again.scene);
    Scene* bare;
    {
        SceneBuilder b(world, "Hub_0_0");
        b.Context();
        bare = &b.scene;
    }
    EXPECT_EQ(injector.ContainerFor(bare).TryResolve<IHUBManager>(), nullptr);
    EXPECT_EQ(injector.ContainerFor(bare).SearchPath(), "Hub_0_0, ProjectContext, static");
}

// Each case builds one faulty setup and expects an error in the log, not an exception. The
// expected strings need only be contained in a message, so some stop before its end.
TEST_F(InjectionTest, MisconfiguredContextsAreReportedAndFallBackSafely) {
    struct Case {
        const char* name;
        std::function<void(World&)> build;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"parent not loaded",
         [](World& w) {
             SceneBuilder m(w, "Minigame_1");
             m.Context("Hub_9_9");
         },
         "The SceneContext of scene 'Minigame_1' names the parent context 'Hub_9_9', but no loaded scene has that "
         "context; it uses the application-wide context instead."},
        {"empty installer reference",
         [](World& w) {
             SceneBuilder s(w, "Hub_0_0");
             // The list held nothing before, so the null lands at index 0, the index named in the
             // message.
             s.Context()->installers.push_back(nullptr);
         },
         "The SceneContext of scene 'Hub_0_0' lists an empty installer at installers[0]; it is skipped."},
        {"installer binds a type twice",
         [](World& w) {
             SceneBuilder s(w, "Hub_0_0");
             auto* p1 = s.Add<ProgressionManager>("P1");
             auto* p2 = s.Add<ProgressionManager>("P2");
             auto* installer = s.Add<LambdaInstaller>("Twice");
             // The pointers are captured by value because the installer runs when s is destroyed.
             // p1 and p2 are declared after s and so end before it; capturing them by reference
             // would leave the lambda reading dead variables.
             installer->install = [p1, p2](DiContainer& c) {
                 c.Bind(p1);
                 c.Bind(p2);
             };
             s.Context({}, {installer});
         },
         "The installer LambdaInstaller on 'Twice' failed while building the context Hub_0_0: the context Hub_0_0 "
         "already binds ProgressionManager to a ProgressionManager on 'P1'"},
        {"installer field not set",
         [](World& w) {
             SceneBuilder s(w, "Hub_0_0");
             // The reference is left unset, so Get() yields null and Bind throws. The injector
             // catches this and reports it with the installer's name and object.
             auto* installer = s.Add<ProgressionInstaller>("Installer");
             s.Context({}, {installer});
         },
         "The installer ProgressionInstaller on 'Installer' failed while building the context Hub_0_0: the context "
         "Hub_0_0 cannot bind ProgressionManager to an empty instance"},
        {"two scene contexts",
         [](World& w) {
             SceneBuilder s(w, "Hub_0_0");
             // The context created first wins, so A is used and B is ignored.
             s.Object("A")->AddComponent<SceneContext>();
             s.Object("B")->AddComponent<SceneContext>();
         },
         "Scene 'Hub_0_0' has more than one SceneContext; the one on 'A' is used and the one on 'B' is ignored."},
        {"scene context in the persistent scene",
         [](World& w) { GameObject::Create("Stray", nullptr, &w.PersistentScene())->AddComponent<SceneContext>(); },
         "The SceneContext on 'Stray' is in the persistent scene, which the application-wide context serves; it is "
         "ignored."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, because four of them use the scene name Hub_0_0 and leftover
        // scenes or contexts could change the outcome.
        World w;
        // Asked for before the build so that the injector is present when the case's components
        // wake.
        w.Subsystem<Injector>();
        LogCapture log;
        c.build(w);
        EXPECT_TRUE(log.Contains(LogLevel::error, c.expected)) << log.Dump();
        StaticContext::Container().Clear();
    }
}

TEST_F(InjectionTest, AContextThatWakesLateIsAdoptedWithAWarning) {
    LogCapture log;
    Scene& scene = world.CreateScene("Hub_0_0");
    // Created without a builder, so it wakes and is injected straight away, while the scene still
    // has no context.
    auto* early = GameObject::Create("Early", nullptr, &scene)->AddComponent<ProgressionManager>();
    (void)early;
    GameObject* late = GameObject::Create("LateContext", nullptr, &scene);
    // While the object is inactive its components do not wake, which leaves time to fill in the
    // installer's reference and the installer list.
    late->SetActive(false);
    auto* context = late->AddComponent<SceneContext>();
    auto* progression = late->AddComponent<ProgressionManager>();
    auto* installer = late->AddComponent<ProgressionInstaller>();
    installer->progressionManager = progression;
    context->installers.push_back(installer);
    // Wakes the context now, after Early was already injected without it. Components injected
    // earlier are not redone; only those created later, like the HUB below, are certain to see its
    // bindings.
    late->SetActive(true);

    EXPECT_TRUE(log.Contains(LogLevel::warning, "The SceneContext on 'LateContext' woke after other components of "
                                                "scene 'Hub_0_0' were injected without it"))
        << log.Dump();
    EXPECT_TRUE(context->isBuilt());
    auto* consumer = GameObject::Create("HUB", nullptr, &scene)->AddComponent<HUBManager>();
    EXPECT_EQ(consumer->progressionManager, progression);
}

TEST_F(InjectionTest, SceneFilesDeclareContextsThroughTheRegistry) {
    const ComponentType* type = ComponentRegistry::Instance().Find("SceneContext");
    ASSERT_NE(type, nullptr);
    auto* context = GameObject::Create("C")->AddComponent<SceneContext>();
    PlainReadContext read;
    ASSERT_NE(type->FindField("parentContext"), nullptr);
    ASSERT_NE(type->FindField("contextName"), nullptr);
    ASSERT_NE(type->FindField("installers"), nullptr);
    // Reads through the registered field, as a scene file would, and then checks that the value
    // reached the member.
    EXPECT_TRUE(type->FindField("parentContext")->read(*context, Json("Hub_0_0"), read));
    EXPECT_EQ(context->parentContext, "Hub_0_0");
    // ContextName() falls back to the scene's name when the contextName field is empty. The object
    // was created without naming a scene and sits in one called Untitled.
    EXPECT_EQ(context->ContextName(), "Untitled") << "defaults to its scene's name";
    ASSERT_NE(ComponentRegistry::Instance().Find("ProjectContext"), nullptr);
    EXPECT_NE(ComponentRegistry::Instance().Find("ProjectContext")->FindField("installers"), nullptr);
}

}  // namespace
