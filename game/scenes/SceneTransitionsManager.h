#pragma once
// The fade around adding a minigame: the cover animation plays, the callback (which loads
// the minigame) runs when it stops, and the uncover animation plays once that scene loaded.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class PlayableDirector;
class Scene;
enum class LoadSceneMode;
}  // namespace Engine

namespace SceneLoading {

class SceneTransitionsManager : public Engine::Component {
public:
    Engine::Ref<Engine::PlayableDirector> minigameFadeInPlayable, minigameFadeOutPlayable;
    std::function<void()> queuedFadeInAction;
    std::string waitingForSceneName;

    void DoMinigameFadeIn(std::function<void()> OnCompleted, const std::string& sceneName);
    void DoMinigameFadeOut(Engine::Scene& scene, Engine::LoadSceneMode mode);
    void OnFadeInCompleted(Engine::PlayableDirector& director);
    void OnFadeOutCompleted(Engine::PlayableDirector& director);
    // True while a fade covers or uncovers the screen around a minigame: nothing can be seen
    // to touch (the bot and the play tests wait for it).
    bool IsFading() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void RunQueued();
};

}  // namespace SceneLoading
