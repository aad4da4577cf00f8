#pragma once
// Moves the player between scenes: the HUB of the current level as the only scene, and the
// level's minigame added on top of it (after an interstitial offer) and taken away again.
#include <string>

#include "engine/core/Component.h"

namespace Data {
class ProgressionManager;
}
namespace Engine {
class SceneManager;
}

namespace SceneLoading {

class GameSceneManager : public Engine::Component {
public:
    Data::ProgressionManager* progressionManager = nullptr;  // injected
    std::string lastMinigameSceneName;

    void LoadCurrentHUB();
    // Readies the HUB of the current level over the frames to come, unless it is loaded
    // already: called once the story knows where it goes next (a level won, the splash up), so
    // the HUB's entry later only makes its objects.
    void PrepareCurrentHUB();
    // Readies a minigame scene the same way while its level's intro plays.
    void PrepareMinigame(const std::string& minigameSceneName);
    void LoadMinigame(const std::string& minigameSceneName);
    void LoadMiniGame_Internal(const std::string& minigameSceneName);
    void UnloadMinigame(const std::string& minigameSceneName);
    void ReloadMinigame();
    void ReloadScene();

private:
    // The engine's scene manager: its loads build each new scene's injection context from the
    // scene's own declared parent, which is what the container's scene loader stands for.
    Engine::SceneManager& sceneLoader() const;
};

}  // namespace SceneLoading
