/*
 * Runs banner, interstitial and rewarded ads over an SDK that answers through notifications.
 * Initialize picks the ad units, subscribes and starts the SDK, whose answer sets up the three
 * kinds and requests their first loads. Notification handlers mostly record state in flags; after
 * a full-screen show, a routine watches those flags frame by frame, calls the caller back and
 * requests the next ad. Update pumps the SDK and sends time-outs through the same failure handlers
 * the SDK uses, so both cases end alike. Paid impressions finish in tracking and in a stored
 * revenue total.
 */
#include "game/ads/MaxMediation.h"

#include <algorithm>

#include "engine/ads/AdMediationSdk.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/scene/Registry.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/TrackingManager.h"

namespace Korvane {

namespace {
constexpr const char* TAG = "[Max Mediation]";
constexpr const char* TAG_BANNER = "[Max Mediation Banner]";
constexpr const char* TAG_INTERSTITIAL = "[Max Mediation Interstitial]";
constexpr const char* TAG_RV = "[Max Mediation RV]";

namespace Events {
// Tracking receives these strings as event names, so changing one starts a different event there.
constexpr const char* LOADED_BANNER = "loaded_banner";
constexpr const char* IMPRESSION_BANNER = "impression_banner";
constexpr const char* CLICKED_BANNER = "clicked_banner";
constexpr const char* LOADED_INTERSTITAL = "loaded_interstitial";
constexpr const char* IMPRESSION_INTERSTITIAL = "impression_interstitial";
constexpr const char* CLICKED_INTERSTITAL = "clicked_interstitial";
constexpr const char* CLOSED_INTERSTITIAL = "closed_interstitial";
constexpr const char* LOADED_REWARDED_VIDEO = "loaded_rewarded_video";
constexpr const char* IMPRESSION_REWARDED = "impression_rewarded_video";
constexpr const char* CLICKED_REWARDED_VIDEO = "clicked_rewarded_video";
constexpr const char* CLOSED_REWARDED_VIDEO = "closed_rewarded_video";
constexpr const char* REWARD_RECEIVED = "video_reward_received";
}  // namespace Events
}  // namespace

Engine::AdMediationSdk& MaxMediation::Sdk() const { return Engine::AdMediationSdk::Current(); }

const std::string& MaxMediation::First(const std::vector<std::string>& units) {
    // The function returns a reference, so the empty answer needs storage that outlives the call.
    static const std::string none;
    return units.empty() ? none : units.front();
}

double MaxMediation::Now() const { return world().time().time; }
// Time-out stamps, BannerLoadTime and InterSeenTime are all taken from this clock, so they may be
// compared only with it and not with Now.
double MaxMediation::RealNow() const { return world().time().unscaledTime; }

void MaxMediation::SendEvent(const char* name) {
    // Without a tracking manager the event is dropped, and ads go on working.
    if (auto* tracking = SDK::TrackingManager::Instance()) tracking->SendEvent(name);
}

void MaxMediation::Awake() {
    // An object that does not win the singleton claim never listens for pauses, so one application
    // pause is handled once.
    if (!ClaimSingleton()) return;
    Engine::Application::OnPause().Add(this, &MaxMediation::OnApplicationPause);
}

void MaxMediation::OnDestroy() {
    // The handlers are bound to this object, so they have to go before it does. Unsubscribe does
    // nothing if Initialize was never reached.
    Engine::Application::OnPause().Remove(this, &MaxMediation::OnApplicationPause);
    Unsubscribe();
}

void MaxMediation::Update() {
    // Until Initialize has asked for the SDK there is nothing to pump and no load to time out.
    if (!initRequested_) return;
    // Pumped before the checks below, so an answer handed over in this frame clears its stamp
    // before it can be judged late.
    Sdk().Pump(RealNow());
    const double now = RealNow();
    // A silent SDK is given up on as if it had failed, so every flow ends.
    if (interstitialLoadSince_ >= 0 && now - interstitialLoadSince_ > LOAD_TIMEOUT) {
        Logger::Error("An interstitial load never answered; trying again", TAG_INTERSTITIAL);
        // The handler sets the stamp back to -1, so one silent load is reported once, and it also
        // schedules the retry. A load requested at second 10 is given up just after second 40.
        OnInterstitialLoadFailed(First(_interstitialAdUnits), Engine::AdError::noFill);
    }
    if (rewardedLoadSince_ >= 0 && now - rewardedLoadSince_ > LOAD_TIMEOUT) {
        Logger::Error("A rewarded load never answered; trying again", TAG_RV);
        OnRewardedLoadFailed(First(_rewardedVideoAdUnits), Engine::AdError::noFill);
    }
    if (bannerLoadSince_ >= 0 && now - bannerLoadSince_ > LOAD_TIMEOUT) {
        Logger::Error("A banner load never answered; trying again", TAG_BANNER);
        OnBannerLoadFailed(First(_bannerAdUnits), Engine::AdError::noFill);
    }
    if (isShowingInterstitial && interstitialShownAt_ >= 0) {
        // The stamp restarts when the ad reports being displayed, so the two limits run one after
        // the other. Shown at 100 and displayed at 103, an ad has until 283 to close; without the
        // displayed report it is given up just after 105.
        double limit = interstitialDisplayed_ ? ON_SCREEN_TIMEOUT : DISPLAY_TIMEOUT;
        if (now - interstitialShownAt_ > limit) {
            Logger::Error(interstitialDisplayed_ ? "The interstitial never reported closing; going on"
                                                 : "The interstitial never appeared; going on",
                          TAG_INTERSTITIAL);
            // Clearing the showing flag in this handler is what releases WaitInterstitialClosed,
            // which then runs the caller's callback.
            OnInterstitialDisplayFailed(First(_interstitialAdUnits), Engine::AdError::displayFailed);
        }
    }
    if (isRewardedVideoShowing && rewardedShownAt_ >= 0) {
        double limit = rewardedDisplayed_ ? ON_SCREEN_TIMEOUT : DISPLAY_TIMEOUT;
        if (now - rewardedShownAt_ > limit) {
            Logger::Error(rewardedDisplayed_ ? "The rewarded ad never reported closing; going on"
                                             : "The rewarded ad never appeared; going on",
                          TAG_RV);
            // Besides releasing the wait, this marks the ad as failed, so the caller is told the
            // reward was not earned.
            OnRewardedDisplayFailed(First(_rewardedVideoAdUnits), Engine::AdError::displayFailed);
        }
    }
}

void MaxMediation::Subscribe() {
    // A second Initialize would otherwise add each handler again and have every notification
    // handled twice.
    if (subscribed_) return;
    subscribed_ = true;
    auto& sdk = Sdk();
    sdk.OnSdkInitialized.Add(this, &MaxMediation::OnSdkInitialized);
    sdk.banner.OnAdLoaded.Add(this, &MaxMediation::OnBannerLoaded);
    sdk.banner.OnAdLoadFailed.Add(this, &MaxMediation::OnBannerLoadFailed);
    sdk.banner.OnAdClicked.Add(this, &MaxMediation::OnBannerClicked);
    sdk.banner.OnAdRevenuePaid.Add(this, &MaxMediation::OnBannerRevenue);
    sdk.interstitial.OnAdLoaded.Add(this, &MaxMediation::OnInterstitialLoaded);
    sdk.interstitial.OnAdLoadFailed.Add(this, &MaxMediation::OnInterstitialLoadFailed);
    sdk.interstitial.OnAdDisplayed.Add(this, &MaxMediation::OnInterstitialDisplayed);
    sdk.interstitial.OnAdDisplayFailed.Add(this, &MaxMediation::OnInterstitialDisplayFailed);
    sdk.interstitial.OnAdClicked.Add(this, &MaxMediation::OnInterstitialClicked);
    sdk.interstitial.OnAdHidden.Add(this, &MaxMediation::OnInterstitialHidden);
    sdk.interstitial.OnAdRevenuePaid.Add(this, &MaxMediation::OnInterstitialRevenue);
    sdk.rewarded.OnAdLoaded.Add(this, &MaxMediation::OnRewardedLoaded);
    sdk.rewarded.OnAdLoadFailed.Add(this, &MaxMediation::OnRewardedLoadFailed);
    sdk.rewarded.OnAdDisplayed.Add(this, &MaxMediation::OnRewardedDisplayed);
    sdk.rewarded.OnAdDisplayFailed.Add(this, &MaxMediation::OnRewardedDisplayFailed);
    sdk.rewarded.OnAdClicked.Add(this, &MaxMediation::OnRewardedClicked);
    sdk.rewarded.OnAdHidden.Add(this, &MaxMediation::OnRewardedHidden);
    sdk.rewarded.OnAdReceivedReward.Add(this, &MaxMediation::OnRewardedReward);
    sdk.rewarded.OnAdRevenuePaid.Add(this, &MaxMediation::OnRewardedRevenue);
}

void MaxMediation::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    auto& sdk = Sdk();
    sdk.OnSdkInitialized.RemoveReceiver(this);
    // Removal goes by receiver, so one loop serves all three kinds, even though the banner has no
    // displayed, hidden or reward handler here.
    for (Engine::AdNotifications* n : {&sdk.banner, &sdk.interstitial, &sdk.rewarded}) {
        n->OnAdLoaded.RemoveReceiver(this);
        n->OnAdLoadFailed.RemoveReceiver(this);
        n->OnAdDisplayed.RemoveReceiver(this);
        n->OnAdDisplayFailed.RemoveReceiver(this);
        n->OnAdClicked.RemoveReceiver(this);
        n->OnAdHidden.RemoveReceiver(this);
        n->OnAdRevenuePaid.RemoveReceiver(this);
        n->OnAdReceivedReward.RemoveReceiver(this);
    }
}

