// The studio's tracing levels played in process as a player plays them: strokes of a finger on
// the board through the real input, the probe meeting dots with real 2D physics on the virtual
// clock, wrong strokes first, a loss, then every shape traced.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/minigame/SequencedPuzzleManager.h"
#include "game/minigames/drawing/Brush.h"
#include "game/minigames/drawing/BrushAnswers.h"
#include "tests/support/ScenePlay.h"

using Engine::Vec3;
using InGame::SequencePuzzle::SequencedPuzzleManager;

namespace {

class BrushPlayTest : public ::testing::Test {
protected:
    TestPlay::ScenePlay play;
    Data::LevelId start_;

    void PlayLevel(const std::string& scene) {
        ASSERT_TRUE(play.PlayLevelOf(scene));
        start_ = play.CurrentLevel();
    }
    SequencedPuzzleManager* Puzzle() { return play.Get<SequencedPuzzleManager>("Puzzle"); }
    ::testing::AssertionResult MovedOn(double seconds = 20) {
        return play.Until([&] { return !(play.CurrentLevel() == start_); }, "the story moving on from the level", seconds);
    }
    // Whether the child at `path` under the object `name` is in sight.
    bool Shows(const std::string& name, const std::string& path) {
        Engine::GameObject* g = play.Find(name);
        Engine::Transform* t = g ? g->transform().Find(path) : nullptr;
        return t && t->gameObject().activeInHierarchy();
    }
    Vec3 At(const std::string& name) {
        Engine::GameObject* g = play.Find(name);
        EXPECT_NE(g, nullptr) << "no '" << name << "' in sight";
        return g ? g->transform().position() : Vec3{};
    }
    // A finger's stroke through the named objects, sampled finely, resting on the first and last.
    ::testing::AssertionResult Trace(const std::vector<std::string>& through) {
        std::vector<Vec3> path;
        for (const std::string& name : through) {
            Vec3 to = At(name);
            if (path.empty()) {
                path.assign(3, to);
                continue;
            }
            Vec3 from = path.back();
            const int n = std::max(1, static_cast<int>((to - from).Length() / 0.12f));
            for (int k = 1; k <= n; ++k) path.push_back(Vec3::Lerp(from, to, static_cast<float>(k) / n));
        }
        path.push_back(path.back());
        path.push_back(path.back());
        return play.Stroke(path, 2);
    }
    static std::vector<std::string> Dots(const std::string& shape, int count, bool reversed = false) {
        std::vector<std::string> names;
        for (int i = 1; i <= count; ++i) names.push_back(shape + " Dot " + std::to_string(i));
        if (reversed) std::reverse(names.begin(), names.end());
        return names;
    }
};

TEST_F(BrushPlayTest, JoinTheDotsIsLostByATapABlotAndAHalfLineAndWonByThreePictures) {
    PlayLevel("Mini_JoinDots");
    auto* brush = play.Get<InGame::Brush>("Board");
    ASSERT_NE(brush, nullptr);
    // A line across the space above the board is outside the drawing area: nothing happens.
    ASSERT_TRUE(play.Stroke({{-2.0f, 2.6f, 0}, {0, 2.7f, 0}, {2.0f, 2.6f, 0}}, 2));
    EXPECT_EQ(Puzzle()->wrongCount, 0);
    EXPECT_FALSE(brush->IsDrawing());

    // A stroke of one point on a dot, then a line through a blot: two wrong answers, forgiven.
    ASSERT_TRUE(play.Stroke({At("Star Dot 1"), At("Star Dot 1"), At("Star Dot 1")}, 3));
    EXPECT_EQ(Puzzle()->wrongCount, 1);
    std::vector<std::string> viaBlot = {"Star Blot 1"};
    for (const auto& d : Dots("Star", 5)) viaBlot.push_back(d);
    ASSERT_TRUE(Trace(viaBlot));
    EXPECT_EQ(Puzzle()->wrongCount, 2);
    EXPECT_FALSE(Shows("Star Dot 1", "Body/Lit")) << "the dots went dark again";
    // A line that stops half way is the third: the level is lost and played again.
    ASSERT_TRUE(Trace({"Star Dot 1", "Star Dot 2"}));
    ASSERT_TRUE(play.Until([&] { return Puzzle()->IsFinished(); }, "the level lost", 2));
    EXPECT_TRUE(play.Find("LoseBanner"));
    ASSERT_TRUE(play.ToMinigame("Mini_JoinDots")) << "the lost level is played again";

    // The star with its dots out of order, then the fish and the kite.
    ASSERT_TRUE(Trace(Dots("Star", 5, true)));
    ASSERT_TRUE(play.Until([&] { return Puzzle()->currentAnswerIndex == 1; }, "the star counted", 2));
    EXPECT_TRUE(Shows("Card Star", "Thumb")) << "the star joins the row of pictures";
    EXPECT_FALSE(play.Find("Picture Star"));
    ASSERT_TRUE(Trace(Dots("Fish", 5)));
    ASSERT_TRUE(play.Until([&] { return Puzzle()->currentAnswerIndex == 2; }, "the fish counted", 2));
    ASSERT_TRUE(Trace(Dots("Kite", 6)));
    ASSERT_TRUE(MovedOn());
}

TEST_F(BrushPlayTest, PaintTheFaceShowsTheTickAfterEachPatternAndAShortStrokeIsWrong) {
    PlayLevel("Mini_PaintFace");
    ASSERT_TRUE(Trace({"Swirl Left Dot 1", "Swirl Left Dot 2"}));
    EXPECT_EQ(Puzzle()->wrongCount, 1) << "a stroke that stops short";
    EXPECT_FALSE(play.Find("Tick"));

    const std::vector<std::pair<std::string, int>> patterns = {{"Swirl Left", 5}, {"Swirl Right", 5}, {"Heart", 6}};
    for (size_t i = 0; i < patterns.size(); ++i) {
        const auto& [pattern, count] = patterns[i];
        ASSERT_TRUE(Trace(Dots(pattern, count))) << pattern;
        ASSERT_TRUE(play.Until([&] { return play.Find("Tick") != nullptr; }, "the tick for the " + pattern, 2));
        EXPECT_TRUE(play.Find("TapTick"));
        EXPECT_TRUE(play.Find("Painted " + pattern)) << "the pattern shows on the face";
        ASSERT_TRUE(play.Tap("Tick"));
        if (i + 1 < patterns.size()) {
            ASSERT_TRUE(play.Until([&] { return Puzzle()->currentAnswerIndex == static_cast<int>(i) + 1; },
                                   "the " + pattern + " counted", 2));
            EXPECT_FALSE(play.Find("Tick"));
        }
    }
    EXPECT_TRUE(play.Find("Painted Swirl Left")) << "earlier patterns stay on the face";
    ASSERT_TRUE(MovedOn());
}

}  // namespace
