#include "game/story/ProgressionManager.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Registry.h"

namespace Data {

namespace {

// "x_y_z" with at least three decimal parts; extra parts are ignored as the stored form allows.
bool ParseStoredId(const std::string& text, LevelId& out) {
    int parts[3];
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        size_t end = text.find('_', pos);
        std::string_view part(text.data() + pos, (end == std::string::npos ? text.size() : end) - pos);
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), parts[i]);
        if (ec != std::errc() || ptr != part.data() + part.size() || part.empty()) return false;
        if (i < 2 && end == std::string::npos) return false;
        pos = end + 1;
    }
    out = {parts[0], parts[1], parts[2]};
    return true;
}

}  // namespace

Engine::PreferenceStore& ProgressionManager::Store() const {
    return preferences ? *preferences : Engine::PreferenceStore::Shared();
}

void ProgressionManager::Awake() { LoadProgress(); }

void ProgressionManager::LoadProgress() {
    std::string stored = Store().GetString(PROGRESSION_INDEX_KEY, "0_0_0");
    LevelId parsed;
    if (ParseStoredId(stored, parsed)) {
        currentLevelIndex = parsed;
    } else {
        currentLevelIndex = {0, 0, 0};
        Engine::Log::Warning("The saved level id \"" + stored +
                             "\" is not of the form chapter_hub_level; starting the story at (0, 0, 0).");
        SaveProgress();
    }
    finishedTheGame = Store().GetInt(FINISHED_KEY, 0) == 1;
    if (storyScript && !storyScript->Contains(currentLevelIndex)) RecoverStoredIndex(stored);
    if (finishedTheGame) AdvanceLevelProgress();
}

void ProgressionManager::RecoverStoredIndex(const std::string& stored) {
    // Keep the player at the farthest level not beyond the stored one: an index past the end
    // of its list moves to the last entry, and everything below it to their last entries too.
    const StoryProgressionScript& story = *storyScript;
    if (story.Count() == 0) return;
    LevelId id = currentLevelIndex;
    if (id.chapter < 0 || id.hub < 0 || id.level < 0) {
        id = {0, 0, 0};
    } else {
        bool past = id.chapter >= story.Count();
        if (past) id.chapter = story.Count() - 1;
        const StoryChapterData& chapter = story[id.chapter];
        past = past || id.hub >= chapter.Count();
        if (past) id.hub = chapter.Count() - 1;
        past = past || id.level >= chapter[id.hub].Count();
        if (past) id.level = chapter[id.hub].Count() - 1;
    }
    Engine::Log::Warning("The saved level " + currentLevelIndex.ToString() + " (\"" + stored +
                         "\") is not in the story; continuing at " + id.ToString() + ".");
    currentLevelIndex = id;
    SaveProgress();
}

void ProgressionManager::SaveProgress() {
    Store().SetInt(FINISHED_KEY, finishedTheGame ? 1 : 0);
    Store().SetString(PROGRESSION_INDEX_KEY, std::to_string(currentLevelIndex.chapter) + "_" +
                                                 std::to_string(currentLevelIndex.hub) + "_" +
                                                 std::to_string(currentLevelIndex.level));
}

bool ProgressionManager::IsBanned(LevelId id) const {
    const std::string& title = storyScript->LevelAt(id).levelTitle;
    return std::find(bannedLevelIds.begin(), bannedLevelIds.end(), title) != bannedLevelIds.end();
}

void ProgressionManager::AdvanceLevelProgress() {
    if (!storyScript) {
        Engine::Log::Error("ProgressionManager on '" + gameObject().name + "' has no story to advance in.");
        return;
    }
    currentLevelIndex = storyScript->GetNextLevelId(currentLevelIndex, finishedTheGame);
    while (!finishedTheGame && IsBanned(currentLevelIndex)) {
        currentLevelIndex = storyScript->GetNextLevelId(currentLevelIndex, finishedTheGame);
    }
    SaveProgress();
}

void ProgressionManager::TurnBackLevelProgress() {
    if (!storyScript) {
        Engine::Log::Error("ProgressionManager on '" + gameObject().name + "' has no story to step back in.");
        return;
    }
    // Stepping back always leaves the completed state; reaching the first level is not a
    // completion, so the beginning-of-story report never sets the flag.
    bool atBeginning = false;
    currentLevelIndex = storyScript->GetPreviousLevelId(currentLevelIndex, atBeginning);
    finishedTheGame = false;
    while (!atBeginning && IsBanned(currentLevelIndex)) {
        currentLevelIndex = storyScript->GetPreviousLevelId(currentLevelIndex, atBeginning);
    }
    SaveProgress();
}

const ChapterHubData& ProgressionManager::GetCurrentHubData() const {
    if (finishedTheGame) return comingSoonHUB;
    return storyScript->HubAt(currentLevelIndex);
}

const ChapterLevelData& ProgressionManager::GetCurrentChapterLevelData() const {
    return storyScript->LevelAt(currentLevelIndex);
}

}  // namespace Data

INKSTORY_COMPONENT(Data::ProgressionManager, "ProgressionManager") {
    using Data::ProgressionManager;
    type.Field("storyScript", &ProgressionManager::storyScript)
        .Field("comingSoonHUB", &ProgressionManager::comingSoonHUB)
        .Field("currentLevelIndex", &ProgressionManager::currentLevelIndex)
        .Field("finishedTheGame", &ProgressionManager::finishedTheGame)
        .Field("bannedLevelIds", &ProgressionManager::bannedLevelIds)
        .Operation("LoadProgress", &ProgressionManager::LoadProgress)
        .Operation("SaveProgress", &ProgressionManager::SaveProgress)
        .Operation("AdvanceLevelProgress", &ProgressionManager::AdvanceLevelProgress)
        .Operation("TurnBackLevelProgress", &ProgressionManager::TurnBackLevelProgress);
}
