// How the autoplay bot picks a drawing, on a source the test makes: the search a few drawings
// a frame ends on the drawing the whole search gives, and spends no more than it is given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/doodle/DrawBot.h"

namespace {

// Drawings whose stroke count and width depend on the seed, so where the search may stop is
// known: `strokes[i]` strokes for seed i + 1 (0 ends the source), each `widths[i]` wide.
struct TableSource {
    std::vector<int> strokes;
    std::vector<float> widths;
    int calls = 0;

    DrawAI::BotDoodleSource Source() {
        DrawAI::BotDoodleSource source;
        source.words = [] { return std::vector<std::string>{"thing"}; };
        source.strokes = [this](const std::string& word, uint64_t seed) {
            ++calls;
            std::vector<DrawAI::BotStroke> out;
            const size_t i = static_cast<size_t>(seed - 1);
            if (word != "thing" || i >= strokes.size()) return out;
            for (int s = 0; s < strokes[i]; ++s)
                out.push_back({{0, 0.1f * static_cast<float>(s)}, {widths[i], 0.1f * static_cast<float>(s) + 0.05f}});
            return out;
        };
        return source;
    }
};

class DrawBotTest : public ::testing::Test {
protected:
    void SetUp() override { linked_ = DrawAI::GetBotDoodleSource(); }
    void TearDown() override { DrawAI::SetBotDoodleSource(linked_); }

private:
    DrawAI::BotDoodleSource linked_;
};

bool SameDrawing(const std::vector<DrawAI::BotStroke>& a, const std::vector<DrawAI::BotStroke>& b) {
    if (a.size() != b.size()) return false;
    for (size_t s = 0; s < a.size(); ++s) {
        if (a[s].size() != b[s].size()) return false;
        for (size_t p = 0; p < a[s].size(); ++p)
            if (a[s][p].x != b[s][p].x || a[s][p].y != b[s][p].y) return false;
    }
    return true;
}

struct SearchCase {
    const char* what;
    std::vector<int> strokes;
    std::vector<float> widths;
    bool singleStroke;
    size_t placedStrokes;  // of the drawing chosen, after joining for a single stroke
    int drawingsLookedAt;  // by the whole search
};

TEST_F(DrawBotTest, SteppingAFewDrawingsAtATimeEndsOnTheDrawingOfTheWholeSearch) {
    std::vector<int> many(400, 5);
    many[250] = 3;  // the fewest strokes come late and never reach two: all 300 are seen
    const std::vector<SearchCase> cases = {
        {"two strokes that fit end the search", {4, 3, 2, 5}, {1, 1, 1, 1}, false, 2, 3},
        {"the fewest strokes among 300", many, std::vector<float>(400, 1), false, 3, 300},
        {"a drawing too wide is passed over", {1, 3, 2}, {9, 1, 1}, false, 2, 3},
        {"none fits: the first, scaled down", {2, 2}, {9, 9}, false, 2, 3},
        {"one stroke wanted: several are joined", {3, 2, 2}, {1, 1, 1}, true, 1, 4},
        {"the source ends", {4, 3}, {1, 1}, false, 3, 3},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        TableSource table{c.strokes, c.widths};
        DrawAI::SetBotDoodleSource(table.Source());
        const auto whole = DrawAI::PlaceBotDoodle("thing", {5, 5}, {2, 2}, c.singleStroke);
        EXPECT_EQ(whole.size(), c.placedStrokes);
        EXPECT_EQ(table.calls, c.drawingsLookedAt);

        for (int perStep : {1, 2, 16}) {
            table.calls = 0;
            DrawAI::BotDoodleSearch search("thing", {5, 5}, {2, 2}, c.singleStroke);
            int steps = 0;
            while (!search.Step(perStep)) {
                ++steps;
                EXPECT_LE(table.calls, steps * perStep) << "a step looks at no more drawings than it is given";
                ASSERT_LT(steps, 1000);
            }
            EXPECT_TRUE(search.done());
            EXPECT_EQ(table.calls, c.drawingsLookedAt) << perStep << " a step";
            EXPECT_TRUE(SameDrawing(search.Placed(), whole)) << perStep << " a step";
        }
    }
}

TEST_F(DrawBotTest, WithoutASourceTheSearchIsOverAtOnceWithAZigzagInside) {
    DrawAI::SetBotDoodleSource({});
    DrawAI::BotDoodleSearch search("thing", {5, 5}, {2, 1}, false);
    EXPECT_TRUE(search.done());
    const auto drawing = search.Placed();
    ASSERT_EQ(drawing.size(), 1u);
    for (auto p : drawing.front()) {
        EXPECT_GE(p.x, 3);
        EXPECT_LE(p.x, 7);
        EXPECT_GE(p.y, 4);
        EXPECT_LE(p.y, 6);
    }
}

}  // namespace
