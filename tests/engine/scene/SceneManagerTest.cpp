// The scene manager: packaged scenes, load and unload timing, notifications, modes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Routine.h"
#include "engine/scene/AssetLibrary.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/SceneFixture.h"

using namespace Engine;
using namespace SceneTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Art whose loads are counted, and which may take its time as a real picture's decoding does.
struct CountedArt {
    // The path the loader was asked for, kept so that a test can tell which piece a component was
    // handed.
    std::string path;
};
struct ArtLoads {
    // Pieces loaded with success in this process. It is static and outlives each test, so a test
    // that reads it must start from a reset, which ScenePreparationTest::SetUp does.
    static inline int count = 0;
    // How long one load sleeps. It is zero except in tests that need a frame's share of time to
    // run out.
    static inline int milliseconds = 0;
};
// Has both shapes of asset field, a single piece and a list, so loading has to follow art in each.
// List entries may be null.
struct Painting : Component {
    std::shared_ptr<CountedArt> art;
    std::vector<std::shared_ptr<CountedArt>> more;
};

}  // namespace

// The variable exists only so that its initializer registers the loader before main runs and any
// test starts.
[[maybe_unused]] static const bool countedArtLoader = RegisterAssetLoader<CountedArt>(
    "counted art", [](const std::string& path, std::string& error) -> std::shared_ptr<CountedArt> {
        // rfind with position 0 matches at the start alone, so this is a prefix test: "missing/x"
        // fails to load and "art/0" goes on.
        if (path.rfind("missing", 0) == 0) {
            error = "no such art";
            return nullptr;
        }
        // Counted after the failure check, so art that cannot be loaded leaves the count as it
        // was.
        ++ArtLoads::count;
        std::this_thread::sleep_for(std::chrono::milliseconds(ArtLoads::milliseconds));
        return std::make_shared<CountedArt>(CountedArt{path});
    });
// The strings are the names used in the scene files: the type "TestPainting" with the fields "art"
// and "more".
INKSTORY_COMPONENT(Painting, "TestPainting") { type.Field("art", &Painting::art).Field("more", &Painting::more); }

namespace {

// The text of a scene with one root object that carries one Waker. SceneWith("HubRoot", 1) gives
// an object named HubRoot whose Waker has the value 1. The root's name goes into the JSON
// unescaped, so it must not hold quotes or backslashes.
std::string SceneWith(const std::string& root, int value = 0) {
    return R"({"objects": [{"name": ")" + root + R"(", "components": [{"type": "Waker", "fields": {"value": )" +
           std::to_string(value) + "}}]}]}";
}

class SceneManagerTest : public SceneFixture {
protected:
    // The base set-up comes first, and the files are written before the manager is pointed at the
    // folder, so the manifest is in place whenever it is read.
    void SetUp() override {
        SceneFixture::SetUp();
        // The build indices follow this order: Splash 0, Hub 1, Mini 2, Other.scene 3, Broken 4,
        // Missing 5. Tests use these numbers directly, so a new entry belongs at the end. No file
        // is written for Missing, which gives a listed scene that does not exist.
        content.Write("build.json", R"({"scenes": ["scenes/Splash.json", "scenes/Hub.json",
            {"name": "Mini", "path": "scenes/minigames/mini_1.json"}, "scenes/Other.scene.json", "scenes/Broken.json",
            "scenes/Missing.json"]})");
        content.Write("scenes/Splash.json", SceneWith("SplashRoot"));
        content.Write("scenes/Hub.json", SceneWith("HubRoot", 1));
        content.Write("scenes/minigames/mini_1.json", SceneWith("MiniRoot", 2));
        content.Write("scenes/Other.scene.json", SceneWith("OtherRoot", 3));
        // Sound JSON whose Waker refers to an object the scene does not have, so the load fails on
        // the reference and not on the syntax.
        content.Write("scenes/Broken.json", R"({"objects": [{"name": "BrokenRoot", "components": [
            {"type": "Waker", "fields": {"peer": {"ref": "nobody"}}}]}]})");
        scenes.SetContentFolder(content.Path());
        // Handlers are added under an owner and a name. Tests add their own under other names, and
        // those run beside this one.
        scenes.sceneLoaded.Add(this, "journal", [](Scene& s, LoadSceneMode mode) {
            Journal().push_back("loaded " + s.name() + (mode == LoadSceneMode::single ? " single" : " additive"));
        });
        // The handler is given a SceneInfo, a description of the scene, and not the Scene itself,
        // which is no longer loaded by then.
        scenes.sceneUnloaded.Add(this, "journal", [](const SceneInfo& s) { Journal().push_back("unloaded " + s.name); });
    }

    // Loads and runs the frame that completes it.
    std::shared_ptr<SceneOperation> LoadNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::single) {
        auto op = scenes.LoadScene(name, mode);
        // LoadScene only queues the request; the step carries it out. Without it the operation
        // would still be pending at the check below.
        world.Step();
        EXPECT_TRUE(op->succeeded()) << Joined(op->errors());
        return op;
    }

    // Names in the world's order, which is load order in these tests. The persistent scene is not
    // among them, as the single-load test shows.
    std::vector<std::string> LoadedNames() const {
        std::vector<std::string> names;
        for (Scene* s : world.LoadedScenes()) names.push_back(s->name());
        return names;
    }

    // Bound while the fixture is constructed, so SetUp can already use it.
    SceneManager& scenes = SceneManager::Of(world);
};

