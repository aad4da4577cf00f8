/*
 * Runs the first scene's start-up as one routine: the ads are initialised under a time-out, the
 * device information is loaded, the logo fades in, the player id and configuration are obtained,
 * the logo fades out and the current HUB is loaded. Awake starts the services and hides what does
 * not belong on the splash; Start then launches the routine. The two public callbacks are handed
 * to the identity and configuration step and forward to the helpers in Korvane::Startup. Without a
 * gameInfo an error is logged and the routine does not run.
 */
#include "game/app/SplashScreenManager.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/ads/MaxMediation.h"
#include "game/app/GameApplication.h"
#include "game/app/StartupSteps.h"
#include "game/korvane/CrossPromo.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/RemoteConfig.h"
#include "game/korvane/Services.h"
#include "game/korvane/TrackingManager.h"
#include "game/scenes/GameSceneManager.h"

namespace Korvane {

void SplashScreenManager::Awake() {
    if (!gameInfo) {
        Engine::Log::Error("SplashScreenManager: Please add your GameInfo object to run the game");
        return;
    }
    Startup::StartServices(gameInfo);
    if (logo) logo->color.a = 0;
    for (auto& hidden : hideWhileRunning) {
        if (auto* object = hidden.Get()) object->SetActive(false);
    }
}

void SplashScreenManager::Start() {
    if (gameInfo) StartRoutine(Sequence());
}

void SplashScreenManager::OnKVUIDCallback(const std::string& kvuid) { Startup::HandOutPlayerId(gameInfo, kvuid); }

void SplashScreenManager::OnGameConfigResponse(const SDK::GameConfig& config) {
    Startup::ApplyConfiguration(config, true);
}

Engine::Routine SplashScreenManager::Sequence() {
    MaxMediation& ads = MaxMediation::Front();
    ads.Initialize(gameInfo->AppLovinKey);
    // An SDK that never reports back must not keep the game on its splash: after the time-out
    // the game goes on, its ad requests answering at once until the SDK is ready.
    const double adsAskedAt = Startup::Now();
    co_await Engine::WaitUntil([&ads, adsAskedAt] {
        return ads.IsInitialized() || Startup::Now() - adsAskedAt > ADS_INIT_TIMEOUT;
    });
    if (!ads.IsInitialized()) Logger::Error("The ad mediation did not initialise; starting without ads", "[Max Mediation]");
    Startup::AnnounceLoading();
    // The clock starts here, after the wait for the ads, so neither the minimum duration nor the
    // reported loading time includes that wait.
    double start = Startup::Now();
    if (auto* app = GameApplication::Instance()) app->Init();
    auto& device = SDK::DeviceInfo::Instance();
    // A second start-up in one process finds the device known already.
    bool known = device.isInitialized;
    // The callback only raises a flag; the routine carries on when the wait below sees it.
    device.Init([this] { deviceLoaded_ = true; });
    if (known) deviceLoaded_ = true;
    bool online = KorvaneSDK::IsInternetConnected();
    co_await Engine::WaitUntil([this] { return deviceLoaded_; });
    if (auto* promo = CrossPromo::Instance()) co_await promo->LoadDefaultData();

    if (logo) Engine::Tween::Fade(*logo, 1, fadingTime).SetIgnoreTimeScale();
    // The tween runs on its own while the routine waits, so with a fadingTime of 1 the logo stands
    // fully visible for the second half of these 2 seconds.
    co_await Engine::WaitForSecondsRealtime(HOLD_AFTER_FADE_IN);

    co_await Startup::IdentityAndConfiguration(
        online, gameInfo, forceTestOfflineData, [this](const std::string& id) { OnKVUIDCallback(id); },
        [this](const SDK::GameConfig& c) { OnGameConfigResponse(c); });

    // The configuration is applied, so the story knows where it starts: its HUB is readied
    // while the logo holds and fades.
    if (sceneManager) sceneManager->PrepareCurrentHUB();
    // Steps that took 2.4 s leave 0.6 s to wait; after 3 s or more there is no wait. The fade-out
    // comes on top, so with a fadingTime of 1 the first case reports about 4 s of loading.
    double remaining = MINIMUM_DURATION - (Startup::Now() - start);
    if (remaining > 0) co_await Engine::WaitForSecondsRealtime(remaining);
    if (logo) Engine::Tween::Fade(*logo, 0, fadingTime).SetIgnoreTimeScale();
    co_await Engine::WaitForSecondsRealtime(fadingTime);

    loadingSeconds_ = Startup::Now() - start;
    char value[32];
    std::snprintf(value, sizeof value, "%g", loadingSeconds_);
    if (auto* tracking = SDK::TrackingManager::Instance()) tracking->SendEvent(EventsDef::LOADING_END, value);
    // The build that completed a start-up: a later build change makes the packaged default win.
    OfflineData::SetString(SaveString::BUILD_NUMBER, gameInfo->buildNumber);
    ads.ShowBanner();
    if (auto* app = GameApplication::Instance()) app->SetupAdNetworks();
    finished_ = true;
    for (auto& hidden : hideWhileRunning) {
        if (auto* object = hidden.Get()) object->SetActive(true);
    }
    Engine::Log::Info("Start-up done in " + std::string(value) + " s; loading the HUB");
    if (sceneManager) sceneManager->LoadCurrentHUB();
}

}  // namespace Korvane

INKSTORY_COMPONENT(Korvane::SplashScreenManager, "SplashScreenManager") {
    using Korvane::SplashScreenManager;
    // sceneManager is registered for injection, while the other members are plain fields.
    type.Field("gameInfo", &SplashScreenManager::gameInfo)
        .Field("forceTestOfflineData", &SplashScreenManager::forceTestOfflineData)
        .Field("logo", &SplashScreenManager::logo)
        .Field("fadingTime", &SplashScreenManager::fadingTime)
        .Field("hideWhileRunning", &SplashScreenManager::hideWhileRunning)
        .Inject("sceneManager", &SplashScreenManager::sceneManager);
}
