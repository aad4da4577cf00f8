/*
 * Plays the part of an ad network on the desktop: it loads, shows and closes ads and reports on
 * them. Requests change state and queue their notifications with a due time, and Pump moves the ad
 * on screen forward through Tick and then delivers what is due. One full-screen ad at a time lives
 * in showing_, the banner has its own flags and view, and a fault set for a kind bends these
 * steps. A change of World wipes the session.
 */
#include "engine/ads/DesktopAdNetwork.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/ads/AdScreenView.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/scene/Instantiate.h"

namespace Engine {

namespace {
// The position is the enum value both ways: AdFaultName indexes with it and ParseAdFault casts it
// back, so the order must follow AdFault and the length the 6 in that loop.
constexpr const char* FAULT_NAMES[] = {"none", "failLoad", "failDisplay", "silent", "closeEarly", "noReward"};
constexpr const char* KIND_NAMES[] = {"banner", "interstitial", "rewarded"};
}  // namespace

const char* AdKindName(AdKind kind) { return KIND_NAMES[static_cast<int>(kind)]; }
const char* AdFaultName(AdFault fault) { return FAULT_NAMES[static_cast<int>(fault)]; }

namespace {
// Typed in a console that has no capitals, "failload" names failLoad too.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}
}  // namespace

bool ParseAdFault(const std::string& name, AdFault& out) {
    for (int i = 0; i < 6; ++i) {
        if (SameName(name, FAULT_NAMES[i])) {
            out = static_cast<AdFault>(i);
            return true;
        }
    }
    return false;
}

bool ParseAdKind(const std::string& name, AdKind& out) {
    for (int i = 0; i < 3; ++i) {
        if (SameName(name, KIND_NAMES[i])) {
            out = static_cast<AdKind>(i);
            return true;
        }
    }
    return false;
}

DesktopAdNetwork::DesktopAdNetwork() = default;

DesktopAdNetwork::~DesktopAdNetwork() {
    // The views belong to a World that may already be gone; a Ref reads empty then.
    if (Object* view = showing_.view.Get()) Destroy(view);
    if (Object* view = bannerView_.Get()) Destroy(view);
}

void DesktopAdNetwork::NoteSession(double now) {
    World* world = World::Current();
    // A clock that runs backwards also marks a new session: 0 after 40 s resets even under the
    // same World. Settings and the SDK key survive, but InitializeSdk and the loads must be called
    // again.
    if (world == world_ && now >= now_) return;
    // Another World (a test, a second game in one process) is a new session with its own clock
    // from 0: what was pending, loaded or on screen belonged to the old one.
    world_ = world;
    now_ = now;
    pending_.clear();
    loaded_.clear();
    showing_ = {};
    bannerLoaded_ = bannerVisible_ = false;
    bannerView_ = {};
    initialized_ = initializing_ = false;
}

double DesktopAdNetwork::Clock() const {
    World* world = World::Current();
    return world ? world->time().unscaledTime : now_;
}

void DesktopAdNetwork::Post(double delay, std::function<void()> deliver) {
    double now = Clock();
    // The session check must come before the push, or the next Pump would wipe this entry along
    // with the old World's. Posted at 10 s with a delay of 0.5, it is due from 10.5 on.
    NoteSession(now);
    pending_.push_back({now + delay, std::move(deliver)});
}

void DesktopAdNetwork::InitializeSdk() {
    NoteSession(Clock());
    if (initialized_ || initializing_) return;
    if (sdkKey_.empty()) {
        // A network refuses an app without its key; the game goes on without ads.
        Log::Error("Ad network: no SDK key is set; ads are not initialised");
        return;
    }
    initializing_ = true;
    Post(settings.initSeconds, [this] {
        initialized_ = true;
        initializing_ = false;
        OnSdkInitialized.Raise();
    });
}

void DesktopAdNetwork::Load(AdKind kind, const std::string& unit) {
    // The fault is taken when the load is asked for, so one set while it is pending does not touch
    // it. A silent load gets no answer, not even a failure.
    AdFault fault = Fault(kind);
    if (fault == AdFault::silent) return;
    Post(settings.loadSeconds, [this, kind, unit, fault] {
        if (fault == AdFault::failLoad) {
            Of(kind).OnAdLoadFailed.Raise(unit, AdError::noFill);
            return;
        }
        // Set before the event, so that a listener can show the ad straight from OnAdLoaded.
        loaded_[{static_cast<int>(kind), unit}] = true;
        Of(kind).OnAdLoaded.Raise(unit);
    });
}

bool DesktopAdNetwork::IsReady(AdKind kind, const std::string& unit) const {
    auto it = loaded_.find({static_cast<int>(kind), unit});
    return it != loaded_.end() && it->second;
}

double DesktopAdNetwork::RevenueOf(AdKind kind) const {
    switch (kind) {
        case AdKind::banner: return settings.bannerRevenue;
        case AdKind::interstitial: return settings.interstitialRevenue;
        case AdKind::rewarded: return settings.rewardedRevenue;
    }
    return 0;
}

void DesktopAdNetwork::PayRevenue(AdKind kind, const std::string& unit) {
    AdInfo info{unit, RevenueOf(kind), settings.networkName, std::string(AdKindName(kind)) + "_house"};
    Post(0, [this, kind, unit, info] { Of(kind).OnAdRevenuePaid.Raise(unit, info); });
}

void DesktopAdNetwork::Show(AdKind kind, const std::string& unit) {
    AdFault fault = Fault(kind);
    // A second ad over a running one is refused like an unloaded one, and returning here leaves
    // its loaded mark in place for a later try.
    if (!IsReady(kind, unit) || showing_.active) {
        if (fault != AdFault::silent) Post(0, [this, kind, unit] { Of(kind).OnAdDisplayFailed.Raise(unit, AdError::notReady); });
        return;
    }
    // The load is used up even when a fault then keeps the ad off the screen, so the app must load
    // again before the next Show.
    loaded_[{static_cast<int>(kind), unit}] = false;
    if (fault == AdFault::silent) return;
    if (fault == AdFault::failDisplay) {
        Post(0, [this, kind, unit] { Of(kind).OnAdDisplayFailed.Raise(unit, AdError::displayFailed); });
        return;
    }
    showing_ = {};
    showing_.active = true;
    showing_.kind = kind;
    showing_.unit = unit;
    if (World::Current()) {
        showing_.timeScaleBefore = Time::timeScale();
        Time::SetTimeScale(0);
        const std::string& screen = kind == AdKind::rewarded ? settings.rewardedScreen : settings.interstitialScreen;
        if (!screen.empty()) {
            if (GameObject* view = InstantiateTemplate(screen)) {
                // Without this a scene change could take the view away, and Tick reads a lost view
                // as a closed ad.
                DontDestroyOnLoad(view);
                showing_.view = view;
            } else {
                Log::Error("Ad network: the ad screen '" + screen + "' could not be made; the ad plays unseen");
            }
        }
    }
    Post(0, [this, kind, unit] { Of(kind).OnAdDisplayed.Raise(unit); });
    PayRevenue(kind, unit);
}

AdScreenView* DesktopAdNetwork::ShowingView() const {
    auto* root = dynamic_cast<GameObject*>(showing_.view.Get());
    return root ? root->GetComponentInChildren<AdScreenView>(true) : nullptr;
}

void DesktopAdNetwork::CloseShowing() {
    if (showing_.active) Close(true);
}

void DesktopAdNetwork::ClickShowing() {
    if (!showing_.active) return;
    AdKind kind = showing_.kind;
    std::string unit = showing_.unit;
    Post(0, [this, kind, unit] { Of(kind).OnAdClicked.Raise(unit); });
}

void DesktopAdNetwork::ClickBanner() {
    if (!bannerVisible_) return;
    std::string unit = bannerUnit_;
    Post(0, [this, unit] { banner.OnAdClicked.Raise(unit); });
}

void DesktopAdNetwork::Close(bool fromButton) {
    OnScreen was = showing_;
    showing_ = {};
    if (Object* view = was.view.Get()) Destroy(view);
    // Put the time scale back unless someone else changed it while the ad covered the game.
    if (World::Current() && Time::timeScale() == 0) Time::SetTimeScale(was.timeScaleBefore);
    AdKind kind = was.kind;
    std::string unit = was.unit;
    Post(0, [this, kind, unit] { Of(kind).OnAdHidden.Raise(unit); });
}

void DesktopAdNetwork::Tick(double now) {
    if (!showing_.active) return;
    // A negative value means the ad's clock has not begun; it starts at the first Tick, not in
    // Show.
    if (showing_.shownAt < 0) showing_.shownAt = now;
    const double elapsed = now - showing_.shownAt;
    const bool rewardedKind = showing_.kind == AdKind::rewarded;
    const double length = rewardedKind ? settings.rewardedSeconds : settings.interstitialSeconds;
    const AdFault fault = Fault(showing_.kind);
    // Comes before the closing checks, so that an ad ending in this very Tick still earns, with
    // its reward queued ahead of OnAdHidden. Closing a 15 s ad at 14 s earns nothing.
    if (rewardedKind && elapsed >= length && !showing_.rewarded) {
        showing_.rewarded = true;
        if (fault != AdFault::noReward) {
            std::string unit = showing_.unit;
            Post(0, [this, unit] { rewarded.OnAdReceivedReward.Raise(unit); });
        }
    }
    if (fault == AdFault::closeEarly && elapsed >= settings.closeEarlySeconds) {
        Close(false);
        return;
    }
    // A destroyed view reads as null but its id remains, which tells a lost screen from an ad that
    // had none and plays on unseen.
    const bool hadView = !showing_.view.Id().isNull();
    AdScreenView* view = ShowingView();
    if (hadView && !view) {
        // The screen went away under the ad (its scene object destroyed): it is closed.
        Close(false);
        return;
    }
    // At 2 s of a 5 s interstitial this gives 3 left, 0.4 filled and no close button. A length of
    // 0 counts as full, to avoid the division.
    if (view) view->Present(length - elapsed, length > 0 ? elapsed / length : 1, rewardedKind || elapsed >= length,
                            showing_.rewarded);
    // Zero turns this off; with 3, a 5 s interstitial closes itself at 8 s. An ad without a view
    // has no button, so it ends at its length.
    const bool unattended = settings.closeUnattendedAfter > 0 && elapsed >= length + settings.closeUnattendedAfter;
    if ((!view && elapsed >= length) || unattended) Close(false);
}

void DesktopAdNetwork::Pump(double now) {
    NoteSession(now);
    now_ = now;
    // Tick goes first, so that a reward or close it posts can go out in this same Pump.
    Tick(now);
    // Deliver what is due in the order it was posted; deliveries may post more.
    for (size_t guard = 0; guard < 16; ++guard) {
        std::vector<Pending> due;
        // Due entries are moved out before any runs, since a delivery may push to pending_ and
        // invalidate its iterators.
        auto keep = std::stable_partition(pending_.begin(), pending_.end(), [now](const Pending& p) { return p.due > now; });
        due.assign(std::make_move_iterator(keep), std::make_move_iterator(pending_.end()));
        pending_.erase(keep, pending_.end());
        if (due.empty()) break;
        for (auto& p : due) p.deliver();
    }
    if (bannerVisible_ && bannerLoaded_ && !bannerView_.Get() && !settings.bannerScreen.empty()) OpenBannerView();
}

void DesktopAdNetwork::CreateBanner(const std::string& adUnit) {
    bannerUnit_ = adUnit;
    AdFault fault = Fault(AdKind::banner);
    if (fault == AdFault::silent) return;
    Post(settings.loadSeconds, [this, adUnit, fault] {
        if (fault == AdFault::failLoad) {
            banner.OnAdLoadFailed.Raise(adUnit, AdError::noFill);
            return;
        }
        bannerLoaded_ = true;
        banner.OnAdLoaded.Raise(adUnit);
    });
}

void DesktopAdNetwork::SetBannerBackgroundColor(const std::string& adUnit, AdColor color) {
    bannerColor_ = color;
    if (auto* root = dynamic_cast<GameObject*>(bannerView_.Get())) {
        if (auto* view = root->GetComponentInChildren<AdScreenView>(true)) view->Tint(color.r, color.g, color.b, color.a);
    }
}

void DesktopAdNetwork::ShowBanner(const std::string& adUnit) {
    // A call before the banner has loaded is dropped, not remembered, so it must be made again
    // after OnAdLoaded.
    if (adUnit != bannerUnit_ || !bannerLoaded_) return;
    if (bannerVisible_) return;
    bannerVisible_ = true;
    PayRevenue(AdKind::banner, adUnit);
}

void DesktopAdNetwork::HideBanner(const std::string& adUnit) {
    if (adUnit != bannerUnit_) return;
    bannerVisible_ = false;
    CloseBannerView();
}

void DesktopAdNetwork::OpenBannerView() {
    if (!World::Current()) return;
    GameObject* root = InstantiateTemplate(settings.bannerScreen);
    if (!root) {
        Log::Error("Ad network: the banner '" + settings.bannerScreen + "' could not be made");
        // Clearing the name stops Pump from trying, and logging, again each frame.
        settings.bannerScreen.clear();
        return;
    }
    DontDestroyOnLoad(root);
    bannerView_ = root;
    if (auto* view = root->GetComponentInChildren<AdScreenView>(true)) {
        view->MarkBanner();
        view->Tint(bannerColor_.r, bannerColor_.g, bannerColor_.b, bannerColor_.a);
    }
}

void DesktopAdNetwork::CloseBannerView() {
    if (Object* view = bannerView_.Get()) Destroy(view);
    bannerView_ = {};
}

AdNotifications& AdMediationSdk::Of(AdKind kind) {
    switch (kind) {
        case AdKind::banner: return banner;
        case AdKind::interstitial: return interstitial;
        case AdKind::rewarded: return rewarded;
    }
    return banner;
}

namespace {
std::unique_ptr<AdMediationSdk>& Slot() {
    static std::unique_ptr<AdMediationSdk> sdk = std::make_unique<DesktopAdNetwork>();
    return sdk;
}
}  // namespace

AdMediationSdk& AdMediationSdk::Current() { return *Slot(); }

std::unique_ptr<AdMediationSdk> AdMediationSdk::Install(std::unique_ptr<AdMediationSdk> sdk) {
    auto previous = std::move(Slot());
    // The slot is refilled even for null, because Current dereferences it unchecked. The caller
    // now owns the previous SDK.
    Slot() = sdk ? std::move(sdk) : std::make_unique<DesktopAdNetwork>();
    return previous;
}

}  // namespace Engine
