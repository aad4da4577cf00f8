// A game process that only shows ads, for the kill test: one interstitial or rewarded ad after
// another on the desktop network (each counted as a level played when it closes, the way the
// game moves on after an ad), printing "T <total>" once each impression's revenue is stored and
// "L <levels>" once each level is. The test kills it at random moments.
//   ads_kill_child DATA_DIR run|report
#include <cstdio>
#include <string>
#include <thread>

#include "engine/ads/DesktopAdNetwork.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "game/ads/MaxMediation.h"

namespace {
constexpr const char* LEVELS_KEY = "ads_kill_levels";

void Report() {
    std::printf("T %.9g\nL %d\n", Korvane::MaxMediation::GetMaxLTV(), Engine::PreferenceStore::Shared().GetInt(LEVELS_KEY, 0));
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    Engine::Paths::SetPersistentDataFolder(argv[1]);
    if (std::string(argv[2]) == "report") {
        Report();
        return 0;
    }
    auto network = std::make_unique<Engine::DesktopAdNetwork>();
    network->settings.interstitialSeconds = 0.2;
    network->settings.rewardedSeconds = 0.3;
    network->settings.loadSeconds = 0.05;
    Engine::DesktopAdNetwork* net = network.get();
    Engine::AdMediationSdk::Install(std::move(network));
    Engine::World world;
    auto* ads = Engine::GameObject::Create("Ads")->AddComponent<Korvane::MaxMediation>();
    ads->androidBannerAdUnit = {"b"};
    ads->androidInterstitialAdUnit = {"i"};
    ads->androidRVAdUnit = {"r"};
    Korvane::SDK::AdsFrequencyDef often;
    often.Interstitial = 0;
    often.DelayLoadRV = 0;
    ads->SetAdsFrequency(often);
    // Raised after the mediation's own handlers, so the total is stored when it is printed.
    for (Engine::AdNotifications* n : {&net->interstitial, &net->rewarded}) {
        n->OnAdRevenuePaid.Add(&world, "report", [](std::string, Engine::AdInfo) {
            std::printf("T %.9g\n", Korvane::MaxMediation::GetMaxLTV());
            std::fflush(stdout);
        });
    }
    ads->Initialize("kill-key");
    auto levelDone = [] {
        auto& store = Engine::PreferenceStore::Shared();
        int levels = store.GetInt(LEVELS_KEY, 0) + 1;
        store.SetInt(LEVELS_KEY, levels);
        std::printf("L %d\n", levels);
        std::fflush(stdout);
    };
    for (int i = 0;; ++i) {
        if (ads->IsInitialized() && !ads->isShowingInterstitial && !ads->isRewardedVideoShowing) {
            if (i % 2 && ads->isRewardedVideoReady) ads->ShowRewardedVideo([levelDone](bool) { levelDone(); }, nullptr);
            else if (i % 2 == 0 && ads->isInterstitialLoaded) ads->ShowInterstitial(levelDone);
        }
        world.Step();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}
