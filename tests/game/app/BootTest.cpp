// The start-up that runs beside the game's own first scene, against the development backend:
// its scene goes once the sequence is done, ads stay off, and the component stays to ask again
// on a regained focus for what an offline start could not get.
#include <gtest/gtest.h>

#include "engine/ads/DesktopAdNetwork.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "game/ads/MaxMediation.h"
#include "game/app/Boot.h"
#include "game/app/GameApplication.h"
#include "game/korvane/CrossPromo.h"
#include "game/korvane/TrackingManager.h"
#include "tests/game/korvane/SdkFixture.h"
#include "tests/support/Construction.h"

using namespace Korvane;

namespace {

class BootTest : public KorvaneTest::BackendTest {
protected:
    Engine::World world;
    GameApplication* app = nullptr;
    Boot* boot = nullptr;

    void SetUp() override {
        BackendTest::SetUp();
        info->AppLovinKey = "test-ad-key";  // a network starts no ads for an app without its key
        Engine::Application::ReportFocus(true);
        Engine::Log::SetConsoleEnabled(false);
        // The game's own first scene: the persistent services.
        auto* services = Engine::GameObject::Create("Services");
        app = services->AddComponent<GameApplication>();
        services->AddComponent<MaxMediation>();
        services->AddComponent<CrossPromo>();
        // Set apart from what the backend's document holds, to see what is applied.
        app->RateMinLevel = 99;
        app->skipEndLevelAds = true;
        app->PushNotificationMinLevel = 99;
    }
    void TearDown() override {
        Engine::Log::SetConsoleEnabled(true);
        BackendTest::TearDown();
    }
    // The scene "Boot" beside it, holding the component.
    void LoadBoot(bool withSettings = true, bool forceOffline = false) {
        Engine::Scene& scene = world.CreateScene(Boot::SCENE_NAME);
        TestSupport::Construction made(world);
        auto* g = Engine::GameObject::Create("Boot");
        world.MoveToScene(*g, scene);
        boot = g->AddComponent<Boot>();
        if (withSettings) boot->gameInfo = info;
        boot->ForceTestOfflineData = forceOffline;
        made.End();
    }
    bool Booted() { return boot->isBootLoaded && !world.FindScene(Boot::SCENE_NAME); }
    static void Focus() {
        Engine::Application::ReportFocus(false);
        Engine::Application::ReportFocus(true);
    }
    std::string Stored(const char* key) { return OfflineData::GetString(key, ""); }
};

TEST_F(BootTest, AnOnlineBootUnloadsItsSceneKeepsAdsOffAndStays) {
    app->GenerateLevelList({"Mini_TapLamp"});
    LoadBoot();
    ASSERT_TRUE(StepUntil(world, [&] { return Booted(); }));
    EXPECT_EQ(Boot::Instance(), boot) << "the component outlives its scene";
    EXPECT_FALSE(Stored(SaveString::KVUID).empty());
    EXPECT_EQ(Stored(SaveString::CFGID), "dev-1");
    EXPECT_EQ(Stored(SaveString::BUILD_NUMBER), info->buildNumber);
    EXPECT_EQ(app->PushNotificationMinLevel, 10) << "the configuration was applied";
    EXPECT_EQ(app->RateMinLevel, 99) << "the rating level is the splash's to apply";
    EXPECT_TRUE(app->skipEndLevelAds) << "so is the end-of-level ads switch";
    auto* ads = MaxMediation::Instance();
    // The ad SDK answers its initialisation a moment later, as any SDK does.
    ASSERT_TRUE(StepUntil(world, [&] { return ads->IsInitialized(); }));
    EXPECT_TRUE(ads->isAdsTurnedOff);
    world.Step(30);
    auto* network = dynamic_cast<Engine::DesktopAdNetwork*>(&Engine::AdMediationSdk::Current());
    ASSERT_NE(network, nullptr);
    EXPECT_FALSE(network->BannerVisible());
    EXPECT_FALSE(ads->shouldShowBanner);
    EXPECT_TRUE(app->HasSetupAdNetworks());
    // "loading_end" carries at least the three seconds, with a point whatever the locale.
    double loading = std::stod(boot->LoadingValue());
    EXPECT_GE(loading, Boot::MINIMUM_DURATION);
    EXPECT_EQ(boot->LoadingValue().find(','), std::string::npos);
}

TEST_F(BootTest, TheSequenceWaitsForTheLevelList) {
    LoadBoot();
    world.Step(400);  // well past the three seconds
    EXPECT_FALSE(boot->isBootLoaded);
    EXPECT_TRUE(world.FindScene(Boot::SCENE_NAME));
    app->GenerateLevelList({"Mini_TapLamp"});
    ASSERT_TRUE(StepUntil(world, [&] { return Booted(); }));
}

TEST_F(BootTest, ARegainedFocusOnlineGetsWhatAnOfflineBootCouldNot) {
    app->GenerateLevelList({"Mini_TapLamp"});
    Online(false);
    LoadBoot();
    world.Step(5);
    Online(true);
    Focus();  // before the sequence is done: nothing, though the network is back
    ASSERT_TRUE(StepUntil(world, [&] { return Booted(); }));
    EXPECT_FALSE(boot->IsInternetConnected()) << "the state the boot began with";
    EXPECT_TRUE(Stored(SaveString::KVUID).empty());
    EXPECT_EQ(Stored(SaveString::CFGID), "localConfig") << "the packaged default on a first start";
    EXPECT_EQ(backend->Requests("auth"), 0);
    EXPECT_EQ(backend->Requests("config"), 0);

    Online(false);
    Focus();  // offline: only the state is noted
    world.Step(30);
    EXPECT_EQ(backend->Requests("auth"), 0);

    Online(true);
    Focus();
    ASSERT_TRUE(StepUntil(world, [&] { return Stored(SaveString::CFGID) == "dev-1"; }));
    ASSERT_TRUE(StepUntil(world, [&] { return !Stored(SaveString::KVUID).empty(); }));
    EXPECT_TRUE(boot->IsInternetConnected());
    EXPECT_EQ(backend->Requests("auth"), 1);
    EXPECT_EQ(backend->Requests("config"), 1);

    // Known now: later focus changes ask for neither again.
    Focus();
    Focus();
    world.Step(60);
    EXPECT_EQ(backend->Requests("auth"), 1);
    EXPECT_EQ(backend->Requests("config"), 1);
}

TEST_F(BootTest, ForcedOfflineDataStillAsksForThePlayerIdButNeverTheConfiguration) {
    app->GenerateLevelList({"Mini_TapLamp"});
    LoadBoot(true, true);
    ASSERT_TRUE(StepUntil(world, [&] { return Booted(); }));
    EXPECT_FALSE(Stored(SaveString::KVUID).empty());
    EXPECT_EQ(Stored(SaveString::CFGID), "localConfig");
    Focus();
    world.Step(60);
    EXPECT_EQ(backend->Requests("config"), 0);
}

TEST_F(BootTest, WithoutSettingsItSaysSoAndRunsNothing) {
    app->GenerateLevelList({"Mini_TapLamp"});
    Engine::LogCapture log;
    LoadBoot(false);
    world.Step(400);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "Please add your GameInfo object to run the game")) << log.Dump();
    EXPECT_FALSE(boot->isBootLoaded);
    EXPECT_TRUE(world.FindScene(Boot::SCENE_NAME));
    EXPECT_EQ(backend->Requests("auth"), 0);
}

}  // namespace