TEST_F(SceneManagerTest, PackagedScenesComeFromTheManifestInBuildOrder) {
    // An ASSERT, because the lines below dereference entries that exist only if the manifest was
    // read in full.
    ASSERT_EQ(scenes.sceneCountInBuildSettings(), 6);
    EXPECT_EQ(scenes.GetSceneByBuildIndex(0)->name, "Splash");
    EXPECT_EQ(scenes.GetSceneByBuildIndex(0)->path, "scenes/Splash.json");
    EXPECT_EQ(scenes.GetSceneByBuildIndex(2)->name, "Mini") << "a manifest entry may name its scene";
    EXPECT_EQ(scenes.GetSceneByBuildIndex(3)->name, "Other.scene") << "the name is the path's part before the last '.'";
    // Six entries have the indices 0 to 5, so 6 is the first one past the end. Both ends of the
    // range give null and not a clamped entry.
    EXPECT_EQ(scenes.GetSceneByBuildIndex(6), nullptr);
    EXPECT_EQ(scenes.GetSceneByBuildIndex(-1), nullptr);
    EXPECT_EQ(scenes.FindBuildScene("Hub")->buildIndex, 1);
}

TEST_F(SceneManagerTest, LoadCompletesAtTheStartOfTheNextFrameAndNotifiesAfterAwakeAndOnEnable) {
    // Marks the update phase in the journal, which shows that Start comes before the first update
    // of the same frame.
    world.AddPhaseHandler(FramePhase::update, [] { Journal().push_back("update"); });
    auto op = scenes.LoadScene("Hub");
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(op->progress(), 0.0f);
    EXPECT_EQ(scenes.GetSceneByName("Hub"), nullptr);
    EXPECT_TRUE(Journal().empty());
    world.Step();
    // The world begins with a scene named Untitled, which a single load replaces like any other.
    // The loaded notification falls between OnEnable and Start, so a handler sees objects that are
    // awake but not yet started.
    EXPECT_THAT(Journal(), ElementsAre("unloaded Untitled", "HubRoot.Awake value=1 peer=none", "HubRoot.OnEnable",
                                       "loaded Hub single", "HubRoot.Start", "update"));
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    ASSERT_NE(op->scene(), nullptr);
    EXPECT_EQ(op->scene(), scenes.GetActiveScene());
    EXPECT_EQ(op->scene()->name(), "Hub");
    EXPECT_EQ(op->scene()->path(), "scenes/Hub.json");
    EXPECT_EQ(op->scene()->buildIndex(), 1);
}

TEST_F(SceneManagerTest, ARequestMadeDuringAFrameWaitsForTheNextOne) {
    std::shared_ptr<SceneOperation> op;
    // The handler runs in the update of every step, so the check on op keeps it to one request.
    int handler = world.AddPhaseHandler(FramePhase::update, [&] {
        if (!op) op = scenes.LoadScene("Hub");
    });
    world.Step();
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone()) << "requested in the update of this frame";
    world.RemovePhaseHandler(handler);
    world.Step();
    EXPECT_TRUE(op->succeeded());

    // A load asked for from the loaded notification also waits a frame.
    std::shared_ptr<SceneOperation> chained;
    // Reacts to Mini alone. Without the check, the notification of the chained load would ask for
    // yet another load.
    scenes.sceneLoaded.Add(this, "chain", [&](Scene& s, LoadSceneMode) {
        if (s.name() == "Mini") chained = scenes.LoadScene("Other.scene", LoadSceneMode::additive);
    });
    scenes.LoadScene("Mini", LoadSceneMode::additive);
    world.Step();
    ASSERT_NE(chained, nullptr);
    EXPECT_FALSE(chained->isDone());
    world.Step();
    EXPECT_TRUE(chained->succeeded());
    EXPECT_THAT(LoadedNames(), ElementsAre("Hub", "Mini", "Other.scene"));
}

