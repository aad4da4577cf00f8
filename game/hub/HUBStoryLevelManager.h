#pragma once
// Plays one level of a HUB: its stages in the order its data lists them, each ending on its
// own signal (a timeline stopping, the minigame completing, the win screen's Next).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/hub/HUBEvents.h"
#include "game/story/StoryProgressionScript.h"

namespace Engine {
class PlayableDirector;
}
namespace SceneLoading {
class GameSceneManager;
class SceneTransitionsManager;
}  // namespace SceneLoading

namespace InGame::HUB {

class IWinScreen;

class HUBStoryLevelManager : public Engine::Component {
public:
    Data::LevelId levelIndex;
    Engine::Ref<Engine::PlayableDirector> intro, minigameIdle, preWin, postWin;
    IHUBEventRaiser* eventRaiser = nullptr;                        // injected
    SceneLoading::GameSceneManager* sceneManager = nullptr;        // injected
    IWinScreen* winScreen = nullptr;                               // injected
    SceneLoading::SceneTransitionsManager* transitionsManager = nullptr;  // injected
    Data::ChapterLevelData levelData;
    int currentLevelStageIndex = -1;
    bool initialized = false;
    Engine::Event<HUBStoryLevelManager*> OnLevelFinished;

    Data::LevelId LevelIndex() const { return levelIndex; }
    void SetUpStoryLevelManager(const Data::ChapterLevelData& data);
    void StartLevel() { ExcecuteNext(); }
    void ExcecuteNext();
    void ExcecuteIntro();
    void ExcecuteMinigame();
    void ExcecutePreWin();
    void ExcecuteWin();
    void ExcecutePostWin();
    void OnTimelineStopped(Engine::PlayableDirector& director);
    void OnHUBEventRaised(const HUBEventInfo& info);
    void OnMinigameCompleted();
    void RaiseLevelFinished() { OnLevelFinished.Raise(this); }

    // The stage now playing, for logs and tools; "none" before the first and after the last.
    std::string CurrentStageName() const;
    // True once the last stage has ended; the level never plays or finishes again.
    bool HasFinished() const {
        return initialized && currentLevelStageIndex >= static_cast<int>(levelData.stages.size());
    }

protected:
    void OnDestroy() override;

private:
    void PlayStoryTimeline(const Engine::Ref<Engine::PlayableDirector>& director, const char* stage);
};

}  // namespace InGame::HUB