// ---- set-up -------------------------------------------------------------------------------

void MaxMediation::Initialize(const std::string& sdkKey) {
    // Later code reads only these three working lists, so changing the scene's lists has no effect
    // until Initialize runs again.
    _bannerAdUnits = androidBannerAdUnit;
    _interstitialAdUnits = androidInterstitialAdUnit;
    _rewardedVideoAdUnits = androidRVAdUnit;
    if (detached_) return;  // answers as an absent mediation, for ever
    initRequested_ = true;
    // Subscribed before the SDK starts, so a notification raised during InitializeSdk is not
    // missed. The key must also be set before that call.
    Subscribe();
    Sdk().SetSdkKey(sdkKey);
    Sdk().InitializeSdk();
    // An SDK that is already running may not announce itself again, so its handler is called
    // directly; the isInitialize guard makes a second announcement harmless.
    if (Sdk().IsInitialized()) OnSdkInitialized();
}

void MaxMediation::OnSdkInitialized() {
    if (isInitialize) return;
    Engine::Log::Info("Ad mediation SDK initialised");
    SetupBanner();
    SetupInterstitial();
    SetupRewardedVideo();
    // Set only after all three set-ups, because ShowInterstitial takes this flag as leave to use
    // the SDK.
    isInitialize = true;
}

