// The publisher services over real HTTP against the development backend.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/ServiceSdks.h"

#include <fstream>
#include "game/korvane/CrossPromo.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/RemoteConfig.h"
#include "game/korvane/Services.h"
#include "game/korvane/TrackingManager.h"
#include "tests/game/korvane/SdkFixture.h"

using namespace Korvane;
using namespace Korvane::SDK;
using DevBackend::Fault;

namespace {

class ServicesTest : public KorvaneTest::BackendTest {
protected:
    Engine::World world;

    // Asks for the player id and returns what the callback received. The marker text tells a
    // callback that never ran from one that ran with an empty id, which is a legitimate result
    // when the backend fails and no id is held.
    std::string RequestKVUID() {
        std::string got = "<no callback>";
        auto& device = DeviceInfo::Instance();
        device.Init({});
        EXPECT_TRUE(Run(world, device.RequestingKVUID(*info, [&](const std::string& id) { got = id; })));
        return got;
    }
    // Collects every configuration handed to the callback instead of the last one, so a test can
    // also check that exactly one was applied.
    std::vector<GameConfig> LoadConfig() {
        std::vector<GameConfig> applied;
        EXPECT_TRUE(Run(world, RemoteConfig::Instance().StartLoadingConfig(
                                   *info, [&](const GameConfig& c) { applied.push_back(c); })));
        return applied;
    }
};

TEST_F(ServicesTest, ThePlayerIdIsHandedOutStoredAndNeverLogged) {
    Engine::LogCapture log;
    std::string id = RequestKVUID();
    EXPECT_EQ(id.substr(0, 2), "kv");
    EXPECT_EQ(OfflineData::GetString(SaveString::KVUID), id);
    EXPECT_FALSE(log.Contains(id)) << log.Dump();
    EXPECT_FALSE(log.Contains(info->korvaneToken)) << log.Dump();
    auto bodies = backend->Bodies("auth");
    ASSERT_EQ(bodies.size(), 1u);
    // The key must be present with an empty value; leaving it out would not match.
    EXPECT_NE(bodies[0].find("\"advertisingId\":\"\""), std::string::npos)
        << "a desktop without an advertising id sends it empty: " << bodies[0];

    // A failing backend leaves the id the device held, and the callback still runs.
    backend->SetFault("auth", Fault::serverError);
    DeviceInfo::Instance().isRequestingKVUID = false;
    std::string again = "<no callback>";
    // Asked directly instead of through RequestKVUID(), which would call Init() again before the
    // request.
    ASSERT_TRUE(Run(world, DeviceInfo::Instance().RequestingKVUID(*info, [&](const std::string& v) { again = v; })));
    EXPECT_EQ(again, id);
}

TEST_F(ServicesTest, ConfigurationIsDownloadedOnceThenTheStoredCopyServes) {
    auto first = LoadConfig();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].cfgId, "dev-1");
    EXPECT_TRUE(RemoteConfig::Instance().isOnlineConfigLoaded);
    EXPECT_EQ(OfflineData::GetString(SaveString::CONFIG_URL), backend->BaseUrl() + "config/current.json");
    EXPECT_EQ(backend->Requests("document"), 1);

    // Stands for a restart: the singleton is new, but save.bin and the stored configuration URL
    // stay in the data folder, and they are what the second load works from.
    RemoteConfig::ResetForTesting();
    auto second = LoadConfig();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].cfgId, "dev-1") << "the same URL applies save.bin";
    // The server's counts add up over the whole test, so 1 here means that the second load fetched
    // no document.
    EXPECT_EQ(backend->Requests("document"), 1) << "an unchanged document is not downloaded again";

    // A new version makes the stored copy outdated, so the third load must bring dev-2 although
    // save.bin still holds dev-1.
    backend->SetConfigDocument("v2", R"({"cfgId": "dev-2", "RateMinLevel": 3})");
    RemoteConfig::ResetForTesting();
    auto third = LoadConfig();
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].cfgId, "dev-2");
    EXPECT_EQ(third[0].RateMinLevel, 3);
}