TEST_F(SceneManagerTest, SingleLoadDestroysEveryLoadedSceneButThePersistentOne) {
    LoadNow("Hub");
    LoadNow("Mini", LoadSceneMode::additive);
    // Made while Hub is active, so it begins as a root of Hub and would go with it if it were not
    // moved to the persistent scene.
    GameObject* keeper = GameObject::Create("Keeper");
    world.DontDestroyOnLoad(*keeper);
    // A Ref reads as false once its object is destroyed, so it can be asked after the load whether
    // the object is still there.
    Ref<GameObject> keeperRef = keeper;
    Journal().clear();

    LoadNow("Other.scene");
    // The old scenes go one at a time in load order, each with its notification before the next is
    // touched, and all of them before anything in the new scene wakes.
    EXPECT_THAT(Journal(), ElementsAre("HubRoot.OnDisable", "HubRoot.OnDestroy", "unloaded Hub", "MiniRoot.OnDisable",
                                       "MiniRoot.OnDestroy", "unloaded Mini", "OtherRoot.Awake value=3 peer=none",
                                       "OtherRoot.OnEnable", "loaded Other.scene single", "OtherRoot.Start"));
    EXPECT_THAT(LoadedNames(), ElementsAre("Other.scene"));
    EXPECT_EQ(scenes.GetActiveScene()->name(), "Other.scene");
    EXPECT_TRUE(keeperRef) << "a persistent object survives a single load";
    EXPECT_EQ(keeper->scene(), &world.PersistentScene());
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsTheActiveScene) {
    LoadNow("Hub");
    auto mini = LoadNow("Mini", LoadSceneMode::additive);
    EXPECT_THAT(Journal(), ::testing::Contains("loaded Mini additive"));
    EXPECT_EQ(scenes.GetActiveScene()->name(), "Hub");
    EXPECT_EQ(scenes.sceneCount(), 2);
    // Index 0 is Hub, loaded first, so the additive scene stands at 1.
    EXPECT_EQ(scenes.GetSceneAt(1), mini->scene());
    EXPECT_TRUE(scenes.SetActiveScene(*mini->scene()));
    EXPECT_EQ(scenes.GetActiveScene()->name(), "Mini");
    // New root objects go to the active scene.
    EXPECT_EQ(GameObject::Create("Fresh")->scene(), mini->scene());
}

TEST_F(SceneManagerTest, AsynchronousUnloadCompletesAFrameLater) {
    LoadNow("Hub");
    auto mini = LoadNow("Mini", LoadSceneMode::additive);
    // Kept as a plain pointer only to ask the world about it; after the unload it is not
    // dereferenced.
    Scene* miniScene = mini->scene();
    Journal().clear();
    std::vector<SceneInfo> unloaded;
    // Copies each SceneInfo, so its path and build index can be checked after the step that
    // unloaded the scene.
    scenes.sceneUnloaded.Add(this, "record", [&](const SceneInfo& s) { unloaded.push_back(s); });

    auto op = scenes.UnloadSceneAsync("Mini");
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(world.IsLoaded(miniScene));
    EXPECT_TRUE(Journal().empty());
    world.Step();
    EXPECT_TRUE(op->succeeded());
    EXPECT_FALSE(world.IsLoaded(miniScene));
    EXPECT_EQ(mini->scene(), nullptr) << "the load's scene reads empty once unloaded";
    EXPECT_THAT(Journal(), ElementsAre("MiniRoot.OnDisable", "MiniRoot.OnDestroy", "unloaded Mini"));
    ASSERT_EQ(unloaded.size(), 1u);
    EXPECT_EQ(unloaded[0].path, "scenes/minigames/mini_1.json");
    EXPECT_EQ(unloaded[0].buildIndex, 2);

    auto again = LoadNow("Mini", LoadSceneMode::additive);
    // The overload that takes the scene itself. Mini was loaded anew above, so this is a different
    // load from the one unloaded by name.
    auto byScene = scenes.UnloadSceneAsync(*again->scene());
    world.Step();
    EXPECT_TRUE(byScene->succeeded());
    EXPECT_THAT(LoadedNames(), ElementsAre("Hub"));
}

