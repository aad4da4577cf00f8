/*
 * Passes scene changes on to the engine's scene manager. A HUB is loaded in single mode under the
 * name given by the progression manager, while a minigame is added on top and later unloaded by
 * name. The prepare methods only ready a scene ahead of time and skip one that is already there.
 * LoadMinigame remembers the name it was given, which is what ReloadMinigame plays again.
 */
#include "game/scenes/GameSceneManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "game/ads/MaxMediation.h"
#include "game/app/GameApplication.h"
#include "game/story/ProgressionManager.h"

namespace SceneLoading {

Engine::SceneManager& GameSceneManager::sceneLoader() const { return Engine::SceneManager::Of(world()); }

void GameSceneManager::LoadCurrentHUB() {
    if (!progressionManager) {
        Engine::Log::Error("GameSceneManager on '" + gameObject().name + "' has no progression manager.");
        return;
    }
    const std::string& sceneName = progressionManager->GetCurrentHubData().HUBSceneName();
    sceneLoader().LoadScene(sceneName, Engine::LoadSceneMode::single);
}

void GameSceneManager::PrepareCurrentHUB() {
    // Returns silently, unlike LoadCurrentHUB, because preparing is only a head start and the load
    // itself reports the missing manager.
    if (!progressionManager) return;
    const std::string& sceneName = progressionManager->GetCurrentHubData().HUBSceneName();
    if (sceneLoader().GetSceneByName(sceneName)) return;
    sceneLoader().PrepareSceneOverFrames(sceneName);
}

void GameSceneManager::PrepareMinigame(const std::string& minigameSceneName) {
    if (minigameSceneName.empty() || sceneLoader().GetSceneByName(minigameSceneName)) return;
    sceneLoader().PrepareSceneOverFrames(minigameSceneName);
}

void GameSceneManager::LoadMinigame(const std::string& minigameSceneName) {
    // Stored before the interstitial is shown, so ReloadMinigame knows the name even if the load
    // has not happened yet.
    lastMinigameSceneName = minigameSceneName;
    // Debug mode skips the interstitial and loads at once.
    if (Korvane::GameApplication::DebugModeOn()) {
        LoadMiniGame_Internal(minigameSceneName);
        return;
    }
    // The callback may run after this object is gone, so it holds a checked reference instead of a
    // bare this, and its own copy of the name, since the parameter is only a reference.
    Engine::Ref<GameSceneManager> self = this;
    Korvane::MaxMediation::Front().ShowInterstitial([self, minigameSceneName] {
        if (GameSceneManager* manager = self.Get()) manager->LoadMiniGame_Internal(minigameSceneName);
    });
}

void GameSceneManager::LoadMiniGame_Internal(const std::string& minigameSceneName) {
    sceneLoader().LoadScene(minigameSceneName, Engine::LoadSceneMode::additive);
}

void GameSceneManager::UnloadMinigame(const std::string& minigameSceneName) {
    if (sceneLoader().GetSceneByName(minigameSceneName)) sceneLoader().UnloadSceneAsync(minigameSceneName);
}

void GameSceneManager::ReloadMinigame() {
    // A local copy, because LoadMinigame assigns the very member this name comes from.
    std::string name = lastMinigameSceneName;
    Engine::Log::Info("Playing '" + name + "' again");
    // The unload is requested first, while the name can only mean the old copy; after the load,
    // the lookup by name could find the new one.
    UnloadMinigame(name);
    LoadMinigame(name);
}

void GameSceneManager::ReloadScene() {
    if (Engine::Scene* active = world().ActiveScene()) {
        // Single mode replaces everything loaded, so a minigame added on top goes away as well.
        sceneLoader().LoadScene(active->name(), Engine::LoadSceneMode::single);
    }
}

}  // namespace SceneLoading

INKSTORY_COMPONENT(SceneLoading::GameSceneManager, "GameSceneManager") {
    using SceneLoading::GameSceneManager;
    type.Inject("progressionManager", &GameSceneManager::progressionManager)
        .Operation("LoadCurrentHUB", &GameSceneManager::LoadCurrentHUB)
        .Operation("PrepareCurrentHUB", &GameSceneManager::PrepareCurrentHUB)
        .Operation("LoadMinigame", &GameSceneManager::LoadMinigame)
        .Operation("UnloadMinigame", &GameSceneManager::UnloadMinigame)
        .Operation("ReloadMinigame", &GameSceneManager::ReloadMinigame)
        .Operation("ReloadScene", &GameSceneManager::ReloadScene);
}
