// Drawn platforms: lines from a scripted finger on a drawing surface, edge colliders, and a
// character that walks on its own and turns at walls, on the virtual clock with real 2D physics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics2d/Physics2D.h"
#include "game/minigames/motion/DrawPlatforms.h"
#include "tests/engine/input/PlayFixture.h"

namespace {

using namespace Engine;
using namespace InGame::DrawPlatforms;

// Both numbers are layer indexes. SetLayer takes them as they are, while layerToDetect and
// layerToDraw are masks and need 1u shifted by the index.
constexpr int OBSTACLES = 9;
constexpr int DRAWING = 10;

class DrawPlatformsTest : public InputTest::PlayFixture {
protected:
    GameObject* Box(const char* name, Vec2 centre, Vec2 size, int layer = 0, bool trigger = false) {
        GameObject* g = GameObject::Create(name);
        g->SetLayer(layer);
        g->transform().SetPosition({centre.x, centre.y, 0});
        auto* c = g->AddComponent<BoxCollider2D>();
        c->size = size;
        c->isTrigger = trigger;
        return g;
    }
    // Builds a walker whose feet touch the floor of Room when placed at y -0.76: half its height
    // is 0.24, and the floor's top is at -1. The start direction is given twice, as the facing and
    // as goToRightOnStart, and the two must agree.
    CharacterMovementController* Walker(Vec2 at, bool right) {
        GameObject* g = GameObject::Create("Walker");
        g->transform().SetPosition({at.x, at.y, 0});
        // A half turn about y also carries the child sensor to the left side, so it stays in front
        // of the walker.
        if (!right) g->transform().SetEulerAngles({0, 180, 0});
        auto* rb = g->AddComponent<Rigidbody2D>();
        rb->freezeRotation = true;
        rb->allowSleep = false;
        g->AddComponent<BoxCollider2D>()->size = {0.7f, 0.48f};
        GameObject* front = GameObject::Create("Front", &g->transform());
        auto* sensor = front->AddComponent<BoxCollider2D>();
        sensor->isTrigger = true;
        sensor->size = {0.12f, 0.3f};
        // The sensor reaches from 0.36 to 0.48 ahead of the centre, just beyond the body's edge at
        // 0.35, so it meets a wall before the body is stopped by it.
        sensor->offset = {0.42f, 0};
        auto* mover = g->AddComponent<CharacterMovementController>();
        auto* detector = g->AddComponent<ObstacleDetector>();
        mover->movementSpeed = 5;
        mover->goToRightOnStart = right;
        mover->obstacleDetector = detector;
        detector->obstacleColliderDetector = sensor;
        detector->movementController = mover;
        // The floor is on layer 0 and so does not count as an obstacle, although the walker
        // touches it all the time.
        detector->layerToDetect = 1u << OBSTACLES;
        return mover;
    }
    // A floor from x -3 to 3 with walls at both ends.
    void Room() {
        Box("Floor", {0, -1.25f}, {6, 0.5f});
        // Half the wall's thickness is 0.1, which puts its inner face at -3, flush with the end of
        // the floor. The right wall mirrors it.
        Box("Left Wall", {-3.1f, 0}, {0.2f, 6}, OBSTACLES);
        Box("Right Wall", {3.1f, 0}, {0.2f, 6}, OBSTACLES);
    }
    LineCreator* Creator() {
        // A trigger, so that things can fall through the surface while strokes can still find it
        // by its layer. It covers -2 to 2 on both axes.
        Box("Surface", {0, 0}, {4, 4}, DRAWING, true);
        GameObject* model = GameObject::Create("Line Model");
        // Switched off before its components go on, so the model does not start up as a line of
        // its own.
        model->SetActive(false);
        model->AddComponent<PolylineRenderer>();
        model->AddComponent<EdgeCollider2D>();
        model->AddComponent<Line>();
        auto* creator = GameObject::Create("Creator")->AddComponent<LineCreator>();
        creator->lineTemplate = ObjectTemplate::Of(model);
        creator->layerToDraw = 1u << DRAWING;
        return creator;
    }
    // Needs at least one point. The first is the press, each later one a drag, and the finger
    // lifts on the last without moving again.
    void DrawThrough(const std::vector<Vec3>& points) {
        Down(ScreenOf(points.front()));
        for (size_t i = 1; i < points.size(); ++i) Move(ScreenOf(points[i]));
        Up(ScreenOf(points.back()));
    }
};

TEST_F(DrawPlatformsTest, TheWalkerWalksTurnsAtAWallAndComesBack) {
    Room();
    auto* walker = Walker({-1, -0.76f}, false);
    world.StepSeconds(0.5);
    float x0 = walker->transform().position().x;
    EXPECT_LT(x0, -1.2f) << "it set off to the left";
    world.StepSeconds(4);
    EXPECT_EQ(walker->direction, 1) << "turned at the left wall";
    // Read only after the turn has been confirmed, so the gain measured next is movement to the
    // right alone.
    float x1 = walker->transform().position().x;
    world.StepSeconds(1);
    EXPECT_GT(walker->transform().position().x, x1 + 0.5f) << "walking right again";
    EXPECT_GT(walker->transform().right().x, 0) << "and facing right";
}

TEST_F(DrawPlatformsTest, OneLineIsAllowedAndTheSecondReleaseFailsATapCountingAsALine) {
    LineCreator* creator = Creator();
    auto* answer = GameObject::Create("Limit")->AddComponent<DrawPlatformAttemptAnswer>();
    answer->lineCreator = creator;
    int wrong = 0;
    answer->OnAnswerSubmitted.Add(this, "submitted", [&](InGame::PuzzleAnswer* a) { wrong += a->Completed() ? 0 : 1; });
    world.Step();
    Tap(ScreenOf({0.5f, 0.5f, 0}));  // a tap without movement
    world.Step();
    EXPECT_EQ(answer->currentLinesDrawn, 1);
    EXPECT_EQ(wrong, 0) << "the first line is allowed";
    DrawThrough({{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}});
    world.Step();
    EXPECT_EQ(answer->currentLinesDrawn, 2);
    EXPECT_EQ(wrong, 1) << "one line too many";
    // No limit is set in this test, so the answer's default of one line applies, and the count
    // left goes below zero: 1 - 2 = -1.
    EXPECT_EQ(answer->LinesLeft(), -1);
}

TEST_F(DrawPlatformsTest, ALineBecomesAPlatformOnlyOnceItHasTwoPointsTenthsApart) {
    LineCreator* creator = Creator();
    world.Step();
    Down(ScreenOf({-1, 0, 0}));
    // The line exists as soon as the press lands on the surface. The pointer is kept because the
    // checks go on after the finger has lifted.
    Line* line = creator->activeLine.Get();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->points.size(), 1u);
    EXPECT_FALSE(line->edgeCol->hasShape()) << "a single point is no platform";
    Move(ScreenOf({-0.95f, 0, 0}));
    EXPECT_EQ(line->points.size(), 1u) << "moving less than 0.1 adds no point";
    // One long move adds one point and fills nothing in between. Lifting at the same place adds
    // none, so the line ends with two points and a length of 2.
    Move(ScreenOf({1, 0, 0}));
    Up(ScreenOf({1, 0, 0}));
    world.Step();
    EXPECT_EQ(line->points.size(), 2u);
    EXPECT_EQ(line->lineRenderer->positionCount(), 2);
    EXPECT_NEAR(line->Length(), 2, 1e-3f);

