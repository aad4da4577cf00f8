// The studio's draw-and-guess levels played in process as a player plays them: strokes traced
// with a finger on the board through real input, the classifier's verdict, the saved drawing
// shown again in the next level.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/input/TouchArea.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Texture.h"
#include "game/doodle/DrawBot.h"
#include "game/doodle/DrawCanvas.h"
#include "game/doodle/DrawGame.h"
#include "engine/render/Material.h"
#include "engine/render/TextLabel.h"
#include "game/story/ProgressionManager.h"
#include "game/ui/ButtonBase.h"
#include "game/util/TextureLoader.h"
#include "tests/support/ScenePlay.h"

namespace {

// Boots a whole game for each test, so nothing a player did in one test carries over through the
// ScenePlay object to another.
class DrawPlayTest : public ::testing::Test {
protected:
    TestPlay::ScenePlay play;

    void SetUp() override {
        // The progression must be in the store before Boot runs, so that the game starts from it.
        // From "0_3_0" the door test goes on to level {0, 3, 1}.
        Engine::PreferenceStore::Shared().SetString(Data::ProgressionManager::PROGRESSION_INDEX_KEY, "0_3_0");
        ASSERT_TRUE(play.Boot());
    }

    // The game is looked up afresh on each call instead of being kept, since a test may move on to
    // another level with another scene.
    DrawAI::Game* Game() { return play.Get<DrawAI::Game>("DrawGame"); }

    // A drawing of `word` from the generator, placed on the board.
    std::vector<DrawAI::BotStroke> Doodle(const std::string& word, bool singleStroke = false) {
        // The doodle is centred on the canvas and its half extents come from the touch area less
        // 0.3 a side, which keeps the strokes off the edge. A touch area 6 wide gives a half
        // extent of 2.7.
        auto* canvas = Game()->canvasRenderer.Get();
        auto* area = canvas->GetComponent<Engine::TouchArea>();
        const Engine::Vec3 c = canvas->transform().position();
        return DrawAI::PlaceBotDoodle(word, {c.x, c.y}, {area->size.x / 2 - 0.3f, area->size.y / 2 - 0.3f}, singleStroke);
    }

    // Each stroke with the finger; the last one after the cool-down, so the whole drawing is seen.
    void Draw(const std::vector<DrawAI::BotStroke>& strokes) {
        // A failed ASSERT in here leaves only Draw, and the calling test goes on to its own
        // checks. A doodle of one stroke waits for the cool-down too, as its first stroke is also
        // its last.
        for (size_t i = 0; i < strokes.size(); ++i) {
            if (i + 1 == strokes.size())
                ASSERT_TRUE(play.Until([&] { return Game()->ticker <= 0; }, "the cool-down", 3));
            std::vector<Engine::Vec3> path;
            for (auto p : strokes[i]) path.push_back({p.x, p.y, 0});
            ASSERT_TRUE(play.Stroke(path));
        }
    }
};

TEST_F(DrawPlayTest, ADoorDrawnOnTheBoardIsRecognisedSavedAndHungInTheNextLevel) {
    ASSERT_TRUE(play.ToMinigame("Mini_DrawDoor"));
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(play.Find("Submit"), nullptr) << "the tick waits for the win";
    Draw(Doodle("door"));
    // The win may come some frames after the last stroke, so it is polled with a limit; on a
    // timeout the log shows what was guessed.
    ASSERT_TRUE(play.Until([&] { return Game()->HasWon(); }, "the door recognised", 3)) << play.log().Dump();
    // HasWon alone would not tell how the game was won, so the verdict itself is checked as well.
    EXPECT_TRUE(Game()->isCorrect) << "the classifier itself named the target";
    EXPECT_TRUE(play.log().Contains("looks like 'Door' (the target)"));
    EXPECT_EQ(play.Find("Guess"), nullptr) << "the success hides the guess line";
    ASSERT_NE(play.Find("WellDrawn"), nullptr);
    auto* submit = play.Get<UI::ActionButton>("Submit");
    ASSERT_NE(submit, nullptr) << "the tick shows once the game is won";
    submit->Submit();
    ASSERT_TRUE(play.ReachLevel({0, 3, 1}));
    EXPECT_TRUE(std::filesystem::exists(play.dataFolder() / "Textures" / "door_Texture Slot"));

    // The next level shows the player's own door, not the designer's dashed one.
    ASSERT_TRUE(play.ToMinigame("Mini_DrawFlower"));
    auto* loader = play.Get<Utility::TextureLoader>("YourDoor");
    ASSERT_NE(loader, nullptr);
    auto shown = loader->material->GetTexture("_MainTex");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name(), "door") << "the saved drawing, not the default art";
    int ink = 0, clear = 0;
    for (const Engine::Color& c : shown->picture().GetPixels()) {
        // Opaque pixels without red count as ink and fully transparent ones as clear.
        // Half-transparent pixels count as neither, so the two sums need not add up to the whole
        // picture.
        if (c.a == 1 && c.r == 0) ++ink;
        if (c.a == 0) ++clear;
    }
    EXPECT_GT(ink, 100) << "black chalk lines";
    EXPECT_GT(clear, ink) << "on a transparent ground";
}

TEST_F(DrawPlayTest, AWrongDrawingIsQuestionedAndTheEraserStartsAfresh) {
    ASSERT_TRUE(play.ToMinigame("Mini_DrawDoor"));
    // A single stroke gives a single guess, which is what makes the exact count of 1 below hold.
    Draw(Doodle("zigzag", true));
    auto* guess = play.Get<Engine::TextLabel>("Guess");
    ASSERT_NE(guess, nullptr);
    EXPECT_EQ(guess->text, "Is it a zigzag?");
    EXPECT_EQ(Game()->currentAttempts, 1);
    EXPECT_FALSE(Game()->HasWon());
    ASSERT_TRUE(Game()->bounds.HasDrawing());

    play.Get<UI::ActionButton>("Eraser")->Submit();
    // The erasing is given two frames to take effect before the box and the board are read.
    play.Frames(2);
    EXPECT_FALSE(Game()->bounds.HasDrawing()) << "the box is cleared with the picture";
    EXPECT_EQ(Game()->currentAttempts, 1) << "the guesses made still count";
    EXPECT_EQ(Game()->failedAttempts["zigzag"], 1);
    const Engine::Picture& board = Game()->canvasRenderer->CanvasTexture()->picture();
    bool blank = true;
    // Red alone decides here: one pixel with any red turns the flag false, and it stays false for
    // the rest of the loop.
    for (const Engine::Color& c : board.GetPixels()) blank = blank && c.r == 0;
    EXPECT_TRUE(blank) << "no chalk left on the board";

    // The second drawing must win with one failed guess already counted, so erasing leaves the
    // game playable.
    Draw(Doodle("door"));
    ASSERT_TRUE(play.Until([&] { return Game()->HasWon(); }, "the door recognised", 3)) << play.log().Dump();
}

}  // namespace
