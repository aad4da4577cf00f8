/*
 * Covers the screen while a minigame scene is swapped in. DoMinigameFadeIn queues an action and a
 * scene name and plays the cover animation; when that stops, the action runs. Once the scene
 * manager reports the awaited scene as loaded, the uncover animation plays. The queued action and
 * the awaited name are the shared state that links these steps.
 */
#include "game/scenes/SceneTransitionsManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "engine/timeline/PlayableDirector.h"

namespace SceneLoading {

void SceneTransitionsManager::Start() {
    Engine::SceneManager::Of(world()).sceneLoaded.Add(this, &SceneTransitionsManager::DoMinigameFadeOut);
    if (auto* in = minigameFadeInPlayable.Get()) in->stopped.Add(this, &SceneTransitionsManager::OnFadeInCompleted);
    if (auto* out = minigameFadeOutPlayable.Get()) out->stopped.Add(this, &SceneTransitionsManager::OnFadeOutCompleted);
}

void SceneTransitionsManager::OnDestroy() {
    // The scene manager outlives every HUB scene; the players die with this one.
    if (auto* scenes = world().FindSubsystem<Engine::SceneManager>()) {
        scenes->sceneLoaded.Remove(this, &SceneTransitionsManager::DoMinigameFadeOut);
    }
}

void SceneTransitionsManager::DoMinigameFadeIn(std::function<void()> OnCompleted, const std::string& sceneName) {
    if (queuedFadeInAction) Engine::Log::Error("A Fade In is already in proccess");
    // The action and the name are both set before Play, so they are in place whenever the stopped
    // or loaded signal arrives. A second request replaces the first one's action and name.
    queuedFadeInAction = std::move(OnCompleted);
    waitingForSceneName = sceneName;
    if (auto* in = minigameFadeInPlayable.Get()) {
        in->Play();
    } else {
        Engine::Log::Error("SceneTransitionsManager on '" + gameObject().name + "' has no cover animation; loading without it.");
        // The awaited name stays set on this path, so the uncover animation still plays once the
        // scene has loaded.
        RunQueued();
    }
}

void SceneTransitionsManager::DoMinigameFadeOut(Engine::Scene& scene, Engine::LoadSceneMode) {
    // Loads of other scenes, such as a HUB, leave the cover alone.
    if (scene.name() != waitingForSceneName) return;
    // Cleared so that a later load of the same scene without a fade in does not play the animation
    // again.
    waitingForSceneName.clear();
    if (auto* out = minigameFadeOutPlayable.Get()) out->Play();
}

void SceneTransitionsManager::OnFadeInCompleted(Engine::PlayableDirector&) { RunQueued(); }

void SceneTransitionsManager::OnFadeOutCompleted(Engine::PlayableDirector&) { RunQueued(); }

void SceneTransitionsManager::RunQueued() {
    // Emptied before the call, so the action may itself start a new fade in without its queued
    // action being wiped afterwards. The explicit nullptr is needed because a moved-from
    // std::function has an unspecified state.
    auto action = std::move(queuedFadeInAction);
    queuedFadeInAction = nullptr;
    if (action) action();
}

bool SceneTransitionsManager::IsFading() const {
    auto* out = minigameFadeOutPlayable.Get();
    // The three tests follow one another in time: the cover still running, the scene still
    // awaited, the uncover animation playing.
    return queuedFadeInAction || !waitingForSceneName.empty() || (out && out->isPlaying());
}

}  // namespace SceneLoading

INKSTORY_COMPONENT(SceneLoading::SceneTransitionsManager, "SceneTransitionsManager") {
    using SceneLoading::SceneTransitionsManager;
    type.Field("minigameFadeInPlayable", &SceneTransitionsManager::minigameFadeInPlayable)
        .Field("minigameFadeOutPlayable", &SceneTransitionsManager::minigameFadeOutPlayable);
}
