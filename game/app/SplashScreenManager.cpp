#include "game/app/SplashScreenManager.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/ads/MaxMediation.h"
#include "game/app/GameApplication.h"
#include "game/korvane/CrossPromo.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/RemoteConfig.h"
#include "game/korvane/Services.h"
#include "game/korvane/TrackingManager.h"
#include "game/scenes/GameSceneManager.h"

namespace Korvane {

namespace {
double Now() { return Engine::World::Current() ? Engine::World::Current()->routines().RealTime() : 0; }
}  // namespace

void SplashScreenManager::Awake() {
    if (!gameInfo) {
        Engine::Log::Error("SplashScreenManager: Please add your GameInfo object to run the game");
        return;
    }
    AdTraceback::Initialize(gameInfo->adTracebackAppKey);
    if (auto* attribution = InstallAttribution::Instance()) {
        if (attribution->attributionAPIKey.empty()) attribution->attributionAPIKey = gameInfo->attributionAPIKey;
        attribution->Init();
    }
    if (auto* tracking = SDK::TrackingManager::Instance()) tracking->Initialize(gameInfo);
    if (logo) logo->color.a = 0;
}

void SplashScreenManager::Start() {
    if (gameInfo) StartRoutine(Sequence());
}

void SplashScreenManager::OnKVUIDCallback(const std::string& kvuid) {
    if (auto* tracking = SDK::TrackingManager::Instance()) tracking->SetKVUID(kvuid);
    if (auto* push = FireBaseMgr::Instance()) push->SetupInfo(gameInfo, kvuid);
    if (auto* promo = CrossPromo::Instance()) promo->CheckCrossPromoLink(gameInfo);
    AdTraceback::AddExtraUserID(kvuid);
    MaxMediation::Front().SetUserID(kvuid);
}

void SplashScreenManager::OnGameConfigResponse(const SDK::GameConfig& config) {
    // The unlock code stays out of the log.
    Engine::Json shown = config.ToJson();
    if (!config.debugCode.empty()) shown["debugCode"] = "(set)";
    Logger::Important("[GameConfig]: " + shown.dump());
    if (auto* tracking = SDK::TrackingManager::Instance()) tracking->cfgId = config.cfgId;
    OfflineData::SetString(SaveString::CFGID, config.cfgId);
    if (auto* promo = CrossPromo::Instance()) promo->isEnableCP = config.showCrossPromote;
    if (auto* app = GameApplication::Instance()) {
        app->PushNotificationMinLevel = config.pushNotificationMinLevel;
        app->RateMinLevel = config.RateMinLevel;
        app->DisableNativeAds = config.disableNativeAds;
    }
    MaxMediation::Front().SetAdsFrequency(config.adsFrequencyDef);
    if (auto* app = GameApplication::Instance()) {
        app->SetDebugCode(config.debugCode);
        app->skipEndLevelAds = config.skipEndLevelAds;
    }
}

Engine::Routine SplashScreenManager::OfflineStep() {
    bool forceLoadDefault = OfflineData::GetString(SaveString::BUILD_NUMBER, "") != gameInfo->buildNumber;
    co_await SDK::RemoteConfig::Instance().LoadOfflineConfig(
        [this](const SDK::GameConfig& c) { OnGameConfigResponse(c); }, forceLoadDefault);
}

Engine::Routine SplashScreenManager::Sequence() {
    MaxMediation& ads = MaxMediation::Front();
    ads.Initialize(gameInfo->AppLovinKey);
    co_await Engine::WaitUntil([&ads] { return ads.IsInitialized(); });
    auto* tracking = SDK::TrackingManager::Instance();
    if (tracking) {
        tracking->FBAppActive([] {
            if (auto* t = SDK::TrackingManager::Instance()) t->SendEvent(EventsDef::OPEN);
        });
        tracking->SendEvent(EventsDef::LOADING_START);
    }
    double start = Now();
    if (auto* app = GameApplication::Instance()) app->Init();
    auto& device = SDK::DeviceInfo::Instance();
    // A second start-up in one process finds the device known already.
    bool known = device.isInitialized;
    device.Init([this] { deviceLoaded_ = true; });
    if (known) deviceLoaded_ = true;
    bool online = KorvaneSDK::IsInternetConnected();
    co_await Engine::WaitUntil([this] { return deviceLoaded_; });
    if (auto* promo = CrossPromo::Instance()) co_await promo->LoadDefaultData();

    if (logo) Engine::Tween::Fade(*logo, 1, fadingTime).SetIgnoreTimeScale();
    co_await Engine::WaitForSecondsRealtime(HOLD_AFTER_FADE_IN);

    if (online) {
        if (!device.KVUID().empty()) OnKVUIDCallback(device.KVUID());
        else co_await device.RequestingKVUID(*gameInfo, [this](const std::string& id) { OnKVUIDCallback(id); });
        if (forceTestOfflineData) co_await OfflineStep();
        else co_await SDK::RemoteConfig::Instance().StartLoadingConfig(
            *gameInfo, [this](const SDK::GameConfig& c) { OnGameConfigResponse(c); });
    } else {
        co_await OfflineStep();
    }

    double remaining = MINIMUM_DURATION - (Now() - start);
    if (remaining > 0) co_await Engine::WaitForSecondsRealtime(remaining);
    if (logo) Engine::Tween::Fade(*logo, 0, fadingTime).SetIgnoreTimeScale();
    co_await Engine::WaitForSecondsRealtime(fadingTime);

    loadingSeconds_ = Now() - start;
    char value[32];
    std::snprintf(value, sizeof value, "%g", loadingSeconds_);
    if (tracking) tracking->SendEvent(EventsDef::LOADING_END, value);
    // The build that completed a start-up: a later build change makes the packaged default win.
    OfflineData::SetString(SaveString::BUILD_NUMBER, gameInfo->buildNumber);
    ads.ShowBanner();
    if (auto* app = GameApplication::Instance()) app->SetupAdNetworks();
    finished_ = true;
    Engine::Log::Info("Start-up done in " + std::string(value) + " s; loading the HUB");
    if (sceneManager) sceneManager->LoadCurrentHUB();
}

}  // namespace Korvane

INKSTORY_COMPONENT(Korvane::SplashScreenManager, "SplashScreenManager") {
    using Korvane::SplashScreenManager;
    type.Field("gameInfo", &SplashScreenManager::gameInfo)
        .Field("forceTestOfflineData", &SplashScreenManager::forceTestOfflineData)
        .Field("logo", &SplashScreenManager::logo)
        .Field("fadingTime", &SplashScreenManager::fadingTime)
        .Inject("sceneManager", &SplashScreenManager::sceneManager);
}
