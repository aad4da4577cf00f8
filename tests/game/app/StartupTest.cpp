// The game's start-up as shipped (the Boot scene of the content folder) against the
// development backend, with every endpoint failing in every way in turn: the HUB is always
// reached, within the time-outs, on the fallback each service names.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/di/Injector.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameApplication.h"
#include "game/app/SplashScreenManager.h"
#include "game/korvane/CrossPromo.h"
#include "game/korvane/TrackingManager.h"
#include "tests/game/korvane/SdkFixture.h"

using namespace Korvane;
using DevBackend::Fault;

namespace {

// Started the way the game program starts: the build's first scene.
class Game {
public:
    Game() {
        world.Subsystem<Engine::Injector>();
        world.Subsystem<Engine::Input>();
        world.Subsystem<Engine::EventSystem>();
        Engine::SceneManager::Of(world).LoadScene(0);
    }
    bool OnHub() const {
        auto* scene = const_cast<Engine::World&>(world).ActiveScene();
        return scene && scene->name().rfind("Hub_", 0) == 0;
    }
    Engine::World world;
};

struct Case {
    std::string endpoint;
    Fault fault;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.endpoint << " " << DevBackend::FaultName(c.fault); }

std::string Name(const testing::TestParamInfo<Case>& info) {
    std::string fault = DevBackend::FaultName(info.param.fault);
    if (fault == "500") fault = "error500";
    return info.param.endpoint + "_" + fault;
}

class StartupTest : public KorvaneTest::BackendTest, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        Korvane::GameInfo::SetApiOverride(backend->BaseUrl());
    }
};

TEST_P(StartupTest, TheHubIsReachedOnTheNamedFallback) {
    const Case& c = GetParam();
    backend->SetFault(c.endpoint, c.fault);
    Engine::LogCapture log;
    Engine::Log::SetConsoleEnabled(false);
    Game game;
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(StepUntil(game.world, [&] { return game.OnHub(); }, 30)) << log.Dump();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Engine::Log::SetConsoleEnabled(true);
    // One request can fail slowly: at most one five-second time-out, plus the frames around it.
    EXPECT_LT(seconds, 5.0 + 3.0) << "the start-up waited beyond its time-outs";

    bool failing = c.fault != Fault::none && c.fault != Fault::slow;
    auto* app = GameApplication::Instance();
    ASSERT_NE(app, nullptr);
    std::string applied = OfflineData::GetString(SaveString::CFGID);
    std::string kvuid = OfflineData::GetString(SaveString::KVUID);
    if ((c.endpoint == "config" && failing) || (c.endpoint == "document" && c.fault == Fault::garbage)) {
        // An unreadable document is not retried through the proxy: it arrived, it is just bad.
        EXPECT_EQ(applied, "localConfig") << "the packaged default on a first start";
    } else {
        EXPECT_EQ(applied, "dev-1") << "the backend's document, directly or through the proxy";
    }
    if (c.endpoint == "auth" && failing) {
        EXPECT_TRUE(kvuid.empty());
        auto* tracking = SDK::TrackingManager::Instance();
        ASSERT_NE(tracking, nullptr);
        EXPECT_GE(tracking->GetQueue().size(), 2u) << "without a player id the events wait";
    } else {
        EXPECT_FALSE(kvuid.empty());
    }
    // The promotions are fetched in the background (images one after another, each stalled
    // image held 7 s by the backend); their fallback shows once they settle.
    auto* promo = CrossPromo::Instance();
    ASSERT_NE(promo, nullptr);
    ASSERT_TRUE(StepUntil(game.world, [&] { return !promo->IsChecking(); }, 45));
    if (c.endpoint == "promo" && failing) {
        EXPECT_FALSE(promo->HasCrossPromo()) << "nothing fetched and nothing stored";
    } else {
        ASSERT_EQ(promo->cpData.size(), 2u);
        EXPECT_EQ(promo->HasTexture(0), !(c.endpoint == "image" && failing)) << "a failed image is skipped";
        if (c.endpoint == "image" && failing && c.fault != Fault::garbage) {
            EXPECT_FALSE(std::filesystem::exists(CrossPromo::PromoFile(0))) << "a failed download leaves no file";
        }
    }
    EXPECT_TRUE(promo->HasDefaultCrossPromo()) << "the packaged default is always there";
    // No line names the player or the token.
    if (!kvuid.empty()) EXPECT_FALSE(log.Contains(kvuid)) << log.Dump();
    EXPECT_FALSE(log.Contains(info->korvaneToken));
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const std::string& endpoint : DevBackend::EndpointNames()) {
        for (Fault fault : {Fault::refuse, Fault::timeout, Fault::serverError, Fault::garbage, Fault::truncated, Fault::slow}) {
            cases.push_back({endpoint, fault});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryEndpointEveryFault, StartupTest, testing::ValuesIn(AllCases()), Name);

class StartupWithoutBackend : public KorvaneTest::SdkTest {};

TEST_F(StartupWithoutBackend, OfflineOrUnreachableTheGameStartsOnThePackagedDefault) {
    for (bool online : {false, true}) {
        SCOPED_TRACE(online ? "a backend address where nothing listens" : "no network");
        Online(online);
        Korvane::GameInfo::SetApiOverride("http://127.0.0.1:1/");
        Engine::Log::SetConsoleEnabled(false);
        {
            Game game;
            ASSERT_TRUE(StepUntil(game.world, [&] { return game.OnHub(); }, 20));
        }
        Engine::Log::SetConsoleEnabled(true);
        EXPECT_EQ(OfflineData::GetString(SaveString::CFGID), "localConfig");
        EXPECT_EQ(OfflineData::GetString(SaveString::BUILD_NUMBER), "1");
        SDK::DeviceInfo::ResetForTesting();
        SDK::RemoteConfig::ResetForTesting();
    }
}

}  // namespace