TEST_F(SceneManagerTest, UnloadThenLoadInOneFrameReplacesTheScene) {
    LoadNow("Hub");
    LoadNow("Mini", LoadSceneMode::additive);
    // Points at the root of the first Mini. Reading false after the step shows that the scene was
    // made again and not kept.
    Ref<GameObject> oldRoot = scenes.GetSceneByName("Mini")->GetRootGameObjects()[0];
    Journal().clear();
    // Both requests wait for the same step and are carried out in the order they were made, so the
    // old Mini is gone before the new one wakes. The load is accepted although Mini is still
    // loaded at this point.
    scenes.UnloadSceneAsync("Mini");
    auto reload = scenes.LoadScene("Mini", LoadSceneMode::additive);
    world.Step();
    EXPECT_TRUE(reload->succeeded());
    EXPECT_FALSE(oldRoot);
    EXPECT_THAT(LoadedNames(), ElementsAre("Hub", "Mini"));
    EXPECT_THAT(Journal(), ElementsAre("MiniRoot.OnDisable", "MiniRoot.OnDestroy", "unloaded Mini",
                                       "MiniRoot.Awake value=2 peer=none", "MiniRoot.OnEnable", "loaded Mini additive",
                                       "MiniRoot.Start"));
}

TEST_F(SceneManagerTest, UnloadingWhatIsNotLoadedOrTheLastSceneFails) {
    // Refused at once, with no step: the operation comes back already done and carries its error.
    auto notLoaded = scenes.UnloadSceneAsync("Mini");
    EXPECT_TRUE(notLoaded->isDone());
    EXPECT_FALSE(notLoaded->succeeded());
    EXPECT_THAT(notLoaded->errors().at(0), HasSubstr("The scene 'Mini' cannot be unloaded: it is not loaded."));

    // The single load replaced Untitled, so Hub is now the only scene and unloading it would leave
    // none.
    LoadNow("Hub");
    auto last = scenes.UnloadSceneAsync("Hub");
    world.Step();
    EXPECT_FALSE(last->succeeded());
    EXPECT_THAT(last->errors().at(0), HasSubstr("it is the last loaded scene"));
    EXPECT_THAT(LoadedNames(), ElementsAre("Hub"));
}

TEST_F(SceneManagerTest, UnknownScenesAreClearErrors) {
    // A name the manifest lacks fails in the call itself, and the message lists the packaged names
    // in build order.
    auto byName = scenes.LoadScene("Hubb");
    EXPECT_TRUE(byName->isDone());
    ASSERT_EQ(byName->errors().size(), 1u);
    EXPECT_EQ(byName->errors()[0],
              "The scene 'Hubb' cannot be loaded: it is not in the content manifest (the packaged scenes are: Splash, Hub, "
              "Mini, Other.scene, Broken, Missing).");
    EXPECT_TRUE(log.Contains(LogLevel::error, "The scene 'Hubb' cannot be loaded"));
    auto byIndex = scenes.LoadScene(9);
    EXPECT_EQ(byIndex->errors().at(0), "No scene has the build index 9: the content manifest lists 6 scenes (0 to 5).");
    // A frame is run to show that the failed requests left nothing queued. The starting scene
    // would otherwise have been journaled as unloaded.
    world.Step();
    EXPECT_THAT(Journal(), ElementsAre()) << "nothing was loaded";
}

TEST_F(SceneManagerTest, LoadByBuildIndex) {
    auto op = scenes.LoadScene(0);
    world.Step();
    ASSERT_TRUE(op->succeeded()) << Joined(op->errors());
    EXPECT_EQ(scenes.GetActiveScene()->name(), "Splash");
    EXPECT_EQ(scenes.GetActiveScene()->buildIndex(), 0);
}

