/*
 * Finds the level the story currently stands at and runs it in this HUB. Each attempt reads the
 * current level afresh from the progression manager: a level of another HUB makes the scene
 * manager load that HUB, otherwise a listed level is played, or a copy of the template when none
 * matches. When the level raises its finish event the same search runs again, so levels follow one
 * another while the story moves on inside this HUB.
 */
#include "game/hub/HUBManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Registry.h"
#include "game/hub/HUBStoryLevelManager.h"
#include "game/scenes/GameSceneManager.h"
#include "game/story/ProgressionManager.h"

namespace InGame::HUB::Detail {

void HUBManager::TryToPlayActiveLevel() {
    if (!progressionManager || !sceneManager) {
        Engine::Log::Error("HUBManager on '" + gameObject().name + "' is missing its progression or scene manager.");
        return;
    }
    Data::LevelId current = progressionManager->CurrentLevelIndex();
    if (Data::HubId::Of(current) == hubId) {
        PlayActiveLevel();
    } else {
        sceneManager->LoadCurrentHUB();
    }
}

// Relies on TryToPlayActiveLevel having checked the managers: progressionManager is used here
// without a test.
void HUBManager::PlayActiveLevel() {
    Data::LevelId current = progressionManager->CurrentLevelIndex();
    if (current == Data::LevelId::Completed()) {
        Engine::Log::Info("HUB " + hubId.ToString() + " loaded: coming soon, the story so far is complete");
        return;
    }
    for (const auto& ref : levels) {
        HUBStoryLevelManager* level = ref.Get();
        // Empty references are passed over, and the first entry with a matching index wins.
        if (!level || !(level->LevelIndex() == current)) continue;
        return PlayLevel(*level, current);
    }
    if (HUBStoryLevelManager* level = LevelFromTemplate(current)) return PlayLevel(*level, current);
    Engine::Log::Error("Current HUB does not contain required level playable " + current.ToString());
}

void HUBManager::PlayLevel(HUBStoryLevelManager& level, Data::LevelId current) {
    if (level.HasFinished()) {
        // The level ended without moving the story on (no advance in its stages): playing
        // it again would end at once and come straight back here.
        Engine::Log::Warning("Level " + current.ToString() + " \"" + level.levelData.levelTitle +
                             "\" has finished but the story has not moved on; the HUB waits.");
        return;
    }
    level.SetUpStoryLevelManager(progressionManager->GetCurrentChapterLevelData());
    // Subscribe before starting: a level whose stages are all skipped finishes inside this first
    // ExcecuteNext, and the HUB would otherwise miss it.
    level.OnLevelFinished.Add(this, &HUBManager::OnLevelFinished);
    level.ExcecuteNext();
}

// The id must be the current level, because the copy takes its name from the current chapter data.
HUBStoryLevelManager* HUBManager::LevelFromTemplate(Data::LevelId id) {
    if (!levelTemplate) return nullptr;
    HUBStoryLevelManager* level = nullptr;
    Engine::GameObject* copy = nullptr;
    {
        // The copy wakes (and is injected) when the scope ends, with its level already set.
        Engine::ConstructionScope construction(world());
        copy = Engine::Instantiate(levelTemplate, transform().parent());
        level = copy ? copy->GetComponent<HUBStoryLevelManager>() : nullptr;
        if (level) {
            level->levelIndex = id;
            copy->name = "Level " + progressionManager->GetCurrentChapterLevelData().levelTitle;
        }
    }
    if (!level) {
        Engine::Log::Error("HUBManager on '" + gameObject().name + "': the level template has no HUBStoryLevelManager.");
        if (copy) world().Destroy(copy);
        return nullptr;
    }
    copy->SetActive(true);  // a template kept in the scene is inactive, so it never plays itself
    // Once listed, the copy is found by the loop in PlayActiveLevel, so a later search does not
    // copy the template again for the same level.
    levels.push_back(level);
    return level;
}

// Runs inside the finished level's own ExcecuteNext, so the next level may already have started
// when that call returns.
void HUBManager::OnLevelFinished(HUBStoryLevelManager* level) {
    level->OnLevelFinished.Remove(this, &HUBManager::OnLevelFinished);
    TryToPlayActiveLevel();
}

}  // namespace InGame::HUB::Detail

using InGame::HUB::HUBManager;

INKSTORY_COMPONENT(HUBManager, "HUBManager") {
    type.Field("levels", &HUBManager::levels)
        .Field("hubId", &HUBManager::hubId)
        .Field("levelTemplate", &HUBManager::levelTemplate)
        .Inject("progressionManager", &HUBManager::progressionManager)
        .Inject("sceneManager", &HUBManager::sceneManager)
        .Operation("TryToPlayActiveLevel", &HUBManager::TryToPlayActiveLevel);
}
