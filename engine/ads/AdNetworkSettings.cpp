/*
 * Copies the values a scene gives this component into the live settings of the desktop ad network,
 * then turns its fault names into faults of that network. Awake runs Apply, and the registration
 * at the end names the fields for scene data.
 */
#include "engine/ads/AdNetworkSettings.h"

#include "engine/ads/DesktopAdNetwork.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

namespace Engine {

bool AdNetworkSettings::Apply() {
    // Under another SDK this counts as success, and the fault names are not even checked.
    auto* net = dynamic_cast<DesktopAdNetwork*>(&AdMediationSdk::Current());
    if (!net) return true;
    // These are written unconditionally, unlike the faults: a component left at its defaults still
    // replaces earlier values. The network reads the ad lengths on each Tick, so a change also
    // reaches an ad already on screen.
    DesktopAdSettings& s = net->settings;
    s.interstitialScreen = interstitialScreen;
    s.rewardedScreen = rewardedScreen;
    s.bannerScreen = bannerScreen;
    s.interstitialSeconds = interstitialSeconds;
    s.rewardedSeconds = rewardedSeconds;
    s.closeEarlySeconds = closeEarlySeconds;
    s.loadSeconds = loadSeconds;
    s.closeUnattendedAfter = closeUnattendedAfter;
    bool ok = true;
    const std::pair<AdKind, const std::string*> faults[] = {
        {AdKind::banner, &bannerFault}, {AdKind::interstitial, &interstitialFault}, {AdKind::rewarded, &rewardedFault}};
    for (auto [kind, name] : faults) {
        AdFault fault;
        if (!ParseAdFault(*name, fault)) {
            Log::Error("AdNetworkSettings on '" + gameObject().name + "': unknown " + AdKindName(kind) + " fault '" +
                       *name + "' (none, failLoad, failDisplay, silent, closeEarly, noReward)");
            ok = false;
            // A wrong name does not stop the faults after it from being applied.
            continue;
        }
        if (fault != AdFault::none) net->SetFault(kind, fault);
    }
    return ok;
}

}  // namespace Engine

INKSTORY_COMPONENT(Engine::AdNetworkSettings, "AdNetworkSettings") {
    using Engine::AdNetworkSettings;
    type.Field("interstitialScreen", &AdNetworkSettings::interstitialScreen)
        .Field("rewardedScreen", &AdNetworkSettings::rewardedScreen)
        .Field("bannerScreen", &AdNetworkSettings::bannerScreen)
        .Field("interstitialSeconds", &AdNetworkSettings::interstitialSeconds)
        .Field("rewardedSeconds", &AdNetworkSettings::rewardedSeconds)
        .Field("closeEarlySeconds", &AdNetworkSettings::closeEarlySeconds)
        .Field("loadSeconds", &AdNetworkSettings::loadSeconds)
        .Field("closeUnattendedAfter", &AdNetworkSettings::closeUnattendedAfter)
        .Field("bannerFault", &AdNetworkSettings::bannerFault)
        .Field("interstitialFault", &AdNetworkSettings::interstitialFault)
        .Field("rewardedFault", &AdNetworkSettings::rewardedFault);
}
