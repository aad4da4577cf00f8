/*
 * Walks a three-level tree of chapters, HUBs and levels by index and steps through it in play
 * order. Indexing goes through one bounds-checked helper, so a bad index throws with its place
 * named, while Contains answers the same question without throwing. LoadStory reads the asset,
 * rejects it if Validate reports problems, and only warns about repeated titles. The stepping
 * methods rely on that check: they assume each chapter has a HUB and each HUB a level. The tree is
 * not changed by the methods here.
 */
#include "game/story/StoryProgressionScript.h"

#include <map>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/scene/StructFile.h"
#include "engine/scene/FieldCodec.h"

namespace Data {

// Also used inside the exception and warning texts below, so a change of format shows there too.
std::string LevelId::ToString() const {
    return "(" + std::to_string(chapter) + ", " + std::to_string(hub) + ", " + std::to_string(level) + ")";
}

std::string HubId::ToString() const {
    return "(" + std::to_string(chapter) + ", " + std::to_string(hub) + ")";
}

const char* ToString(LevelStage stage) {
    switch (stage) {
        case LevelStage::intro: return "intro";
        case LevelStage::minigame: return "minigame";
        case LevelStage::preWin: return "preWin";
        case LevelStage::win: return "win";
        case LevelStage::postWin: return "postWin";
    }
    // Reached only by a value cast from outside the enumeration; the switch has no default, so a
    // compiler can warn when a new stage is not handled.
    return "unknown";
}

namespace {
// Shared by the three index operators. It returns a reference into the list, so the result lives
// only as long as the story and its vectors stay unchanged. Index 3 in a list of three levels
// throws "level index 3 is outside 0..2"; an empty list reports the range as 0..-1.
template <class List>
const auto& At(const List& list, int index, const char* what) {
    if (index < 0 || index >= static_cast<int>(list.size())) {
        throw std::out_of_range(std::string(what) + " index " + std::to_string(index) +
                                " is outside 0.." + std::to_string(static_cast<int>(list.size()) - 1));
    }
    return list[static_cast<size_t>(index)];
}
}  // namespace

const ChapterLevelData& ChapterHubData::operator[](int index) const { return At(levels, index, "level"); }
const ChapterHubData& StoryChapterData::operator[](int index) const { return At(hubs, index, "HUB"); }
const StoryChapterData& StoryProgressionScript::operator[](int index) const {
    return At(chapters, index, "chapter");
}

// Each index operator checks its own step, so the inner message tells which of the three indices
// was wrong. The catch puts the full id in front of it, since the inner text knows only one
// number.
const ChapterLevelData& StoryProgressionScript::LevelAt(LevelId id) const {
    try {
        return (*this)[id.chapter][id.hub][id.level];
    } catch (const std::out_of_range& e) {
        throw std::out_of_range("level " + id.ToString() + " is not in the story: " + e.what());
    }
}

// Ignores id.level, so an id with a level outside the HUB still finds its HUB.
const ChapterHubData& StoryProgressionScript::HubAt(LevelId id) const {
    try {
        return (*this)[id.chapter][id.hub];
    } catch (const std::out_of_range& e) {
        throw std::out_of_range("HUB " + HubId::Of(id).ToString() + " is not in the story: " + e.what());
    }
}

// Each index is checked before it is used to reach the next list, so the order of the tests
// matters. The completed id (-1, -1, -1) fails the first test and gives false.
bool StoryProgressionScript::Contains(LevelId id) const {
    if (id.chapter < 0 || id.chapter >= Count()) return false;
    const auto& chapter = chapters[static_cast<size_t>(id.chapter)];
    if (id.hub < 0 || id.hub >= chapter.Count()) return false;
    return id.level >= 0 && id.level < chapter.hubs[static_cast<size_t>(id.hub)].Count();
}

// Tries the next level, then the first level of the next HUB, then the first level of the next
// chapter. With two levels in HUB (0, 0) and a second HUB in chapter 0, (0, 0, 0) gives (0, 0, 1)
// and that gives (0, 1, 0). The current chapter and HUB are looked up first, so the completed id
// throws std::out_of_range here instead of setting finished.
LevelId StoryProgressionScript::GetNextLevelId(LevelId c, bool& finished) const {
    finished = false;
    if (c.level < (*this)[c.chapter][c.hub].Count() - 1) return {c.chapter, c.hub, c.level + 1};
    if (c.hub < (*this)[c.chapter].Count() - 1) return {c.chapter, c.hub + 1, 0};
    if (c.chapter < Count() - 1) return {c.chapter + 1, 0, 0};
    finished = true;
    return c;
}

// Mirror of GetNextLevelId: stepping back over a border lands on the last level of the HUB before.
// If HUB (0, 0) has three levels, (0, 1, 0) gives (0, 0, 2). The current id is not looked up, so
// the caller must pass one that exists; the completed id comes back unchanged with finished set.
LevelId StoryProgressionScript::GetPreviousLevelId(LevelId c, bool& finished) const {
    finished = false;
    if (c.level - 1 >= 0) return {c.chapter, c.hub, c.level - 1};
    if (c.hub - 1 >= 0) return {c.chapter, c.hub - 1, (*this)[c.chapter][c.hub - 1].Count() - 1};
    if (c.chapter - 1 >= 0) {
        const StoryChapterData& previous = (*this)[c.chapter - 1];
        // The last HUB has to be found before its last level, because HUBs may differ in their
        // number of levels.
        int lastHub = previous.Count() - 1;
        return {c.chapter - 1, lastHub, previous[lastHub].Count() - 1};
    }
    finished = true;
    return c;
}

// Collects every problem instead of stopping at the first, so a designer can mend them in one
// pass. An empty chapter adds one line and its HUB loop does not run; a HUB with neither levels
// nor a scene name adds two.
std::vector<std::string> StoryProgressionScript::Validate() const {
    std::vector<std::string> problems;
    if (chapters.empty()) problems.push_back("the story has no chapters");
    for (int x = 0; x < Count(); ++x) {
        const auto& chapter = chapters[static_cast<size_t>(x)];
        if (chapter.hubs.empty()) problems.push_back("chapter " + std::to_string(x) + " has no HUBs");
        for (int y = 0; y < chapter.Count(); ++y) {
            const auto& hub = chapter.hubs[static_cast<size_t>(y)];
            std::string where = "HUB " + HubId{x, y}.ToString();
            if (hub.levels.empty()) problems.push_back(where + " has no levels");
            if (hub.HubSceneName.empty()) problems.push_back(where + " names no HUB scene");
        }
    }
    return problems;
}

// The map keeps the first level seen with each title, in play order. If levels A, B and C share a
// title, the lines pair A with B and A with C, not B with C.
std::vector<std::string> StoryProgressionScript::RepeatedTitles() const {
    std::vector<std::string> lines;
    std::map<std::string, LevelId> first;
    for (int x = 0; x < Count(); ++x) {
        for (int y = 0; y < chapters[static_cast<size_t>(x)].Count(); ++y) {
            const auto& hub = chapters[static_cast<size_t>(x)].hubs[static_cast<size_t>(y)];
            for (int z = 0; z < hub.Count(); ++z) {
                const std::string& title = hub.levels[static_cast<size_t>(z)].levelTitle;
                // emplace leaves an existing entry alone, so on a repeat seen still points at the
                // earliest level.
                auto [seen, isNew] = first.emplace(title, LevelId{x, y, z});
                if (isNew) continue;
                lines.push_back("Levels " + seen->second.ToString() + " and " + LevelId{x, y, z}.ToString() +
                                " share the title \"" + title +
                                "\"; the banned list, try counters and tracking cannot tell them apart.");
            }
        }
    }
    return lines;
}

}  // namespace Data

