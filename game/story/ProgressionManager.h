#pragma once
// The player's position in the story: the current level id and the story-completed flag,
// restored from the preference store when the component is created and saved on every step.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/story/StoryProgressionScript.h"

namespace Engine {
class PreferenceStore;
}

namespace Data {

class ProgressionManager : public Engine::Component {
public:
    static constexpr const char* PROGRESSION_INDEX_KEY = "CurrentLevelId";
    static constexpr const char* FINISHED_KEY = "Game Completed";

    std::shared_ptr<StoryProgressionScript> storyScript;
    ChapterHubData comingSoonHUB;
    LevelId currentLevelIndex{0, 0, 0};
    bool finishedTheGame = false;
    std::vector<std::string> bannedLevelIds;

    // (-1, -1, -1) while the story is completed, else the current level id.
    LevelId CurrentLevelIndex() const { return finishedTheGame ? LevelId::Completed() : currentLevelIndex; }

    void LoadProgress();
    void SaveProgress();
    void AdvanceLevelProgress();
    void TurnBackLevelProgress();
    void SetBannedLevels(const std::vector<std::string>& levelIds) { bannedLevelIds = levelIds; }
    // Plays the story again from `level` (a level of the story; others are refused with an
    // error and change nothing): the completed flag is cleared and the position saved.
    bool ReplayFrom(LevelId level);

    // The coming-soon HUB while the story is completed, else the HUB of the current level.
    const ChapterHubData& GetCurrentHubData() const;
    // The level record of the stored index (also while completed: the last level).
    const ChapterLevelData& GetCurrentChapterLevelData() const;

    // The store used for saving; the process-wide store unless a test sets another.
    Engine::PreferenceStore* preferences = nullptr;

protected:
    void Awake() override;

private:
    Engine::PreferenceStore& Store() const;
    bool IsBanned(LevelId id) const;
    LevelId ClampToStory(LevelId id) const;
    // Brings a stored id that no longer fits the story back onto a level, saying so.
    void RecoverStoredIndex(const std::string& stored);
};

}  // namespace Data