TEST_F(SceneManagerTest, PreparingASceneCompilesItAheadAndTheLoadStillFollowsTheFile) {
    // Cuts the file of index 3 off in the middle of its JSON, before anything has prepared it.
    content.Write("scenes/Other.scene.json", R"({"objects": [)");
    EXPECT_TRUE(scenes.PrepareScene(1));
    EXPECT_FALSE(scenes.PrepareScene(3)) << "a file that does not compile";
    EXPECT_FALSE(scenes.PrepareScene(5)) << "a file that does not exist";
    EXPECT_FALSE(scenes.PrepareScene(6)) << "no such build index";
    world.Step();
    EXPECT_THAT(LoadedNames(), ElementsAre("Untitled")) << "preparing loads nothing";
    EXPECT_THAT(Journal(), ElementsAre()) << "nothing was made, nothing woke";
    // Three of the calls above returned false, yet none logged an error: the return value is the
    // only sign of failure until a load is asked for.
    EXPECT_EQ(log.Count(LogLevel::error), 0u) << "a prepared fault is said when the scene loads: " << log.Dump();

    // Changed after it was prepared: the load reads the file as it is now.
    content.Write("scenes/Hub.json", SceneWith("HubRootNow", 7));
    // The new root name tells the two versions apart. A load served from the earlier preparation
    // would give HubRoot.
    LoadNow("Hub");
    ASSERT_EQ(scenes.GetSceneByName("Hub")->GetRootGameObjects().size(), 1u);
    EXPECT_EQ(scenes.GetSceneByName("Hub")->GetRootGameObjects()[0]->name, "HubRootNow");
    // The same fault that made PrepareScene(3) return false is now logged with the path of the
    // file.
    auto op = scenes.LoadScene("Other.scene");
    world.Step();
    EXPECT_FALSE(op->succeeded());
    EXPECT_TRUE(log.Contains(LogLevel::error, "scenes/Other.scene.json: ")) << log.Dump();
}

TEST_F(SceneManagerTest, AFailedLoadLeavesTheLoadedScenesAsTheyWere) {
    LoadNow("Hub");
    Ref<GameObject> hubRoot = scenes.GetSceneByName("Hub")->GetRootGameObjects()[0];
    Journal().clear();
    // Two different faults: a reference that does not resolve and a file that is absent. Both are
    // single loads, so Hub survives only because the new scene is found faulty before the old ones
    // are unloaded.
    for (const char* name : {"Broken", "Missing"}) {
        auto op = scenes.LoadScene(name);
        world.Step();
        EXPECT_TRUE(op->isDone());
        EXPECT_FALSE(op->succeeded());
        EXPECT_EQ(op->scene(), nullptr);
    }
    EXPECT_TRUE(log.Contains(LogLevel::error, "scenes/Broken.json: object 'BrokenRoot', component Waker, field 'peer': there is no object"))
        << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::error, "scenes/Missing.json: the scene file does not exist"));
    EXPECT_TRUE(log.Contains(LogLevel::error, "The scene 'Broken' was not loaded; the loaded scenes stay as they were."));
    EXPECT_THAT(LoadedNames(), ElementsAre("Hub"));
    EXPECT_EQ(scenes.GetActiveScene()->name(), "Hub");
    EXPECT_TRUE(hubRoot);
    EXPECT_THAT(Journal(), ElementsAre()) << "no object of the old scenes was disturbed, none of the new woke";
}

TEST_F(SceneManagerTest, SceneBuiltIsRaisedWhenEverythingIsSetAndNothingHasWoken) {
    // Raised after the old scene is gone and the fields are set, but before Awake, which leaves a
    // handler room to look at objects that have not run yet.
    scenes.sceneBuilt.Add(this, "built", [](Scene& s) {
        auto* waker = s.GetRootGameObjects()[0]->GetComponent<Waker>();
        Journal().push_back("built " + s.name() + " value=" + std::to_string(waker->value) + (waker->isAwake() ? " awake" : " asleep"));
    });
    LoadNow("Hub");
    EXPECT_THAT(Journal(), ElementsAre("unloaded Untitled", "built Hub value=1 asleep", "HubRoot.Awake value=1 peer=none",
                                       "HubRoot.OnEnable", "loaded Hub single", "HubRoot.Start"));
}

// The operation is taken by value, so the suspended routine shares ownership of it. The world and
// the list are plain pointers and must outlive the routine.
Routine WaitForLoad(std::shared_ptr<SceneOperation> op, World* world, std::vector<std::string>* out) {
    co_await WaitFor(op);
    out->push_back("resumed in frame " + std::to_string(world->time().frameCount) + (op->succeeded() ? " ok" : " failed"));
}

TEST_F(SceneManagerTest, OperationsNotifyCompletionAndRoutinesWaitForThem) {
    std::vector<std::string> seen;
    auto op = scenes.LoadScene("Hub");
    op->OnCompleted([&](SceneOperation& done) { seen.push_back("completed " + done.sceneName()); });
    world.routines().Start(WaitForLoad(op, &world, &seen));
    scenes.sceneLoaded.Add(this, "seen", [&](Scene& s, LoadSceneMode) { seen.push_back("loaded " + s.name()); });
    world.Step();
    // One step does all of it in a fixed order: scene handlers first, then the operation's own
    // callbacks, then the routines that wait for it. The frame is 1 because this is the first step
    // of the test.
    EXPECT_THAT(seen, ElementsAre("loaded Hub", "completed Hub", "resumed in frame 1 ok"));
    op->OnCompleted([&](SceneOperation&) { seen.push_back("late"); });
    EXPECT_EQ(seen.back(), "late") << "a callback added after completion runs at once";
}

