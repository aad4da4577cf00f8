#pragma once
// The game's single front to the ad mediation SDK: a banner at the bottom of the screen,
// interstitials between levels no more often than the configured interval, and rewarded ads
// that let the player skip a level. Failed loads are retried with the configured delays; every
// ad event goes to tracking, each paid impression to the backend, and the revenue is summed in
// the offline store ("MAX_LTV", written at each impression, so a killed process loses none).
//
// Until the mediation is set up every request completes at once, so the game plays the same
// with ads absent, switched off or not initialised. Whatever the SDK does or fails to do, every
// flow ends: a load, a show or an ad on screen that never calls back is given up after a
// time-out, as if it had failed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"
#include "game/events/EventChannels.h"
#include "game/korvane/Records.h"

namespace Engine {
class AdMediationSdk;
struct AdInfo;
}  // namespace Engine

namespace Korvane {

class MaxMediation : public Engine::SingletonPersistent<MaxMediation> {
public:
    static constexpr double DELAY_AFTER_INTERRUPT_TIMER = 3.0;
    // Real seconds an SDK may stay silent before the game stops waiting for it.
    static constexpr double LOAD_TIMEOUT = 30.0;
    static constexpr double DISPLAY_TIMEOUT = 5.0;  // from the show to "displayed"
    static constexpr double ON_SCREEN_TIMEOUT = 180.0;  // from "displayed" to "hidden"
    static constexpr double REWARD_WAIT = 3.0;       // game seconds after closing

    // Settings made in the scene.
    std::shared_ptr<Events::BoolEvent> LoadingEvent;  // true when a rewarded ad starts, false when its flow ends
    // True when an interstitial or a rewarded ad starts to cover the game, false once it is gone
    // (closed, failed or given up): the game's music waits under it.
    std::shared_ptr<Events::BoolEvent> FullScreenAdEvent;
    Engine::Color bannerBackground{0.88235295f, 0.88235295f, 0.88235295f, 0};
    std::vector<std::string> androidBannerAdUnit, androidInterstitialAdUnit, androidRVAdUnit;
    std::vector<std::string> iOSBannerAdUnit, iOSInterstitialAdUnit, iOSRVAdUnit;

    SDK::AdsFrequencyDef AdsFrequency;
    std::vector<std::string> _bannerAdUnits, _interstitialAdUnits, _rewardedVideoAdUnits;
    std::string _loadedBannerAdUnit, _loadedInterstitialAdUnit, _loadedRVAdUnit;

    bool isInitialize = false;
    bool isAdsTurnedOff = false;
    bool isAppPaused = false;

    bool shouldShowBanner = false, isBannerLoaded = false, isBannerSetup = false;
    double BannerLoadTime = 0;  // game seconds of the banner setup
    int bannerRetryCount = 0;
    Engine::RoutineHandle delayShowBanner;

    std::function<void()> InterstitialClosedCallback;
    double InterSeenTime = 0;  // game seconds of the setup or the end of the last interstitial
    bool isInterstitialSetup = false, isInterstitialLoaded = false, isShowingInterstitial = false;
    int interstitalRetryCount = 0;
    Engine::RoutineHandle waitingInterstitial;
    bool isShowVideoRewarded = false;  // a rewarded ad was displayed since the last interstitial request

    int rvRetryCount = 0;
    bool isRewardedVideoSetup = false, isRewardedVideoReady = false, isRewardedVideoShowing = false;
    bool isRewardedCallbackReturn = false, isRewardedFailedToDisplay = false;
    // Called in registration order whenever a rewarded ad has loaded.
    Engine::Event<> rewardedVideoLoadedCallback;
    std::function<void(bool)> RewardedVideoStatusChange;
    std::function<void(bool)> rewardedVideoCallback;
    std::function<void()> rewardedVideoClosedCallback;
    Engine::RoutineHandle waitingRewardedVideo;

    std::string userId;

    bool IsInitialized() const { return isInitialize; }
    void Initialize(const std::string& sdkKey);
    void SetUserID(const std::string& kvUid);
    // Absent: nothing changes. Zero retries and delays are taken as 3, 2 and 2.
    void SetAdsFrequency(const SDK::AdsFrequencyDef* def);
    void SetAdsFrequency(const SDK::AdsFrequencyDef& def) { SetAdsFrequency(&def); }
    void TurnOffAds();
    void TurnOnAds();
    void ShowBanner();
    void HideBanner();
    bool IsRewardedVideoReady() const { return isRewardedVideoReady; }
    bool IsFullScreenAdShowing() const { return covering_; }