void MaxMediation::SetUserID(const std::string& kvUid) {
    userId = kvUid;
    if (initRequested_) Sdk().SetUserId(kvUid);
}

void MaxMediation::SetAdsFrequency(const SDK::AdsFrequencyDef* def) {
    if (!def) return;
    AdsFrequency = *def;
    // Only these three are replaced when zero. The interstitial interval and the two load delays
    // keep a zero, which there means no waiting.
    if (AdsFrequency.NumOfRetry == 0) AdsFrequency.NumOfRetry = 3;
    if (AdsFrequency.WaitingTime == 0) AdsFrequency.WaitingTime = 2;
    if (AdsFrequency.RetryTime == 0) AdsFrequency.RetryTime = 2;
}

int MaxMediation::NextBannerRetryDelay() {
    ++bannerRetryCount;
    // The comparison is strict, so the last of NumOfRetry failures gets the long wait. With 3
    // retries, RetryTime 2 and WaitingTime 10 the delays run 2, 2, 10, then start over.
    if (bannerRetryCount < AdsFrequency.NumOfRetry) return AdsFrequency.RetryTime;
    bannerRetryCount = 0;
    return AdsFrequency.WaitingTime;
}

int MaxMediation::NextRetryDelay(int& retryCount) {
    ++retryCount;
    // Here the limit itself still counts as a quick retry: the same settings give 2, 2, 2, 10. The
    // caller passes its own counter, so interstitial and rewarded failures are counted apart.
    if (retryCount <= AdsFrequency.NumOfRetry) return AdsFrequency.RetryTime;
    retryCount = 0;
    return AdsFrequency.WaitingTime;
}

void MaxMediation::OnApplicationPause(bool paused) {
    // Recorded even when no banner is wanted, since the delayed rewarded load reads it too. It
    // must also change before ShowBanner, which shows nothing while it is set.
    isAppPaused = paused;
    if (!shouldShowBanner || !initRequested_) return;
    // Goes to the SDK directly because the HideBanner method would clear shouldShowBanner, and the
    // banner would not come back on resuming.
    if (paused) Sdk().HideBanner(First(_bannerAdUnits));
    else ShowBanner();
}

// ---- banner -------------------------------------------------------------------------------

void MaxMediation::SetupBanner() {
    if (isBannerSetup) return;
    isBannerSetup = true;
    // The delay before the first show counts from this moment, not from when the banner finishes
    // loading.
    BannerLoadTime = RealNow();
    // With ads off the load is left to TurnOnAds, which sees that set-up is done and no load is
    // pending.
    if (!isAdsTurnedOff) LoadBanner();
}

