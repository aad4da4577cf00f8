/*
 * Keeps one attempt counter per level in the shared preference store and logs attempts,
 * completions and skips. AddLevelTry is the only writer here; the completion and skip lines read
 * the counter back, so an attempt must be added before them to be included.
 */
#include "game/minigame/AnalyticsManager.h"

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Registry.h"

namespace Backend {

int AnalyticsManager::GetLevelTries(const std::string& levelId) const {
    return Engine::PreferenceStore::Shared().GetInt(LEVELTRIES_KEY + levelId, 0);
}

void AnalyticsManager::AddLevelTry(const std::string& levelId) {
    // A level without a stored count reads as 0, so its first attempt stores 1.
    Engine::PreferenceStore::Shared().SetInt(LEVELTRIES_KEY + levelId, GetLevelTries(levelId) + 1);
    Engine::Log::Info("Level Attempt event: " + levelId);
}

void AnalyticsManager::SendCompletedLevelEvent(const std::string& levelId) {
    Engine::Log::Info("Level Completed event, tag: " + levelId + ", tries: " + std::to_string(GetLevelTries(levelId)));
}

void AnalyticsManager::LevelSkipedEvent(const std::string& levelId) {
    Engine::Log::Info("Level Skiped event, tag: " + levelId + ", tries: " + std::to_string(GetLevelTries(levelId)));
}

}  // namespace Backend

INKSTORY_COMPONENT(Backend::AnalyticsManager, "AnalyticsManager") {}
