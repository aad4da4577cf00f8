// Nothing a player must touch in the story lies under the ad banner. The banner takes every
// touch that lands on it, so a board, a target or a button reaching under it is cut off there: a
// star drawn to the bottom of a slate ends on the banner and is misread. Each minigame is played
// in process to its start, and each HUB to its first cut scene's Next, with the banner showing;
// the screen is probed through the real event system: wherever the banner is the topmost hit,
// nothing of the scene may be hit beneath it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/EventSystem.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/ScenePlay.h"

namespace {

// The story's minigame scenes, or with `hubs` its HUB scenes, in story order.
std::vector<std::string> StoryScenes(bool hubs) {
    std::vector<std::string> scenes;
    std::ifstream in("content/story/story.json");
    nlohmann::json story = nlohmann::json::parse(in, nullptr, false);
    if (story.is_discarded()) return scenes;
    for (const auto& chapter : story["chapters"])
        for (const auto& hub : chapter["hubs"]) {
            if (hubs) {
                scenes.push_back(hub.value("HubSceneName", ""));
                continue;
            }
            for (const auto& level : hub["levels"]) scenes.push_back(level.value("minigameSceneName", ""));
        }
    return scenes;
}

std::string PathOf(const Engine::GameObject& g) {
    std::string path = g.name;
    for (const Engine::Transform* t = g.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

bool Within(const Engine::GameObject& g, const Engine::GameObject& root) {
    for (const Engine::Transform* t = &g.transform(); t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

struct Probe {
    std::map<std::string, int> covered;  // the scene's objects hit beneath, with their probe points
    bool overlayOnTop = false;

    ::testing::AssertionResult Clear(const std::string& what) const {
        if (!overlayOnTop) return ::testing::AssertionFailure() << what << " takes no touch: the probe proves nothing";
        if (covered.empty()) return ::testing::AssertionSuccess();
        std::ostringstream list;
        for (const auto& [path, points] : covered) list << "\n  " << path << " (" << points << " probe points)";
        return ::testing::AssertionFailure() << "under " << what << ":" << list.str();
    }
};

// Screen rows [0, top) probed where `overlay` is the topmost hit; the spacing is finer than the smallest target of the story (a
// dot to join).
Probe ProbeUnder(TestPlay::ScenePlay& play, const Engine::GameObject& overlay, const std::string& scene, float top) {
    constexpr int STEP = 6;
    auto& events = play.world().Subsystem<Engine::EventSystem>();
    Probe probe;
    std::vector<Engine::RaycastResult> hits;
    for (int y = STEP / 2; y < top; y += STEP) {
        for (int x = STEP / 2; x < Engine::Screen::width(); x += STEP) {
            hits.clear();
            events.RaycastAll({static_cast<float>(x), static_cast<float>(y)}, hits);
            const Engine::GameObject* first = hits.empty() ? nullptr : hits.front().gameObject.Get();
            if (!first || !Within(*first, overlay)) continue;
            probe.overlayOnTop = true;
            for (const auto& hit : hits) {
                const Engine::GameObject* g = hit.gameObject.Get();
                if (!g || Within(*g, overlay)) continue;
                const Engine::Scene* s = g->scene();
                if (s && s->name() == scene) ++probe.covered[PathOf(*g)];
            }
        }
    }
    return probe;
}

float TopOf(const Engine::UI::RectTransform& rect) {
    Engine::Vec2 corners[4];
    rect.GetScreenCorners(corners);
    float top = 0;
    for (const auto& c : corners) top = std::max(top, c.y);
    return top;
}

class Clearance : public ::testing::TestWithParam<std::string> {
protected:
    TestPlay::ScenePlay play;

    // The banner's strip once it shows.
    Engine::UI::RectTransform* Banner() {
        Engine::UI::RectTransform* strip = nullptr;
        play.Until([&] { return (strip = play.Get<Engine::UI::RectTransform>("Strip")) != nullptr; }, "the banner showing", 15);
        return strip;
    }
};

class MinigameClearance : public Clearance {};
class HubClearance : public Clearance {};

TEST_P(MinigameClearance, NothingToTouchLiesUnderTheBanner) {
    const std::string& scene = GetParam();
    ASSERT_TRUE(play.PlayLevelOf(scene));
    Engine::UI::RectTransform* strip = Banner();
    ASSERT_NE(strip, nullptr) << play.log().Dump();
    const float bannerTop = TopOf(*strip);
    ASSERT_GT(bannerTop, 0) << "the strip has no height";
    EXPECT_TRUE(ProbeUnder(play, strip->transform().root()->gameObject(), scene, bannerTop).Clear("the banner"));
}

TEST_P(HubClearance, TheCutSceneButtonsLieAboveTheBanner) {
    const std::string& hub = GetParam();
    // The HUB's first level, found through the story's order of levels.
    std::ifstream in("content/story/story.json");
    nlohmann::json story = nlohmann::json::parse(in, nullptr, false);
    int chapterIndex = 0, hubIndex = -1;
    for (int c = 0; c < static_cast<int>(story["chapters"].size()) && hubIndex < 0; ++c) {
        const auto& list = story["chapters"][c]["hubs"];
        for (int h = 0; h < static_cast<int>(list.size()); ++h)
            if (list[h].value("HubSceneName", "") == hub) chapterIndex = c, hubIndex = h;
    }
    ASSERT_GE(hubIndex, 0);
    Engine::PreferenceStore::Shared().SetString("CurrentLevelId", std::to_string(chapterIndex) + "_" + std::to_string(hubIndex) + "_0");
    ASSERT_TRUE(play.Boot());
    Engine::UI::RectTransform* strip = Banner();
    ASSERT_NE(strip, nullptr) << play.log().Dump();
    ASSERT_TRUE(play.Until([&] { return play.Find("HUB/Canvas/Next") != nullptr; }, "the cut scene's Next", 30));
    const float bannerTop = TopOf(*strip);
    EXPECT_TRUE(ProbeUnder(play, strip->transform().root()->gameObject(), hub, bannerTop).Clear("the banner"));
}

auto Named = [](const auto& info) { return info.param; };
INSTANTIATE_TEST_SUITE_P(EveryMinigameOfTheStory, MinigameClearance, ::testing::ValuesIn(StoryScenes(false)), Named);
INSTANTIATE_TEST_SUITE_P(EveryHubOfTheStory, HubClearance, ::testing::ValuesIn(StoryScenes(true)), Named);

}  // namespace