void MaxMediation::LoadBanner() {
    const std::string& unit = First(_bannerAdUnits);
    if (unit.empty()) {
        Logger::Error("No banner ad unit is set; no banner is loaded", TAG_BANNER);
        return;
    }
    // Stamped before the request: if the SDK answers within the call, the handler's -1 must be the
    // last value written, or a finished load would later time out. The other two loads keep the
    // same order.
    bannerLoadSince_ = RealNow();
    Sdk().CreateBanner(unit);
    Sdk().SetBannerBackgroundColor(unit, {bannerBackground.r, bannerBackground.g, bannerBackground.b, bannerBackground.a});
}

void MaxMediation::OnBannerLoaded(std::string unit) {
    bannerLoadSince_ = -1;
    Logger::Info("Banner Load", TAG);
    SendEvent(Events::LOADED_BANNER);
    isBannerLoaded = true;
    // The SDK may report no unit; the first configured one is then used to show and hide the
    // banner.
    _loadedBannerAdUnit = unit.empty() ? First(_bannerAdUnits) : unit;
    // Hidden explicitly when it is not wanted or the application is paused; otherwise ShowBanner
    // decides, as the start-up delay may still be running.
    if (!shouldShowBanner || isAppPaused) Sdk().HideBanner(_loadedBannerAdUnit);
    else ShowBanner();
}

void MaxMediation::OnBannerLoadFailed(std::string unit, int code) {
    bannerLoadSince_ = -1;
    Logger::Error("Failed to load with error code: " + std::to_string(code), TAG_BANNER);
    StartRoutine(RetryBanner(NextBannerRetryDelay()));
}

Engine::Routine MaxMediation::RetryBanner(int seconds) {
    co_await Engine::WaitForSeconds(seconds);
    LoadBanner();
}

void MaxMediation::OnBannerClicked(std::string) {
    Logger::Info("Banner Clicked", TAG);
    SendEvent(Events::CLICKED_BANNER);
}

void MaxMediation::OnBannerRevenue(std::string unit, Engine::AdInfo info) {
    Logger::Info("Banner OnAdRevenuePaidEvent", TAG);
    OnImpressionTrackedEvent(unit, &info);
}

void MaxMediation::ShowBanner() {
    if (detached_) return;
    // While a delayed show is pending a further request adds nothing, so only one delay runs at a
    // time.
    if (isAdsTurnedOff || world().routines().IsRunning(delayShowBanner)) return;
    if (isBannerLoaded && !isAppPaused) {
        double e = RealNow() - BannerLoadTime;
        if (e > AdsFrequency.DelayLoadBanner) {
            Sdk().ShowBanner(_loadedBannerAdUnit);
        } else {
            // Dropping the fraction of the elapsed time makes the wait reach the limit rather than
            // fall short. With a delay of 10 and 4.7 seconds gone it waits 6, so the next check
            // sees about 10.7 and shows the banner.
            delayShowBanner = StartRoutine(DelayShowBanner(AdsFrequency.DelayLoadBanner - static_cast<int>(e)));
        }
    }
    // Remembered even if the banner is not loaded or the application is paused; OnBannerLoaded or
    // the resume then shows it.
    shouldShowBanner = true;
}

Engine::Routine MaxMediation::DelayShowBanner(double seconds) {
    co_await Engine::WaitForSeconds(seconds);
    // This routine is still running here, so without clearing the handle ShowBanner would find a
    // delayed show pending and return at once.
    delayShowBanner = {};
    ShowBanner();
}

void MaxMediation::HideBanner() {
    shouldShowBanner = false;
    if (initRequested_ && !_loadedBannerAdUnit.empty()) Sdk().HideBanner(_loadedBannerAdUnit);
}

void MaxMediation::TurnOffAds() {
    if (initRequested_ && !First(_bannerAdUnits).empty()) Sdk().HideBanner(First(_bannerAdUnits));
    // Stops banners and interstitials from being shown. Rewarded ads do not look at this flag and
    // stay available.
    isAdsTurnedOff = true;
}

// A loaded banner is shown. One that was set up but not loaded is requested now, unless a load is
// already out, which must not be doubled.
void MaxMediation::TurnOnAds() {
    isAdsTurnedOff = false;
    if (!initRequested_) return;
    if (isBannerLoaded) ShowBanner();
    else if (isBannerSetup && bannerLoadSince_ < 0) LoadBanner();
}

// ---- interstitial -------------------------------------------------------------------------

void MaxMediation::SetupInterstitial() {
    if (isInterstitialSetup) return;
    isInterstitialSetup = true;
    LoadInterstitial();
    // Counting from set-up makes the first interstitial wait the full interval too.
    InterSeenTime = RealNow();
}

