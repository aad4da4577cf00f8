/*
 * Steps one level through the stages listed in its data. ExcecuteNext is the single way forward:
 * it raises the stage index and starts that stage, and the stage's end signal calls ExcecuteNext
 * again. Story stages end when their timeline stops, the minigame stage on a HUB event, the win
 * stage on the win screen's callback. SetUpStoryLevelManager has to come first, as it supplies the
 * stages and subscribes to the HUB events. Past the last stage the level drops that subscription
 * and raises OnLevelFinished.
 */
#include "game/hub/HUBStoryLevelManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/timeline/PlayableDirector.h"
#include "game/hub/IWinScreen.h"
#include "game/scenes/GameSceneManager.h"
#include "game/scenes/SceneTransitionsManager.h"

namespace InGame::HUB {

void HUBStoryLevelManager::SetUpStoryLevelManager(const Data::ChapterLevelData& data) {
    // A second setup changes nothing: the event handler is not added twice, and a level under way
    // keeps the data it began with.
    if (initialized) return;
    if (eventRaiser) {
        eventRaiser->OnHUBEventRaised().Add(this, &HUBStoryLevelManager::OnHUBEventRaised);
    } else {
        Engine::Log::Error("HUBStoryLevelManager " + levelIndex.ToString() + " has no HUB event raiser; "
                           "its minigame stage can never end.");
    }
    initialized = true;
    levelData = data;
}

std::string HUBStoryLevelManager::CurrentStageName() const {
    // The index is -1 before the first stage and equals the stage count after the last, so both
    // ends are tested before indexing.
    if (currentLevelStageIndex < 0 || currentLevelStageIndex >= static_cast<int>(levelData.stages.size())) return "none";
    return Data::ToString(levelData.stages[static_cast<size_t>(currentLevelStageIndex)]);
}

void HUBStoryLevelManager::ExcecuteNext() {
    // Finishing again would restart the HUB's search for the current level from inside itself.
    if (HasFinished()) return;
    currentLevelStageIndex += 1;
    // With three stages the index runs 0, 1, 2; the fourth call makes it 3 and the level ends. The
    // index stays there, so HasFinished is already true when the listeners of OnLevelFinished run.
    if (currentLevelStageIndex >= static_cast<int>(levelData.stages.size())) {
        if (eventRaiser) eventRaiser->OnHUBEventRaised().Remove(this, &HUBStoryLevelManager::OnHUBEventRaised);
        Engine::Log::Info("Level " + levelIndex.ToString() + " \"" + levelData.levelTitle + "\" finished");
        RaiseLevelFinished();
        return;
    }
    Data::LevelStage stage = levelData.stages[static_cast<size_t>(currentLevelStageIndex)];
    Engine::Log::Info("Level " + levelIndex.ToString() + " \"" + levelData.levelTitle + "\": stage " +
                      Data::ToString(stage));
    switch (stage) {
        case Data::LevelStage::intro: ExcecuteIntro(); break;
        case Data::LevelStage::minigame: ExcecuteMinigame(); break;
        case Data::LevelStage::preWin: ExcecutePreWin(); break;
        case Data::LevelStage::win: ExcecuteWin(); break;
        case Data::LevelStage::postWin: ExcecutePostWin(); break;
    }
}

void HUBStoryLevelManager::PlayStoryTimeline(const Engine::Ref<Engine::PlayableDirector>& ref, const char* stage) {
    Engine::PlayableDirector* director = ref.Get();
    if (!director) {
        // A stage the level lists but the scene does not provide: skip it rather than hang.
        Engine::Log::Error("HUBStoryLevelManager " + levelIndex.ToString() + " has no " + stage +
                           " timeline; going on with the next stage.");
        // With several timelines missing in a row these calls nest, one level deeper per skipped
        // stage, until a stage can wait or the level finishes.
        ExcecuteNext();
        return;
    }
    director->Play();
    director->stopped.Add(this, &HUBStoryLevelManager::OnTimelineStopped);
}

void HUBStoryLevelManager::ExcecuteIntro() {
    // The minigame comes next: its scene is readied while the intro plays.
    if (sceneManager) sceneManager->PrepareMinigame(levelData.minigameSceneName);
    PlayStoryTimeline(intro, "intro");
}
void HUBStoryLevelManager::ExcecutePreWin() { PlayStoryTimeline(preWin, "preWin"); }
void HUBStoryLevelManager::ExcecutePostWin() { PlayStoryTimeline(postWin, "postWin"); }

void HUBStoryLevelManager::ExcecuteMinigame() {
    std::string sceneName = levelData.minigameSceneName;
    if (!sceneManager) {
        Engine::Log::Error("HUBStoryLevelManager " + levelIndex.ToString() + " has no scene manager.");
        return;
    }
    SceneLoading::GameSceneManager* scenes = sceneManager;
    if (levelData.useMinigameTransition && transitionsManager) {
        // The callback holds its own copies of the scene manager pointer and the scene name, so it
        // reads nothing from this level when the fade calls it.
        transitionsManager->DoMinigameFadeIn([scenes, sceneName] { scenes->LoadMinigame(sceneName); }, sceneName);
    } else {
        scenes->LoadMinigame(sceneName);
    }
    // The idle timeline is started without listening to its stop: if it runs out, the level still
    // waits for the minigame.
    if (auto* idle = minigameIdle.Get()) idle->Play();
}

void HUBStoryLevelManager::ExcecuteWin() {
    if (!winScreen) {
        Engine::Log::Error("HUBStoryLevelManager " + levelIndex.ToString() + " has no win screen; skipping the win stage.");
        ExcecuteNext();
        return;
    }
    // The player may leave the win screen after this level is gone; the reference then gives null
    // and the callback does nothing.
    Engine::Ref<HUBStoryLevelManager> self = this;
    winScreen->ShowWinScreenForLevel(levelIndex, [self] {
        if (auto* level = self.Get()) level->ExcecuteNext();
    });
}

// Shared end signal of the intro, preWin and postWin timelines; the stage index, not the director,
// decides what follows.
void HUBStoryLevelManager::OnTimelineStopped(Engine::PlayableDirector& director) {
    ExcecuteNext();
    director.stopped.Remove(this, &HUBStoryLevelManager::OnTimelineStopped);
}

void HUBStoryLevelManager::OnHUBEventRaised(const HUBEventInfo& info) {
    if (info.EventType != HUBEventType::minigameCompleted) return;
    // A completion that arrives in another stage is ignored, or it would cut short an intro or a
    // win.
    if (CurrentStageName() != Data::ToString(Data::LevelStage::minigame)) return;
    OnMinigameCompleted();
}

void HUBStoryLevelManager::OnMinigameCompleted() {
    if (sceneManager) sceneManager->UnloadMinigame(levelData.minigameSceneName);
    if (auto* idle = minigameIdle.Get()) idle->Stop();
    // Moving on last means the minigame and its idle timeline are told to end before the next
    // stage starts. A repeated completion event then fails the stage test, unless the next stage
    // is a minigame too.
    ExcecuteNext();
}

void HUBStoryLevelManager::OnDestroy() {
    // Covers a level destroyed halfway; a level that never was set up has no subscription to
    // release.
    if (initialized && eventRaiser) {
        eventRaiser->OnHUBEventRaised().Remove(this, &HUBStoryLevelManager::OnHUBEventRaised);
    }
}

}  // namespace InGame::HUB

using InGame::HUB::HUBStoryLevelManager;

// The win screen is the one optional injection: without it ExcecuteWin logs an error and skips its
// stage. StartLevel and ExcecuteNext do the same thing, so wiring either one moves the level on by
// one stage.
INKSTORY_COMPONENT(HUBStoryLevelManager, "HUBStoryLevelManager") {
    type.Field("levelIndex", &HUBStoryLevelManager::levelIndex)
        .Field("intro", &HUBStoryLevelManager::intro)
        .Field("minigameIdle", &HUBStoryLevelManager::minigameIdle)
        .Field("preWin", &HUBStoryLevelManager::preWin)
        .Field("postWin", &HUBStoryLevelManager::postWin)
        .Inject("eventRaiser", &HUBStoryLevelManager::eventRaiser)
        .Inject("sceneManager", &HUBStoryLevelManager::sceneManager)
        .InjectOptional("winScreen", &HUBStoryLevelManager::winScreen)
        .Inject("transitionsManager", &HUBStoryLevelManager::transitionsManager)
        .Operation("StartLevel", &HUBStoryLevelManager::StartLevel)
        .Operation("ExcecuteNext", &HUBStoryLevelManager::ExcecuteNext);
}
