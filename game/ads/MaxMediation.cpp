#include "game/ads/MaxMediation.h"

#include <algorithm>

#include "engine/scene/Registry.h"

namespace Korvane {

void MaxMediation::ShowInterstitial(std::function<void()> callbackClosed) {
    if (isShowingInterstitial) return;
    if (!isAdsTurnedOff && isInitialize && TryShowInterstitial(callbackClosed)) return;
    if (callbackClosed) callbackClosed();
}

void MaxMediation::ShowRewardedVideo(std::function<void(bool)> rewardedCallback,
                                     std::function<void()> closedCallback) {
    if (isRewardedVideoShowing) return;
    if (isRewardedVideoReady && TryShowRewarded(rewardedCallback, closedCallback)) return;
    if (closedCallback) closedCallback();
}

void MaxMediation::RegisterRewardedLoadedCallback(const void* receiver, std::string_view name,
                                                  std::function<void()> callback) {
    auto key = std::make_pair(receiver, std::string(name));
    if (std::find(registeredLoaded_.begin(), registeredLoaded_.end(), key) != registeredLoaded_.end()) return;
    registeredLoaded_.push_back(key);
    rewardedVideoLoadedCallback.Add(receiver, name, std::move(callback));
}

void MaxMediation::UnRegisterRewardedLoadedCallback(const void* receiver, std::string_view name) {
    auto key = std::make_pair(receiver, std::string(name));
    auto it = std::find(registeredLoaded_.begin(), registeredLoaded_.end(), key);
    if (it == registeredLoaded_.end()) return;
    registeredLoaded_.erase(it);
    rewardedVideoLoadedCallback.Remove(receiver, name);
}

MaxMediation& MaxMediation::Front() {
    if (MaxMediation* m = Instance()) return *m;
    // Not a scene object: it only answers requests the way an absent mediation does.
    static MaxMediation detached;
    return detached;
}

}  // namespace Korvane

INKSTORY_COMPONENT(Korvane::MaxMediation, "MaxMediation") {}