TEST_F(ServicesTest, AFailedDocumentGoesThroughTheProxyWithItsUrlEscaped) {
    // Only the direct download fails; the proxy is a separate endpoint and still answers.
    backend->SetFault("document", Fault::serverError);
    auto applied = LoadConfig();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].cfgId, "dev-1") << "the proxy's copy is applied";
    EXPECT_EQ(backend->Requests("proxy"), 1);

    // Both failing: the stored copy (here, the one the proxy brought).
    backend->SetConfigDocument("v3", R"({"cfgId": "dev-3"})");
    backend->SetFault("proxy", Fault::serverError);
    RemoteConfig::ResetForTesting();
    // Marks the stored copy as belonging to the running build, 41. The same file is passed over
    // further down once the recorded number is 40, and the packaged "localConfig" is applied
    // instead.
    OfflineData::SetString(SaveString::BUILD_NUMBER, info->buildNumber);
    auto stored = LoadConfig();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].cfgId, "dev-1");
    EXPECT_FALSE(RemoteConfig::Instance().isOnlineConfigLoaded) << "the next focus change asks again";

    // After a build change the packaged default wins over an older build's copy.
    OfflineData::SetString(SaveString::BUILD_NUMBER, "40");
    RemoteConfig::ResetForTesting();
    auto fresh = LoadConfig();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].cfgId, "localConfig");
}

TEST_F(ServicesTest, AnUnreadableStoredCopyIsDeletedAndThePackagedDefaultWrittenBack) {
    // Placed where the stored configuration is looked for, before anything has been loaded.
    std::ofstream(data / "save.bin") << "not a binary object";
    std::vector<GameConfig> applied;
    ASSERT_TRUE(Run(world, RemoteConfig::Instance().LoadOfflineConfig([&](const GameConfig& c) { applied.push_back(c); }, false)));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].cfgId, "localConfig");
    // Reads the file again from disk: applying the default is not enough, the broken copy must
    // have been replaced, or every start would stumble over it again.
    EXPECT_EQ(GameConfig::FromJson(Utils::LoadFile("GameConfig", "save.bin")).cfgId, "localConfig");
}

TEST_F(ServicesTest, TheVersionCheckComparesBuildNumbersAndSucceedsOncePerProcess) {
    auto* checker = Engine::GameObject::Create("Checker")->AddComponent<NewVersionChecker>();
    world.Step();
    // A build number that is not a number cannot be compared, so this check ends without a result
    // and must not use up the one success allowed per process.
    backend->SetLatestBuild("abc");
    checker->StartCheckingNewVersion(info);
    ASSERT_TRUE(StepUntil(world, [&] { return !checker->IsChecking(); }));
    EXPECT_FALSE(checker->HasNewVersionOnStore());
    EXPECT_FALSE(checker->isNewVersionChecked) << "a non-number allows another check";
    // The settings say build 41, so 42 counts as newer.
    backend->SetLatestBuild("42");
    checker->StartCheckingNewVersion(info);
    ASSERT_TRUE(StepUntil(world, [&] { return !checker->IsChecking(); }));
    EXPECT_TRUE(checker->HasNewVersionOnStore());
    backend->SetLatestBuild("41");
    checker->StartCheckingNewVersion(info);
    // Tested without stepping a frame: the call itself must decline to start. The total of 2
    // requests below is made up of the "abc" and the "42" check.
    EXPECT_FALSE(checker->IsChecking()) << "after one success nothing more is asked";
    EXPECT_EQ(backend->Requests("build"), 2);
}

TEST_F(ServicesTest, PushRegistrationWaitsForTheIdAndTheTokenAndPostsOnce) {
    auto* push = Engine::GameObject::Create("Push")->AddComponent<FireBaseMgr>();
    world.Step();
    push->OnInitializeFireBaseMessenger();
    // Initializing twice must not lead to two registrations.
    push->OnInitializeFireBaseMessenger();
    world.Step(30);
    EXPECT_FALSE(push->token.empty()) << "the desktop client reports a token";
    EXPECT_EQ(backend->Requests("push"), 0) << "no registration before the player id";
    push->SetupInfo(info, "kv-1");
    // A second set-up with another id has to be ignored; the body checked below must still carry
    // kv-1.
    push->SetupInfo(info, "kv-2");
    ASSERT_TRUE(StepUntil(world, [&] { return backend->Requests("push") == 1; }));
    // The first post has arrived by now. The further frames give a wrong second one the time to
    // show up before the count is checked again.
    world.Step(30);
    EXPECT_EQ(backend->Requests("push"), 1);
    EXPECT_NE(backend->Bodies("push")[0].find("\"kvUid\":\"kv-1\""), std::string::npos) << "only the first set-up counts";
}

TEST_F(ServicesTest, APushManagerGoneBeforeTheClientAnswersIsNotCalledBack) {
    // The client is process-wide: a manager of a world that ended before the answer came must
    // not be subscribed, nor touched, when the next world's manager pumps it (the touch of freed
    // memory is what the sanitizer build reports).
    auto& client = Engine::PushMessaging::Current();
    // Compared with a count taken here and not with zero, because the client is shared by the
    // process and may already have subscribers.
    const size_t before = client.OnTokenReceived.Count();
    auto* first = Engine::GameObject::Create("Push")->AddComponent<FireBaseMgr>();
    world.Step();
    first->OnInitializeFireBaseMessenger();
    // Destroyed while the client's answer is still outstanding; the Pump() calls after it are what
    // would deliver that answer.
    world.DestroyImmediate(&first->gameObject());
    client.Pump();
    client.Pump();
    EXPECT_EQ(client.OnTokenReceived.Count(), before) << "the answer subscribed a manager that is gone";
}

