#pragma once
// Scene-set settings of the desktop ad network: the screens its house ads show, how long they
// run, what an impression earns, and the faults it is told to have. Applied when the component
// wakes, to the network in use when that is the desktop one (a phone build's SDK ignores it).
// A fault left at "none" keeps what the network was already told (the host's --ad-fault).
#include <string>

#include "engine/core/Component.h"

namespace Engine {

class AdNetworkSettings : public Component {
public:
    std::string interstitialScreen, rewardedScreen, bannerScreen;
    float interstitialSeconds = 5;
    float rewardedSeconds = 15;
    float closeEarlySeconds = 1.5f;
    float loadSeconds = 0.5f;
    float closeUnattendedAfter = 0;
    std::string bannerFault = "none", interstitialFault = "none", rewardedFault = "none";

    // Applies the settings; false (with an error line) for an unknown fault name.
    bool Apply();

protected:
    void Awake() override { Apply(); }
};

}  // namespace Engine
