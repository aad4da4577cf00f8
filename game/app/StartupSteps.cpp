/*
 * Passes ids, settings and events on to the publisher services during start-up, as free functions
 * that keep no state of their own. Services looked up by pointer are skipped when absent, so a
 * start-up works with some of them missing. IdentityAndConfiguration is the main path: it reports
 * the player id through one callback and the configuration through another, and the splash uses
 * those to reach HandOutPlayerId and ApplyConfiguration.
 */
#include "game/app/StartupSteps.h"

#include <charconv>

#include "engine/core/World.h"
#include "game/ads/MaxMediation.h"
#include "game/app/GameApplication.h"
#include "game/korvane/CrossPromo.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/LocalNotification.h"
#include "game/korvane/RemoteConfig.h"
#include "game/korvane/Services.h"
#include "game/korvane/TrackingManager.h"

namespace Korvane::Startup {

void StartServices(const std::shared_ptr<GameInfo>& gameInfo) {
    AdTraceback::Initialize(gameInfo->adTracebackAppKey);
    if (auto* attribution = InstallAttribution::Instance()) {
        // A key already set on the component wins; the game info fills it in only when it is
        // empty, and this has to happen before Init.
        if (attribution->attributionAPIKey.empty()) attribution->attributionAPIKey = gameInfo->attributionAPIKey;
        attribution->Init();
    }
    if (auto* tracking = SDK::TrackingManager::Instance()) tracking->Initialize(gameInfo);
    ComeBackReminder::Instance();
}

void AnnounceLoading() {
    auto* tracking = SDK::TrackingManager::Instance();
    if (!tracking) return;
    // The callback looks the tracker up again because it can run later, when the one found here
    // may be gone.
    tracking->FBAppActive([] {
        if (auto* t = SDK::TrackingManager::Instance()) t->SendEvent(EventsDef::OPEN);
    });
    tracking->SendEvent(EventsDef::LOADING_START);
}

void HandOutPlayerId(const std::shared_ptr<GameInfo>& gameInfo, const std::string& kvuid) {
    if (auto* tracking = SDK::TrackingManager::Instance()) tracking->SetKVUID(kvuid);
    if (auto* push = FireBaseMgr::Instance()) push->SetupInfo(gameInfo, kvuid);
    if (auto* promo = CrossPromo::Instance()) promo->CheckCrossPromoLink(gameInfo);
    AdTraceback::AddExtraUserID(kvuid);
    MaxMediation::Front().SetUserID(kvuid);
}

void ApplyConfiguration(const SDK::GameConfig& config, bool withLevelSettings) {
    // The unlock code stays out of the log.
    Engine::Json shown = config.ToJson();
    if (!config.debugCode.empty()) shown["debugCode"] = "(set)";
    Logger::Important("[GameConfig]: " + shown.dump());
    if (auto* tracking = SDK::TrackingManager::Instance()) tracking->cfgId = config.cfgId;
    OfflineData::SetString(SaveString::CFGID, config.cfgId);
    if (auto* promo = CrossPromo::Instance()) promo->isEnableCP = config.showCrossPromote;
    auto* app = GameApplication::Instance();
    if (app) {
        app->PushNotificationMinLevel = config.pushNotificationMinLevel;
        if (withLevelSettings) app->RateMinLevel = config.RateMinLevel;
        app->DisableNativeAds = config.disableNativeAds;
    }
    // A null pointer stands for a configuration that defines no ad frequency.
    MaxMediation::Front().SetAdsFrequency(config.hasAdsFrequencyDef ? &config.adsFrequencyDef : nullptr);
    if (app) {
        app->SetDebugCode(config.debugCode);
        if (withLevelSettings) app->skipEndLevelAds = config.skipEndLevelAds;
    }
}

Engine::Routine OfflineStep(std::shared_ptr<GameInfo> gameInfo, ConfigCallback onConfig) {
    // On a first run the stored build number reads as empty, so it differs from any filled-in one
    // and the packaged configuration is forced.
    bool forceLoadDefault = OfflineData::GetString(SaveString::BUILD_NUMBER, "") != gameInfo->buildNumber;
    co_await SDK::RemoteConfig::Instance().LoadOfflineConfig(std::move(onConfig), forceLoadDefault);
}

// The arguments are taken by value, so they stay alive while the routine is suspended, even after
// the caller's own copies are gone. A call takes just one of the configuration branches, which is
// why each of them can move onConfig.
Engine::Routine IdentityAndConfiguration(bool online, std::shared_ptr<GameInfo> gameInfo, bool forceOffline,
                                         PlayerIdCallback onPlayerId, ConfigCallback onConfig) {
    if (!online) {
        co_await OfflineStep(gameInfo, std::move(onConfig));
        co_return;
    }
    auto& device = SDK::DeviceInfo::Instance();
    if (!device.KVUID().empty()) onPlayerId(device.KVUID());
    else co_await device.RequestingKVUID(*gameInfo, onPlayerId);
    if (forceOffline) co_await OfflineStep(gameInfo, std::move(onConfig));
    else co_await SDK::RemoteConfig::Instance().StartLoadingConfig(*gameInfo, std::move(onConfig));
}

std::string InvariantSeconds(double seconds) {
    char text[32];
    // Six significant digits are kept: 3.14159265 gives "3.14159" and 3.0 gives "3".
    auto [end, error] = std::to_chars(text, text + sizeof text, seconds, std::chars_format::general, 6);
    return error == std::errc() ? std::string(text, end) : "0";
}

// Without a current world the clock reads 0.
double Now() { return Engine::World::Current() ? Engine::World::Current()->routines().RealTime() : 0; }

}  // namespace Korvane::Startup
