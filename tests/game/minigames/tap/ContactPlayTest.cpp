// The workshop's contact minigames played in process as a player plays them: taps on objects
// by name, real 2D and 3D physics on the virtual clock, a wrong move first in each.
#include <gtest/gtest.h>

#include "game/minigame/SequencedPuzzleManager.h"
#include "game/minigames/tap/Cannon.h"
#include "game/story/ProgressionManager.h"
#include "tests/support/ScenePlay.h"

using InGame::SequencePuzzle::SequencedPuzzleManager;

namespace {

class ContactPlayTest : public ::testing::Test {
protected:
    TestPlay::ScenePlay play;

    void SetUp() override { ASSERT_TRUE(play.Boot()); }

    SequencedPuzzleManager* Puzzle() { return play.Get<SequencedPuzzleManager>("Puzzle"); }
    Data::LevelId Current() { return play.CurrentLevel(); }
    ::testing::AssertionResult ReachLevel(Data::LevelId level) { return play.ReachLevel(level); }
    void ToTheWorkshop() {
        ASSERT_TRUE(play.ToMinigame("Mini_TapLamp"));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(play.Tap("Lamp"));
        ASSERT_TRUE(play.ToMinigame("Mini_PickStar"));
        ASSERT_TRUE(play.Tap("Star"));
        ASSERT_TRUE(play.ToMinigame("Mini_AppleRow"));
        for (const char* apple : {"Apple 1", "Apple 2", "Apple 3"}) ASSERT_TRUE(play.Tap(apple));
        ASSERT_TRUE(play.Until([&] { return play.Find("WinScreen") != nullptr; }, "the win screen showing"));
        play.Seconds(1);
        ASSERT_TRUE(play.PressNext());
        ASSERT_TRUE(ReachLevel({0, 2, 0}));
    }
};

TEST_F(ContactPlayTest, TheWorkshopIsPlayedWithAWrongMoveFirstInEachLevel) {
    ToTheWorkshop();

    // The stone knocked into the basket is wrong; the apple that stays there a second wins.
    ASSERT_TRUE(play.ToMinigame("Mini_KnockApple"));
    ASSERT_TRUE(play.Tap("Stone"));
    ASSERT_TRUE(play.Until([&] { return Puzzle()->wrongCount == 1; }, "the stone judged wrong", 5));
    ASSERT_TRUE(play.Tap("Apple"));
    play.Seconds(0.8);
    EXPECT_EQ(Current(), (Data::LevelId{0, 2, 0})) << "the apple must stay in the basket for a second";
    ASSERT_TRUE(ReachLevel({0, 2, 1}));

    // The rock's pin drops the rock into the chest: wrong. The key's pin wins.
    ASSERT_TRUE(play.ToMinigame("Mini_PinPull"));
    ASSERT_TRUE(play.Tap("Right Pin"));
    ASSERT_TRUE(play.Until([&] { return Puzzle()->wrongCount == 1; }, "the rock judged wrong", 5));
    ASSERT_TRUE(play.Tap("Left Pin"));
    ASSERT_TRUE(ReachLevel({0, 2, 2}));

    // The cloud hangs in front of the bell at first: that shot is lost. Clear shots ring it.
    ASSERT_TRUE(play.ToMinigame("Mini_Cannon"));
    auto* cannon = play.Get<InGame::CannonObject>("Cannon");
    ASSERT_NE(cannon, nullptr);
    ASSERT_TRUE(play.Tap("Cannon"));
    ASSERT_TRUE(play.Until([&] { return cannon->bulletObjects.empty(); }, "the first ball judged", 3));
    EXPECT_EQ(cannon->CorrectBullets, 0);
    EXPECT_EQ(cannon->RemainingBullets(), 3);
    EXPECT_EQ(play.Find("Shots Left")->GetComponent<Engine::TextLabel>()->text, "3");
    for (int hit = 1; hit <= 3; ++hit) {
        // A player waits for the cloud to be out of the way.
        ASSERT_TRUE(play.Until([&] { return play.Find("Cloud")->transform().position().x > 1.2f; }, "the cloud away", 6));
        ASSERT_TRUE(play.Tap("Cannon"));
        ASSERT_TRUE(play.Until([&] { return cannon->CorrectBullets == hit; }, "a ring of the bell", 3))
            << "ring " << hit << ": " << cannon->CorrectBullets << " rung, " << cannon->RemainingBullets() << " left, "
            << cannon->bulletObjects.size() << " flying, cloud at " << play.Find("Cloud")->transform().position().x;
        play.Seconds(1.5);  // the ball falls back past the muzzle
    }
    ASSERT_TRUE(ReachLevel({0, 2, 3}));

    // The red plug slides through the sparks: blocked, it is not snapped in and answers wrong.
    ASSERT_TRUE(play.ToMinigame("Mini_PlugIn"));
    ASSERT_TRUE(play.Tap("Red Plug"));
    ASSERT_TRUE(play.Until([&] { return Puzzle()->wrongCount == 1; }, "the red plug judged wrong", 5));
    play.Seconds(1);
    EXPECT_NEAR(play.Find("Red Plug")->transform().position().x, 1.4f, 0.05f) << "where it slid, not snapped";
    ASSERT_TRUE(play.Tap("Green Plug"));
    // The story moves on to the workshop's next level (the tap family's, played elsewhere).
    ASSERT_TRUE(ReachLevel({0, 2, 4}));
    EXPECT_EQ(play.log().Count(Engine::LogLevel::error), 0u) << play.log().Dump();
}

}  // namespace