// ---- registration: scene fields and the story asset loader --------------------------------

using namespace Data;

// The texts match those ToString(LevelStage) returns; keep both in step when a stage is added.
INKSTORY_ENUM(LevelStage, "LevelStage", {"intro", LevelStage::intro}, {"minigame", LevelStage::minigame},
              {"preWin", LevelStage::preWin}, {"win", LevelStage::win}, {"postWin", LevelStage::postWin});

INKSTORY_STRUCT(LevelId, "LevelId") {
    s.Field("chapter", &LevelId::chapter).Field("hub", &LevelId::hub).Field("level", &LevelId::level);
}
INKSTORY_STRUCT(HubId, "HubId") { s.Field("chapter", &HubId::chapter).Field("hub", &HubId::hub); }
INKSTORY_STRUCT(ChapterLevelData, "ChapterLevelData") {
    s.Field("levelTitle", &ChapterLevelData::levelTitle)
        .Field("stages", &ChapterLevelData::stages)
        .Field("minigameSceneName", &ChapterLevelData::minigameSceneName)
        .Field("useMinigameTransition", &ChapterLevelData::useMinigameTransition);
}
INKSTORY_STRUCT(ChapterHubData, "ChapterHubData") {
    s.Field("levels", &ChapterHubData::levels).Field("HubSceneName", &ChapterHubData::HubSceneName);
}
INKSTORY_STRUCT(StoryChapterData, "StoryChapterData") {
    s.Field("chapterTitle", &StoryChapterData::chapterTitle).Field("hubs", &StoryChapterData::hubs);
}
INKSTORY_STRUCT(StoryProgressionScript, "StoryProgressionScript") {
    s.Field("chapters", &StoryProgressionScript::chapters);
}

namespace {

// Returns null with the reason in error, or a story that passed Validate. Several problems are
// joined by "; " into one text, after anything error already held.
std::shared_ptr<StoryProgressionScript> LoadStory(const std::string& path, std::string& error) {
    auto story = Engine::ReadStructFile<StoryProgressionScript>(path, "story", error);
    if (!story) return nullptr;
    auto problems = story->Validate();
    if (!problems.empty()) {
        for (const auto& p : problems) error += (error.empty() ? "" : "; ") + p;
        return nullptr;
    }
    // Repeated titles are not a reason to refuse the story, so they go to the log and not to
    // error.
    for (const auto& line : story->RepeatedTitles()) Engine::Log::Warning(line);
    return story;
}

// The constant exists only so that its initializer runs and registers LoadStory during static
// initialization; its value is not read here.
[[maybe_unused]] const bool storyLoaderRegistered =
    Engine::RegisterAssetLoader<StoryProgressionScript>("story", LoadStory);

}  // namespace
