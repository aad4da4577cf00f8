#pragma once
// The game's tunable values from the publisher: where the current configuration document is,
// the document itself (through the proxy when the direct download fails), kept in "save.bin",
// with the stored copy and the packaged default as fallbacks. Every path that has a
// configuration ends by handing it to the caller's callback.
#include <functional>
#include <string>

#include "engine/core/Routine.h"
#include "game/korvane/Records.h"

namespace Korvane {
struct GameInfo;
}

namespace Korvane::SDK {

class RemoteConfig {
public:
    using Callback = std::function<void(const GameConfig&)>;
    static constexpr const char* CONFIG_FILE = "save.bin";
    static constexpr const char* CONFIG_KIND = "GameConfig";
    static constexpr const char* DEFAULT_CONFIG_ASSET = "Config/data.bin";
    // The document and its proxy retry get a time-out too, so no start-up waits forever.
    static constexpr int DOCUMENT_TIMEOUT = 5;

    static RemoteConfig& Instance();
    static void ResetForTesting();

    Engine::Routine StartLoadingConfig(const GameInfo& gameInfo, Callback callbackRes);
    Engine::Routine StartCheckingNewConfig(const GameInfo& gameInfo, Callback callbackRes);
    Engine::Routine LoadOfflineConfig(Callback callbackRes, bool forceLoadDefault);
    Engine::Routine LoadOnlineConfig(const GameInfo& gameInfo, std::string url, Callback callbackRes,
                                     bool forceLoadDefault);
    Engine::Routine RetryingWithProxyURL(const GameInfo& gameInfo, std::string url,
                                         std::function<void(const std::string&)> callbackDone);
    Engine::Routine LoadStreamingAssetConfig(Callback callbackRes);

    // The proxy URL for a document URL: the proxy base followed by the escaped URL.
    static std::string ProxyRequestURL(const GameInfo& gameInfo, const std::string& url);

    bool isOnlineConfigLoaded = false;
    bool isRequestingConfig = false;
};

}  // namespace Korvane::SDK
