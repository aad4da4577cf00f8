/*
 * Checks how minigame scenes are added, reloaded and hidden behind fades, using three small scene
 * files written to a temporary content folder. The fixture builds the app with its ad layer, loads
 * the HUB, and then makes the GameSceneManager inside it. Scene requests are carried out in a
 * later frame, so the tests step the world before looking a scene up. In the fade tests a cover
 * director plays first, its end runs the caller's callback, and the arrival of the awaited scene
 * starts the uncovering. The transitions manager subscribes in Start and needs one step after its
 * directors are assigned.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/timeline/PlayableDirector.h"
#include "game/ads/MaxMediation.h"
#include "game/app/GameApplication.h"
#include "game/scenes/GameSceneManager.h"
#include "game/scenes/SceneTransitionsManager.h"
#include "tests/engine/support/TempAssets.h"
#include "tests/support/Construction.h"

namespace {

// Content with a HUB and a minigame scene, each holding one plain object.
class SceneFlowTest : public EngineTest::TempAssetsTest {
protected:
    std::unique_ptr<Engine::World> world;
    Engine::SceneManager* scenes = nullptr;
    SceneLoading::GameSceneManager* gameScenes = nullptr;
    Korvane::MaxMediation* ads = nullptr;

    void SetUp() override {
        TempAssetsTest::SetUp();
        WriteText("build.json", R"({"scenes": ["scenes/Hub.json", "scenes/Mini.json", "scenes/Other.json"]})");
        for (const char* name : {"Hub", "Mini", "Other"}) {
            WriteText(std::string("scenes/") + name + ".json", std::string(R"({"objects": [{"name": ")") + name + R"("}]})");
        }
        world = std::make_unique<Engine::World>();
        scenes = &Engine::SceneManager::Of(*world);
        auto* app = Engine::GameObject::Create("App");
        app->AddComponent<Korvane::GameApplication>();
        // Used by the tests after the single load below, so they rely on the app object outliving
        // that change of scene.
        ads = app->AddComponent<Korvane::MaxMediation>();
        scenes->LoadScene("Hub", Engine::LoadSceneMode::single);
        world->Step();
        // Made in the HUB scene, which the single load above made active.
        gameScenes = Engine::GameObject::Create("Scenes")->AddComponent<SceneLoading::GameSceneManager>();
        Engine::Log::SetConsoleEnabled(false);
    }
    void TearDown() override {
        Engine::Log::SetConsoleEnabled(true);
        // The world goes before the base class takes down the content it was loaded from.
        world.reset();
        TempAssetsTest::TearDown();
    }
    Engine::PlayableDirector* Director(const char* name) {
        // Holds back the waking of the object until End, so the director has its asset and
        // playOnAwake is already false by then.
        TestSupport::Construction building(*world);
        auto* g = Engine::GameObject::Create(name);
        auto* d = g->AddComponent<Engine::PlayableDirector>();
        auto asset = std::make_shared<Engine::TimelineAsset>();
        // The tests step 0.6 s to be sure the director has finished.
        asset->duration = 0.5;
        d->asset = asset;
        d->playOnAwake = false;
        d->wrapMode = Engine::DirectorWrapMode::none;
        building.End();
        return d;
    }
};

TEST_F(SceneFlowTest, DebugModeAddsTheMinigameWithoutAskingForAnAd) {
    ads->isShowingInterstitial = true;  // any ad request would now be dropped
    gameScenes->LoadMinigame("Mini");
    EXPECT_EQ(scenes->PendingCount(), 0u) << "the request went to the ad layer and was dropped";
    // The interstitial flag is still set, so a load that now goes through must have bypassed the
    // ad layer.
    Korvane::GameApplication::Instance()->isDebugMode = true;
    gameScenes->LoadMinigame("Mini");
    world->Step();
    EXPECT_NE(scenes->GetSceneByName("Mini"), nullptr);
    EXPECT_NE(scenes->GetSceneByName("Hub"), nullptr) << "added on top of the HUB";
}

TEST_F(SceneFlowTest, ReloadUnloadsAndAddsTheLastMinigameAgain) {
    // Debug mode is off here and no ad is showing, so the request passes through the ad layer and
    // the scene is there one step later.
    gameScenes->LoadMinigame("Mini");
    world->Step();
    Engine::Scene* first = scenes->GetSceneByName("Mini");
    ASSERT_NE(first, nullptr);
    // Copied out because the reload unloads this scene, after which the pointer must not be used.
    int handle = first->handle();
    gameScenes->ReloadMinigame();
    world->Step(2);
    Engine::Scene* again = scenes->GetSceneByName("Mini");
    ASSERT_NE(again, nullptr);
    // The name is the same before and after, so the handle is what tells a new scene from one that
    // was left loaded.
    EXPECT_NE(again->handle(), handle);
    gameScenes->UnloadMinigame("Absent");  // not loaded: skipped quietly
}

TEST_F(SceneFlowTest, FadeCoversLoadsBehindAndUncoversOnlyForItsScene) {
    auto* transitions = Engine::GameObject::Create("Transitions")->AddComponent<SceneLoading::SceneTransitionsManager>();
    auto* cover = Director("Cover");
    auto* uncover = Director("Uncover");
    transitions->minigameFadeInPlayable = cover;
    transitions->minigameFadeOutPlayable = uncover;
    world->Step();  // Start subscribes
    bool covered = false;
    // The callback loads a scene other than the awaited one, to show that the uncovering goes by
    // name and not by the next load.
    transitions->DoMinigameFadeIn([&] { covered = true; scenes->LoadScene("Other", Engine::LoadSceneMode::additive); }, "Mini");
    EXPECT_TRUE(cover->isPlaying());
    // Covers the 0.5 s of the director and leaves some frames for "Other" to load.
    world->StepSeconds(0.6);
    EXPECT_TRUE(covered);
    EXPECT_FALSE(uncover->isPlaying()) << "an unrelated scene does not uncover";
    EXPECT_EQ(transitions->waitingForSceneName, "Mini");
    scenes->LoadScene("Mini", Engine::LoadSceneMode::additive);
    world->Step(2);
    EXPECT_TRUE(uncover->isPlaying());
    // The awaited name is cleared once the uncovering starts, so the wait ends with the scene it
    // was for.
    EXPECT_EQ(transitions->waitingForSceneName, "");
}

TEST_F(SceneFlowTest, SecondFadeInWhileCoveringSaysSoAndReplacesTheCallback) {
    auto* transitions = Engine::GameObject::Create("Transitions")->AddComponent<SceneLoading::SceneTransitionsManager>();
    transitions->minigameFadeInPlayable = Director("Cover");
    world->Step();
    Engine::LogCapture capture;
    int first = 0, second = 0;
    transitions->DoMinigameFadeIn([&] { ++first; }, "Mini");
    transitions->DoMinigameFadeIn([&] { ++second; }, "Mini");
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::error, "A Fade In is already in proccess")) << capture.Dump();
    // The two requests share one run of the cover: at its end the later callback runs once and the
    // earlier one is dropped.
    world->StepSeconds(0.6);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

}  // namespace
