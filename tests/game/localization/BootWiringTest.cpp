// The Boot scene's wiring as content writes it: the manager in the application-wide context,
// its installer binding it above every context, labels in a later scene, and an object that
// is injected by hand from the static container, as timeline clip behaviours are.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/di/Contexts.h"
#include "engine/di/Injector.h"
#include "engine/scene/FieldCodec.h"
#include "engine/platform/Device.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Text.h"
#include "game/localization/LocalizationManager.h"
#include "game/localization/LocalizedText.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using namespace Engine;
using Localization::LocalizationManager;

namespace {

// A plain struct and no component, so loading a scene does not fill it; the pointer stays null
// until a container is asked to inject it.
struct HandInjectedLine {
    LocalizationManager* localizationManager = nullptr;
};

}  // namespace

INKSTORY_STRUCT(HandInjectedLine, "HandInjectedLine") {
    // Ties the member to its field name and marks it for injection; without this entry the
    // container would not know there is anything to fill.
    s.Inject("localizationManager", &HandInjectedLine::localizationManager);
}

namespace {

// References go by id: the project context lists the installer component, and the installer names
// the object that carries the manager. The table order matters, because the first text for an id
// stays when a later table repeats it.
constexpr const char* BOOT = R"({"objects": [
  {"name": "Application", "components": [
     {"type": "ProjectContext", "fields": {"installers": [{"ref": "localizationInstaller"}]}}],
   "children": [
     {"id": "localization", "name": "Localization", "components": [
        {"type": "LocalizationManager", "fields": {
           "localizationFile": ["localization/draw_answers.tsv", "localization/texts.tsv",
                                "localization/ending_phrases.tsv"],
           "positiveTextCount": 12}}]},
     {"name": "Installers", "components": [
        {"type": "LocalizationInstaller", "id": "localizationInstaller",
         "fields": {"localizationManager": {"ref": "localization"}}}]}]}
]})";

// No label names a manager here, so both depend on injection from the context above the scene.
// Each has a Text on its own object to write into.
constexpr const char* HUB = R"({"objects": [
  {"name": "Title", "components": [
     {"type": "Text"},
     {"type": "LocalizedText", "fields": {"textId": "LEVEL_0_0_0_TITLE"}}]},
  {"name": "Language", "components": [{"type": "Text"}, {"type": "CurrentLanguageText"}]}
]})";

class BootWiringTest : public ::testing::Test {
protected:
    Testing::TempFolder dir;

    BootWiringTest() {
        // The folder is set before the shared store is closed, so the next use opens a store in
        // the temporary folder. The world already exists at this point, but no scene is loaded
        // until a test does it.
        Paths::SetPersistentDataFolder(dir.Path());
        PreferenceStore::CloseShared();
        Device::SetSystemLanguageForTesting(SystemLanguage::Spanish);
    }
    ~BootWiringTest() override {
        // This body runs before the members are destroyed, so the bindings are dropped while the
        // world that owns the manager still exists. The container is static and would otherwise
        // hand the next test a dangling pointer.
        StaticContext::Container().Clear();
        PreferenceStore::CloseShared();
        Paths::SetPersistentDataFolder({});
        Device::SetSystemLanguageForTesting(std::nullopt);
    }

    Scene& Load(const char* name, const char* text) {
        Scene& scene = world.CreateScene(name);
        SceneLoadResult result =
            LoadSceneText(scene, text, {.contentFolder = {}, .label = std::string(name) + ".json"});
        EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
        return scene;
    }
    // Looks at root objects only, and the named object must have a Text. An unknown name gives a
    // readable marker, held in a static because a reference is returned.
    static const std::string& Shown(Scene& scene, const char* name) {
        for (GameObject* root : scene.GetRootGameObjects()) {
            if (root->name == name) return root->GetComponent<UI::Text>()->text;
        }
        static const std::string none = "<no object>";
        return none;
    }

    World world;
    Injector& injector = world.Subsystem<Injector>();
};

TEST_F(BootWiringTest, TheManagerReachesSceneLabelsAndHandInjectedObjects) {
    LogCapture log;
    // Boot comes first so that the binding is in place for the labels of the later scene.
    Load("Boot", BOOT);
    Scene& hub = Load("Hub_0_0", HUB);
    world.Step();
    EXPECT_EQ(log.Count(LogLevel::error), 0u) << log.Dump();
    EXPECT_EQ(Shown(hub, "Title"), "Despierta la lámpara");
    EXPECT_EQ(Shown(hub, "Language"), "Español");

    HandInjectedLine line;
    EXPECT_TRUE(StaticContext::Container().Inject(line));
    ASSERT_NE(line.localizationManager, nullptr);
    // Two lookups in a row: the answer for "cat" gives "un gato", which then fills {0} in the ISIT
    // text.
    std::vector<std::string> answer{line.localizationManager->GetLocalizedTextWithId(
        LocalizationManager::GetDrawAnswerID("cat"))};
    EXPECT_EQ(line.localizationManager->GetLocalizedTextWithId("ISIT", answer), "¿Es un gato?");

    // No frame is stepped afterwards, so the labels must have changed before the call returns.
    line.localizationManager->SetLanguage(SystemLanguage::Japanese);
    EXPECT_EQ(Shown(hub, "Title"), "ランプを起こそう");
    EXPECT_EQ(Shown(hub, "Language"), "日本語");
    EXPECT_EQ(PreferenceStore::Shared().GetInt("language", -1), 22);
}

TEST_F(BootWiringTest, ALanguageButtonsActionNamesTheLanguage) {
    Load("Boot", BOOT);
    world.Step();
    auto* manager = StaticContext::Container().TryResolve<LocalizationManager>();
    ASSERT_NE(manager, nullptr);
    const ComponentType* type = ComponentRegistry::Instance().Find("LocalizationManager");
    ASSERT_NE(type, nullptr);
    const OperationInfo* setLanguage = type->FindOperation("SetLanguage");
    ASSERT_NE(setLanguage, nullptr);
    PlainReadContext ctx;
    // The argument arrives as JSON, and the language is given by its enum name rather than by its
    // number, although the number is what gets stored.
    setLanguage->invoke(*manager, Json("Korean"), ctx);
    EXPECT_EQ(manager->CurrentLanguage(), SystemLanguage::Korean);
    EXPECT_EQ(PreferenceStore::Shared().GetInt("language", -1), 23);
}

TEST_F(BootWiringTest, AnInstallerWithoutItsManagerSaysSo) {
    LogCapture log;
    Load("Boot", R"({"objects": [
      {"name": "Application", "components": [
         {"type": "ProjectContext", "fields": {"installers": [{"ref": "installer"}]}},
         {"type": "LocalizationInstaller", "id": "installer"}]}]})");
    // The installer is listed by the context but its manager field was left out, so the fault
    // shows when the scene starts, as a logged error and not a crash.
    world.Step();
    EXPECT_TRUE(log.Contains(LogLevel::error,
                             "LocalizationInstaller on 'Application' has no localizationManager "
                             "set; nothing is bound for it."))
        << log.Dump();
    // The fixture empties the static container after each test, so a manager found here could only
    // have been bound by this scene.
    EXPECT_EQ(StaticContext::Container().TryResolve<LocalizationManager>(), nullptr);
}

}  // namespace
