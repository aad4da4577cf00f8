// Every text a player reads stands out from what is behind it: the story is played in
// process and, at the moments that show text, each fully opaque text is measured
// on the rendered frame. Its letters are the pixels that change when the text alone is hidden;
// the background is what those pixels show then. Nearly every letter pixel must reach a
// contrast of 4.5:1 between the text's colour and its background (relative luminance, as
// accessibility guidelines measure it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/app/Autoplay.h"
#include "game/scenes/SceneTransitionsManager.h"
#include "game/ui/WinScreenManager.h"
#include "tests/support/ScenePlay.h"

namespace {

float Channel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(const Engine::Color& c) { return 0.2126f * Channel(c.r) + 0.7152f * Channel(c.g) + 0.0722f * Channel(c.b); }
float Contrast(const Engine::Color& a, const Engine::Color& b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

struct Measured {
    std::string what;
    size_t letterPixels = 0;
    float contrast = 0;  // met by 90% of the letter pixels
    size_t underButtons = 0;  // letter pixels where the settings cog or a Skip button lies
};

// A button's place on screen, in pixels from the bottom left.
struct Box {
    float left, bottom, right, top;
    bool Holds(float x, float y) const { return x >= left && x < right && y >= bottom && y < top; }
};

class TextContrast : public ::testing::Test {
protected:
    TestPlay::ScenePlay play;

    void SetUp() override {
        ASSERT_TRUE(play.Boot());
        Engine::RenderSystem::Of(play.world()).SetScreenRendering(true);
    }

    std::vector<Engine::Color> Frame() {
        auto& render = Engine::RenderSystem::Of(play.world());
        render.Render();
        return render.screen().GetPixels();
    }

    // The buttons no text may run under: the settings cog always, a cut scene's Skip while it
    // shows. A letter beneath one is hidden, and a tap on it meant for the button reads as text.
    std::vector<Box> buttons_;
    std::vector<Engine::GameObject*> buttonObjects_;
    void FindButtons() {
        buttons_.clear();
        buttonObjects_.clear();
        for (const char* path : {"Application/Shell/Settings", "HUB/Canvas/Skip"}) {
            Engine::GameObject* g = play.Find(path);
            auto* rect = g ? g->GetComponent<Engine::UI::RectTransform>() : nullptr;
            if (!rect) {
                EXPECT_NE(path[0], 'A') << "the settings cog is not found at " << path;
                continue;
            }
            Engine::Vec2 c[4];
            rect->GetScreenCorners(c);
            Box b{c[0].x, c[0].y, c[0].x, c[0].y};
            for (const auto& p : c) {
                b.left = std::min(b.left, p.x), b.right = std::max(b.right, p.x);
                b.bottom = std::min(b.bottom, p.y), b.top = std::max(b.top, p.y);
            }
            buttons_.push_back(b);
            buttonObjects_.push_back(g);
        }
    }

    // The contrast of one text; `paint` sets its colour (alpha 0 hides it). Its letters are
    // found by drawing it in a probe colour, since a letter on a background of its own colour
    // changes nothing when hidden.
    Measured Measure(const std::string& what, const Engine::Color& color, const std::function<void(Engine::Color)>& paint) {
        paint({color.r, color.g, color.b, 0});
        const std::vector<Engine::Color> without = Frame();
        const Engine::Color probe{1, 0, 1, 1};
        paint(probe);
        const std::vector<Engine::Color> probed = Frame();
        paint(color);
        std::vector<float> ratios;
        size_t touched = 0, underButtons = 0;
        const int width = Engine::RenderSystem::Of(play.world()).screen().Width();
        for (size_t i = 0; i < without.size(); ++i) {
            const Engine::Color& a = probed[i];
            const Engine::Color& b = without[i];
            const float changed = std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
            const float full = std::fabs(probe.r - b.r) + std::fabs(probe.g - b.g) + std::fabs(probe.b - b.b);
            if (changed < 0.1f) continue;
            ++touched;
            // The cores of the letters, not their soft edges.
            if (changed < 0.5f * full) continue;
            ratios.push_back(Contrast(color, b));
            const float x = static_cast<float>(static_cast<int>(i) % width) + 0.5f, y = static_cast<float>(static_cast<int>(i) / width) + 0.5f;
            for (const Box& box : buttons_) underButtons += box.Holds(x, y) ? 1 : 0;
        }
        // A text whose letters show at less than half strength almost everywhere is behind a
        // shade or a panel: nobody is meant to read it there.
        if (ratios.size() * 4 < touched) ratios.clear();
        Measured m{what, ratios.size(), 0, ratios.empty() ? 0 : underButtons};
        if (!ratios.empty()) {
            std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 10), ratios.end());
            m.contrast = ratios[ratios.size() / 10];
        }
        return m;
    }