TEST_F(SceneManagerTest, ManifestFaultsAreReported) {
    // Two files in different folders get the same name, A, from their paths. The fault empties the
    // whole list, so the count below is 0 and not 1.
    content.Write("build.json", R"({"scenes": ["scenes/A.json", "other/A.json"]})");
    scenes.ReloadManifest();
    EXPECT_EQ(scenes.sceneCountInBuildSettings(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::error, "names the scene 'A' twice ('scenes/A.json' in entry 0 and 'other/A.json' in entry 1)"))
        << log.Dump();

    // The text before the brackets is 11 characters long and its object is the first level of
    // nesting. The 255 brackets in columns 12 to 266 reach level 256, so the one in column 267 is
    // the first too deep, which is the column the error names.
    content.Write("build.json", "{\"scenes\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
    scenes.ReloadManifest();
    EXPECT_EQ(scenes.sceneCountInBuildSettings(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::error, "is not valid JSON: line 1, column 267: values are nested more than 256"))
        << log.Dump().substr(0, 2000);

    // With no manifest at all, a load fails in the call, and its error names the absent file and
    // not an unknown scene.
    std::filesystem::remove(content.Path() / "build.json");
    scenes.ReloadManifest();
    auto op = scenes.LoadScene("Hub");
    EXPECT_THAT(op->errors().at(0), HasSubstr("build.json does not exist"));
}

TEST_F(SceneManagerTest, AFolderEntryAddsItsSceneFilesInNameOrder) {
    content.Write("scenes/minigames/b.json", SceneWith("B"));
    content.Write("scenes/minigames/a.json", SceneWith("A"));
    // Neither this file nor the one in the deeper folder shows up in the order below: a folder
    // entry takes only .json files that lie directly in it.
    content.Write("scenes/minigames/notes.txt", "not a scene");
    content.Write("scenes/minigames/deeper/c.json", SceneWith("C"));
    // This manifest no longer names mini_1.json on its own, so that scene is called mini_1 here
    // and not Mini.
    content.Write("build.json", R"({"scenes": ["scenes/Splash.json", {"folder": "scenes/minigames"}, "scenes/Hub.json",
        {"folder": "scenes"}]})");
    scenes.ReloadManifest();
    std::vector<std::string> order;
    for (const auto& s : scenes.BuildScenes()) order.push_back(std::to_string(s.buildIndex) + " " + s.path);
    // Splash, listed on its own first, keeps index 0; the second folder adds only what is new.
    EXPECT_THAT(order, ElementsAre("0 scenes/Splash.json", "1 scenes/minigames/a.json", "2 scenes/minigames/b.json",
                                   "3 scenes/minigames/mini_1.json", "4 scenes/Hub.json", "5 scenes/Broken.json",
                                   "6 scenes/Other.scene.json"));
    EXPECT_EQ(scenes.FindBuildScene("a")->buildIndex, 1);
    LoadNow("b");
    EXPECT_THAT(LoadedNames(), ElementsAre("b"));
}

TEST_F(SceneManagerTest, FolderEntryFaultsAreReported) {
    struct Case {
        const char* manifest;
        const char* error;
    };
    // Used only by the last case, which needs a second Hub in another folder.
    content.Write("elsewhere/Hub.json", SceneWith("Other hub"));
    for (const Case& c : std::vector<Case>{
             {R"({"scenes": [{"folder": "scenes"}]})", "starts with a folder; entry 0 must name the first scene's file"},
             {R"({"scenes": ["scenes/Splash.json", {"folder": "nowhere"}]})", "lists the scene folder 'nowhere', which is not a folder"},
             {R"({"scenes": ["scenes/Splash.json", {"folder": "../content"}]})", "must not contain"},
             {R"({"scenes": ["scenes/Splash.json", {"folder": "scenes", "name": "x"}]})", "bad entry 1"},
             {R"({"scenes": ["scenes/Splash.json", {"folder": "scenes"}, {"folder": "elsewhere"}]})",
              "names the scene 'Hub' twice ('scenes/Hub.json' in entry 1 and 'elsewhere/Hub.json' in entry 2)"},
         }) {
        // Each case replaces the manifest of the one before. The log is cleared after the reload
        // and the error is still found, so the fault is logged when the scene count is asked for.
        // That call must stay between the clearing and the check of the log.
        content.Write("build.json", c.manifest);
        scenes.ReloadManifest();
        log.Clear();
        EXPECT_EQ(scenes.sceneCountInBuildSettings(), 0) << c.manifest;
        EXPECT_TRUE(log.Contains(LogLevel::error, c.error)) << c.manifest << "\n" << log.Dump();
    }
}

