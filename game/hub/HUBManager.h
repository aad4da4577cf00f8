#pragma once
// One per HUB scene: plays the current level when it belongs to this HUB, otherwise has the
// scene manager load the HUB it belongs to.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/scene/Instantiate.h"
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
    // Copied for a level of this HUB that `levels` lacks, so a new level needs no manager of its
    // own in the scene: an inactive object with a HUBStoryLevelManager and its timelines (its
    // references to the scene, such as the dialogue bubble, keep their targets). Empty: such a
    // level is an error.
    Engine::ObjectTemplate levelTemplate;

    void TryToPlayActiveLevel();
    void PlayActiveLevel();
    void OnLevelFinished(HUBStoryLevelManager* level);

private:
    void PlayLevel(HUBStoryLevelManager& level, Data::LevelId current);
    HUBStoryLevelManager* LevelFromTemplate(Data::LevelId id);

protected:
    void Start() override { TryToPlayActiveLevel(); }
};

}  // namespace Detail

using Detail::HUBManager;

}  // namespace InGame::HUB
