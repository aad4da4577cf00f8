#pragma once
// The desktop's ad network: a stand-in for the mediation SDK that fills every request with the
// game's own house ads, shown as real screens in the window (a template from the content
// folder per kind, driven through AdScreenView), so every ad flow can be tried by a person and
// by tests. It can be told to misbehave per ad kind, the ways a real network does.
//
// Full-screen ads cover the app as a phone's ad activity does: game time stops while one shows
// (the time scale is put back when it closes) and the countdown runs on real time. Without a
// screen template, or outside a World, a full-screen ad plays unseen for its length and closes
// itself, watched to the end.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ads/AdMediationSdk.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace Engine {

class AdScreenView;

enum class AdFault {
    none,
    failLoad,     // every load answers "no fill"
    failDisplay,  // loads, but showing fails
    silent,       // loads and shows never call back at all
    closeEarly,   // the ad closes itself soon after it appears, before the reward
    noReward,     // a rewarded ad watched to the end never grants its reward
};
const char* AdFaultName(AdFault fault);
// By name, in any case; false for an unknown name.
bool ParseAdFault(const std::string& name, AdFault& out);
bool ParseAdKind(const std::string& name, AdKind& out);

struct DesktopAdSettings {
    double initSeconds = 0.3;
    double loadSeconds = 0.5;
    double interstitialSeconds = 5;  // until the close button appears
    double rewardedSeconds = 15;     // until the reward is earned
    double closeEarlySeconds = 1.5;
    // What one impression earns, in US dollars.
    double bannerRevenue = 0.0004;
    double interstitialRevenue = 0.012;
    double rewardedRevenue = 0.025;
    std::string networkName = "House";
    // Content paths of the screens; empty: the kind plays unseen.
    std::string interstitialScreen, rewardedScreen, bannerScreen;
    // Headless with nobody to press close: a shown full-screen ad also closes itself this many
    // seconds after it may be closed (0: it waits for the close button).
    double closeUnattendedAfter = 0;
    std::array<AdFault, 3> faults{AdFault::none, AdFault::none, AdFault::none};
};

class DesktopAdNetwork : public AdMediationSdk {
public:
    DesktopAdNetwork();
    ~DesktopAdNetwork() override;

    DesktopAdSettings settings;
    void SetFault(AdKind kind, AdFault fault) { settings.faults[static_cast<size_t>(kind)] = fault; }
    AdFault Fault(AdKind kind) const { return settings.faults[static_cast<size_t>(kind)]; }

    void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
    void InitializeSdk() override;
    bool IsInitialized() const override { return initialized_ && world_ == World::Current(); }
    void SetUserId(const std::string& userId) override { userId_ = userId; }
    const std::string& UserId() const { return userId_; }
    bool HasSdkKey() const { return !sdkKey_.empty(); }

    void CreateBanner(const std::string& adUnit) override;
    void SetBannerBackgroundColor(const std::string& adUnit, AdColor color) override;
    void ShowBanner(const std::string& adUnit) override;
    void HideBanner(const std::string& adUnit) override;
    bool BannerVisible() const { return bannerVisible_; }

    void LoadInterstitial(const std::string& adUnit) override { Load(AdKind::interstitial, adUnit); }
    bool IsInterstitialReady(const std::string& adUnit) const override {
        return IsReady(AdKind::interstitial, adUnit);
    }
    void ShowInterstitial(const std::string& adUnit) override { Show(AdKind::interstitial, adUnit); }
    void LoadRewardedAd(const std::string& adUnit) override { Load(AdKind::rewarded, adUnit); }
    bool IsRewardedAdReady(const std::string& adUnit) const override { return IsReady(AdKind::rewarded, adUnit); }
    void ShowRewardedAd(const std::string& adUnit) override { Show(AdKind::rewarded, adUnit); }

    void Pump(double now) override;
    bool FullscreenAdOnScreen() const override { return showing_.active; }

    // The full-screen ad on screen, as a person sees it (for the console and tests).
    bool Showing() const { return showing_.active; }
    AdKind ShowingKind() const { return showing_.kind; }
    AdScreenView* ShowingView() const;
    // What pressing the screen's buttons does; the view calls these.
    void CloseShowing();
    void ClickShowing();
    void ClickBanner();

private:
    struct Pending {
        double due;
        std::function<void()> deliver;
    };
    struct OnScreen {
        bool active = false;
        AdKind kind = AdKind::interstitial;
        std::string unit;
        double shownAt = -1;  // set by the first pump after the show
        bool rewarded = false;
        float timeScaleBefore = 1;
        Ref<Object> view;
    };
    void Load(AdKind kind, const std::string& unit);
    bool IsReady(AdKind kind, const std::string& unit) const;
    void Show(AdKind kind, const std::string& unit);
    void Post(double delay, std::function<void()> deliver);
    void NoteSession(double now);
    double Clock() const;
    void Tick(double now);
    void Close(bool fromButton);
    double RevenueOf(AdKind kind) const;
    void PayRevenue(AdKind kind, const std::string& unit);
    void OpenBannerView();
    void CloseBannerView();

    std::string sdkKey_, userId_;
    bool initialized_ = false, initializing_ = false;
    double now_ = 0;
    World* world_ = nullptr;
    std::vector<Pending> pending_;
    std::map<std::pair<int, std::string>, bool> loaded_;
    OnScreen showing_;
    std::string bannerUnit_;
    bool bannerLoaded_ = false, bannerVisible_ = false;
    AdColor bannerColor_;
    Ref<Object> bannerView_;
};

}  // namespace Engine