    // The drawn line holds up a box dropped on it.
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().SetPosition({0, 1, 0});
    crate->AddComponent<Rigidbody2D>();
    crate->AddComponent<BoxCollider2D>()->size = {0.4f, 0.4f};
    world.StepSeconds(1.5);
    // Half the crate's height is 0.2 and the line lies at y 0, so this is where its centre rests.
    // Without the collider it would have fallen well below.
    EXPECT_NEAR(crate->transform().position().y, 0.2f, 0.05f);
}

// Bad input: a stroke that never touches the drawing surface leaves no line and uses none up.
TEST_F(DrawPlatformsTest, AStrokeOutsideTheDrawingAreaIsNoLine) {
    LineCreator* creator = Creator();
    auto* answer = GameObject::Create("Limit")->AddComponent<DrawPlatformAttemptAnswer>();
    answer->lineCreator = creator;
    world.Step();
    // The lowest point is at y 2.6 and the surface ends at 2, so neither the press nor any drag
    // touches it.
    DrawThrough({{-2.8f, 3, 0}, {-2.5f, 2.8f, 0}, {-2.2f, 2.6f, 0}});  // above the 4 x 4 surface
    world.Step(2);
    EXPECT_EQ(answer->currentLinesDrawn, 0);
    EXPECT_EQ(creator->LinesMade(), 0);
    EXPECT_TRUE(world.FindObjectsOfType<Line>().empty()) << "the empty line is gone";
}

TEST_F(DrawPlatformsTest, ObstaclesAreIgnoredWhileTheWalkerStops) {
    Room();
    auto* walker = Walker({2, -0.76f}, true);
    // Gets the walker going before it is told to stop. Its front starts about half a unit from the
    // wall's inner face at 3.
    world.Step(3);
    walker->StopCharacterMovement();
    EXPECT_FALSE(walker->obstacleDetector->DetectObstacles());
    world.StepSeconds(1.4);
    EXPECT_EQ(walker->direction, 1) << "it met the right wall and did not turn";
    // Stopping is gradual: the walker still reaches the wall after the call, and the speed is
    // checked for zero only 2.9 seconds after it.
    world.StepSeconds(1.5);
    EXPECT_EQ(walker->movementSpeed, 0);
    EXPECT_NEAR(walker->GetComponent<Rigidbody2D>()->velocity().x, 0, 0.05f) << "slowed to a stop";
}

}  // namespace
