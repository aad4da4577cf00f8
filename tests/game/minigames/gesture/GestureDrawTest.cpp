// Signs drawn on the canvas and read by the packaged classifier through the free-drawing
// recogniser, in one stroke each, as the player and the bot draw them: the sign a creature
// carries defeats it, a dot and a drawing no creature carries are said and wiped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "game/doodle/DrawBot.h"
#include "game/doodle/DrawingAI.h"
#include "game/minigames/gesture/Gestures.h"
#include "tests/support/GestureScene.h"

using namespace InGame::Gestures;

namespace {

// Where the bot's finger draws on the marsh's board (4.8 by 3.9, less the finger's margin): the
// signs must be read at the size the level gives them.
constexpr float HALF_X = 2.1f, HALF_Y = 1.65f;

std::vector<Engine::Vec2> Points(const DrawAI::BotStroke& stroke) {
    std::vector<Engine::Vec2> out;
    for (auto p : stroke) out.push_back({p.x, p.y});
    return out;
}

class GestureDrawTest : public ::testing::Test, protected TestSupport::GestureScene {
protected:
    Engine::LogCapture log;
    std::vector<std::string> words;
    int unread = 0;

    void SetUp() override {
        Engine::Log::SetConsoleEnabled(false);
        BuildGestures();
        ai->OnWordGuessed.Add(this, "words", [this](std::string w) { words.push_back(w); });
        ai->OnNoWordGuessed.Add(this, "unread", [this] { ++unread; });
    }
    void TearDown() override {
        world.reset();
        Engine::Paths::SetAssetsFolder({});
        Engine::Log::SetConsoleEnabled(true);
    }

    GestureGameItem* Spawn(const std::string& word) {
        spawner->gestureItemDataList = {Type(word, 0.01f)};
        return spawner->SpawnGestureItem();
    }
    // A stroke, then the cool-down waited out.
    void Draw(const std::vector<Engine::Vec2>& points) {
        Stroke(points);
        world->Step(70);
    }
};

// Every sign the level's creatures carry, drawn in one stroke the ways the bot draws it first,
// is read as that sign and defeats its creature.
TEST_F(GestureDrawTest, EachCreatureSignDrawnInOneStrokeDefeatsItsCreature) {
    ASSERT_TRUE(DrawAI::GetBotDoodleSource().strokes) << "the doodle source is linked in";
    for (const char* sign : {"circle", "triangle", "zigzag", "star", "lightning"}) {
        for (uint64_t seed : {1ull, 1001ull}) {
            SCOPED_TRACE(std::string(sign) + " seed " + std::to_string(seed));
            GestureGameItem* creature = Spawn(sign);
            words.clear();
            auto strokes = DrawAI::PlaceBotDoodle(sign, {0, 0}, {HALF_X, HALF_Y}, true, seed);
            ASSERT_EQ(strokes.size(), 1u);
            Draw(Points(strokes.front()));
            ASSERT_EQ(words.size(), 1u);
            EXPECT_EQ(words[0], sign);
            EXPECT_TRUE(creature->Matched());
            EXPECT_FALSE(ai->bounds.HasDrawing());
            spawner->ClearSpawnedGestureItems();
        }
    }
}

TEST_F(GestureDrawTest, ADotIsNotReadAndADrawingNoCreatureCarriesIsAMiss) {
    GestureGameItem* creature = Spawn("circle");
    Draw({{0.5f, 0.5f}});
    EXPECT_TRUE(words.empty()) << "a dot is not shown to the classifier";
    EXPECT_EQ(unread, 1);
    EXPECT_FALSE(ai->bounds.HasDrawing()) << "the dot is wiped";
    EXPECT_EQ(feedback->shownText, "Draw a bigger sign");
    EXPECT_TRUE(creature->Alive());

    Draw(Points(DrawAI::PlaceBotDoodle("line", {0, 0}, {HALF_X, HALF_Y}, true, 1).front()));
    ASSERT_EQ(words.size(), 1u);
    EXPECT_NE(words[0], "circle");
    EXPECT_TRUE(creature->Alive());
    EXPECT_EQ(feedback->shownText, "Nobody carries " + words[0]);
    EXPECT_FALSE(ai->bounds.HasDrawing());
}

}  // namespace