void MaxMediation::LoadInterstitial() {
    // Several paths ask for a load, such as a retry and the end of a show. This check turns them
    // into one request, and none while an ad is ready.
    if (isInterstitialLoaded || interstitialLoadSince_ >= 0) return;
    const std::string& unit = First(_interstitialAdUnits);
    if (unit.empty()) {
        Logger::Error("No interstitial ad unit is set; no interstitial is loaded", TAG_INTERSTITIAL);
        return;
    }
    Logger::Info("[Max Mediation]Request Load Interstitial");
    interstitialLoadSince_ = RealNow();
    Sdk().LoadInterstitial(unit);
}

void MaxMediation::OnInterstitialLoaded(std::string unit) {
    interstitialLoadSince_ = -1;
    Logger::Info("Interstitial Loaded and Ready", TAG);
    SendEvent(Events::LOADED_INTERSTITAL);
    _loadedInterstitialAdUnit = unit.empty() ? First(_interstitialAdUnits) : unit;
    isInterstitialLoaded = true;
}

void MaxMediation::OnInterstitialLoadFailed(std::string unit, int code) {
    interstitialLoadSince_ = -1;
    Logger::Error("Failed to loaded with error code: " + std::to_string(code), TAG_INTERSTITIAL);
    // During a show the flag is only dropped: that ends WaitInterstitialClosed, which requests the
    // next ad itself, so a retry here would be a second one.
    if (isShowingInterstitial) {
        isShowingInterstitial = false;
        return;
    }
    StartRoutine(RetryInterstitial(NextRetryDelay(interstitalRetryCount)));
}

Engine::Routine MaxMediation::RetryInterstitial(int seconds) {
    co_await Engine::WaitForSeconds(seconds);
    LoadInterstitial();
}

void MaxMediation::OnInterstitialDisplayed(std::string) {
    interstitialDisplayed_ = true;
    interstitialShownAt_ = RealNow();
    Logger::Info("OnInterstitialDisplayedEvent", TAG);
    SendEvent(Events::IMPRESSION_INTERSTITIAL);
}

void MaxMediation::OnInterstitialDisplayFailed(std::string, int code) {
    Logger::Error("Failed to display with error code:" + std::to_string(code), TAG_INTERSTITIAL);
    // The caller's callback is not run here; WaitInterstitialClosed sees the flag fall and does
    // it, as it does after a normal close.
    isShowingInterstitial = false;
    interstitialShownAt_ = -1;
}

void MaxMediation::OnInterstitialClicked(std::string) {
    Logger::Info("Interstitial Clicked", TAG);
    SendEvent(Events::CLICKED_INTERSTITAL);
}

void MaxMediation::OnInterstitialHidden(std::string) {
    SendEvent(Events::CLOSED_INTERSTITIAL);
    Logger::Info("[Max Mediation]InterstitialAdClosed");
    isShowingInterstitial = false;
    interstitialShownAt_ = -1;
}

void MaxMediation::OnInterstitialRevenue(std::string unit, Engine::AdInfo info) {
    Logger::Info("Interstitial OnAdRevenuePaidEvent", TAG);
    OnImpressionTrackedEvent(unit, &info);
}

// The interval must be exceeded, not just met: with 30 seconds and a last ad at 100, a request at
// 130 is still too early.
bool MaxMediation::IsFrequencyReached() const { return RealNow() - InterSeenTime > AdsFrequency.Interstitial; }

void MaxMediation::ShowInterstitial(std::function<void()> callbackClosed) {
    if (isShowingInterstitial) return;
    if (!isAdsTurnedOff && isInitialize) {
        // A rewarded ad displayed since the last request takes this interstitial's turn. The flag
        // is used up, the callback runs at once, and the next request may show an ad again.
        if (isShowVideoRewarded) {
            isShowVideoRewarded = false;
        } else if (isInterstitialLoaded && Sdk().IsInterstitialReady(_loadedInterstitialAdUnit) &&
                   IsFrequencyReached()) {
            // The loaded ad is spent by this show, and clearing the flag is also what later lets
            // LoadInterstitial request another.
            isInterstitialLoaded = false;
            interstitalRetryCount = 0;
            InterstitialClosedCallback = std::move(callbackClosed);
            interstitialDisplayed_ = false;
            interstitialShownAt_ = RealNow();
            // All show state is set before the SDK is called, so a failure reported within that
            // call is not overwritten and the wait below ends at its first test.
            isShowingInterstitial = true;
            UpdateCovering();
            Sdk().ShowInterstitial(_loadedInterstitialAdUnit);
            // Two waiting routines would take their callback from the same member, so an older one
            // is stopped first.
            if (waitingInterstitial.id) world().routines().Stop(waitingInterstitial);
            waitingInterstitial = StartRoutine(WaitInterstitialClosed());
            return;
        }
    }
    // Every request that shows no ad ends here: ads off, not initialised, not loaded, too early or
    // a turn given up to a rewarded ad.
    if (callbackClosed) callbackClosed();
}

