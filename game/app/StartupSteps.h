#pragma once
// The steps both start-up components (the splash of the first scene and Boot) take in the
// same way: the services started when they are created, the player id handed out, the
// configuration applied, and the identity-then-configuration step.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"

namespace Korvane {

struct GameInfo;
namespace SDK {
struct GameConfig;
}

namespace Startup {

// Ad traceback, install attribution and tracking, in that order.
void StartServices(const std::shared_ptr<GameInfo>& gameInfo);

// "open" once the social SDK reports the app active, and "loading_start" now.
void AnnounceLoading();

// The player id (empty when none could be had) to tracking, push registration, cross
// promotion, ad traceback and the ads, in that order.
void HandOutPlayerId(const std::shared_ptr<GameInfo>& gameInfo, const std::string& kvuid);

// Logs the configuration (its unlock code masked) and hands it to tracking, cross promotion,
// push registration, the application object and the ads. `withLevelSettings` also applies the
// rating level and the end-of-level ads switch, which only the splash applies.
void ApplyConfiguration(const SDK::GameConfig& config, bool withLevelSettings);

using PlayerIdCallback = std::function<void(const std::string&)>;
using ConfigCallback = std::function<void(const SDK::GameConfig&)>;

// The stored configuration, or the packaged one when none is stored or the build changed
// since the last completed start-up.
Engine::Routine OfflineStep(std::shared_ptr<GameInfo> gameInfo, ConfigCallback onConfig);

// Online: the player id (the known one at once, otherwise asked for), then the configuration
// (the offline step instead when `forceOffline`). Offline: only the offline step.
Engine::Routine IdentityAndConfiguration(bool online, std::shared_ptr<GameInfo> gameInfo, bool forceOffline,
                                         PlayerIdCallback onPlayerId, ConfigCallback onConfig);

// Seconds as text with "." as the decimal separator whatever the locale.
std::string InvariantSeconds(double seconds);

// The real-time clock the start-up measures itself with.
double Now();

}  // namespace Startup
}  // namespace Korvane
