// Nothing a player must touch in a minigame of the story lies under the ad banner. The banner
// takes every touch that lands on it, so a board, a target or a button reaching under it is cut
// off there: a star drawn to the bottom of a slate ends on the banner and is misread. Each
// minigame is played to its start in process with the banner showing, and the screen is
// probed through the real event system: wherever the banner is the topmost hit, nothing of the
// minigame may be hit beneath it.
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
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/ScenePlay.h"

namespace {

std::vector<std::string> StoryMinigames() {
    std::vector<std::string> scenes;
    std::ifstream in("content/story/story.json");
    nlohmann::json story = nlohmann::json::parse(in, nullptr, false);
    if (story.is_discarded()) return scenes;
    for (const auto& chapter : story["chapters"])
        for (const auto& hub : chapter["hubs"])
            for (const auto& level : hub["levels"]) scenes.push_back(level.value("minigameSceneName", ""));
    return scenes;
}

std::string PathOf(const Engine::GameObject& g) {
    std::string path = g.name;
    for (const Engine::Transform* t = g.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

bool InBanner(const Engine::GameObject& g, const Engine::GameObject& banner) {
    for (const Engine::Transform* t = &g.transform(); t; t = t->parent())
        if (&t->gameObject() == &banner) return true;
    return false;
}

class BannerClearance : public ::testing::TestWithParam<std::string> {
protected:
    TestPlay::ScenePlay play;
};

TEST_P(BannerClearance, NothingToTouchLiesUnderTheBanner) {
    const std::string& scene = GetParam();
    ASSERT_TRUE(play.PlayLevelOf(scene));
    Engine::UI::RectTransform* strip = nullptr;
    ASSERT_TRUE(play.Until([&] { return (strip = play.Get<Engine::UI::RectTransform>("Strip")) != nullptr; }, "the banner showing", 15));
    const Engine::GameObject& banner = strip->transform().root()->gameObject();

    Engine::Vec2 corners[4];
    strip->GetScreenCorners(corners);
    float bannerTop = 0;
    for (const auto& c : corners) bannerTop = std::max(bannerTop, c.y);
    ASSERT_GT(bannerTop, 0) << "the strip has no height";

    // The probe spacing is finer than the smallest target of the story (a dot to join).
    constexpr int STEP = 6;
    auto& events = play.world().Subsystem<Engine::EventSystem>();
    std::map<std::string, int> covered;
    std::vector<Engine::RaycastResult> hits;
    bool bannerOnTop = false;
    for (int y = STEP / 2; y < bannerTop; y += STEP) {
        for (int x = STEP / 2; x < Engine::Screen::width(); x += STEP) {
            hits.clear();
            events.RaycastAll({static_cast<float>(x), static_cast<float>(y)}, hits);
            const Engine::GameObject* top = hits.empty() ? nullptr : hits.front().gameObject.Get();
            if (!top || !InBanner(*top, banner)) continue;
            bannerOnTop = true;
            for (const auto& hit : hits) {
                const Engine::GameObject* g = hit.gameObject.Get();
                if (!g || InBanner(*g, banner)) continue;
                const Engine::Scene* s = g->scene();
                if (s && s->name() == scene) ++covered[PathOf(*g)];
            }
        }
    }
    EXPECT_TRUE(bannerOnTop) << "the banner takes no touch: the probe proves nothing";
    std::ostringstream list;
    for (const auto& [path, points] : covered) list << "\n  " << path << " (" << points << " probe points)";
    EXPECT_TRUE(covered.empty()) << "under the banner's " << bannerTop << " px:" << list.str();
}

INSTANTIATE_TEST_SUITE_P(EveryMinigameOfTheStory, BannerClearance, ::testing::ValuesIn(StoryMinigames()),
                         [](const auto& info) { return info.param; });

}  // namespace
