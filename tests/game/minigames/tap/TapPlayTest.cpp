// The content's tap minigames played in process as a player plays them: taps on objects by
// name, frames on the virtual clock, and what the player would see checked after each.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/scene/SceneManager.h"
#include "engine/render/SpriteRenderer.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/story/ProgressionManager.h"
#include "tests/support/ScenePlay.h"

using InGame::SequencePuzzle::SequencedPuzzleManager;

namespace {

class TapPlayTest : public ::testing::Test {
protected:
    // Owns the running game; the helpers below look things up in it or pass requests on to it.
    TestPlay::ScenePlay play;

    // GoogleTest skips the test body after a fatal failure in SetUp, so no test plays on a game
    // that did not boot.
    void SetUp() override { ASSERT_TRUE(play.Boot()); }

    // Looked up afresh on each call, because a reload replaces the minigame scene and a pointer
    // kept from before it would refer to the old puzzle.
    SequencedPuzzleManager* Puzzle() { return play.Get<SequencedPuzzleManager>("Puzzle"); }
    Data::LevelId Current() { return play.CurrentLevel(); }
    ::testing::AssertionResult ReachLevel(Data::LevelId level) { return play.ReachLevel(level); }
    // The first level, won with its three taps.
    void WakeTheLamp() {
        ASSERT_TRUE(play.ToMinigame("Mini_TapLamp"));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(play.Tap("Lamp"));
        // Waiting for the story to reach the next level lets callers go straight on to
        // Mini_PickStar.
        ASSERT_TRUE(ReachLevel({0, 0, 1}));
    }
};

TEST_F(TapPlayTest, TheLampLightsOnTheThirdTapAndTheStoryMovesOn) {
    ASSERT_TRUE(play.ToMinigame("Mini_TapLamp"));
    auto* lamp = play.Get<Engine::Animator>("Lamp");
    auto* glow = play.Get<Engine::SpriteRenderer>("Minigame/Lamp/Body/Glow");
    ASSERT_TRUE(lamp && glow);
    ASSERT_TRUE(play.Tap("Lamp"));
    // Two frames are enough for the tap to reach the Animator, and few enough that the flare is
    // still bright.
    play.Frames(2);
    EXPECT_EQ(lamp->CurrentStateName(), "Pop") << "a tap flares the lamp";
    EXPECT_GT(glow->color.a, 0.5f);
    ASSERT_TRUE(play.Tap("Lamp"));
    // Long enough for the flare to end, so a glow left at this point would mean the lamp had been
    // lit too early.
    play.Frames(40);
    EXPECT_NE(lamp->CurrentStateName(), "Lit") << "two taps are not enough";
    EXPECT_FLOAT_EQ(glow->color.a, 0) << "the flare dies down";
    EXPECT_FLOAT_EQ(Puzzle()->Progress(), 2.0f) << "each tap counts";
    EXPECT_EQ(Puzzle()->TargetProgress(), 3);
    ASSERT_TRUE(play.Tap("Lamp"));
    play.Frames(2);
    // Checked two frames after the tap, before the story moves on, so the lit lamp is seen while
    // its scene is still loaded.
    EXPECT_EQ(lamp->CurrentStateName(), "Lit") << "the win sequence lights the lamp first";
    EXPECT_NE(play.Find("WinBanner"), nullptr) << "and says well done";
    play.Frames(30);
    EXPECT_GT(glow->color.a, 0.8f) << "the lamp stays lit";
    ASSERT_TRUE(ReachLevel({0, 0, 1}));
    // The story reaches the next level before the old scene is gone, so the unloading is awaited
    // separately.
    ASSERT_TRUE(play.Until([&] { return !play.IsLoaded("Mini_TapLamp"); }, "the minigame unloading"));
}

TEST_F(TapPlayTest, WrongPicksLoseThePickAndTheReloadedMinigameIsWonWithTheStar) {
    WakeTheLamp();
    ASSERT_TRUE(play.ToMinigame("Mini_PickStar"));
    ASSERT_TRUE(play.Tap("Moon"));
    ASSERT_TRUE(play.Tap("Cloud"));
    // Both picks are counted and the puzzle stays open; the limit is passed by the third pick, not
    // reached by the second.
    EXPECT_EQ(Puzzle()->wrongCount, 2);
    EXPECT_FALSE(Puzzle()->IsFinished()) << "two wrong picks are accepted";
    ASSERT_TRUE(play.Tap("Moon"));
    play.Frames(1);
    EXPECT_TRUE(Puzzle()->IsFinished()) << "the third wrong pick loses";
    // The log line marks that the reload has been asked for. Waiting for it keeps the ToMinigame
    // call below from being satisfied by the lost minigame, which may still be loaded.
    ASSERT_TRUE(play.Until([&] { return play.log().Contains("Playing 'Mini_PickStar' again"); }, "the reload"));
    ASSERT_TRUE(play.ToMinigame("Mini_PickStar"));
    EXPECT_EQ(Puzzle()->wrongCount, 0) << "the reloaded minigame starts afresh";
    EXPECT_EQ(Current(), (Data::LevelId{0, 0, 1})) << "losing does not move the story";
    ASSERT_TRUE(play.Tap("Star"));
    // The star was the last level of the first HUB, so the story steps to the first level of the
    // next one and the win screen comes up.
    ASSERT_TRUE(ReachLevel({0, 1, 0}));
    ASSERT_TRUE(play.Until([&] { return play.Find("WinScreen") != nullptr; }, "the win screen"));
    ASSERT_TRUE(play.Until([&] { return play.PressNext(); }, "the win screen's Next"));
    ASSERT_TRUE(play.Until([&] { return play.IsLoaded("Hub_0_1"); }, "the orchard loading"));
}

TEST_F(TapPlayTest, EachSceneIsReadiedWhileTheStoryPlaysBeforeIt) {
    auto& scenes = Engine::SceneManager::Of(play.world());
    // Each scene being readied while it was not loaded yet, in order, with the win screen if up.
    std::vector<std::string> readied;
    // Runs in each update phase, so it sees a scene even if it is being readied for a single
    // frame. It holds references to locals of this test, so the world must not step once they are
    // gone.
    play.world().AddPhaseHandler(Engine::FramePhase::update, [&] {
        const std::string name = scenes.preparingScene();
        // A scene that is already loaded is passed over, since just the readying ahead of the load
        // is of interest.
        if (name.empty() || play.IsLoaded(name)) return;
        const std::string when = name + (play.Find("WinScreen") ? " during the win screen" : "");
        // The same scene is seen for many frames in a row; comparing with the last entry records
        // it once. The win screen suffix is part of the comparison, so a HUB readied both before
        // and during the win screen would give two entries and fail the test.
        if (readied.empty() || readied.back() != when) readied.push_back(when);
    });
    WakeTheLamp();
    ASSERT_TRUE(play.ToMinigame("Mini_PickStar"));
    ASSERT_TRUE(play.Tap("Star"));
    ASSERT_TRUE(ReachLevel({0, 1, 0}));
    ASSERT_TRUE(play.Until([&] { return play.Find("WinScreen") != nullptr; }, "the win screen"));
    play.Seconds(1);  // a player looks at the win screen before pressing Next
    ASSERT_TRUE(play.Until([&] { return play.PressNext(); }, "the win screen's Next"));
    ASSERT_TRUE(play.Until([&] { return play.IsLoaded("Hub_0_1"); }, "the orchard loading"));
    ASSERT_TRUE(play.ToMinigame("Mini_AppleRow"));
    std::string all;
    for (const auto& r : readied) all += r + "; ";
    const std::vector<std::string> expected = {"Hub_0_0", "Mini_TapLamp", "Mini_PickStar",
                                               "Hub_0_1 during the win screen", "Mini_AppleRow"};
    EXPECT_EQ(readied, expected) << "the first HUB under the splash, each minigame during its intro, the next HUB "
                                    "during the win screen; got "
                                 << all;
}

TEST_F(TapPlayTest, ApplesOutOfOrderAreWrongAndInOrderWinThroughTheWinScreen) {
    WakeTheLamp();
    ASSERT_TRUE(play.ToMinigame("Mini_PickStar"));
    ASSERT_TRUE(play.Tap("Star"));
    ASSERT_TRUE(play.ToMinigame("Mini_AppleRow"));
    // The second apple is tapped first: it counts as wrong and the index stays at 0, so the row
    // still waits for Apple 1.
    ASSERT_TRUE(play.Tap("Apple 2"));
    EXPECT_EQ(Puzzle()->wrongCount, 1);
    EXPECT_EQ(Puzzle()->currentAnswerIndex, 0);
    // Apple 2 is tapped again here and is right this time, so the early tap did not use it up.
    for (const char* apple : {"Apple 1", "Apple 2", "Apple 3"}) ASSERT_TRUE(play.Tap(apple));
    ASSERT_TRUE(play.Until([&] { return play.Find("WinScreen") != nullptr; }, "the win screen showing"));
    // Progress has already moved on while the win screen is showing; pressing Next loads the HUB
    // and does not advance the level.
    EXPECT_EQ(Current(), (Data::LevelId{0, 2, 0})) << "the workshop comes next";
    play.Seconds(1);
    ASSERT_TRUE(play.PressNext());
    ASSERT_TRUE(play.Until([&] { return play.IsLoaded("Hub_0_2"); }, "the workshop HUB loading"));
    // Counts over the log kept so far, so a warning from an earlier step of this playthrough fails
    // the test too.
    EXPECT_EQ(play.log().Count(Engine::LogLevel::warning) + play.log().Count(Engine::LogLevel::error), 0u)
        << play.log().Dump();
}

}  // namespace