// Preparing a scene ahead of its load: a gallery of five paintings, two of which share their art,
// one of which names art that does not exist, beside a component that says when it wakes.
class ScenePreparationTest : public SceneManagerTest {
protected:
    // Puts its own manifest in place of the base one: Hub 0, Gallery 1, BadArt 2. The art counters
    // are static, so they are reset here or counts from an earlier test would carry over.
    void SetUp() override {
        SceneManagerTest::SetUp();
        ArtLoads::count = 0;
        ArtLoads::milliseconds = 0;
        std::string objects;
        for (int i = 0; i < 5; ++i) {
            const std::string art = i == 4 ? "art/0" : "art/" + std::to_string(i);
            // Painting 2, for example, gets the art "art/2" and the list [null, "art/extra2"],
            // while painting 4 gets "art/0" again. The null entry checks that gaps in a list keep
            // their place.
            objects += (i ? ", " : "") + std::string(R"({"name": "Painting )") + std::to_string(i) +
                       R"(", "components": [{"type": "TestPainting", "fields": {"art": ")" + art +
                       R"(", "more": [null, "art/extra)" + std::to_string(i) + R"("]}}, {"type": "Waker"}]})";
        }
        content.Write("scenes/Gallery.json", R"({"objects": [)" + objects + "]}");
        content.Write("scenes/BadArt.json",
                      R"({"objects": [{"name": "Bad", "components": [{"type": "TestPainting", "fields": {"art": "missing/x"}}]}]})");
        content.Write("build.json", R"({"scenes": ["scenes/Hub.json", "scenes/Gallery.json", "scenes/BadArt.json"]})");
        scenes.ReloadManifest();
    }

    // Four paintings of their own, one sharing the first's, and an extra piece on each.
    static constexpr int ART_IN_GALLERY = 4 + 5;

    // The gallery's paintings, each holding the art it was loaded with.
    std::vector<Painting*> Paintings() {
        // Gallery must be loaded when this is called, since GetSceneByName gives null for a scene
        // that is not. Each of its roots has a Painting, so the result follows the order in the
        // file.
        std::vector<Painting*> out;
        for (GameObject* root : scenes.GetSceneByName("Gallery")->GetRootGameObjects())
            out.push_back(root->GetComponent<Painting>());
        return out;
    }

    // The library's copy of a piece of art: what a load after the preparation must be handed.
    std::shared_ptr<CountedArt> InLibrary(const std::string& path) {
        std::string error;
        // The library is asked by type and hands back an untyped pointer. The cast is right
        // because the type asked for is the one cast to.
        return std::static_pointer_cast<CountedArt>(AssetLibrary::Instance().Load(typeid(CountedArt), path, error));
    }
};

TEST_F(ScenePreparationTest, PreparingNowLoadsTheArtAndTheLoadMakesOnlyTheObjects) {
    ASSERT_TRUE(scenes.PrepareScene(1));
    EXPECT_EQ(ArtLoads::count, ART_IN_GALLERY) << "every piece once, the shared one once";
    EXPECT_THAT(LoadedNames(), ElementsAre("Untitled"));
    EXPECT_THAT(Journal(), ElementsAre()) << "nothing was made, nothing woke";

    // Fetched before the scene is loaded, so equal pointers below show that the load handed out
    // the prepared copy and not a new one.
    const auto first = InLibrary("art/0");
    LoadNow("Gallery");
    EXPECT_EQ(ArtLoads::count, ART_IN_GALLERY) << "the load found every piece loaded";
    auto paintings = Paintings();
    ASSERT_EQ(paintings.size(), 5u);
    EXPECT_EQ(paintings[0]->art, first);
    EXPECT_EQ(paintings[4]->art, first);
    ASSERT_EQ(paintings[2]->more.size(), 2u);
    EXPECT_EQ(paintings[2]->more[0], nullptr);
    EXPECT_EQ(paintings[2]->more[1]->path, "art/extra2");
    // Each of the five roots has a Waker. The journal was empty after the preparation, so all five
    // entries come from the load.
    EXPECT_EQ(std::count_if(Journal().begin(), Journal().end(), [](const std::string& e) { return e.find(".Awake") != std::string::npos; }), 5)
        << "each Waker woke once, with the load: " << Joined(Journal());
}