void MaxMediation::UpdateCovering() {
    const bool covering = isShowingInterstitial || isRewardedVideoShowing;
    if (covering == covering_) return;
    // Stored before the event is raised, so a listener that asks IsFullScreenAdShowing gets the
    // new answer. If one kind closes while the other still shows, nothing changed and nothing is
    // raised.
    covering_ = covering;
    if (FullScreenAdEvent) FullScreenAdEvent->Raise(covering);
}

Engine::Routine MaxMediation::WaitInterstitialClosed() {
    while (isShowingInterstitial) co_await Engine::NextFrame();
    // The event goes out before the callback, so listeners know the game is uncovered by the time
    // the caller carries on.
    UpdateCovering();
    // Forgotten before it runs: a callback that asks for the next ad gets a clean slate.
    auto closed = std::move(InterstitialClosedCallback);
    // A moved-from std::function may still hold something, so it is emptied explicitly.
    InterstitialClosedCallback = nullptr;
    if (closed) closed();
    // Taken when the ad is over, so its time on screen does not count towards the interval before
    // the next one.
    InterSeenTime = RealNow();
    LoadInterstitial();
    waitingInterstitial = {};
}

// ---- rewarded -----------------------------------------------------------------------------

void MaxMediation::SetupRewardedVideo() {
    if (isRewardedVideoSetup) return;
    isRewardedVideoSetup = true;
    LoadRewardedVideo();
    // The load above usually makes this one redundant, and LoadRewardedVideo then drops it; it
    // requests again only if no ad is loading, ready or showing by then.
    if (AdsFrequency.DelayLoadRV != 0) StartRoutine(DelayedLoadRewardedVideo(AdsFrequency.DelayLoadRV));
    else LoadRewardedVideo();
}

void MaxMediation::LoadRewardedVideo() {
    const std::string& unit = First(_rewardedVideoAdUnits);
    if (unit.empty()) {
        Logger::Error("No rewarded ad unit is set; no rewarded ad is loaded", TAG_RV);
        return;
    }
    // One load at a time: a second request while one is out would only be answered twice.
    if (rewardedLoadSince_ >= 0 || isRewardedVideoReady || isRewardedVideoShowing) return;
    rewardedLoadSince_ = RealNow();
    Sdk().LoadRewardedAd(unit);
}

Engine::Routine MaxMediation::DelayedLoadRewardedVideo(double seconds) {
    co_await Engine::WaitForSeconds(seconds);
    // Looks only at a pause in force when the delay ends. The load then waits for the resume plus
    // 3 more seconds; a pause that began and ended during the delay adds nothing.
    bool wasPaused = isAppPaused;
    while (isAppPaused) co_await Engine::NextFrame();
    if (wasPaused) co_await Engine::WaitForSeconds(DELAY_AFTER_INTERRUPT_TIMER);
    LoadRewardedVideo();
}

void MaxMediation::OnRewardedLoaded(std::string unit) {
    rewardedLoadSince_ = -1;
    _loadedRVAdUnit = unit.empty() ? First(_rewardedVideoAdUnits) : unit;
    // The unit and this flag are set before the callbacks, so a listener that shows the ad right
    // away finds it ready.
    isRewardedVideoReady = true;
    Logger::Info("RewardedVideoAdLoaded : " + unit, TAG);
    SendEvent(Events::LOADED_REWARDED_VIDEO);
    rewardedVideoLoadedCallback.Raise();
    if (RewardedVideoStatusChange) RewardedVideoStatusChange(true);
}

void MaxMediation::OnRewardedLoadFailed(std::string, int code) {
    rewardedLoadSince_ = -1;
    Logger::Error("Failed to loaded with error code: " + std::to_string(code), TAG_RV);
    // Uses the delayed load rather than a plain retry, so no request goes out while the
    // application is paused.
    StartRoutine(DelayedLoadRewardedVideo(NextRetryDelay(rvRetryCount)));
}

void MaxMediation::OnRewardedDisplayed(std::string) {
    rewardedDisplayed_ = true;
    rewardedShownAt_ = RealNow();
    // Set on display, not on request, so a rewarded ad that failed to appear does not cost the
    // next interstitial its turn.
    isShowVideoRewarded = true;
    Logger::Info("Rewarded Video Showed", TAG);
    SendEvent(Events::IMPRESSION_REWARDED);
}