    // `callbackClosed` runs once: after the ad closed, or at once when none is shown. A request
    // made while an interstitial is on screen is dropped and never calls back.
    void ShowInterstitial(std::function<void()> callbackClosed);
    // With an ad ready: closed, then rewarded(earned) once it is over. Otherwise only closed,
    // at once. A request while a rewarded ad shows is dropped.
    void ShowRewardedVideo(std::function<void(bool)> rewardedCallback, std::function<void()> closedCallback);

    // Callbacks are equal by receiver and name; registering an equal one twice keeps one.
    void RegisterRewardedLoadedCallback(const void* receiver, std::string_view name, std::function<void()> callback);
    void UnRegisterRewardedLoadedCallback(const void* receiver, std::string_view name);

    static float GetMaxLTV();
    static void AddMaxLTV(double value);

    // Whether the minimum interval since the last interstitial has passed.
    bool IsFrequencyReached() const;
    // The retry delay after a failed load, counting the failure (banner rules or the others').
    int NextBannerRetryDelay();
    int NextRetryDelay(int& retryCount);

    // Requests made when no application object exists go through a detached front that
    // behaves as one that was never set up.
    static MaxMediation& Front();

    void OnImpressionTrackedEvent(const std::string& adUnitId, const Engine::AdInfo* adInfo);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::AdMediationSdk& Sdk() const;
    void Subscribe();
    void Unsubscribe();
    void OnSdkInitialized();
    void OnApplicationPause(bool paused);
    static void SendEvent(const char* name);
    double Now() const;
    double RealNow() const;

    void SetupBanner();
    void LoadBanner();
    Engine::Routine DelayShowBanner(double seconds);
    Engine::Routine RetryBanner(int seconds);

    void SetupInterstitial();
    void LoadInterstitial();
    Engine::Routine RetryInterstitial(int seconds);
    Engine::Routine WaitInterstitialClosed();

    void SetupRewardedVideo();
    void LoadRewardedVideo();
    Engine::Routine DelayedLoadRewardedVideo(double seconds);
    Engine::Routine WaitRewardedClosed();

    void OnBannerLoaded(std::string unit);
    void OnBannerLoadFailed(std::string unit, int code);
    void OnBannerClicked(std::string unit);
    void OnBannerRevenue(std::string unit, Engine::AdInfo info);
    void OnInterstitialLoaded(std::string unit);
    void OnInterstitialLoadFailed(std::string unit, int code);
    void OnInterstitialDisplayed(std::string unit);
    void OnInterstitialDisplayFailed(std::string unit, int code);
    void OnInterstitialClicked(std::string unit);
    void OnInterstitialHidden(std::string unit);
    void OnInterstitialRevenue(std::string unit, Engine::AdInfo info);
    void OnRewardedLoaded(std::string unit);
    void OnRewardedLoadFailed(std::string unit, int code);
    void OnRewardedDisplayed(std::string unit);
    void OnRewardedDisplayFailed(std::string unit, int code);
    void OnRewardedClicked(std::string unit);
    void OnRewardedHidden(std::string unit);
    void OnRewardedReward(std::string unit);
    void OnRewardedRevenue(std::string unit, Engine::AdInfo info);

    // Says FullScreenAdEvent when whether an ad covers the game has changed.
    void UpdateCovering();

    static const std::string& First(const std::vector<std::string>& units);

    std::vector<std::pair<const void*, std::string>> registeredLoaded_;
    bool subscribed_ = false;
    bool detached_ = false;
    bool initRequested_ = false;
    // Time-outs of a silent SDK (real seconds; negative: nothing awaited).
    double interstitialLoadSince_ = -1, rewardedLoadSince_ = -1, bannerLoadSince_ = -1;
    double interstitialShownAt_ = -1, rewardedShownAt_ = -1;
    bool interstitialDisplayed_ = false, rewardedDisplayed_ = false;
    bool covering_ = false;
};

}  // namespace Korvane
