// The win screen and the visibility managers wired the way scene files write them: the UI
// manager bound application-wide by the Boot scene, the win screen bound in the HUB scene,
// both reaching their consumers through the injector.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "game/app/GameApplication.h"
#include "game/hub/IWinScreen.h"
#include "game/ui/ButtonBase.h"
#include "game/ui/UIVisibility.h"
#include "game/ui/WinScreenManager.h"

namespace {

// Stands in for the HUB level manager: asks for the win screen the same way.
class WinStageProbe : public Engine::Component {
public:
    // Filled by the injector when the HUB is loaded and null until then. The pointer is not owned.
    InGame::HUB::IWinScreen* winScreen = nullptr;
};

}  // namespace

// Gives the probe the type name the HUB text uses and marks its field for injection. The field has
// the interface type, so it is filled only if the win screen is bound as IWinScreen and not merely
// as its own class.
INKSTORY_COMPONENT(WinStageProbe, "WinStageProbe") { type.Inject("winScreen", &WinStageProbe::winScreen); }

namespace {

// The context lists its installers before the text declares them, so references have to be
// resolved by id over the whole tree. The cheatEnableTime of 3 seconds is the hold time that the
// finger steps in the test must exceed.
constexpr const char* BOOT = R"({"objects": [
  {"name": "Application", "components": [
     {"type": "ProjectContext", "fields": {"installers": [{"ref": "uiInstaller"}, {"ref": "audioInstaller"}]}},
     {"type": "GameApplication"}],
   "children": [
     {"id": "ui", "name": "UI", "components": [{"type": "UIGlobalManager", "fields": {"cheatEnableTime": 3}}]},
     {"id": "audio", "name": "Audio", "components": [{"type": "AudioManager"}]},
     {"name": "Installers", "components": [
        {"type": "UIInstaller", "id": "uiInstaller", "fields": {"uiManager": {"ref": "ui"}}},
        {"type": "AudioInstaller", "id": "audioInstaller", "fields": {"audioManager": {"ref": "audio"}}}]}]}
]})";

// The win screen and its rating prompt both start inactive, so the binding has to work for an
// object that has never been shown. The win screen sits directly under the canvas that
// UICurrentManager switches, and the test uses that to reach the canvas.
constexpr const char* HUB = R"({"objects": [
  {"name": "HUB", "components": [
     {"type": "SceneContext", "fields": {"contextName": "HUB", "installers": [{"ref": "hubUIInstaller"}]}},
     {"type": "HUBUIInstaller", "id": "hubUIInstaller", "fields": {"winScreen": {"ref": "winScreen"}}}],
   "children": [
     {"id": "probe", "name": "Probe", "components": [{"type": "WinStageProbe"}]},
     {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}],
      "children": [
        {"id": "winScreen", "name": "WinScreen", "active": false,
         "components": [
           {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1]}},
           {"type": "WinScreenManager", "fields": {
              "nextButton": {"ref": "winNext"}, "objRate": {"ref": "winRate"}}}],
         "children": [
           {"id": "winNext", "name": "Next", "components": [
              {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                                                   "anchoredPosition": [0, 160], "sizeDelta": [240, 120]}},
              {"type": "Image", "fields": {"sprite": "art/icon_next.svg"}},
              {"type": "ActionButton", "fields": {"sfxToPlay": "none"}}]},
           {"id": "winRate", "name": "RatePrompt", "active": false, "components": [
              {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                                   "sizeDelta": [480, 200]}}]}]}]},
     {"name": "UICurrent", "components": [
        {"type": "UICurrentManager", "fields": {"currentMainCanvas": {"ref": "canvas"}, "subCanvas": []}}]}]}
]})";

// Errors other than the bare audio manager's missing clips: wiring faults.
size_t WiringErrors(const Engine::LogCapture& log) {
    // Boot gives its audio manager no clips, and the errors that causes start with "AudioManager
    // on". They are left out so that the expected count can be zero.
    size_t count = 0;
    for (const auto& r : log.Records())
        if (r.level == Engine::LogLevel::error && r.text.rfind("AudioManager on", 0) != 0) ++count;
    return count;
}

class SceneWiringTest : public ::testing::Test {
protected:
    Engine::World world;
    // Refers to a subsystem owned by the world, so the world has to be declared first.
    Engine::Injector& injector = world.Subsystem<Engine::Injector>();

    Engine::GameObject* Load(const char* name, const char* text, const char* root) {
        Engine::Scene& scene = world.CreateScene(name);
        auto result = Engine::LoadSceneText(scene, text, {.contentFolder = {}, .label = std::string(name) + ".json"});
        EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
        // Returns the root with the given name, or null when the text has none, which the tests
        // assert on.
        for (auto* g : result.roots)
            if (g->name == root) return g;
        return nullptr;
    }
};

TEST_F(SceneWiringTest, TheHubsWinStageShowsTheScreenAndTheGestureHidesTheHubsCanvas) {
    // Capturing begins before the first load, so that errors raised while loading are counted too.
    Engine::LogCapture log;
    // Boot comes first because it binds the UI manager for the whole application, and the HUB's
    // objects are injected from it.
    ASSERT_TRUE(Load("Boot", BOOT, "Application"));
    Engine::GameObject* hub = Load("Hub_0_0", HUB, "HUB");
    ASSERT_TRUE(hub);
    world.Step();
    EXPECT_EQ(WiringErrors(log), 0u) << log.Dump();

    auto* probe = world.FindObjectOfType<WinStageProbe>();
    // The argument includes inactive objects; without it the hidden win screen would not be found.
    auto* screen = world.FindObjectOfType<UI::WinScreenManager>(true);
    ASSERT_TRUE(probe && screen);
    ASSERT_EQ(probe->winScreen, screen) << "the HUB's win screen is bound as IWinScreen";
    EXPECT_FALSE(screen->gameObject().activeSelf());

    int completed = 0;
    // The callback is kept by the screen and runs when the player moves on, not when the screen
    // opens.
    probe->winScreen->ShowWinScreenForLevel({0, 0, 5}, [&] { ++completed; });
    world.Step();
    EXPECT_TRUE(screen->gameObject().activeSelf());
    EXPECT_TRUE(screen->objRate->activeSelf()) << "level 5 asks for a rating";
    screen->nextButton->Submit();
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(screen->gameObject().activeSelf()) << "no closing animation: hidden at once";

    // Four fingers held past the hold time hide the HUB's canvas, held on they bring it back.
    auto& script = world.Subsystem<Engine::Input>().UseScript();
    // The touches are scripted for the next frame, since the current one has already been
    // processed.
    uint64_t frame = world.time().frameCount + 1;
    // The fingers lie 60 pixels apart, at x = 100, 160 and so on, each with its own id and never
    // lifted.
    for (int i = 0; i < UI::UIGlobalManager::NUM_FINGERS_TO_CHEAT; ++i) script.TouchDown(frame, i, {100.0f + 60 * i, 400});
    // Taken while the canvas is still active, so the same pointer can be checked once it is
    // hidden.
    Engine::GameObject* canvas = &screen->gameObject().transform().parent()->gameObject();
    // 3.2 s passes the 3 s hold and hides the canvas. Another 3.1 s makes 6.3 s in all, past a
    // second hold of the same length, so the gesture repeats without the fingers being lifted.
    world.StepSeconds(3.2);
    EXPECT_FALSE(canvas->activeSelf());
    world.StepSeconds(3.1);
    EXPECT_TRUE(canvas->activeSelf());
    // The same capture is still running, so this also covers the win screen and the gesture.
    EXPECT_EQ(WiringErrors(log), 0u) << log.Dump();
}

}  // namespace