void MaxMediation::OnRewardedDisplayFailed(std::string, int code) {
    Logger::Important("RewardedVideoAdShowFailed: " + std::to_string(code), TAG);
    // Ends the wait for a reward as well: WaitRewardedClosed skips its waiting time and reports
    // the ad as not earned.
    isRewardedFailedToDisplay = true;
    isRewardedVideoShowing = false;
    rewardedShownAt_ = -1;
}

void MaxMediation::OnRewardedClicked(std::string) {
    Logger::Info("Rewarded Video Clicked", TAG);
    SendEvent(Events::CLICKED_REWARDED_VIDEO);
}

void MaxMediation::OnRewardedHidden(std::string) {
    Logger::Info("RewardedVideoAdClosed", TAG);
    SendEvent(Events::CLOSED_REWARDED_VIDEO);
    // Only the ad's disappearance is recorded; the reward may be reported before or after it, and
    // WaitRewardedClosed handles both orders.
    isRewardedVideoShowing = false;
    rewardedShownAt_ = -1;
}

void MaxMediation::OnRewardedReward(std::string unit) {
    SendEvent(Events::REWARD_RECEIVED);
    Logger::Info("RewardedVideoAdRewarded : " + unit, TAG);
    isRewardedCallbackReturn = true;
}

void MaxMediation::OnRewardedRevenue(std::string unit, Engine::AdInfo info) {
    Logger::Info("Rewarded Video OnAdRevenuePaidEvent", TAG);
    OnImpressionTrackedEvent(unit, &info);
}

void MaxMediation::ShowRewardedVideo(std::function<void(bool)> rewardedCallback, std::function<void()> closedCallback) {
    if (isRewardedVideoShowing) return;
    if (isRewardedVideoReady) {
        isRewardedVideoReady = false;
        // Stays true beyond the closing of the ad, until the wait for the reward is over.
        if (LoadingEvent) LoadingEvent->Raise(true);
        rewardedVideoCallback = std::move(rewardedCallback);
        rewardedVideoClosedCallback = std::move(closedCallback);
        isRewardedVideoShowing = true;
        // Results of the previous ad are cleared before the SDK call; a leftover reward flag would
        // make this ad count as earned without being watched.
        isRewardedCallbackReturn = false;
        isRewardedFailedToDisplay = false;
        rewardedDisplayed_ = false;
        rewardedShownAt_ = RealNow();
        UpdateCovering();
        if (initRequested_) Sdk().ShowRewardedAd(_loadedRVAdUnit);
        if (waitingRewardedVideo.id) world().routines().Stop(waitingRewardedVideo);
        waitingRewardedVideo = StartRoutine(WaitRewardedClosed());
        return;
    }
    if (closedCallback) closedCallback();
}

Engine::Routine MaxMediation::WaitRewardedClosed() {
    while (isRewardedVideoShowing) co_await Engine::NextFrame();
    UpdateCovering();
    auto closed = std::move(rewardedVideoClosedCallback);
    rewardedVideoClosedCallback = nullptr;
    // The closed callback runs before the reward is known, so it must not depend on the outcome.
    if (closed) closed();
    double ticker = 0;
    // A reward reported before closing skips this loop. Otherwise frame times are added up, and
    // once they reach REWARD_WAIT the ad counts as not earned.
    while (!isRewardedCallbackReturn && !isRewardedFailedToDisplay) {
        co_await Engine::NextFrame();
        ticker += world().time().deltaTime;
        if (ticker >= REWARD_WAIT) isRewardedFailedToDisplay = true;
    }
    if (LoadingEvent) LoadingEvent->Raise(false);
    auto rewarded = std::move(rewardedVideoCallback);
    rewardedVideoCallback = nullptr;
    // Copied before the flags are reset and the callback runs, since the callback may start
    // another show that changes them.
    const bool earned = !isRewardedFailedToDisplay;
    // Cleared before the callback, so a show started from inside it does not stop this routine
    // while it is still running.
    waitingRewardedVideo = {};
    isRewardedFailedToDisplay = false;
    if (rewarded) rewarded(earned);
    LoadRewardedVideo();
}

void MaxMediation::RegisterRewardedLoadedCallback(const void* receiver, std::string_view name,
                                                  std::function<void()> callback) {
    auto key = std::make_pair(receiver, std::string(name));
    // The key leaves out the callback itself, so registering the same receiver and name with
    // another function keeps the first one.
    if (std::find(registeredLoaded_.begin(), registeredLoaded_.end(), key) != registeredLoaded_.end()) return;
    registeredLoaded_.push_back(key);
    rewardedVideoLoadedCallback.Add(receiver, name, std::move(callback));
}

