// What a place shows after a level is won: decided from the progression when the scene starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/PreferenceStore.h"
#include "game/hub/StoryStateToggle.h"
#include "game/story/ProgressionManager.h"
#include "tests/support/Construction.h"

using InGame::HUB::StoryStateToggle;
using Data::LevelId;

namespace {

// Ids compare by chapter, then HUB, then level, and a later part counts only when the earlier ones
// are equal. With current {0, 1, 0} and level {0, 0, 1} the HUB decides, 1 over 0, although the
// level number is lower. Equal ids mean the level is still being played, so it is not done. The
// completed id is past even {3, 3, 3}.
TEST(StoryStateToggle, ALevelIsDoneOnceTheStoryIsPastIt) {
    struct Case {
        LevelId current, levelDone;
        bool done;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false},   // playing it now
        {{0, 0, 1}, {0, 0, 0}, true},    // the next level of the same HUB
        {{0, 1, 0}, {0, 0, 1}, true},    // a later HUB, lower level number
        {{1, 0, 0}, {0, 2, 5}, true},    // a later chapter
        {{0, 0, 3}, {0, 1, 0}, false},   // an earlier HUB, higher level number
        {{0, 1, 0}, {1, 0, 0}, false},   // an earlier chapter
        {LevelId::Completed(), {3, 3, 3}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoryStateToggle::IsDone(c.current, c.levelDone), c.done)
            << "current " << c.current.ToString() << " level " << c.levelDone.ToString();
    }
}

class StoryStateToggleScene : public ::testing::Test {
protected:
    // Named by process only, so the tests of one process use the same path one after another;
    // TearDown must empty it for the next to begin without saved progress.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("story-toggle-" + std::to_string(::getpid()));
    std::unique_ptr<Engine::PreferenceStore> prefs = std::make_unique<Engine::PreferenceStore>(dir / "prefs.sqlite");
    Engine::World world;
    Data::ProgressionManager* progression = nullptr;

    void SetUp() override {
        auto story = std::make_shared<Data::StoryProgressionScript>();
        Data::ChapterHubData hub;
        hub.HubSceneName = "Hub";
        // The levels carry only titles, since no level is played here; more than one is needed so
        // that an advance from the first lands on another level.
        for (int z = 0; z < 3; ++z) {
            Data::ChapterLevelData level;
            level.levelTitle = "Level " + std::to_string(z);
            hub.levels.push_back(level);
        }
        story->chapters.push_back({});
        story->chapters[0].hubs.push_back(hub);
        TestSupport::Construction building(world);
        progression = Engine::GameObject::Create("Services")->AddComponent<Data::ProgressionManager>();
        progression->storyScript = story;
        progression->preferences = prefs.get();
        building.End();
    }
    void TearDown() override {
        // Closes the store before its directory is deleted.
        prefs.reset();
        std::filesystem::remove_all(dir);
    }

    // A lamp post with its dark and lit pictures, as the village has it.
    struct Place {
        // Both pointers refer to objects owned by the world, so a Place is usable only while that
        // world lives.
        Engine::GameObject* dark;
        Engine::GameObject* lit;
    };
    // Stands for starting a scene: each call adds a new lamp post to the same world and reads the
    // same progression, so two calls around a win show the state before and after it.
    Place Build() {
        TestSupport::Construction building(world);
        auto* post = Engine::GameObject::Create("Lamp post");
        Place place{Engine::GameObject::Create("Dark", &post->transform()), Engine::GameObject::Create("Lit", &post->transform())};
        // Built in the state before the win, so any change seen later comes from the toggle.
        place.lit->SetActive(false);
        auto* toggle = post->AddComponent<StoryStateToggle>();
        // This is the level a new store starts on, so it is not done at first; one advance makes
        // the current level {0, 0, 1} and this one done.
        toggle->levelDone = {0, 0, 0};
        toggle->objectsWhenDone = {place.lit};
        toggle->objectsUntilDone = {place.dark};
        toggle->progressionManager = progression;
        building.End();
        // The toggle decides when it starts, which happens in this step; without it the post would
        // keep the state it was built in.
        world.Step();
        return place;
    }
};

TEST_F(StoryStateToggleScene, TheLitLampShowsOnlyInScenesStartedAfterTheWin) {
    Place before = Build();
    EXPECT_TRUE(before.dark->activeSelf());
    EXPECT_FALSE(before.lit->activeSelf());

    progression->AdvanceLevelProgress();
    // Gives the running toggle a frame in which it could wrongly react to the advance.
    world.Step();
    // A scene already running keeps its state; the cut scene after the win shows the change.
    EXPECT_FALSE(before.lit->activeSelf());

    Place after = Build();
    EXPECT_FALSE(after.dark->activeSelf());
    EXPECT_TRUE(after.lit->activeSelf());
}

TEST(StoryStateToggleAlone, WithoutAProgressionManagerItSaysSoAndChangesNothing) {
    Engine::World world;
    // Must exist before the step below, in which the error is logged.
    Engine::LogCapture log;
    auto* g = Engine::GameObject::Create("Lamp post");
    auto* lit = Engine::GameObject::Create("Lit", &g->transform());
    lit->SetActive(false);
    auto* toggle = g->AddComponent<StoryStateToggle>();
    // No progressionManager is assigned, so the toggle cannot tell whether the level is done, and
    // the lit picture must stay hidden.
    toggle->objectsWhenDone = {lit};
    world.Step();
    EXPECT_FALSE(lit->activeSelf());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "has no progression manager"));
}

}  // namespace
