#pragma once
// The start-up sequence of the first scene: the publisher services brought up in order, the
// splash logo shown for at least three seconds in all, the configuration applied, then the
// HUB of the current level.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine::UI {
class Image;
}
namespace SceneLoading {
class GameSceneManager;
}

namespace Korvane {

struct GameInfo;
namespace SDK {
struct GameConfig;
}

class SplashScreenManager : public Engine::Component {
public:
    static constexpr double MINIMUM_DURATION = 3.0;
    static constexpr double HOLD_AFTER_FADE_IN = 2.0;
    static constexpr double ADS_INIT_TIMEOUT = 5.0;  // real seconds

    SceneLoading::GameSceneManager* sceneManager = nullptr;  // injected
    std::shared_ptr<GameInfo> gameInfo;
    bool forceTestOfflineData = false;
    Engine::Ref<Engine::UI::Image> logo;
    float fadingTime = 1;
    // Shown only once the splash is over (the persistent shell's settings button): nothing but
    // the logo belongs on the splash.
    std::vector<Engine::Ref<Engine::GameObject>> hideWhileRunning;

    void OnKVUIDCallback(const std::string& kvuid);
    void OnGameConfigResponse(const SDK::GameConfig& config);
    // Seconds from the start time to "loading_end", and whether the sequence has ended.
    double LoadingSeconds() const { return loadingSeconds_; }
    bool Finished() const { return finished_; }

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Routine Sequence();
    double loadingSeconds_ = 0;
    bool finished_ = false;
    bool deviceLoaded_ = false;
};

}  // namespace Korvane
