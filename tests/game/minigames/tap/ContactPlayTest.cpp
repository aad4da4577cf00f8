// The workshop's contact minigames played in process as a player plays them: taps on objects
// by name, real 2D and 3D physics on the virtual clock, a wrong move first in each.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/minigames/tap/Cannon.h"
#include "game/minigames/tap/PopcornAnswer.h"
#include "game/minigames/tap/Spawners.h"
#include "game/story/ProgressionManager.h"
#include "tests/support/ScenePlay.h"

using InGame::SequencePuzzle::SequencedPuzzleManager;

namespace {

class ContactPlayTest : public ::testing::Test {
protected:
    TestPlay::ScenePlay play;

    // Boots with the story saved at that level ("chapter_hub_level"), as a returning player.
    ::testing::AssertionResult BootAt(const std::string& level) {
        if (!Engine::PreferenceStore::Shared().SetString("CurrentLevelId", level)) {
            return ::testing::AssertionFailure() << "the saved level could not be written";
        }
        return play.Boot();
    }
    std::string State(std::string_view object) {
        auto* animator = play.Get<Engine::Animator>(object);
        return animator ? animator->CurrentStateName() : "<no animator>";
    }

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
    ASSERT_TRUE(play.Boot());
    ToTheWorkshop();

    // The stone knocked into the basket is wrong; the apple that stays there a second wins.
    ASSERT_TRUE(play.ToMinigame("Mini_KnockApple"));
    ASSERT_TRUE(play.Tap("Stone"));
    ASSERT_TRUE(play.Until([&] { return Puzzle()->wrongCount == 1; }, "the stone judged wrong", 5));
    play.Frames(2);
    EXPECT_EQ(State("Minigame/Inky"), "Wince") << "a wrong answer is seen";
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
    play.Frames(2);
    EXPECT_EQ(State("Lamp"), "React") << "the lamp flashes at the bad plug";
    play.Seconds(1);
    EXPECT_NEAR(play.Find("Red Plug")->transform().position().x, 1.4f, 0.05f) << "where it slid, not snapped";
    ASSERT_TRUE(play.Tap("Green Plug"));
    ASSERT_TRUE(play.Until([&] { return State("Lamp") == "Win"; }, "the lamp lighting on the win", 5));
    play.Seconds(0.5);
    auto* bulb = play.Get<Engine::SpriteRenderer>("Minigame/Lamp/Body");
    ASSERT_TRUE(bulb && bulb->sprite);
    EXPECT_EQ(bulb->sprite->name(), "art/lamp_lit.svg");
    // The story moves on to the workshop's next level (the tap family's, played elsewhere).
    ASSERT_TRUE(ReachLevel({0, 2, 4}));
    EXPECT_EQ(play.log().Count(Engine::LogLevel::error), 0u) << play.log().Dump();
}

TEST_F(ContactPlayTest, RingTheBellIsLostWhenTheBallsRunOutWithTooFewRingsAndIsPlayedAgain) {
    ASSERT_TRUE(BootAt("0_2_2"));
    ASSERT_TRUE(play.ToMinigame("Mini_Cannon"));
    auto* cannon = play.Get<InGame::CannonObject>("Cannon");
    ASSERT_NE(cannon, nullptr);
    const int balls = cannon->RemainingBullets();
    // Every ball into the cloud: a player who fires while it hangs in front of the bell.
    for (int shot = 0; shot < balls; ++shot) {
        ASSERT_TRUE(play.Until([&] { return std::abs(play.Find("Cloud")->transform().position().x) < 0.3f; },
                               "the cloud in the way", 8));
        ASSERT_TRUE(play.Tap("Cannon"));
        ASSERT_TRUE(play.Until([&] { return cannon->bulletObjects.empty(); }, "the ball judged", 3));
        if (shot + 1 < balls) EXPECT_EQ(State("Minigame/Inky"), "Wince") << "shot " << shot;
        play.Seconds(0.6);
    }
    EXPECT_EQ(cannon->CorrectBullets, 0);
    ASSERT_TRUE(Puzzle()->IsFinished()) << "no ball left and too few rings: the minigame is lost";
    play.Frames(10);
    EXPECT_EQ(State("Minigame/Inky"), "Lose");
    EXPECT_EQ(State("Cannon"), "Lose");
    // The lose sequence plays the minigame again, with a full supply. The spent cannon has no
    // ball left, so a full one is the new scene's; its address says nothing, as the allocator
    // may hand the freed one out again.
    ASSERT_EQ(cannon->RemainingBullets(), 0);
    ASSERT_TRUE(play.Until([&] {
        auto* again = play.Get<InGame::CannonObject>("Cannon");
        return again && again->RemainingBullets() == balls;
    }, "the minigame reloaded", 6));
    EXPECT_EQ(Current(), (Data::LevelId{0, 2, 2}));
}

TEST_F(ContactPlayTest, PopTheCornIsLostToThePebbleAndWonWithBothPansFilled) {
    ASSERT_TRUE(BootAt("0_2_7"));
    ASSERT_TRUE(play.ToMinigame("Mini_PopCorn"));
    auto light = [&](std::string_view zone) {
        return play.Get<Engine::MeshRenderer>(zone)->material().color;
    };
    const Engine::Color white{1, 1, 1, 1}, green{0, 1, 0, 1};
    play.Frames(2);
    EXPECT_EQ(light("Left Pan Zone"), white);
    EXPECT_EQ(light("Right Pan Zone"), white);

    // The pebble rolls into the right pan: a wrong answer, and the minigame is lost.
    ASSERT_TRUE(play.Tap("Middle Pin"));
    ASSERT_TRUE(play.Until([&] { return Puzzle()->IsFinished(); }, "the pebble in a pan", 5));
    EXPECT_EQ(light("Right Pan Zone"), green) << "the pebble fills the pan it fell in";
    play.Frames(10);
    EXPECT_EQ(State("Minigame/Inky"), "Lose");

    // Played again: both kernels in, both lights green, and after the wait the corn pops.
    ASSERT_TRUE(play.ToMinigame("Mini_PopCorn"));
    ASSERT_TRUE(play.Tap("Left Pin"));
    ASSERT_TRUE(play.Until([&] { return light("Left Pan Zone") == green; }, "the left kernel in", 4));
    EXPECT_EQ(light("Right Pan Zone"), white);
    auto* answer = play.Get<InGame::popcornAnswer>("Popcorn Answer");
    EXPECT_EQ(answer->currentFillTime, 0) << "one pan of two does not count";
    ASSERT_TRUE(play.Tap("Right Pin"));
    ASSERT_TRUE(play.Until([&] { return answer->AllOccupied(); }, "both kernels in", 4));
    play.Seconds(1.0);
    EXPECT_EQ(Current(), (Data::LevelId{0, 2, 7})) << "the pans must stay filled for a second and a half";
    ASSERT_TRUE(play.Until([&] { return State("Left Kernel") == "Win"; }, "the corn popping", 2));
    EXPECT_EQ(State("Right Kernel"), "Win");
    EXPECT_EQ(State("Minigame/Inky"), "Win");
    ASSERT_TRUE(play.Until([&] { return Current() != Data::LevelId{0, 2, 7}; }, "the story moving on", 10));
    EXPECT_EQ(play.log().Count(Engine::LogLevel::error), 0u) << play.log().Dump();
}

TEST_F(ContactPlayTest, LureTheCatFollowsTheFishItSeesToTheKennelOrToItsBed) {
    ASSERT_TRUE(BootAt("0_2_8"));
    ASSERT_TRUE(play.ToMinigame("Mini_LureCat"));
    auto* cat = play.Get<InGame::ProximityNPC>("Cat");
    ASSERT_NE(cat, nullptr);
    const float start = cat->transform().position().x;

    // A fish dropped on the kennel's side: the cat turns to it, trots after it, the dog barks.
    ASSERT_TRUE(play.Tap("Left Jar"));
    ASSERT_TRUE(play.Until([&] { return cat->innerTriggered; }, "the fish landing near the cat", 3));
    EXPECT_LT(cat->orientedTransform->forward().x, -0.9f) << "turned towards the fish on its left";
    EXPECT_EQ(State("Cat"), "Walk");
    ASSERT_TRUE(play.Until([&] { return Puzzle()->IsFinished(); }, "the cat at the kennel", 8));
    EXPECT_LT(cat->transform().position().x, start - 1);
    play.Frames(5);
    EXPECT_EQ(State("Cat"), "Lose");
    EXPECT_EQ(State("Kennel"), "Lose");

    // Played again, a fish on the bed's side leads it home.
    ASSERT_TRUE(play.ToMinigame("Mini_LureCat"));
    cat = play.Get<InGame::ProximityNPC>("Cat");
    ASSERT_TRUE(play.Tap("Right Jar"));
    ASSERT_TRUE(play.Until([&] { return State("Cat") == "Win"; }, "the cat in its bed", 8));
    EXPECT_GT(cat->orientedTransform->forward().x, 0.9f) << "turned towards the fish on its right";
    ASSERT_TRUE(play.Until([&] { return Current() != Data::LevelId{0, 2, 8}; }, "the story moving on", 10));
    EXPECT_EQ(play.log().Count(Engine::LogLevel::error), 0u) << play.log().Dump();
}

}  // namespace
