#pragma once
// The ad mediation SDK the game links: one process-wide instance behind a small interface, so
// a phone build replaces the desktop stand-in (DesktopAdNetwork) with the real SDK and nothing
// above it changes.
//
// Every notification is raised from Pump (called once a frame by whoever owns the ads), never
// inside the call that caused it, as a real SDK posts its callbacks to the main thread. Each ad
// kind has its own set of notifications; the ad unit id comes first in each.
#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace Engine {

enum class AdKind { banner, interstitial, rewarded };
const char* AdKindName(AdKind kind);

// What a revenue notification carries.
struct AdInfo {
    std::string adUnitIdentifier;
    double revenue = 0;  // in US dollars, for this one impression
    std::string networkName;
    std::string networkPlacement;
};

// Error codes of load and display failures.
namespace AdError {
inline constexpr int noFill = 204;
inline constexpr int notReady = -24;
inline constexpr int displayFailed = -23;
inline constexpr int noConnection = -1009;
}  // namespace AdError

struct AdNotifications {
    Event<std::string> OnAdLoaded;
    Event<std::string, int> OnAdLoadFailed;
    Event<std::string> OnAdDisplayed;
    Event<std::string, int> OnAdDisplayFailed;
    Event<std::string> OnAdClicked;
    Event<std::string> OnAdHidden;
    Event<std::string, AdInfo> OnAdRevenuePaid;
    Event<std::string> OnAdReceivedReward;  // rewarded ads only
};

struct AdColor {
    float r = 0, g = 0, b = 0, a = 0;
};

class AdMediationSdk {
public:
    virtual ~AdMediationSdk() = default;

    // The key identifies the app to the network; it is a build setting and is never logged.
    virtual void SetSdkKey(const std::string& key) = 0;
    // OnSdkInitialized is raised once the SDK is ready (from a later Pump).
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetUserId(const std::string& userId) = 0;

    // Creating a banner starts loading it; it stays hidden until shown.
    virtual void CreateBanner(const std::string& adUnit) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnit, AdColor color) = 0;
    virtual void ShowBanner(const std::string& adUnit) = 0;
    virtual void HideBanner(const std::string& adUnit) = 0;

    virtual void LoadInterstitial(const std::string& adUnit) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnit) const = 0;
    virtual void ShowInterstitial(const std::string& adUnit) = 0;

    virtual void LoadRewardedAd(const std::string& adUnit) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnit) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnit) = 0;

    // Delivers pending notifications and advances what runs on the clock; `now` is real
    // seconds (the frame loop's unscaled time, virtual in a headless run).
    virtual void Pump(double now) {}
    // A full-screen ad covers the app and takes its Back key.
    virtual bool FullscreenAdOnScreen() const { return false; }

    Event<> OnSdkInitialized;
    AdNotifications banner, interstitial, rewarded;
    AdNotifications& Of(AdKind kind);

    static AdMediationSdk& Current();
    // Replaces the SDK (null: a fresh desktop stand-in) and returns the previous one.
    static std::unique_ptr<AdMediationSdk> Install(std::unique_ptr<AdMediationSdk> sdk);
};

}  // namespace Engine
