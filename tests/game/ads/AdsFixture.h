#pragma once
// A fresh process for the ads: its own data folder and preference store, a new desktop ad
// network (plays unseen: no screens), social app events that keep what tracking forwards (the
// tracking events), and a mediation front with one unit of each kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/ads/DesktopAdNetwork.h"
#include "engine/platform/ServiceSdks.h"
#include "game/ads/MaxMediation.h"
#include "game/korvane/TrackingManager.h"
#include "tests/game/korvane/SdkFixture.h"

namespace AdsTest {

class MediationTest : public KorvaneTest::SdkTest {
protected:
    std::unique_ptr<Engine::World> world;
    Engine::DesktopAdNetwork* network = nullptr;
    Engine::DesktopSocialAppEvents* social = nullptr;
    Korvane::MaxMediation* ads = nullptr;
    std::unique_ptr<Engine::AdMediationSdk> previousSdk;
    std::unique_ptr<Engine::SocialAppEvents> previousSocial;

    void SetUp() override {
        SdkTest::SetUp();
        Online(false);
        auto net = std::make_unique<Engine::DesktopAdNetwork>();
        network = net.get();
        previousSdk = Engine::AdMediationSdk::Install(std::move(net));
        auto events = std::make_unique<Engine::DesktopSocialAppEvents>();
        events->initialized = true;
        social = events.get();
        previousSocial = Engine::SocialAppEvents::Install(std::move(events));
        world = std::make_unique<Engine::World>();
        auto* tracking = Korvane::SDK::TrackingManager::Instance();
        tracking->Initialize(Settings("http://127.0.0.1:9/"));
        ads = Engine::GameObject::Create("Ads")->AddComponent<Korvane::MaxMediation>();
        ads->androidBannerAdUnit = {"b"};
        ads->androidInterstitialAdUnit = {"i"};
        ads->androidRVAdUnit = {"r"};
    }
    void TearDown() override {
        world.reset();
        Engine::AdMediationSdk::Install(std::move(previousSdk));
        Engine::SocialAppEvents::Install(std::move(previousSocial));
        SdkTest::TearDown();
    }
    // Initialised, with the first loads answered.
    void Start() {
        ads->Initialize("test-key");
        StepUntilReal(1);
        ASSERT_TRUE(ads->IsInitialized());
    }
    double Now() { return world->time().unscaledTime; }
    void StepUntilReal(double t) {
        while (Now() < t) world->Step();
    }
    int Events(const std::string& name) const {
        return static_cast<int>(std::count_if(social->logged.begin(), social->logged.end(),
                                              [&](const auto& e) { return e.first == name; }));
    }
};

}  // namespace AdsTest
