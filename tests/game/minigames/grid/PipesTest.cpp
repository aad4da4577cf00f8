// The pipes puzzle on the virtual clock: quarter turns along the shorter arc, one notice per
// run of quick taps, accepted directions, the lock on solving, and a piece that accepts nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/minigames/grid/Pipes.h"
#include "tests/support/Construction.h"

using namespace Engine;
using namespace InGame;
using namespace InGame::Pipes;

namespace {

// GoogleTest makes a new fixture for each test, so the world, the log capture and the submission
// count start fresh. A test that needs a puzzle calls Build once and then steps the world, because
// the pieces take up their start angle in that first step.
class PipesTest : public ::testing::Test {
protected:
    World world;
    // Keeps log entries while SetUp has silenced the console, so a test can check both the text of
    // an error and how many there were.
    LogCapture capture;
    PipesPuzzleAnswer* answer = nullptr;
    int submitted = 0;

    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    struct Piece {
        PipeDirection start;
        std::vector<PipeDirection> correct;
    };
    // Makes one answer and one piece per entry, in the order given. Names count from zero, since
    // out.size() is read before the push, and the test for a piece that accepts nothing relies on
    // its second entry being 'Pipe 1'. The caller must still step the world.
    std::vector<PipesObject*> Build(const std::vector<Piece>& pieces) {
        // Stays in scope until Build returns, so it spans every creation and every field set
        // below.
        TestSupport::Construction made(world);
        std::vector<PipesObject*> out;
        answer = GameObject::Create("Pipes")->AddComponent<PipesPuzzleAnswer>();
        for (const auto& p : pieces) {
            auto* pipe = GameObject::Create("Pipe " + std::to_string(out.size()))->AddComponent<PipesObject>();
            pipe->startDirection = p.start;
            pipe->correctDirections = p.correct;
            answer->pipes.push_back(pipe);
            out.push_back(pipe);
        }
        answer->OnAnswerSubmitted.Add(this, "count", [this](PuzzleAnswer*) { ++submitted; });
        return out;
    }
    // Folds the z angle into one circle and reads anything within 0.01 of 360 as 0: -90 gives 270,
    // and 359.995 gives 0. Without the second part a finished full circle could come out just
    // under 360 and miss a check against 0.
    static float Angle(const PipesObject& p) {
        float z = std::fmod(p.transform().localEulerAngles().z + 360.0f, 360.0f);
        return std::abs(z - 360.0f) < 0.01f ? 0.0f : z;
    }
};

TEST_F(PipesTest, APieceStartsTurnedToItsStartDirection) {
    auto pipes = Build({{PipeDirection::down, {PipeDirection::up}}, {PipeDirection::left, {PipeDirection::up}}});
    world.Step();
    EXPECT_NEAR(Angle(*pipes[0]), 180, 0.01);
    EXPECT_NEAR(Angle(*pipes[1]), 270, 0.01);
    EXPECT_EQ(pipes[1]->currentDirection, PipeDirection::left);
}

TEST_F(PipesTest, AcceptedDirectionsDecideWhetherAPieceIsCorrect) {
    using D = PipeDirection;
    struct Case {
        std::vector<D> correct;
        D now;
        bool expected;
    };
    const std::vector<Case> cases = {{{D::up, D::down}, D::up, true},     {{D::up, D::down}, D::down, true},
                                     {{D::up, D::down}, D::right, false}, {{D::left}, D::left, true},
                                     {{D::left}, D::up, false},           {{}, D::up, false}};
    for (const auto& c : cases) {
        // A bare piece with no game object and no world, so the verdict has to come from the two
        // fields set here. An empty list gives false for the direction tried.
        PipesObject pipe;
        pipe.correctDirections = c.correct;
        pipe.currentDirection = c.now;
        EXPECT_EQ(pipe.IsCorrect(), c.expected) << static_cast<int>(c.now);
    }
}

TEST_F(PipesTest, FromLeftOneTurnGoesForwardToAFullCircle) {
    auto pipes = Build({{PipeDirection::left, {PipeDirection::right}}});
    world.Step();
    pipes[0]->ToggleDirection();
    EXPECT_EQ(pipes[0]->currentDirection, PipeDirection::up) << "the direction moves at once";
    world.StepSeconds(0.2);
    // A turn back from 270 to 0 would show less than 270 by now. The upper bound also shows that
    // the turn takes longer than 0.2 seconds.
    EXPECT_GT(pipes[0]->shownDegrees(), 275) << "forward past 270, not back toward 0";
    EXPECT_LT(pipes[0]->shownDegrees(), 360);
    world.StepSeconds(0.3);
    EXPECT_NEAR(Angle(*pipes[0]), 0, 0.01);
}

TEST_F(PipesTest, QuickTapsAdvanceOncePerTapAndNotifyOnceAfterTheLastTurn) {
    auto pipes = Build({{PipeDirection::up, {PipeDirection::left}}});
    int updates = 0;
    world.Step();
    pipes[0]->OnDirectionUpdated.Add(this, "count", [&] { ++updates; });
    pipes[0]->ToggleDirection();
    // The second tap must land while the first turn is still running. The checks then fall 0.5 and
    // 0.7 seconds after the first tap: at 0.5 an uninterrupted first turn would have given its
    // notice, and by 0.7 the second turn has ended and given the only one.
    world.StepSeconds(0.2);
    pipes[0]->ToggleDirection();
    EXPECT_EQ(pipes[0]->currentDirection, PipeDirection::down);
    world.StepSeconds(0.3);
    EXPECT_EQ(updates, 0) << "the first turn was cut short without its notice";
    world.StepSeconds(0.2);
    EXPECT_EQ(updates, 1);
    EXPECT_NEAR(Angle(*pipes[0]), 180, 0.01);
}

TEST_F(PipesTest, TheLastRightTurnLocksEveryPieceAndAnswersRight) {
    // The second piece already points in one of its two accepted directions, so the single quarter
    // turn of the first, from up to right, completes the puzzle.
    auto pipes = Build({{PipeDirection::up, {PipeDirection::right}}, {PipeDirection::down, {PipeDirection::up, PipeDirection::down}}});
    world.Step();
    EXPECT_EQ(submitted, 0) << "nothing is judged before a turn";
    pipes[0]->ToggleDirection();
    world.StepSeconds(0.5);
    EXPECT_EQ(submitted, 1);
    EXPECT_TRUE(answer->Completed());
    for (auto* p : pipes) EXPECT_FALSE(p->Enabled());
    pipes[1]->ToggleDirection();
    EXPECT_EQ(pipes[1]->currentDirection, PipeDirection::down) << "a locked piece ignores taps";
    EXPECT_FALSE(pipes[1]->isRotating());
}

TEST_F(PipesTest, ProgressCountsThePiecesThatPointRight) {
    auto pipes = Build({{PipeDirection::up, {PipeDirection::right}},
                        {PipeDirection::up, {PipeDirection::right}},
                        {PipeDirection::up, {PipeDirection::up}},
                        {PipeDirection::up, {PipeDirection::right}}});
    world.Step();
    pipes[0]->ToggleDirection();
    world.StepSeconds(0.5);
    // Only the third piece starts out right. Turning the first makes two of four, 0.5; turning the
    // third away from up then leaves one of four, 0.25.
    EXPECT_FLOAT_EQ(answer->NormalizedProgress(), 0.5f);
    pipes[2]->ToggleDirection();
    world.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(answer->NormalizedProgress(), 0.25f);
    EXPECT_EQ(submitted, 0);
}

TEST_F(PipesTest, APieceThatAcceptsNothingIsSaidAtTheStartAndLeftOut) {
    auto pipes = Build({{PipeDirection::up, {PipeDirection::right}}, {PipeDirection::up, {}}});
    world.Step();
    EXPECT_TRUE(capture.Contains(LogLevel::error, "'Pipe 1' of 'Pipes' accepts no direction")) << capture.Dump();
    EXPECT_EQ(capture.Count(LogLevel::error), 1u);
    pipes[0]->ToggleDirection();
    world.StepSeconds(0.5);
    // IsCorrect is false for an empty list, so this one submission shows that 'Pipe 1' is not
    // asked when the puzzle is judged.
    EXPECT_EQ(submitted, 1) << "the rest of the puzzle can still be solved";
}

}  // namespace
