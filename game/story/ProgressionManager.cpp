#include "game/story/ProgressionManager.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Registry.h"

namespace Data {

namespace {

// What GetString gives for a value stored as another type (a saved id never holds a NUL).
const std::string NOT_TEXT("\0", 1);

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
    // The flag first: recovering a bad id saves, and that save must write the stored flag back.
    finishedTheGame = Store().GetInt(FINISHED_KEY, 0) == 1;
    // Only an outside edit stores a number here; GetString would read it as the default.
    const bool isText = !Store().HasKey(PROGRESSION_INDEX_KEY) ||
                        Store().GetString(PROGRESSION_INDEX_KEY, NOT_TEXT) != NOT_TEXT;
    std::string stored = isText ? Store().GetString(PROGRESSION_INDEX_KEY, "0_0_0") : "";
    LevelId parsed;
    if (isText && ParseStoredId(stored, parsed)) {
        currentLevelIndex = parsed;
    } else {
        // A completed story is saved at its last level, which is where re-checking for new
        // levels starts; anyone else starts over.
        const bool toEnd = finishedTheGame && storyScript && storyScript->Count() > 0;
        currentLevelIndex = toEnd ? ClampToStory({INT_MAX, INT_MAX, INT_MAX}) : LevelId{0, 0, 0};
        std::string what = isText ? "The saved level id \"" + stored + "\" is not" : "The saved level id is a number, not text";
        Engine::Log::Warning(what + " of the form chapter_hub_level; " +
                             (toEnd ? "the story was completed, so continuing at its last level " +
                                          currentLevelIndex.ToString() + "."
                                    : std::string("starting the story at (0, 0, 0).")));
        SaveProgress();
    }
    if (storyScript && !storyScript->Contains(currentLevelIndex)) RecoverStoredIndex(stored);
    if (finishedTheGame) AdvanceLevelProgress();
}

LevelId ProgressionManager::ClampToStory(LevelId id) const {
    // The farthest level not beyond `id`: an index past the end of its list moves to the last
    // entry, and everything below it to their last entries too.
    const StoryProgressionScript& story = *storyScript;
    if (id.chapter < 0 || id.hub < 0 || id.level < 0) return {0, 0, 0};
    bool past = id.chapter >= story.Count();
    if (past) id.chapter = story.Count() - 1;
    const StoryChapterData& chapter = story[id.chapter];
    past = past || id.hub >= chapter.Count();
    if (past) id.hub = chapter.Count() - 1;
    past = past || id.level >= chapter[id.hub].Count();
    if (past) id.level = chapter[id.hub].Count() - 1;
    return id;
}

void ProgressionManager::RecoverStoredIndex(const std::string& stored) {
    if (storyScript->Count() == 0) return;
    LevelId id = ClampToStory(currentLevelIndex);
    Engine::Log::Warning("The saved level " + currentLevelIndex.ToString() + " (\"" + stored +
                         "\") is not in the story; continuing at " + id.ToString() + ".");
    currentLevelIndex = id;
    SaveProgress();
}

bool ProgressionManager::ReplayFrom(LevelId level) {
    if (!storyScript || !storyScript->Contains(level)) {
        Engine::Log::Error("ProgressionManager on '" + gameObject().name + "' cannot replay from (" +
                           std::to_string(level.chapter) + ", " + std::to_string(level.hub) + ", " +
                           std::to_string(level.level) + "): no such level in the story.");
        return false;
    }
    currentLevelIndex = level;
    finishedTheGame = false;
    SaveProgress();
    return true;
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
