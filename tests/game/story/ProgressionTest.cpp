/*
 * Checks the story's shape, the stepping from level to level, and how progress is saved and
 * restored. A story is made of chapters, HUBs and levels, and a LevelId names a place in it by
 * three indices from 0. The first tests use the story alone, the next ones load it as an asset,
 * and the last ones run a ProgressionManager over a preference store. The manager restores on
 * waking, so those tests write the store first and build the manager after. Progress is kept as
 * two values, the level id as text and a finished flag, and many checks are about the two
 * agreeing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/PreferenceStore.h"
#include "game/story/ProgressionManager.h"
#include "tests/engine/support/TempAssets.h"
#include "tests/support/Construction.h"

using namespace Data;

namespace {

// A story of the given shape: levels[chapter][hub] = level count; titles are "c.h.l".
std::shared_ptr<StoryProgressionScript> Story(std::vector<std::vector<int>> shape) {
    // For example {{3, 2}, {1}} gives chapter 0 two HUBs, "Hub_0_0" with three levels and
    // "Hub_0_1" with two, and chapter 1 one HUB with a single level titled "1.0.0".
    auto story = std::make_shared<StoryProgressionScript>();
    for (size_t x = 0; x < shape.size(); ++x) {
        StoryChapterData chapter;
        for (size_t y = 0; y < shape[x].size(); ++y) {
            ChapterHubData hub;
            hub.HubSceneName = "Hub_" + std::to_string(x) + "_" + std::to_string(y);
            // A count of 0 leaves the HUB without levels, which the validation test makes use of.
            for (int z = 0; z < shape[x][y]; ++z) {
                ChapterLevelData level;
                level.levelTitle = std::to_string(x) + "." + std::to_string(y) + "." + std::to_string(z);
                // push_back stores a copy, so each record is filled in before it is added to its
                // parent.
                hub.levels.push_back(level);
            }
            chapter.hubs.push_back(hub);
        }
        story->chapters.push_back(chapter);
    }
    return story;
}

TEST(StoryTest, NewRecordsCarryTheirDefaults) {
    ChapterLevelData level;
    EXPECT_EQ(level.levelTitle, "New Level");
    EXPECT_EQ(level.minigameSceneName, "Minigame scene name");
    EXPECT_TRUE(level.useMinigameTransition);
    // A new level plays its intro before its minigame unless the content says otherwise.
    EXPECT_EQ(level.stages, (std::vector<LevelStage>{LevelStage::intro, LevelStage::minigame}));
    EXPECT_EQ(ChapterHubData{}.HubSceneName, "Scene Name");
    EXPECT_EQ(StoryChapterData{}.chapterTitle, "New Chapter");
    EXPECT_EQ((LevelId{2, 0, 5}).ToString(), "(2, 0, 5)");
}

TEST(StoryTest, LookupOnePastTheEndIsAnError) {
    auto story = Story({{3}});
    EXPECT_NO_THROW(story->LevelAt({0, 0, 2}));
    // Three levels have the indices 0 to 2, so 3 is the first one out of range; it throws instead
    // of returning a default level.
    EXPECT_THROW(story->LevelAt({0, 0, 3}), std::out_of_range);
    EXPECT_THROW((*story)[1], std::out_of_range);
}

// One starting level with the expected result of a step forward and of a step back. The finished
// flags say that there was nowhere left to go in that direction.
struct StepCase {
    std::vector<std::vector<int>> shape;
    LevelId from;
    LevelId next;
    bool nextFinished;
    LevelId previous;
    bool previousFinished;
};

TEST(StoryTest, SteppingRules) {
    // At either end the id stays where it is and finished becomes true. Stepping forward over a
    // border goes to the first level of the next HUB or chapter, and stepping back goes to the
    // last level of the one before: in {{3, 4}}, one back from (0, 1, 0) is (0, 0, 2).
    const StepCase cases[] = {
        {{{3}}, {0, 0, 0}, {0, 0, 1}, false, {0, 0, 0}, true},
        {{{3}}, {0, 0, 2}, {0, 0, 2}, true, {0, 0, 1}, false},
        {{{3, 2}}, {0, 0, 2}, {0, 1, 0}, false, {0, 0, 1}, false},
        {{{3, 2}, {1}}, {0, 1, 1}, {1, 0, 0}, false, {0, 1, 0}, false},
        {{{3, 2}, {1}}, {1, 0, 0}, {1, 0, 0}, true, {0, 1, 1}, false},
        {{{3, 4}}, {0, 1, 0}, {0, 1, 1}, false, {0, 0, 2}, false},
    };
    for (const auto& c : cases) {
        auto story = Story(c.shape);
        // Starts as the opposite of what is expected, so the check fails if the call leaves the
        // flag unwritten.
        bool finished = !c.nextFinished;
        EXPECT_EQ(story->GetNextLevelId(c.from, finished), c.next) << c.from.ToString();
        EXPECT_EQ(finished, c.nextFinished) << c.from.ToString();
        EXPECT_EQ(story->GetPreviousLevelId(c.from, finished), c.previous) << c.from.ToString();
        EXPECT_EQ(finished, c.previousFinished) << c.from.ToString();
    }
}

TEST(StoryTest, ValidateNamesUnplayableShapes) {
    EXPECT_TRUE(Story({{2, 1}})->Validate().empty());
    // The second HUB of the first chapter is empty, and the message names it by its indices from
    // 0, as (0, 1).
    auto problems = Story({{2, 0}})->Validate();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "HUB (0, 1) has no levels");
    // A story without chapters has nothing to play and is reported as well.
    EXPECT_FALSE(Story({})->Validate().empty());
}

// The story asset as the game loads it from the content folder.
class StoryAssetTest : public EngineTest::TempAssetsTest {
protected:
    // Writes the JSON and loads it through the asset library. A refused story comes back as null
    // with the reason in error, and the cast keeps a null pointer null.
    std::shared_ptr<StoryProgressionScript> Load(const std::string& json, std::string& error) {
        WriteText("story/story.json", json);
        return std::static_pointer_cast<StoryProgressionScript>(
            Engine::AssetLibrary::Instance().Load(typeid(StoryProgressionScript), "story/story.json", error));
    }
};

TEST_F(StoryAssetTest, RepeatedTitlesLoadWithOneWarningNamingBothLevels) {
    Engine::LogCapture log;
    bool console = Engine::Log::SetConsoleEnabled(false);
    std::string error;
    auto story = Load(R"({"chapters": [{"hubs": [
        {"HubSceneName": "Hub_0_0", "levels": [{"levelTitle": "Lamp"}, {"levelTitle": "Star"}]},
        {"HubSceneName": "Hub_0_1", "levels": [{"levelTitle": "Lamp"}]}]}]})",
                      error);
    Engine::Log::SetConsoleEnabled(console);
    ASSERT_NE(story, nullptr) << error;
    EXPECT_EQ(story->LevelAt({0, 1, 0}).levelTitle, "Lamp");
    // A shared title does not stop the story from loading. It is worth a warning because
    // SetBannedLevels picks levels by title, which cannot tell two such levels apart.
    EXPECT_EQ(log.Count(Engine::LogLevel::warning), 1u) << log.Dump();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::warning, "Levels (0, 0, 0) and (0, 1, 0) share the title \"Lamp\""))
        << log.Dump();
}

TEST_F(StoryAssetTest, AnUnplayableStoryIsStillRefused) {
    std::string error;
    EXPECT_EQ(Load(R"({"chapters": [{"hubs": [{"HubSceneName": "Hub_0_0", "levels": []}]}]})", error), nullptr);
    // The refusal carries the same wording as Validate, so whoever edits the content learns which
    // HUB to mend.
    EXPECT_NE(error.find("HUB (0, 0) has no levels"), std::string::npos) << error;
}

// Runs a ProgressionManager on a preference store of its own, so a test can prepare what an
// earlier session would have saved and read back what is saved now.
class ProgressionTest : public ::testing::Test {
protected:
    // The process id and the test name keep runs that happen side by side out of each other's
    // files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("progression-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Declared before world so that it is destroyed after it: the manager living in the world
    // holds a plain pointer to this store.
    std::unique_ptr<Engine::PreferenceStore> prefs;
    Engine::World world;

    void SetUp() override {
        // Clears what an earlier run with the same process id may have left, since a stored level
        // would change where a test starts.
        std::filesystem::remove_all(dir);
        prefs = std::make_unique<Engine::PreferenceStore>(dir / "prefs.sqlite");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    ProgressionManager* Make(std::shared_ptr<StoryProgressionScript> story) {
        // Keeps the manager from waking until End, because waking already needs the story and the
        // store set below.
        TestSupport::Construction building(world);
        auto* g = Engine::GameObject::Create("Progression");
        auto* p = g->AddComponent<ProgressionManager>();
        p->storyScript = std::move(story);
        p->comingSoonHUB.HubSceneName = "ComingSoon";
        p->preferences = prefs.get();
        building.End();  // Awake restores from the store
        return p;
    }
};

TEST_F(ProgressionTest, FreshInstallStartsAtTheFirstLevel) {
    auto* p = Make(Story({{3}}));
    EXPECT_EQ(p->CurrentLevelIndex(), (LevelId{0, 0, 0}));
    EXPECT_FALSE(p->finishedTheGame);
}

TEST_F(ProgressionTest, AdvancingFromTheLastLevelCompletesTheStory) {
    // The last level of a story with three, saved as chapter_hub_level.
    prefs->SetString(ProgressionManager::PROGRESSION_INDEX_KEY, "0_0_2");
    auto* p = Make(Story({{3}}));
    p->AdvanceLevelProgress();
    EXPECT_TRUE(p->finishedTheGame);
    // Once the story is finished the reported id is the completed marker, while the saved text
    // stays at the last real level. That pair lets a later start find out whether the story has
    // grown.
    EXPECT_EQ(p->CurrentLevelIndex(), LevelId::Completed());
    EXPECT_EQ(p->GetCurrentHubData().HubSceneName, "ComingSoon");
    // The HUB data switches to the coming soon scene, but the level data still describes the last
    // level.
    EXPECT_EQ(p->GetCurrentChapterLevelData().levelTitle, "0.0.2");
    EXPECT_EQ(prefs->GetInt(ProgressionManager::FINISHED_KEY, -1), 1);
    EXPECT_EQ(prefs->GetString(ProgressionManager::PROGRESSION_INDEX_KEY), "0_0_2");
}

TEST_F(ProgressionTest, TurningBackFromCompletedLandsOnTheLastButOne) {
    prefs->SetString(ProgressionManager::PROGRESSION_INDEX_KEY, "0_0_2");
    prefs->SetInt(ProgressionManager::FINISHED_KEY, 1);
    auto* p = Make(Story({{3}}));
    ASSERT_TRUE(p->finishedTheGame);
    // The position behind the completed marker is still (0, 0, 2), so one step back gives (0, 0,
    // 1) and not the last level again.
    p->TurnBackLevelProgress();
    EXPECT_FALSE(p->finishedTheGame);
    EXPECT_EQ(p->CurrentLevelIndex(), (LevelId{0, 0, 1}));
    EXPECT_EQ(prefs->GetString(ProgressionManager::PROGRESSION_INDEX_KEY), "0_0_1");
}

TEST_F(ProgressionTest, TurningBackFromTheFirstLevelStaysInPlay) {
    auto* p = Make(Story({{3}}));
    p->TurnBackLevelProgress();
    // There is no level before the first. The step reports that it could go no further, and this
    // must not be taken for having finished the game.
    EXPECT_EQ(p->CurrentLevelIndex(), (LevelId{0, 0, 0}));
    EXPECT_FALSE(p->finishedTheGame);
}

TEST_F(ProgressionTest, CompletedStoryThatGrewMovesToTheNewChapter) {
    prefs->SetString(ProgressionManager::PROGRESSION_INDEX_KEY, "0_0_2");
    prefs->SetInt(ProgressionManager::FINISHED_KEY, 1);
    // The saved id was the last level when the story had one chapter; now another follows. On
    // waking the manager looks for a next level, finds (1, 0, 0), moves there and clears the
    // finished flag in the store too.
    auto* p = Make(Story({{3}, {2}}));
    EXPECT_FALSE(p->finishedTheGame);
    EXPECT_EQ(p->CurrentLevelIndex(), (LevelId{1, 0, 0}));
    EXPECT_EQ(prefs->GetInt(ProgressionManager::FINISHED_KEY, -1), 0);
}

TEST_F(ProgressionTest, BannedLevelsAreSkipped) {
    auto* p = Make(Story({{3}}));
    // Bans go by title, and Story() titles the level (0, 0, 1) as "0.0.1". Advancing from the
    // first level therefore passes over it to the third.
    p->SetBannedLevels({"0.0.1"});
    p->AdvanceLevelProgress();
    EXPECT_EQ(p->CurrentLevelIndex(), (LevelId{0, 0, 2}));

    p->SetBannedLevels({"0.0.2"});
    // Set directly to stand just before the banned last level. Advancing steps onto (0, 0, 2),
    // finds it banned with nothing after it, and so completes the story there.
    p->currentLevelIndex = {0, 0, 1};
    p->AdvanceLevelProgress();
    EXPECT_TRUE(p->finishedTheGame);
    EXPECT_EQ(p->currentLevelIndex, (LevelId{0, 0, 2}));

    p->SetBannedLevels({"0.0.1", "0.0.0"});
    // Starts from (0, 0, 2), where the advance above left the index, and passes the banned (0, 0,
    // 1).
    p->TurnBackLevelProgress();
    EXPECT_EQ(p->currentLevelIndex, (LevelId{0, 0, 0})) << "the beginning stops the loop, banned or not";
}

TEST_F(ProgressionTest, BadStoredIdsRecoverToAValidLevelWithALogLine) {
    struct Case {
        const char* stored;
        LevelId expected;
        const char* message;
    };
    // Text that cannot be read as three numbers sends the player to the first level. An index that
    // is too high falls back to the nearest end: 0_0_9 to the last level of that HUB, 0_5_0 to the
    // last level of the chapter. A negative one goes to the start. In 0_1_0_7 the fourth part is
    // ignored and nothing is logged.
    const Case cases[] = {
        {"garbage", {0, 0, 0}, "is not of the form chapter_hub_level"},
        {"1_2", {0, 0, 0}, "is not of the form chapter_hub_level"},
        {"0_0_9", {0, 0, 2}, "is not in the story; continuing at (0, 0, 2)"},
        {"0_5_0", {0, 1, 1}, "is not in the story; continuing at (0, 1, 1)"},
        {"5_0_0", {0, 1, 1}, "is not in the story"},
        {"0_-1_0", {0, 0, 0}, "is not in the story; continuing at (0, 0, 0)"},
        {"0_1_0_7", {0, 1, 0}, ""},
    };
    for (const auto& c : cases) {
        // The store is shared by the rows, so the id saved by the row before is overwritten here.
        prefs->SetString(ProgressionManager::PROGRESSION_INDEX_KEY, c.stored);
        Engine::LogCapture log;
        bool console = Engine::Log::SetConsoleEnabled(false);
        auto* p = Make(Story({{3, 2}}));
        Engine::Log::SetConsoleEnabled(console);
        EXPECT_EQ(p->CurrentLevelIndex(), c.expected) << c.stored;
        // A row without a message is one that must restore with no warning at all.
        if (*c.message) {
            EXPECT_TRUE(log.Contains(Engine::LogLevel::warning, c.message)) << c.stored << "\n" << log.Dump();
            // Saving the recovered id means the next start reads a valid one and does not warn
            // again.
            EXPECT_EQ(prefs->GetString(ProgressionManager::PROGRESSION_INDEX_KEY),
                      std::to_string(c.expected.chapter) + "_" + std::to_string(c.expected.hub) + "_" +
                          std::to_string(c.expected.level))
                << "the recovered id is saved";
        } else {
            EXPECT_EQ(log.Count(Engine::LogLevel::warning), 0u) << log.Dump();
        }
    }
}

TEST_F(ProgressionTest, BadStoredIdsKeepTheCompletedFlag) {
    struct Case {
        const char* stored;
        const char* message;
    };
    // Each recovery lands on the last level, so the re-check on load completes the story again.
    const Case cases[] = {
        {"garbage", "the story was completed, so continuing at its last level (0, 1, 1)"},
        {"", "is not of the form chapter_hub_level"},
        {"5_0_0", "is not in the story; continuing at (0, 1, 1)"},
        {"0_9_0", "is not in the story; continuing at (0, 1, 1)"},
    };
    for (const auto& c : cases) {
        prefs->SetString(ProgressionManager::PROGRESSION_INDEX_KEY, c.stored);
        // Written again for each row, because the flag has to be set before the manager wakes.
        prefs->SetInt(ProgressionManager::FINISHED_KEY, 1);
        Engine::LogCapture log;
        bool console = Engine::Log::SetConsoleEnabled(false);
        auto* p = Make(Story({{3, 2}}));
        Engine::Log::SetConsoleEnabled(console);
        EXPECT_TRUE(p->finishedTheGame) << c.stored;
        // The public id is the completed marker, while the store below holds the real level that
        // the recovery chose.
        EXPECT_EQ(p->CurrentLevelIndex(), LevelId::Completed()) << c.stored;
        EXPECT_EQ(prefs->GetInt(ProgressionManager::FINISHED_KEY, -1), 1) << c.stored;
        EXPECT_EQ(prefs->GetString(ProgressionManager::PROGRESSION_INDEX_KEY), "0_1_1") << c.stored;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::warning, c.message)) << c.stored << "\n" << log.Dump();
    }
}

TEST_F(ProgressionTest, ASavedIdStoredAsANumberIsReportedAndReset) {
    for (bool completed : {false, true}) {
        // The key normally holds text, so this gives it a value of the wrong type. The number is
        // not read as a level or chapter; the finished flag alone decides where to continue.
        prefs->SetInt(ProgressionManager::PROGRESSION_INDEX_KEY, 5);
        prefs->SetInt(ProgressionManager::FINISHED_KEY, completed ? 1 : 0);
        Engine::LogCapture log;
        bool console = Engine::Log::SetConsoleEnabled(false);
        auto* p = Make(Story({{3}}));
        Engine::Log::SetConsoleEnabled(console);
        // Exactly one warning, so the wrong type is not reported a second time as badly formed
        // text.
        EXPECT_EQ(log.Count(Engine::LogLevel::warning), 1u) << log.Dump();
        EXPECT_TRUE(log.Contains(Engine::LogLevel::warning, "The saved level id is a number, not text")) << log.Dump();
        EXPECT_EQ(p->finishedTheGame, completed);
        // Reads the index behind the completed marker: the last of the three levels for a
        // completed story, the first one otherwise.
        EXPECT_EQ(p->currentLevelIndex, (completed ? LevelId{0, 0, 2} : LevelId{0, 0, 0}));
        EXPECT_EQ(prefs->GetString(ProgressionManager::PROGRESSION_INDEX_KEY), completed ? "0_0_2" : "0_0_0")
            << "saved back as text";
    }
}

}  // namespace
