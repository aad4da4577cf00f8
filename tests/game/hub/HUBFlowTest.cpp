/*
 * Plays a two-level HUB over a real progression manager and checks when a level finishes and
 * whether the HUB goes on to the next. StartHub builds the store, services and HUB afresh, and its
 * one step starts the current level. The tests then let the intro run out or submit the minigame's
 * completion through the shared events manager. Results are read from the level managers and the
 * captured log. What decides the outcome is whether the story was advanced before the level
 * finished.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/timeline/PlayableDirector.h"
#include "game/hub/HUBEvents.h"
#include "game/hub/HUBManager.h"
#include "game/hub/HUBStoryLevelManager.h"
#include "game/hub/IWinScreen.h"
#include "game/scenes/GameSceneManager.h"
#include "game/story/ProgressionManager.h"
#include "tests/support/Construction.h"

using namespace InGame::HUB;
using Data::LevelStage;

namespace {

// The win screen's Next, pressed as soon as it shows.
class InstantWinScreen : public IWinScreen {
public:
    // Completes inside the call that opens the screen, so a win stage needs no frames. OnCompleted
    // must hold a function, since calling an empty std::function throws.
    void ShowWinScreenForLevel(Data::LevelId, std::function<void()> OnCompleted) override { OnCompleted(); }
};

// A HUB (0, 0) of two levels, each with a one-second intro, played by a HUBManager over a real
// progression manager; the first level's stages are each case's own.
class HUBFlowTest : public ::testing::Test {
protected:
    // Process id and test name keep the stores of tests running side by side apart, so that one
    // teardown cannot delete another's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("hub-flow-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<Engine::PreferenceStore> prefs;
    std::unique_ptr<Engine::World> world;
    Engine::LogCapture log;
    InstantWinScreen winScreen;
    // This and the pointers below do not own anything: they point into the current world and are
    // stale from world.reset() until StartHub assigns them again.
    HUBEventsManager* events = nullptr;
    Data::ProgressionManager* progression = nullptr;
    HUBStoryLevelManager* levels[2] = {};
    HUBManager* hub = nullptr;

    void SetUp() override { Engine::Log::SetConsoleEnabled(false); }
    void TearDown() override {
        // The world goes first because its progression manager holds a raw pointer to the store;
        // the store goes before the directory that contains its file.
        world.reset();
        prefs.reset();
        std::filesystem::remove_all(dir);
        Engine::Log::SetConsoleEnabled(true);
    }

    // Makes a timeline without tracks that simply lasts one second. StartHub calls this while its
    // own construction of the HUB is still open, so the two constructions nest and the inner one
    // ends first.
    Engine::PlayableDirector* Intro() {
        TestSupport::Construction building(*world);
        auto* g = Engine::GameObject::Create("Intro");
        auto* d = g->AddComponent<Engine::PlayableDirector>();
        d->asset = std::make_shared<Engine::TimelineAsset>();
        d->asset->duration = 1.0;
        // The level manager starts the intro when its stage comes; it must not play by itself.
        d->playOnAwake = false;
        d->wrapMode = Engine::DirectorWrapMode::none;
        building.End();
        return d;
    }

    // A fresh world and store each time, so the cases of one test do not meet.
    void StartHub(std::vector<LevelStage> firstStages) {
        // Same order as in TearDown, needed here too because one test may call StartHub several
        // times.
        world.reset();
        prefs.reset();
        std::filesystem::remove_all(dir);
        prefs = std::make_unique<Engine::PreferenceStore>(dir / "prefs.sqlite");
        world = std::make_unique<Engine::World>();
        // Cleared after the old world is gone, so the counts of a case include nothing from the
        // previous one or its destruction.
        log.Clear();
        auto story = std::make_shared<Data::StoryProgressionScript>();
        Data::ChapterHubData hubData;
        hubData.HubSceneName = "Hub";
        for (int z = 0; z < 2; ++z) {
            Data::ChapterLevelData level;
            level.levelTitle = "Level " + std::to_string(z);
            // Only the first level takes the stages under test. The second has a lone intro, so
            // its stage name tells whether it was started: "intro" if so, "none" if not.
            level.stages = z == 0 ? firstStages : std::vector<LevelStage>{LevelStage::intro};
            level.minigameSceneName = "Mini";
            level.useMinigameTransition = false;
            hubData.levels.push_back(level);
        }
        story->chapters.push_back({});
        story->chapters[0].hubs.push_back(hubData);

        TestSupport::Construction buildServices(*world);
        auto* services = Engine::GameObject::Create("Services");
        progression = services->AddComponent<Data::ProgressionManager>();
        progression->storyScript = story;
        progression->preferences = prefs.get();
        auto* scenes = services->AddComponent<SceneLoading::GameSceneManager>();
        scenes->progressionManager = progression;
        events = services->AddComponent<HUBEventsManager>();
        buildServices.End();

        TestSupport::Construction buildRoot(*world);
        auto* root = Engine::GameObject::Create("HUB");
        hub = root->AddComponent<HUBManager>();
        hub->progressionManager = progression;
        hub->sceneManager = scenes;
        for (int z = 0; z < 2; ++z) {
            levels[z] = root->AddComponent<HUBStoryLevelManager>();
            // The last number must match both the level's place in hubData.levels and its place in
            // hub->levels.
            levels[z]->levelIndex = {0, 0, z};
            levels[z]->intro = Intro();
            levels[z]->eventRaiser = events;
            levels[z]->sceneManager = scenes;
            levels[z]->winScreen = &winScreen;
            hub->levels.push_back(levels[z]);
        }
        buildRoot.End();
        world->Step();  // Start: the HUB plays the current level
    }
    // The minigame's win sequence: optionally the advance step, then the completion.
    void WinMinigame(bool advance) {
        // Has to come before the submission: the win screen completes at once, so the level
        // finishes inside SubmitHUBEvent, and by then the story must already have moved.
        if (advance) progression->AdvanceLevelProgress();
        events->SubmitHUBEvent(HUBEventSubmissionInfo(HUBEventType::minigameCompleted));
    }
    size_t Finished() const {
        size_t n = 0;
        // Adds 1 for each record that has the text and 0 otherwise. The search begins at the
        // title's closing quote, so the warning, which reads "has finished" after the title, is
        // not counted.
        for (const auto& r : log.Records()) n += r.text.find("\" finished") != std::string::npos;
        return n;
    }
};

TEST_F(HUBFlowTest, ALevelThatLeavesTheStoryInPlaceFinishesOnceAndTheHubWaits) {
    struct Case {
        const char* name;
        std::vector<LevelStage> stages;
        std::function<void()> play;
    };
    // The three ways to finish without moving the story: the intro runs out after 1 s of the 1.2
    // s, the empty list is already finished by StartHub's step and needs no play, and the win
    // sequence leaves out the advance.
    const std::vector<Case> cases = {
        {"no minigame stage", {LevelStage::intro}, [this] { world->StepSeconds(1.2); }},
        {"empty stage list", {}, [] {}},
        {"win sequence without an advance step",
         {LevelStage::minigame, LevelStage::win},
         [this] { WinMinigame(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartHub(c.stages);
        c.play();
        // Time for a second finish or a wrongly started next level to show itself.
        world->StepSeconds(2.0);
        EXPECT_EQ(Finished(), 1u) << log.Dump();
        EXPECT_TRUE(levels[0]->HasFinished());
        EXPECT_EQ(log.Count(Engine::LogLevel::warning), 1u) << log.Dump();
        EXPECT_TRUE(log.Contains(Engine::LogLevel::warning, "Level (0, 0, 0) \"Level 0\" has finished")) << log.Dump();
        EXPECT_EQ(levels[1]->CurrentStageName(), "none") << "the next level must not start";

        levels[0]->ExcecuteNext();  // a stray call from a scene: finished stays finished
        EXPECT_EQ(Finished(), 1u);
    }
}

TEST_F(HUBFlowTest, ALevelThatAdvancedTheStoryMovesOnToTheNextLevel) {
    StartHub({LevelStage::minigame, LevelStage::win});
    EXPECT_EQ(levels[0]->CurrentStageName(), "minigame");
    // No step follows: finishing the first level and starting the second both happen within this
    // call.
    WinMinigame(true);
    EXPECT_EQ(Finished(), 1u) << log.Dump();
    EXPECT_EQ(levels[1]->CurrentStageName(), "intro") << "the next level starts in the same scene";
    EXPECT_EQ(log.Count(Engine::LogLevel::warning), 0u) << log.Dump();
}

}  // namespace
