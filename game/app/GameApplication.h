#pragma once
// The application object: one persistent instance carrying the settings and switches that
// other parts read (level thresholds from the remote configuration, the debug switch).
#include <string>

#include "engine/core/Singleton.h"
#include "game/events/EventChannels.h"

namespace Korvane {

class GameApplication : public Engine::SingletonPersistent<GameApplication> {
public:
    int PushNotificationMinLevel = 10;  // packed level number that triggers push registration
    int RateMinLevel = 5;               // packed level number whose win screen asks for a rating
    bool DisableNativeAds = true;
    bool skipEndLevelAds = false;

    std::string debugCode;
    bool isDebugMode = false;  // never stored: every new application object starts without it
    bool hasSetupAdNetworks = false;
    bool hasRegisteredPN = false;
    // Raised once per process when the player reaches PushNotificationMinLevel.
    std::shared_ptr<Events::BasicEvent> InitFireBaseEvent;

    void SetDebugCode(const std::string& code) { debugCode = code; }
    // Starts push registration the first time `levelId` (a packed level number) reaches the
    // threshold.
    void RegisterPN(int levelId) {
        if (hasRegisteredPN || levelId < PushNotificationMinLevel) return;
        hasRegisteredPN = true;
        if (InitFireBaseEvent) InitFireBaseEvent->Raise();
    }
    const std::string& GetDebugCode() const { return debugCode; }
    bool IsDebugMode() const { return isDebugMode; }
    void SetSkipEndLevelAds(bool value) { skipEndLevelAds = value; }
    bool IsSkipEndLevelAds() const { return skipEndLevelAds; }
    void Init() {}
    void SetupAdNetworks() { hasSetupAdNetworks = true; }
    bool HasSetupAdNetworks() const { return hasSetupAdNetworks; }

    // The persistent instance's debug switch, false when there is no application object.
    static bool DebugModeOn() {
        GameApplication* app = Instance();
        return app && app->isDebugMode;
    }
};

}  // namespace Korvane
