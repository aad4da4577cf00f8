#pragma once
// The single front through which gameplay asks for ads. Until a mediation is set up every
// request completes at once, so the game plays the same with ads absent or switched off.
#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Singleton.h"
#include "game/korvane/Records.h"

namespace Korvane {

class MaxMediation : public Engine::SingletonPersistent<MaxMediation> {
public:
    bool isInitialize = false;
    bool isAdsTurnedOff = false;
    bool isShowingInterstitial = false;
    bool isRewardedVideoReady = false;
    bool isRewardedVideoShowing = false;
    // Called in registration order whenever a rewarded ad has loaded.
    Engine::Event<> rewardedVideoLoadedCallback;

    std::string userId;
    Korvane::SDK::AdsFrequencyDef adsFrequency;
    bool isBannerShown = false;

    bool IsInitialized() const { return isInitialize; }
    // No mediation SDK is linked on this platform: initialising only marks the front ready, so
    // every request still completes at once as without ads.
    void Initialize(const std::string& sdkKey) { isInitialize = true; }
    void SetUserID(const std::string& id) { userId = id; }
    void SetAdsFrequency(const Korvane::SDK::AdsFrequencyDef& frequency) { adsFrequency = frequency; }
    void ShowBanner() { isBannerShown = !isAdsTurnedOff; }
    void TurnOffAds() { isAdsTurnedOff = true; }
    void TurnOnAds() { isAdsTurnedOff = false; }
    bool IsRewardedVideoReady() const { return isRewardedVideoReady; }

    // `callbackClosed` runs once: after the ad closed, or at once when none is shown. A request
    // made while an interstitial is on screen is dropped and never calls back.
    void ShowInterstitial(std::function<void()> callbackClosed);
    // With an ad ready: closed, then rewarded(earned) once it is over. Otherwise only closed,
    // at once. A request while a rewarded ad shows is dropped.
    void ShowRewardedVideo(std::function<void(bool)> rewardedCallback, std::function<void()> closedCallback);

    // Callbacks are equal by receiver and name; registering an equal one twice keeps one.
    void RegisterRewardedLoadedCallback(const void* receiver, std::string_view name, std::function<void()> callback);
    void UnRegisterRewardedLoadedCallback(const void* receiver, std::string_view name);

    // Requests made when no application object exists go through a detached front that
    // behaves as one that was never set up.
    static MaxMediation& Front();

protected:
    // Decides whether the mediation shows an interstitial now; none while nothing is set up.
    virtual bool TryShowInterstitial(std::function<void()>& callbackClosed) { return false; }
    virtual bool TryShowRewarded(std::function<void(bool)>& rewarded, std::function<void()>& closed) {
        return false;
    }

private:
    std::vector<std::pair<const void*, std::string>> registeredLoaded_;
};

}  // namespace Korvane
