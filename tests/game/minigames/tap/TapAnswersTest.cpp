/*
 * Feeds scripted finger presses to a lamp and checks what the tap answers submit in return. Press
 * books a touch at the lamp's screen position and steps the world past its release; the lamp's
 * events then reach a TappedAnswer and, in one test, the puzzle manager behind it. Answers
 * subscribe in Start, so a test sets their fields, steps the world once and presses after that.
 * ButtonAnswer needs neither input nor clock and is called directly.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/TouchArea.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/minigames/tap/TapAnswers.h"

using namespace InGame;

namespace {

// A lamp at the origin that a finger taps through the real input path.
class TapTest : public ::testing::Test {
protected:
    Engine::World world;
    Engine::Input& input = world.Subsystem<Engine::Input>();
    Engine::ScriptedInput& script = input.UseScript();
    TappableObject* lamp;
    int taps = 0, actions = 0;

    void SetUp() override {
        world.Subsystem<Engine::EventSystem>();
        auto* g = Engine::GameObject::Create("Lamp");
        g->AddComponent<Engine::TouchArea>()->radius = 1;
        lamp = g->AddComponent<TappableObject>();
        lamp->OnTapped.Add(this, "tapped", [this](TappableObject*) { ++taps; });
        lamp->OnTapActions.AddListener(this, "actions", [this] { ++actions; });
    }
    Engine::Vec2 LampOnScreen() { return Engine::Vec2(input.WorldToScreenPoint(lamp->transform().position())); }
    // Presses for `seconds` of game time starting next frame, then lets go.
    void Press(double seconds) {
        // The touch is booked by frame number and must start in a frame that has still to run.
        uint64_t down = world.time().frameCount + 1;
        // The clock runs 60 frames to the second. Adding 0.5 rounds to the nearest frame instead
        // of cutting off: 0.1 s gives 6.5, so 6 frames, and 0.75 s gives 45.
        uint64_t hold = static_cast<uint64_t>(seconds * 60.0 + 0.5);
        script.Tap(down, 0, LampOnScreen(), hold);
        // The two frames beyond the hold let the release be handled before the caller reads its
        // counters.
        world.Step(static_cast<int>(hold) + 2);
    }
};

TEST_F(TapTest, PressUpToTheThresholdIsATapAndLongerIsNot) {
    lamp->tapTimeThershold = 0.5f;
    // Exactly the threshold, 30 frames, so the limit itself still counts as a tap.
    Press(0.5);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(actions, 1);
    Press(0.75);
    EXPECT_EQ(taps, 1) << "a long press is no tap";
    EXPECT_EQ(actions, 1);
}

TEST_F(TapTest, TappedAnswerCompletesOnTheThirdTapAndSubmitsAgainAfter) {
    auto* answer = Engine::GameObject::Create("Answer")->AddComponent<TappedAnswer>();
    answer->tappableObjects = {lamp};
    answer->tapOption = TappedAnswerOption::onTap;
    answer->targetTaps = 3;
    int rightSubmissions = 0;
    // Completed() adds 1 or 0, so a submission made before the target is reached would not be
    // counted.
    answer->OnAnswerSubmitted.Add(this, "submitted", [&](PuzzleAnswer* a) { rightSubmissions += a->Completed(); });
    world.Step();  // Start subscribes
    Press(0.1);
    Press(0.1);
    EXPECT_FLOAT_EQ(answer->NormalizedProgress(), 2.0f / 3.0f);
    EXPECT_EQ(rightSubmissions, 0);
    Press(0.1);
    EXPECT_EQ(rightSubmissions, 1);
    // The answer keeps listening after completion: a fourth tap submits again, while progress
    // stays at 1 instead of 4/3.
    Press(0.1);
    EXPECT_EQ(rightSubmissions, 2);
    EXPECT_FLOAT_EQ(answer->NormalizedProgress(), 1.0f);
}

TEST_F(TapTest, TapsWinAMinigameThroughThePuzzleManager) {
    auto* answer = Engine::GameObject::Create("Answer")->AddComponent<TappedAnswer>();
    answer->tappableObjects = {lamp};
    answer->targetTaps = 2;
    auto* manager = Engine::GameObject::Create("Manager")->AddComponent<SequencePuzzle::SequencedPuzzleManager>();
    manager->sequencedAnswers = {answer};
    bool won = false;
    manager->OnLevelCompleted.Add(this, "won", [&] { won = true; });
    world.Step();
    Press(0.1);
    EXPECT_FALSE(won);
    Press(0.1);
    EXPECT_TRUE(won);
}

TEST(ButtonAnswerTest, EverySelectionSubmitsRight) {
    Engine::World world;
    auto* answer = Engine::GameObject::Create("Star")->AddComponent<ButtonAnswer>();
    int right = 0;
    answer->OnAnswerSubmitted.Add(&right, "r", [&](PuzzleAnswer* a) { right += a->Completed(); });
    answer->SelectOption();
    answer->SelectOption();
    EXPECT_EQ(right, 2);
}

}  // namespace