TEST_F(ServicesTest, ABackendThatCannotBeReachedIsToldOnceCalmlyAndEachFailureKeptForDevelopers) {
    // The record of failures and of what has been told is process-wide, so it is reset both here
    // and at the end.
    Reachability::ResetForTesting();
    Engine::LogCapture log;
    Engine::Log::SetConsoleEnabled(false);
    // A refused connection is an outage, unlike serverError further down, where the backend does
    // answer.
    for (const char* endpoint : {"auth", "config"}) backend->SetFault(endpoint, Fault::refuse);
    EXPECT_EQ(RequestKVUID(), "");
    EXPECT_FALSE(LoadConfig().empty()) << "the stored or packaged configuration still comes";
    EXPECT_EQ(log.Count(Engine::LogLevel::error), 0u) << log.Dump();
    // Counts over the whole capture each time it is called, so the expected values grow: 1 after
    // the first outage, 2 after the second.
    auto offlineLines = [&] {
        return std::count_if(log.Records().begin(), log.Records().end(), [](const Engine::LogRecord& r) {
            return r.level == Engine::LogLevel::info && r.text.find(Reachability::OFFLINE_LINE) != std::string::npos;
        });
    };
    EXPECT_EQ(offlineLines(), 1) << log.Dump();
    EXPECT_FALSE(log.Contains("Couldn't connect")) << log.Dump();
    ASSERT_EQ(Reachability::RecentFailures().size(), 2u) << "each failure in full, for developers";
    EXPECT_NE(Reachability::RecentFailures()[0].find("Authen Error"), std::string::npos);

    // An answer, even a failing one, means the backend is there: a 500 is an error again, and
    // a later outage is told again, once.
    backend->ClearFaults();
    backend->SetFault("auth", Fault::serverError);
    EXPECT_EQ(RequestKVUID(), "");
    EXPECT_EQ(log.Count(Engine::LogLevel::error), 1u) << log.Dump();
    backend->SetFault("auth", Fault::refuse);
    // The first of these two requests tells of the new outage and the second stays silent, yet
    // both are kept: 2 failures from before plus these 2 make 4. The answered 500 in between is
    // not among them.
    RequestKVUID();
    RequestKVUID();
    EXPECT_EQ(offlineLines(), 2) << log.Dump();
    EXPECT_EQ(Reachability::RecentFailures().size(), 4u);
    Engine::Log::SetConsoleEnabled(true);
    Reachability::ResetForTesting();
}

TEST_F(ServicesTest, PromotionsAreFetchedInstalledGamesDroppedAndImagesStreamedToFiles) {
    auto bridge = std::make_unique<Engine::DesktopNativeBridge>();
    // The backend offers this game too. Being installed it is dropped, so promo1 moves up to index
    // 0, and its image file must be numbered to match.
    bridge->installed.insert("com.example.promo0");
    Engine::NativeBridge::Install(std::move(bridge));
    auto* promo = Engine::GameObject::Create("Promo")->AddComponent<CrossPromo>();
    world.Step();
    promo->CheckCrossPromoLink(info);
    ASSERT_TRUE(StepUntil(world, [&] { return !promo->IsChecking(); }));
    ASSERT_EQ(promo->cpData.size(), 1u);
    EXPECT_EQ(promo->cpData[0].response->bundleId, "com.example.promo1");
    EXPECT_TRUE(std::filesystem::exists(CrossPromo::PromoFile(0))) << "file indices follow the list after removal";
    EXPECT_TRUE(promo->HasTexture(0));
    EXPECT_EQ(promo->GetGridSize(0), (Engine::Vec2{4, 2}));
    EXPECT_FALSE(OfflineData::GetString(SaveString::PROMO_SAVE).empty());

    // A garbage answer falls back to the stored list; a truncated image leaves no file.
    backend->SetFault("promo", Fault::garbage);
    backend->SetFault("image", Fault::truncated);
    promo->CheckCrossPromoLink(info);
    ASSERT_TRUE(StepUntil(world, [&] { return !promo->IsChecking(); }));
    EXPECT_TRUE(OfflineData::GetString(SaveString::PROMO_SAVE).empty()) << "an unreadable answer removes the stored list";
    EXPECT_TRUE(promo->cpData.empty());
    // Takes the test's bridge out again, since the installed bridge is shared by the process.
    Engine::NativeBridge::Install(nullptr);
}

}  // namespace