TEST_F(ScenePreparationTest, ArtThatCannotBeLoadedIsSaidByTheLoadNotByThePreparation) {
    // Returns true although the art cannot be loaded. Only a scene that does not compile or does
    // not exist makes it false.
    EXPECT_TRUE(scenes.PrepareScene(2));
    EXPECT_TRUE(scenes.PrepareSceneOverFrames("BadArt"));
    // The first frame compiles and a later one tries the art, so three frames take the preparation
    // past the failing piece.
    for (int i = 0; i < 3; ++i) world.Step();
    EXPECT_EQ(log.Count(LogLevel::error), 0u) << log.Dump();
    auto op = scenes.LoadScene("BadArt");
    world.Step();
    EXPECT_FALSE(op->succeeded());
    EXPECT_TRUE(log.Contains(LogLevel::error, "no such art")) << log.Dump();
}

TEST_F(ScenePreparationTest, OverFramesTheCompilationComesFirstThenTheArtAShareAFrame) {
    // Each piece takes 2 ms, and a frame's share is 3 ms: no frame loads more than two.
    ArtLoads::milliseconds = 2;
    // An unknown name is refused in the call, and no preparation is left under way.
    EXPECT_FALSE(scenes.PrepareSceneOverFrames("Nowhere"));
    EXPECT_EQ(scenes.preparingScene(), "");
    ASSERT_TRUE(scenes.PrepareSceneOverFrames("Gallery"));
    EXPECT_EQ(scenes.preparingScene(), "Gallery");
    EXPECT_EQ(ArtLoads::count, 0) << "nothing is done before the next frame";
    world.Step();
    EXPECT_EQ(ArtLoads::count, 0) << "the first frame compiles and loads nothing";
    int frames = 0;
    // preparingScene turns empty when the work is done, so this runs exactly as many frames as the
    // preparation needs.
    while (!scenes.preparingScene().empty()) {
        const int before = ArtLoads::count;
        world.Step();
        EXPECT_LE(ArtLoads::count - before, 2) << "frame " << frames;
        // Stops the test if the preparation does not end, where the loop would otherwise run
        // forever.
        ASSERT_LT(++frames, 50);
    }
    // Integer division makes this bound 4. At two pieces a frame, nine pieces need at least five
    // frames.
    EXPECT_GE(frames, ART_IN_GALLERY / 2);
    EXPECT_EQ(ArtLoads::count, ART_IN_GALLERY);
    EXPECT_THAT(LoadedNames(), ElementsAre("Untitled"));
    EXPECT_THAT(Journal(), ElementsAre()) << "nothing was made, nothing woke";

    // The sleep has done its work once the frames are counted, and the load should find nothing
    // left to wait for.
    ArtLoads::milliseconds = 0;
    LoadNow("Gallery");
    EXPECT_EQ(ArtLoads::count, ART_IN_GALLERY) << "the load found every piece loaded";
    EXPECT_EQ(Paintings()[1]->art, InLibrary("art/1"));
}

TEST_F(ScenePreparationTest, ALoadBeforeThePreparationIsDoneEndsItAndLoadsTheRest) {
    ArtLoads::milliseconds = 2;
    ASSERT_TRUE(scenes.PrepareSceneOverFrames("Gallery"));
    world.Step();
    // The first step only compiled. This one loads one or two of the nine pieces, so the
    // preparation is caught partway.
    world.Step();
    const int prepared = ArtLoads::count;
    EXPECT_GT(prepared, 0);
    EXPECT_LT(prepared, ART_IN_GALLERY);
    // No frame runs between the partial preparation and this request. The load takes over, ends
    // the preparation and loads the pieces still lacking.
    LoadNow("Gallery");
    EXPECT_EQ(scenes.preparingScene(), "");
    EXPECT_EQ(ArtLoads::count, ART_IN_GALLERY) << "what was prepared is not loaded again";
    for (Painting* p : Paintings()) EXPECT_NE(p->art, nullptr);

    // A second preparation replaces the first.
    ASSERT_TRUE(scenes.PrepareSceneOverFrames("Hub"));
    // No frame has run since Hub was asked for, so its preparation is dropped before it has begun.
    // The call returns true and does not refuse because another is pending.
    ASSERT_TRUE(scenes.PrepareSceneOverFrames("BadArt"));
    EXPECT_EQ(scenes.preparingScene(), "BadArt");
}

}  // namespace
