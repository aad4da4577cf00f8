/*
 * Brings the game up in one coroutine and later retries what a missing connection held back. Awake
 * hooks the application events and starts the services, then Start launches the sequence, which
 * waits in turn for device info, promo data, identity and configuration, and the game's own data.
 * Only then does it set isBootLoaded, initialise the ads and unload the boot scene. From that
 * point a regained focus checks the connection again and may ask for the player id and
 * configuration, through the same two callbacks the sequence uses.
 */
#include "game/app/Boot.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/scene/AssetLibrary.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "game/ads/MaxMediation.h"
#include "game/app/GameApplication.h"
#include "game/app/StartupSteps.h"
#include "game/korvane/CrossPromo.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/RemoteConfig.h"
#include "game/korvane/TrackingManager.h"

namespace Korvane {

namespace {
std::string State(bool on) { return on ? "True" : "False"; }
}  // namespace

void Boot::Awake() {
    // A duplicate leaves before subscribing; subscribed_ is set only past this point, and
    // OnDestroy relies on it to remove just the handlers that were added.
    if (!ClaimSingleton()) return;
    isInternetConnected_ = false;
    Engine::Application::OnFocus().Add(this, &Boot::OnApplicationFocus);
    Engine::Application::OnPause().Add(this, &Boot::OnApplicationPause);
    subscribed_ = true;
    // Without gameInfo the handlers stay subscribed but no service starts, and Start tests it
    // again because Sequence dereferences it unchecked.
    if (!gameInfo) {
        Logger::Error("Please add your GameInfo object to run the game", TAG);
        return;
    }
    Startup::StartServices(gameInfo);
}

void Boot::Start() {
    if (gameInfo && Instance() == this) StartRoutine(Sequence());
}

void Boot::OnDestroy() {
    if (!subscribed_) return;
    Engine::Application::OnFocus().Remove(this, &Boot::OnApplicationFocus);
    Engine::Application::OnPause().Remove(this, &Boot::OnApplicationPause);
}

void Boot::OnKVUIDCallback(const std::string& kvuid) { Startup::HandOutPlayerId(gameInfo, kvuid); }

void Boot::OnGameConfigResponse(const SDK::GameConfig& config) { Startup::ApplyConfiguration(config, false); }

Engine::Routine Boot::Sequence() {
    isBootLoaded = false;
    // Numbers sent from here on are written with "." whatever the player's locale
    // (Startup::InvariantSeconds), as the backend reads them.
    Startup::AnnounceLoading();
    double start = Startup::Now();
    if (auto* app = GameApplication::Instance()) app->Init();
    co_await Engine::NextFrame();

    auto& device = SDK::DeviceInfo::Instance();
    // Read before Init: when the device info was already there, deviceLoaded_ is set directly, so
    // the wait below does not hang on the callback.
    bool known = device.isInitialized;
    device.Init([this] { deviceLoaded_ = true; });
    if (known) deviceLoaded_ = true;
    isInternetConnected_ = KorvaneSDK::IsInternetConnected();
    MaxMediation::Front().TurnOffAds();  // no banner while booting
    co_await Engine::WaitUntil([this] { return deviceLoaded_; });
    if (auto* promo = CrossPromo::Instance()) co_await promo->LoadDefaultData();

    co_await Startup::IdentityAndConfiguration(
        isInternetConnected_, gameInfo, ForceTestOfflineData, [this](const std::string& id) { OnKVUIDCallback(id); },
        [this](const SDK::GameConfig& c) { OnGameConfigResponse(c); });
    if (auto* app = GameApplication::Instance()) co_await app->WaitForData();

    // Pads a quick boot to the minimum: were that 3 s, a boot of 2.2 s would wait 0.8 s more,
    // while one of 4 s gives -1 and goes straight on.
    double remaining = MINIMUM_DURATION - (Startup::Now() - start);
    if (remaining > 0) co_await Engine::WaitForSecondsRealtime(remaining);

    // Set only after the identity and configuration step, so a focus change during boot is logged
    // but starts no second round of requests.
    isBootLoaded = true;
    OfflineData::SetString(SaveString::BUILD_NUMBER, gameInfo->buildNumber);
    // Measured after the padding, so the reported time includes that wait.
    loadingValue_ = Startup::InvariantSeconds(Startup::Now() - start);
    if (auto* tracking = SDK::TrackingManager::Instance()) tracking->SendEvent(EventsDef::LOADING_END, loadingValue_);
    Engine::AssetLibrary::Instance().UnloadUnused();
    MaxMediation::Front().Initialize(gameInfo->AppLovinKey);
    if (auto* app = GameApplication::Instance()) app->SetupAdNetworks();
    Logger::Important("Boot done in " + loadingValue_ + " s", TAG);
    if (Engine::World* world = Engine::World::Current()) {
        auto& scenes = Engine::SceneManager::Of(*world);
        // Kept last, as the steps above still use this object's members.
        if (scenes.GetSceneByName(SCENE_NAME)) co_await Engine::WaitFor(scenes.UnloadSceneAsync(SCENE_NAME));
    }
}

void Boot::OnApplicationFocus(bool focused) {
    Logger::Important("ApplicationFocus: " + State(focused), TAG);
    if (focused && isBootLoaded) OnInternetConnectionResponse(KorvaneSDK::IsInternetConnected());
}

void Boot::OnApplicationPause(bool paused) { Logger::Important("OnApplicationPause: " + State(paused), TAG); }

void Boot::OnInternetConnectionResponse(bool connected) {
    Logger::Important("OnInternetConnectionResponse: " + State(connected), TAG);
    isInternetConnected_ = connected;
    // Offline, only the flag is updated; the next focus tries again.
    if (!connected || !gameInfo) return;
    auto& device = SDK::DeviceInfo::Instance();
    // Neither runs twice: an id request already out ends at once, and the configuration is
    // asked for only while none was loaded online in this process.
    if (device.KVUID().empty()) {
        StartRoutine(device.RequestingKVUID(*gameInfo, [this](const std::string& id) { OnKVUIDCallback(id); }));
    }
    // Forced offline data holds back the configuration alone; a missing id is still requested
    // above.
    if (!ForceTestOfflineData) {
        StartRoutine(SDK::RemoteConfig::Instance().StartCheckingNewConfig(
            *gameInfo, [this](const SDK::GameConfig& c) { OnGameConfigResponse(c); }));
    }
}

}  // namespace Korvane

INKSTORY_COMPONENT(Korvane::Boot, "Boot") {
    using Korvane::Boot;
    type.Field("gameInfo", &Boot::gameInfo)
        .Field("ForceTestOfflineData", &Boot::ForceTestOfflineData)
        .Operation("OnInternetConnectionResponse", &Boot::OnInternetConnectionResponse);
}