    // Every opaque text on screen now, world labels and screen UI alike.
    std::vector<Measured> MeasureAll() {
        FindButtons();
        // Measured with the buttons away: a letter they cover would change nothing when hidden.
        for (auto* g : buttonObjects_) g->SetActive(false);
        std::vector<Measured> out = MeasureAllTexts();
        for (auto* g : buttonObjects_) g->SetActive(true);
        return out;
    }

    std::vector<Measured> MeasureAllTexts() {
        std::vector<Measured> out;
        for (Engine::Scene* scene : play.world().LoadedScenes()) {
            for (Engine::GameObject* root : scene->GetRootGameObjects()) {
                for (auto* label : root->GetComponentsInChildren<Engine::TextLabel>()) {
                    if (!label->isActiveAndEnabled() || label->text.empty() || label->color.a < 0.99f) continue;
                    Engine::Color color = label->color;
                    out.push_back(Measure(label->gameObject().name + " \"" + label->text + "\"", color,
                                          [&](Engine::Color c) { label->color = c; }));
                }
            }
        }
        for (const auto& item : play.world().Subsystem<Engine::UI::UiSystem>().BuildDrawList()) {
            auto* text = dynamic_cast<Engine::UI::Text*>(item.graphic);
            if (!text || text->text.empty() || text->visibleCharacters == 0 || item.color.a < 0.99f) continue;
            const Engine::Color own = text->color;
            // Measured in the colour it is drawn with (its tint and groups folded in).
            out.push_back(Measure(text->gameObject().name + " \"" + text->text + "\"", item.color,
                                  [&](Engine::Color c) { text->color = c.a == 0 ? Engine::Color{own.r, own.g, own.b, 0} : (c == item.color ? own : c); }));
        }
        return out;
    }

    void ExpectReadable(const std::string& moment, size_t atLeast) {
        SCOPED_TRACE(moment);
        std::vector<Measured> all = MeasureAll();
        size_t seen = 0;
        for (const Measured& m : all) {
            if (m.letterPixels < 30) continue;  // covered by something in front: not read
            ++seen;
            EXPECT_GE(m.contrast, 4.5f) << m.what << " over " << m.letterPixels << " letter pixels";
            EXPECT_EQ(m.underButtons, 0u) << m.what << " runs under the settings cog or Skip";
        }
        EXPECT_GE(seen, atLeast) << "the texts of this moment are on screen";
    }

