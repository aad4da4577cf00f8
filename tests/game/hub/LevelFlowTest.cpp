/*
 * Drives a single HUBStoryLevelManager, with no HUBManager above it, through its list of stages
 * and checks when it reports that it has finished. Play hands it the stages and starts the first
 * one. After that the intro ends by the world's clock and the minigame by an event sent through
 * the events manager. Each finish adds one entry to the log, so the log also shows a finish that
 * comes twice.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/timeline/PlayableDirector.h"
#include "game/hub/HUBEvents.h"
#include "game/hub/HUBStoryLevelManager.h"
#include "game/scenes/GameSceneManager.h"
#include "game/scenes/SceneTransitionsManager.h"
#include "tests/support/Construction.h"

using namespace InGame::HUB;
using ::testing::ElementsAre;

namespace {

// Gives a timeline without tracks; its length is all the level manager waits for.
std::shared_ptr<Engine::TimelineAsset> Lasting(double seconds) {
    auto asset = std::make_shared<Engine::TimelineAsset>();
    asset->duration = seconds;
    return asset;
}

// A HUB in miniature: one level manager with an intro, its event hub and scene services.
class LevelFlowTest : public ::testing::Test {
protected:
    // Must stay ahead of the members below: they are initialised in this order, and their
    // GameObject::Create calls name no world, so one has to exist already.
    Engine::World world;
    HUBEventsManager* events = Engine::GameObject::Create("Events")->AddComponent<HUBEventsManager>();
    SceneLoading::GameSceneManager* scenes = Engine::GameObject::Create("Scenes")->AddComponent<SceneLoading::GameSceneManager>();
    Engine::PlayableDirector* intro;
    HUBStoryLevelManager* level;
    std::vector<std::string> log;

    void SetUp() override {
        TestSupport::Construction building(world);
        auto* g = Engine::GameObject::Create("Intro");
        intro = g->AddComponent<Engine::PlayableDirector>();
        intro->asset = Lasting(1.0);
        // Leaves the start of the intro to the level manager.
        intro->playOnAwake = false;
        intro->wrapMode = Engine::DirectorWrapMode::none;
        building.End();
        level = Engine::GameObject::Create("Level")->AddComponent<HUBStoryLevelManager>();
        level->levelIndex = {0, 0, 0};
        level->intro = intro;
        level->eventRaiser = events;
        level->sceneManager = scenes;
        level->OnLevelFinished.Add(this, "finished", [this](HUBStoryLevelManager*) { log.push_back("finished"); });
        Engine::Log::SetConsoleEnabled(false);
    }
    void TearDown() override { Engine::Log::SetConsoleEnabled(true); }
    void Play(std::vector<Data::LevelStage> stages) {
        Data::ChapterLevelData data;
        data.levelTitle = "Test";
        data.stages = std::move(stages);
        data.minigameSceneName = "Mini";
        data.useMinigameTransition = false;
        // Set-up comes first, because ExcecuteNext starts a stage from the list it stores. With an
        // empty list, that call already finishes the level.
        level->SetUpStoryLevelManager(data);
        level->ExcecuteNext();
    }
    void CompleteMinigame() { events->SubmitHUBEvent(HUBEventSubmissionInfo(HUBEventType::minigameCompleted)); }
};

TEST_F(LevelFlowTest, IntroThenMinigameFinishesWhenTheMinigameCompletes) {
    Play({Data::LevelStage::intro, Data::LevelStage::minigame});
    EXPECT_EQ(level->CurrentStageName(), "intro");
    CompleteMinigame();  // during the intro: ignored
    // Runs past the 1 s intro. The completion sent during it was not saved up, or the minigame
    // would be over as soon as it began.
    world.StepSeconds(1.2);
    EXPECT_EQ(level->CurrentStageName(), "minigame");
    EXPECT_TRUE(log.empty());
    CompleteMinigame();
    EXPECT_THAT(log, ElementsAre("finished")) << "finished from within the event delivery";
    CompleteMinigame();  // the level no longer listens
    EXPECT_THAT(log, ElementsAre("finished"));
}

TEST_F(LevelFlowTest, EmptyStageListFinishesAtOnceAndSetupHappensOnce) {
    Play({});
    EXPECT_THAT(log, ElementsAre("finished"));
    Data::ChapterLevelData other;
    other.levelTitle = "Other";
    // A second set-up is ignored, so the title given by Play remains.
    level->SetUpStoryLevelManager(other);
    EXPECT_EQ(level->levelData.levelTitle, "Test");
}

TEST_F(LevelFlowTest, MissingTimelineSkipsItsStageWithALogLine) {
    // The intro is the only stage, so skipping it finishes the level inside Play, without a single
    // step of the world.
    level->intro = nullptr;
    Engine::LogCapture capture;
    Play({Data::LevelStage::intro});
    EXPECT_THAT(log, ElementsAre("finished"));
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::error, "has no intro timeline")) << capture.Dump();
}

}  // namespace
