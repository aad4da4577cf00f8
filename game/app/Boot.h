#pragma once
// The start-up for a build whose first scene is the game's own: the publisher services are
// brought up in a scene named "Boot" loaded beside it, with no logo and no ads during boot;
// the scene unloads itself once the sequence has lasted its three seconds, and this component
// stays for the rest of the process, asking again for what a start-up without network could
// not get (the player id, the online configuration) whenever the app regains focus online.
#include <memory>
#include <string>

#include "engine/core/Singleton.h"

namespace Korvane {

struct GameInfo;
namespace SDK {
struct GameConfig;
}

class Boot : public Engine::SingletonPersistent<Boot> {
public:
    static constexpr double MINIMUM_DURATION = 3.0;
    static constexpr const char* SCENE_NAME = "Boot";
    static constexpr const char* TAG = "[Boot]";

    std::shared_ptr<GameInfo> gameInfo;
    bool ForceTestOfflineData = false;
    bool isBootLoaded = false;

    bool IsInternetConnected() const { return isInternetConnected_; }
    void OnKVUIDCallback(const std::string& kvuid);
    void OnGameConfigResponse(const SDK::GameConfig& config);
    // What a regained focus does once the sequence is over: the network state remembered, and
    // when online the missing player id and a configuration not yet loaded online asked for.
    void OnInternetConnectionResponse(bool connected);
    void OnApplicationFocus(bool focused);
    void OnApplicationPause(bool paused);

    // Seconds from the start time to "loading_end", as sent.
    const std::string& LoadingValue() const { return loadingValue_; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Routine Sequence();
    bool isInternetConnected_ = false;
    bool deviceLoaded_ = false;
    bool subscribed_ = false;
    std::string loadingValue_;
};

}  // namespace Korvane