    ::testing::AssertionResult UntilNextWaits() {
        return play.Until([&] {
            auto* line = play.Get<Engine::UI::Text>("Line");
            if (!play.Find("Next") || !line || line->text.empty()) return false;
            size_t letters = static_cast<size_t>(std::count_if(line->text.begin(), line->text.end(),
                                                               [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
            return line->visibleCharacters < 0 || static_cast<size_t>(line->visibleCharacters) >= letters;
        }, "a cut scene line typed out and waiting on Next");
    }
};

TEST_F(TextContrast, TheFirstTwoPlacesAndTheirMinigamesAndWinsAreReadable) {
    ASSERT_TRUE(UntilNextWaits());
    play.Seconds(0.5);
    ExpectReadable("the village and Inky's first line", 2);

    ASSERT_TRUE(play.ToMinigame("Mini_TapLamp"));
    ExpectReadable("the lamp's objective", 1);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(play.Tap("Lamp"));
    play.Seconds(0.6);
    ExpectReadable("well done", 2);

    ASSERT_TRUE(play.Until([&] { return play.Find("WinScreen") != nullptr; }, "the win screen"));
    play.Seconds(0.6);
    ExpectReadable("the win screen's praise", 1);

    ASSERT_TRUE(play.ToMinigame("Mini_PickStar"));
    ExpectReadable("the star's objective", 1);
    ASSERT_TRUE(play.Tap("Star"));
    ASSERT_TRUE(play.Until([&] { return play.PressNext() && !play.IsLoaded("Mini_PickStar"); }, "the win screen's Next"));
    ASSERT_TRUE(play.Until([&] { return play.IsLoaded("Hub_0_1"); }, "the orchard"));
    ASSERT_TRUE(UntilNextWaits());
    play.Seconds(0.5);
    ExpectReadable("the orchard and Inky's line", 2);

    ASSERT_TRUE(play.ToMinigame("Mini_AppleRow"));
    ExpectReadable("the apples' objective", 1);
}

// Every place, every minigame and every win screen of the story, as the bot plays it through:
// each place's first cut scene line, each minigame's objective as it begins and each place's
// first win screen; and every minigame's win is followed by the win screen. The bot waits while a moment is measured, so nothing moves on meanwhile.
TEST_F(TextContrast, EveryPlaceMinigameAndWinScreenOfTheStoryIsReadable) {
    auto& render = Engine::RenderSystem::Of(play.world());
    render.SetScreenRendering(false);  // drawn only at the moments measured: the story is long
    auto* botObject = Engine::GameObject::Create("Autoplay");
    play.world().DontDestroyOnLoad(*botObject);
    auto* bot = botObject->AddComponent<Utility::Autoplay>();

    auto loaded = [&](const std::string& prefix) {
        for (Engine::Scene* scene : play.world().LoadedScenes()) {
            if (scene->name().rfind(prefix, 0) == 0) return scene->name();
        }
        return std::string();
    };
    auto covered = [&] {
        for (auto* t : play.world().FindObjectsOfType<SceneLoading::SceneTransitionsManager>()) {
            if (t->IsFading()) return true;
        }
        return false;
    };
    auto winWaits = [&] {
        for (auto* win : play.world().FindObjectsOfType<UI::WinScreenManager>()) {
            if (win->WaitingNextButton()) return true;
        }
        return false;
    };
    auto measure = [&](const std::string& moment, size_t atLeast) {
        render.SetScreenRendering(true);
        // The first frame drawn after many undrawn ones once measured a cut scene line at 4:1
        // that the next frame drew at full contrast: one frame is drawn before comparing.
        render.Render();
        ExpectReadable(moment, atLeast);
        render.SetScreenRendering(false);
    };

    std::set<std::string> places, minigames, wins, wonOnScreen;
    std::string lastMinigame;
    while (!play.world().quitRequested() && play.world().time().time < 1500) {
        play.Frames(1);
        const std::string hub = loaded("Hub_"), minigame = loaded("Mini_");
        if (!minigame.empty()) lastMinigame = minigame;
        if (!lastMinigame.empty() && winWaits()) wonOnScreen.insert(lastMinigame);
        if (!minigame.empty() && !minigames.count(minigame) && !covered()) {
            minigames.insert(minigame);
            bot->SetEnabled(false);
            play.Seconds(0.3);
            measure(minigame + "'s objective", 1);
            bot->SetEnabled(true);
        } else if (minigame.empty() && !hub.empty() && !places.count(hub) && play.Find("Bubble")) {
            places.insert(hub);
            bot->SetEnabled(false);
            const ::testing::AssertionResult waited = UntilNextWaits();
            EXPECT_TRUE(waited) << hub;
            if (waited) {
                play.Seconds(0.5);
                measure(hub + " and Inky's line", 2);
            }
            bot->SetEnabled(true);
        } else if (!hub.empty() && !wins.count(hub) && winWaits()) {
            wins.insert(hub);
            bot->SetEnabled(false);
            play.Seconds(0.6);
            measure(hub + "'s win screen", 1);
            bot->SetEnabled(true);
        }
    }
    ASSERT_TRUE(play.world().quitRequested()) << "the bot did not play the story through";
    EXPECT_FALSE(bot->Stalled());

    // Every minigame of the story and the place of each was measured.
    std::ifstream storyFile("content/story/story.json");
    const std::string story((std::istreambuf_iterator<char>(storyFile)), std::istreambuf_iterator<char>());
    const std::regex named("\"(minigameSceneName|HubSceneName)\": \"([^\"]+)\"");
    for (auto it = std::sregex_iterator(story.begin(), story.end(), named); it != std::sregex_iterator(); ++it) {
        const std::string kind = (*it)[1], name = (*it)[2];
        if (kind == "HubSceneName") {
            EXPECT_TRUE(places.count(name)) << name << "'s cut scene was never measured";
        } else {
            EXPECT_TRUE(minigames.count(name)) << name << " was never measured";
            // A win the player cannot see is a level that ends on nothing.
            EXPECT_TRUE(wonOnScreen.count(name)) << name << " was won without the win screen";
        }
    }
}

}  // namespace