void MaxMediation::UnRegisterRewardedLoadedCallback(const void* receiver, std::string_view name) {
    auto key = std::make_pair(receiver, std::string(name));
    auto it = std::find(registeredLoaded_.begin(), registeredLoaded_.end(), key);
    if (it == registeredLoaded_.end()) return;
    // The key list and the event change together; a key left behind would block a later
    // registration of the same callback.
    registeredLoaded_.erase(it);
    rewardedVideoLoadedCallback.Remove(receiver, name);
}

// ---- revenue ------------------------------------------------------------------------------

float MaxMediation::GetMaxLTV() { return OfflineData::GetFloat(SaveString::MAX_LTV, 0); }

void MaxMediation::AddMaxLTV(double value) {
    // Zero, negative and tiny amounts are ignored, which also spares a write to the store.
    if (value <= 0.00001) return;
    OfflineData::SetFloat(SaveString::MAX_LTV, static_cast<float>(GetMaxLTV() + value));
}

void MaxMediation::OnImpressionTrackedEvent(const std::string& adUnitId, const Engine::AdInfo* adInfo) {
    std::string kind;
    // Only the first unit of each list is recognised. An empty or different unit sends no
    // impression event and leaves the kind blank, but its revenue is still tracked and added.
    if (!adUnitId.empty() && adUnitId == First(_bannerAdUnits)) {
        SendEvent(Events::IMPRESSION_BANNER);
        kind = "banner";
    } else if (!adUnitId.empty() && adUnitId == First(_interstitialAdUnits)) {
        SendEvent(Events::IMPRESSION_INTERSTITIAL);
        kind = "interstitial";
    } else if (!adUnitId.empty() && adUnitId == First(_rewardedVideoAdUnits)) {
        SendEvent(Events::IMPRESSION_REWARDED);
        kind = "rewarded";
    }
    // Without ad details the impression event has been sent already, but there is no revenue to
    // report or add.
    if (!adInfo) return;
    // Offline, the three attempts could only fail (each with an error line); the revenue is
    // still counted below.
    auto* tracking = KorvaneSDK::IsInternetConnected() ? SDK::TrackingManager::Instance() : nullptr;
    if (tracking) {
        SDK::TrackingImpressionEvent e;
        e.adUnitId = adUnitId;
        e.adUnit = kind;
        e.revenue = adInfo->revenue;
        e.adNetwork = adInfo->networkName;
        e.placement = adInfo->networkPlacement;
        e.timestamp = static_cast<double>(Utils::GetTimeStamp());
        auto& device = SDK::DeviceInfo::Instance();
        e.advertisingId = device.AdvertisingID();
        e.userId = device.KVUID();
        e.bundleId = KorvaneSDK::PackageId();
        tracking->SendImpressionData(e);
    }
    AddMaxLTV(adInfo->revenue);
}

MaxMediation& MaxMediation::Front() {
    if (MaxMediation* m = Instance()) return *m;
    // Not a scene object: it only answers requests the way an absent mediation does.
    static MaxMediation detached;
    // Makes Initialize stop before it touches the SDK and ShowBanner return before it needs a
    // world, which this object is not part of. As nothing gets loaded, interstitial and rewarded
    // requests go straight to their closed callbacks.
    detached.detached_ = true;
    return detached;
}

}  // namespace Korvane

INKSTORY_COMPONENT(Korvane::MaxMediation, "MaxMediation") {
    using Korvane::MaxMediation;
    // Scene files refer to fields and operations by these strings, so renaming one breaks scenes
    // that use it. Only settings are listed; running state stays out of the scene.
    type.Field("LoadingEvent", &MaxMediation::LoadingEvent)
        .Field("FullScreenAdEvent", &MaxMediation::FullScreenAdEvent)
        .Field("bannerBackground", &MaxMediation::bannerBackground)
        .Field("androidBannerAdUnit", &MaxMediation::androidBannerAdUnit)
        .Field("androidInterstitialAdUnit", &MaxMediation::androidInterstitialAdUnit)
        .Field("androidRVAdUnit", &MaxMediation::androidRVAdUnit)
        .Field("iOSBannerAdUnit", &MaxMediation::iOSBannerAdUnit)
        .Field("iOSInterstitialAdUnit", &MaxMediation::iOSInterstitialAdUnit)
        .Field("iOSRVAdUnit", &MaxMediation::iOSRVAdUnit)
        .Operation("ShowBanner", &MaxMediation::ShowBanner)
        .Operation("HideBanner", &MaxMediation::HideBanner)
        .Operation("TurnOnAds", &MaxMediation::TurnOnAds)
        .Operation("TurnOffAds", &MaxMediation::TurnOffAds);
}
