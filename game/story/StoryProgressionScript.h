#pragma once
// The story tree: chapters of HUBs of levels, one designer-authored asset the game only reads.
#include <memory>
#include <string>
#include <vector>

namespace Data {

// (chapter, hub, level), zero-based indices into the story tree; (-1, -1, -1) is a completed story.
struct LevelId {
    int chapter = 0;
    int hub = 0;
    int level = 0;
    bool operator==(const LevelId&) const = default;
    // "(x, y, z)", the form used in log lines.
    std::string ToString() const;
    static constexpr LevelId Completed() { return {-1, -1, -1}; }
};

// A HUB scene's own id, (chapter, hub); the coming-soon HUB carries (-1, -1).
struct HubId {
    int chapter = 0;
    int hub = 0;
    bool operator==(const HubId&) const = default;
    std::string ToString() const;
    static HubId Of(LevelId id) { return {id.chapter, id.hub}; }
};

// chapter * 10000 + hub * 100 + level.
inline int PackedLevelNumber(LevelId id) { return id.chapter * 10000 + id.hub * 100 + id.level; }

enum class LevelStage : int { intro = 0, minigame = 1, preWin = 2, win = 3, postWin = 4 };
const char* ToString(LevelStage stage);

struct ChapterLevelData {
    std::string levelTitle = "New Level";
    std::vector<LevelStage> stages{LevelStage::intro, LevelStage::minigame};
    std::string minigameSceneName = "Minigame scene name";
    bool useMinigameTransition = true;

    const std::vector<LevelStage>& Stages() const { return stages; }
    const std::string& LevelTitle() const { return levelTitle; }
    const std::string& MinigameSceneName() const { return minigameSceneName; }
    bool UseMinigameTransition() const { return useMinigameTransition; }
};

struct ChapterHubData {
    std::vector<ChapterLevelData> levels;
    std::string HubSceneName = "Scene Name";

    const std::vector<ChapterLevelData>& Levels() const { return levels; }
    const std::string& HUBSceneName() const { return HubSceneName; }
    int Count() const { return static_cast<int>(levels.size()); }
    // Throws std::out_of_range for an index outside the list.
    const ChapterLevelData& operator[](int index) const;
};

struct StoryChapterData {
    std::string chapterTitle = "New Chapter";
    std::vector<ChapterHubData> hubs;

    const std::vector<ChapterHubData>& HUBs() const { return hubs; }
    const std::string& ChapterTitle() const { return chapterTitle; }
    int Count() const { return static_cast<int>(hubs.size()); }
    const ChapterHubData& operator[](int index) const;
};

class StoryProgressionScript {
public:
    std::vector<StoryChapterData> chapters;

    const std::vector<StoryChapterData>& Chapters() const { return chapters; }
    int Count() const { return static_cast<int>(chapters.size()); }
    const StoryChapterData& operator[](int index) const;

    // The level and HUB records of an id; throw std::out_of_range naming the id when it
    // points at nothing.
    const ChapterLevelData& LevelAt(LevelId id) const;
    const ChapterHubData& HubAt(LevelId id) const;
    bool Contains(LevelId id) const;

    // Pure stepping over the tree: next/previous level id, with `finished` set when the end
    // (or the beginning) of the story is reached and the id returned unchanged.
    LevelId GetNextLevelId(LevelId current, bool& finished) const;
    LevelId GetPreviousLevelId(LevelId current, bool& finished) const;

    // Problems that make a story unplayable (no chapters, an empty chapter or HUB, a HUB
    // without a scene), one line each; empty when the story is sound.
    std::vector<std::string> Validate() const;
    // One warning line for each level whose title an earlier level already has, naming both.
    // The story still plays: only what keys on titles mixes the two levels up.
    std::vector<std::string> RepeatedTitles() const;
};

}  // namespace Data
