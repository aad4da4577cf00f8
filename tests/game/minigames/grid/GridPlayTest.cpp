// The hill's puzzles played in process as a player plays them: swipes and arrow keys on the
// line-paint house (a smudge first, rubbed out again), taps on the pipes (one piece turned away
// first), and the pose bubbles (let by until the show is lost, then caught in time).
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/TextLabel.h"
#include "game/minigame/SequencedPuzzleManager.h"
#include "game/minigames/grid/BodyBuilder.h"
#include "game/minigames/grid/LinePaint.h"
#include "game/minigames/grid/Pipes.h"
#include "tests/support/ScenePlay.h"

using namespace InGame;

namespace {

class GridPlayTest : public ::testing::Test {
protected:
    TestPlay::ScenePlay play;

    void SetUp() override {
        // Straight to the hill, as a player who has played the first chapter.
        ASSERT_TRUE(Engine::PreferenceStore::Shared().SetString("CurrentLevelId", "1_0_0"));
        ASSERT_TRUE(play.Boot());
    }

    Engine::ScriptedInput& Script() {
        return *dynamic_cast<Engine::ScriptedInput*>(play.world().Subsystem<Engine::Input>().backend());
    }
    uint64_t Next() { return play.world().time().frameCount + 1; }
    void StepTo(uint64_t frame) {
        while (play.world().time().frameCount < frame) play.Frames(1);
    }
    void Swipe(Engine::Vec2 delta) { StepTo(Script().Drag(Next(), 0, {360, 500}, Engine::Vec2{360, 500} + delta, 4)); }
    void Key(Engine::KeyCode key) { StepTo(Script().KeyPress(Next(), key)); }
    ::testing::AssertionResult Still(LinePaint::LinePaintCharacter* painter) {
        return play.Until([&] { return !painter->isMoving; }, "the painter standing still", 3);
    }
    bool Shown(const std::string& path) { return play.Find(path) != nullptr; }
};

TEST_F(GridPlayTest, TheHillIsPaintedAndPipedWithAWrongMoveFirst) {
    ASSERT_TRUE(play.ToMinigame("Mini_PaintHouse"));
    auto* answer = play.Get<LinePaint::LinePaintAnswer>("House Answer");
    auto* painter = play.Get<LinePaint::LinePaintCharacter>("Bristle");
    ASSERT_NE(answer, nullptr);
    ASSERT_NE(painter, nullptr);
    EXPECT_FALSE(play.log().Contains("can never be solved")) << "the house can be drawn";

    // Up the middle: a line the house does not have, painted as a smudge.
    Swipe({0, 120});
    ASSERT_TRUE(Still(painter));
    EXPECT_TRUE(Shown("Minigame/Board/Check 10/Ink"));
    EXPECT_TRUE(answer->levelLineChecks[10]->currentState);
    // The down key would land on the board's edge, which keys never do; a swipe may.
    Key(Engine::KeyCode::downArrow);
    play.Frames(3);
    EXPECT_FALSE(painter->isMoving);
    Swipe({0, -120});
    ASSERT_TRUE(Still(painter));
    EXPECT_FALSE(Shown("Minigame/Board/Check 10/Ink")) << "walked back over, the smudge is rubbed out";
    // The up key steps (the middle row lies within the edges) and smudges the line again.
    Key(Engine::KeyCode::upArrow);
    ASSERT_TRUE(Still(painter));
    EXPECT_TRUE(Shown("Minigame/Board/Check 10/Ink"));
    Key(Engine::KeyCode::downArrow);
    ASSERT_TRUE(Still(painter));
    EXPECT_TRUE(Shown("Minigame/Board/Check 10/Ink")) << "down from the middle row lands on the edge: refused";

    // The rest as the bot's planner walks it, one swipe a step.
    std::string problem;
    for (int step = 0; step < 30 && !answer->Completed(); ++step) {
        auto plan = LinePaint::LinePaintPlan::Build(*answer, problem);
        ASSERT_TRUE(plan) << problem;
        auto route = plan->Route(plan->PointAt(painter->boardPosition()), LinePaint::LinePaintPlan::StateOf(*answer),
                                 LinePaint::LinePaintPlan::GoalOf(*answer));
        ASSERT_TRUE(route && !route->empty());
        Swipe(Engine::SwipeStep(static_cast<Engine::SwipeDirection>(route->front())) * 120.0f);
        ASSERT_TRUE(Still(painter));
    }
    ASSERT_TRUE(answer->Completed());
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(Shown("Minigame/Board/Check " + std::to_string(i) + "/Ink")) << "house line " << i;
    ASSERT_TRUE(play.ReachLevel({1, 0, 1}));

    ASSERT_TRUE(play.ToMinigame("Mini_PipeFlower"));
    auto* pipes = play.Get<Pipes::PipesPuzzleAnswer>("Pipes Answer");
    auto* label = play.Get<Engine::TextLabel>("Pieces Right");
    ASSERT_NE(pipes, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "1/7");
    // The one piece that starts right, turned away and back round.
    ASSERT_TRUE(play.Tap("Pipe 6"));
    play.Seconds(0.5);
    EXPECT_EQ(label->text, "0/7");
    for (int turn = 0; turn < 3; ++turn) ASSERT_TRUE(play.Tap("Pipe 6"));
    play.Seconds(0.5);
    EXPECT_EQ(label->text, "1/7");
    for (const auto& [piece, turns] : std::vector<std::pair<std::string, int>>{
             {"Pipe 1", 2}, {"Pipe 2", 1}, {"Pipe 3", 3}, {"Pipe 4", 1}, {"Pipe 5", 2}, {"Pipe 7", 2}}) {
        for (int t = 0; t < turns; ++t) ASSERT_TRUE(play.Tap(piece));
    }
    ASSERT_TRUE(play.Until([&] { return pipes->Completed(); }, "the water reaching the flower", 2));
    EXPECT_EQ(label->text, "7/7");
    ASSERT_TRUE(play.Until([&] { return Shown("Minigame/Flower/Bloom"); }, "the flower in bloom", 2));
    EXPECT_FALSE(play.Get<Pipes::PipesObject>("Pipe 1")->Enabled()) << "solved pipes lock";
    ASSERT_TRUE(play.ReachLevel({1, 0, 2}));
}

}  // namespace

