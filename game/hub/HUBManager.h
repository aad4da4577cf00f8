#pragma once
// One per HUB scene: plays the current level when it belongs to this HUB, otherwise has the
// scene manager load the HUB it belongs to.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/story/StoryProgressionScript.h"

namespace Data {
class ProgressionManager;
}
namespace SceneLoading {
class GameSceneManager;
}

namespace InGame::HUB {

class HUBStoryLevelManager;

// Marker interface: lets scenes find the HUB's manager through the container.
class IHUBManager {
public:
    virtual ~IHUBManager() = default;
};

namespace Detail {

class HUBManager : public Engine::Component, public IHUBManager {
public:
    Data::ProgressionManager* progressionManager = nullptr;  // injected
    SceneLoading::GameSceneManager* sceneManager = nullptr;  // injected
    std::vector<Engine::Ref<HUBStoryLevelManager>> levels;
    Data::HubId hubId;

    void TryToPlayActiveLevel();
    void PlayActiveLevel();
    void OnLevelFinished(HUBStoryLevelManager* level);

protected:
    void Start() override { TryToPlayActiveLevel(); }
};

}  // namespace Detail

using Detail::HUBManager;

}  // namespace InGame::HUB
