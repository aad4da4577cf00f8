// Contexts declared in scene files, loaded through the scene loader: the form content authors write.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/di/Injector.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/di/DiFixture.h"

using namespace Engine;
using namespace DiTest;

namespace {

// A ref names an object's id, and the field's type decides which component on that object is
// meant. The installer is referenced before it appears in the text, so references can only be
// resolved once the objects exist.
constexpr const char* PROJECT_SCENE = R"({"objects": [
  {"name": "ProjectContext", "components": [
     {"type": "ProjectContext", "fields": {"installers": [{"ref": "progression-installer"}]}}],
   "children": [
     {"id": "progression", "name": "ProgressionManager", "components": [{"type": "ProgressionManager"}]},
     {"id": "progression-installer", "name": "Installers", "components": [
        {"type": "ProgressionInstaller", "fields": {"progressionManager": {"ref": "progression"}}}]}]}
]})";

// The context object refers to itself: its installer list names its own id and picks out the
// HUBInstallers beside it. HUB comes first in the text, so it is created before the context that
// serves it.
constexpr const char* HUB_SCENE = R"({"objects": [
  {"id": "hub", "name": "HUB", "components": [{"type": "HUBManager"}]},
  {"id": "events", "name": "Events", "components": [{"type": "HUBEventsManager"}]},
  {"id": "context", "name": "SceneContext", "components": [
     {"type": "HUBInstallers", "fields": {"hubManager": {"ref": "hub"}, "eventsManager": {"ref": "events"}}},
     {"type": "SceneContext", "fields": {"installers": [{"ref": "context"}]}}]}
]})";

// The parent is given by scene name, which works because HUB_SCENE sets no contextName and the
// test loads it as Hub_0_0. The id "context" is used in that text as well; ids are matched within
// one scene text.
constexpr const char* MINIGAME_SCENE = R"({"objects": [
  {"name": "Step", "components": [{"type": "CompleteMinigameStep"}]},
  {"id": "manager", "name": "MiniGameManager", "components": [{"type": "MiniGameManager"}]},
  {"id": "context", "name": "SceneContext", "components": [
     {"type": "MiniGameContextInstaller", "fields": {"miniGameManager": {"ref": "manager"}}},
     {"type": "SceneContext", "fields": {"parentContext": "Hub_0_0", "installers": [{"ref": "context"}]}}]}
]})";

class SceneFileContextTest : public ::testing::Test {
protected:
    ~SceneFileContextTest() override { StaticContext::Container().Clear(); }

    // A load error is recorded but does not stop the test, and the scene is returned either way.
    // The first error is printed only if there is one, since front() on an empty list is
    // undefined.
    Scene& Load(const char* name, const char* text) {
        Scene& scene = world.CreateScene(name);
        SceneLoadResult result = LoadSceneText(scene, text, {.label = std::string(name) + ".json"});
        EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
        return scene;
    }
    template <class T>
    T* Find(Scene& scene) {
        // Searches root by root and returns the first match, or null when no root has one; callers
        // check for null where they go on to use the result.
        for (GameObject* root : scene.GetRootGameObjects()) {
            if (T* found = root->GetComponentInChildren<T>(true)) return found;
        }
        return nullptr;
    }

    World world;
    // Obtained before the first Load, so that contexts and components are handled from the first
    // scene on.
    Injector& injector = world.Subsystem<Injector>();
};

TEST_F(SceneFileContextTest, ProjectHubAndMinigameScenesWireThemselves) {
    LogCapture log;
    Scene& splash = Load("Splash", PROJECT_SCENE);
    // Searched for in the persistent scene, not in splash, because the loader's objects have
    // already woken and the project object has moved.
    auto* progression = Find<ProgressionManager>(world.PersistentScene());
    ASSERT_NE(progression, nullptr) << "the project context's object was made persistent";
    // Unloading Splash before the HUB loads shows that the later scenes depend only on what was
    // moved out of it.
    world.UnloadSceneNow(splash);

    Scene& hubScene = Load("Hub_0_0", HUB_SCENE);
    Scene& minigameScene = Load("Minigame_1", MINIGAME_SCENE);
    // Covers the three loads together: one missing required binding or unknown parent would have
    // logged an error.
    EXPECT_EQ(log.Count(LogLevel::error), 0u) << log.Dump();

    auto* hub = Find<HUBManager>(hubScene);
    auto* events = Find<HUBEventsManager>(hubScene);
    auto* step = Find<CompleteMinigameStep>(minigameScene);
    ASSERT_TRUE(hub && events && step);
    EXPECT_EQ(hub->levelSeenInAwake, progression->level);
    EXPECT_EQ(step->eventsSubmitter, static_cast<IHUBEventsSubmitter*>(events));
    EXPECT_TRUE(step->submitterSeenInAwake);
    EXPECT_EQ(step->miniGameManager, Find<MiniGameManager>(minigameScene));
    EXPECT_EQ(Find<MiniGameManager>(minigameScene)->progressionManager, progression);

    // The minigame reloaded: a new context, bound to the new manager.
    world.UnloadSceneNow(minigameScene);
    Scene& again = Load("Minigame_1", MINIGAME_SCENE);
    auto* newStep = Find<CompleteMinigameStep>(again);
    EXPECT_EQ(newStep->miniGameManager, Find<MiniGameManager>(again));
    EXPECT_EQ(injector.ContainerFor(&again).SearchPath(), "Minigame_1, Hub_0_0, ProjectContext, static");
}

}  // namespace
