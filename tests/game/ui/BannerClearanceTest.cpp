// Nothing a player must touch in the story lies under the ad banner or the skip-level offer. The
// banner takes every touch that lands on it, so a board, a target or a button reaching under it
// is cut off there: a star drawn to the bottom of a slate ends on the banner and is misread. The
// offer, shown once a minigame is lost, hides what lies under its bubble and label, and its
// button takes the touches there. Each minigame is played in process to its start, and each HUB
// to its first cut scene's Next, with the banner (or the offer) showing; the screen is probed
// through the real event system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/SkipLevelButton.h"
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

    // The scene's objects among the hits of one point, the overlay's own left out.
    void Count(const std::vector<Engine::RaycastResult>& hits, const Engine::GameObject& overlay, const std::string& scene) {
        for (const auto& hit : hits) {
            const Engine::GameObject* g = hit.gameObject.Get();
            if (!g || Within(*g, overlay)) continue;
            const Engine::Scene* s = g->scene();
            if (s && s->name() == scene) ++covered[PathOf(*g)];
        }
    }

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
            probe.Count(hits, overlay, scene);
        }
    }
    return probe;
}

struct ScreenRect {
    float left = 0, bottom = 0, right = 0, top = 0;
};

ScreenRect RectOf(const Engine::UI::RectTransform& rect) {
    Engine::Vec2 corners[4];
    rect.GetScreenCorners(corners);
    ScreenRect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const auto& c : corners) {
        r.left = std::min(r.left, c.x), r.right = std::max(r.right, c.x);
        r.bottom = std::min(r.bottom, c.y), r.top = std::max(r.top, c.y);
    }
    return r;
}

float TopOf(const Engine::UI::RectTransform& rect) { return RectOf(rect).top; }

// What the scene offers to touch under the parts of `overlay` that draw: hidden under a bubble
// or a label, or taken by a button, it is lost to the player either way.
Probe ProbeUnderDrawn(TestPlay::ScenePlay& play, Engine::GameObject& overlay, const std::string& scene) {
    constexpr int STEP = 6;
    auto& events = play.world().Subsystem<Engine::EventSystem>();
    std::vector<ScreenRect> drawn;
    for (auto* g : overlay.GetComponentsInChildren<Engine::UI::Graphic>())
        if (auto* rect = g->gameObject().GetComponent<Engine::UI::RectTransform>()) drawn.push_back(RectOf(*rect));
    Probe probe;
    std::vector<Engine::RaycastResult> hits;
    for (const ScreenRect& r : drawn) {
        probe.overlayOnTop = probe.overlayOnTop || (r.right > r.left && r.top > r.bottom);
        for (float y = r.bottom + STEP / 2.0f; y < r.top; y += STEP)
            for (float x = r.left + STEP / 2.0f; x < r.right; x += STEP) {
                hits.clear();
                events.RaycastAll({x, y}, hits);
                probe.Count(hits, overlay, scene);
            }
    }
    return probe;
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

TEST_P(MinigameClearance, NothingToTouchLiesUnderTheSkipOffer) {
    const std::string& scene = GetParam();
    ASSERT_TRUE(play.PlayLevelOf(scene));
    // The offer as a lost minigame shows it: the scene reloads as it started, the offer on.
    auto* skip = play.Get<UI::SkipLevelOffer>("SkipLevel");
    ASSERT_NE(skip, nullptr) << "the frame has no skip-level offer";
    Engine::GameObject* offer = skip->offer.Get();
    ASSERT_NE(offer, nullptr);
    offer->SetActive(true);
    play.Frames(1);
    EXPECT_TRUE(ProbeUnderDrawn(play, *offer, scene).Clear("the skip-level offer"));
}

// The place's Inky steps aside while a minigame of his place plays: he is hidden, or covered by
// the minigame's court, and never shows through under it. The screen is drawn with him and
// without him; no pixel may change.
TEST_P(MinigameClearance, TheHubsInkyIsNotSeenUnderIt) {
    const std::string& scene = GetParam();
    ASSERT_TRUE(play.PlayLevelOf(scene));
    play.Seconds(1);  // a step aside takes half a second
    std::vector<Engine::GameObject*> inkies;
    for (Engine::Scene* s : play.world().LoadedScenes()) {
        if (s->name().rfind("Hub_", 0) != 0) continue;
        for (Engine::GameObject* root : s->GetRootGameObjects())
            for (auto* t : root->GetComponentsInChildren<Engine::Transform>())
                if (t->gameObject().name == "Inky" && t->gameObject().activeInHierarchy()) inkies.push_back(&t->gameObject());
    }
    if (inkies.empty()) return;  // stepped aside
    auto& render = Engine::RenderSystem::Of(play.world());
    render.SetScreenRendering(true);
    render.Render();
    const std::vector<Engine::Color> with = render.screen().GetPixels();
    for (auto* g : inkies) g->SetActive(false);
    render.Render();
    const std::vector<Engine::Color> without = render.screen().GetPixels();
    for (auto* g : inkies) g->SetActive(true);
    size_t seen = 0;
    for (size_t i = 0; i < with.size(); ++i)
        seen += std::fabs(with[i].r - without[i].r) + std::fabs(with[i].g - without[i].g) + std::fabs(with[i].b - without[i].b) > 0.02f;
    EXPECT_EQ(seen, 0u) << "the place's Inky shows in " << seen << " pixels under " << scene;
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