namespace {

class PosePlayTest : public ::testing::Test {
protected:
    TestPlay::ScenePlay play;
    void SetUp() override {
        ASSERT_TRUE(Engine::PreferenceStore::Shared().SetString("CurrentLevelId", "1_0_2"));
        ASSERT_TRUE(play.Boot());
    }
    BodyBuilder::BodyBuilderManager* Poses() { return play.Get<BodyBuilder::BodyBuilderManager>("Poses"); }
    bool HeartFull(int k) { return play.Find("Minigame/Heart " + std::to_string(k) + "/Full") != nullptr; }
    // Presses every pad whose zone holds a bubble, as a player watching the rails does.
    void PressWhatWaits() {
        for (int pad = 1; pad <= 3; ++pad) {
            auto* button = play.Get<BodyBuilder::BodyBuilderButton>("Pad " + std::to_string(pad));
            if (!button || button->bubbleQueue.empty() || !button->ButtonActive()) continue;
            const auto* oldest = button->bubbleQueue.front().Get();
            if (oldest && !oldest->Popped()) ASSERT_TRUE(play.Tap("Pad " + std::to_string(pad)));
        }
    }
};

TEST_F(PosePlayTest, BubblesLetByCostHeartsUntilTheShowIsLostThenCaughtInTime) {
    ASSERT_TRUE(play.ToMinigame("Mini_PoseBubbles"));
    auto* poses = Poses();
    ASSERT_NE(poses, nullptr);
    EXPECT_EQ(poses->livesLeft, 3);
    // A press on an empty pad is wrong but costs no heart.
    ASSERT_TRUE(play.Tap("Pad 1"));
    EXPECT_EQ(poses->livesLeft, 3);
    EXPECT_TRUE(HeartFull(1) && HeartFull(2) && HeartFull(3));
    // Nobody presses: hearts go from the last, and the third lost ends the show.
    ASSERT_TRUE(play.Until([&] { return poses->livesLeft == 2; }, "a bubble let by", 10));
    EXPECT_FALSE(HeartFull(3));
    EXPECT_TRUE(HeartFull(1));
    ASSERT_TRUE(play.Until([&] { return poses->Completed() || !poses->playing; }, "the show lost", 20));
    EXPECT_FALSE(poses->Completed());
    EXPECT_EQ(poses->livesLeft, 0);
    EXPECT_EQ(poses->RemainingPoses(), poses->posesCount - poses->PosesFailed - poses->PosesSucceeded);

    // The minigame comes back; this time every bubble is caught.
    ASSERT_TRUE(play.Until([&] { return Poses() && Poses()->hasStarted() && Poses()->livesLeft == 3; }, "the show again", 10));
    poses = Poses();
    auto* label = play.Get<Engine::TextLabel>("Poses Done");
    ASSERT_TRUE(play.Until([&] {
        PressWhatWaits();
        return poses->Completed();
    }, "every pose caught", 60));
    EXPECT_EQ(poses->PosesSucceeded, poses->posesCount);
    EXPECT_EQ(poses->livesLeft, 3);
    EXPECT_EQ(label->text, std::to_string(poses->posesCount) + "/" + std::to_string(poses->posesCount));
    ASSERT_TRUE(play.ReachLevel({1, 1, 0})) << "the story goes on at the burrow";
}

}  // namespace
