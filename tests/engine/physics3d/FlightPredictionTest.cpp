/*
 * Compares predicted flights with what the physics world really does. Each parameterised case sets
 * up one body, steps the world, predicts 60 positions from the body's state plus one force, then
 * applies that same force and records the body's path for a point by point comparison. The
 * prediction is taken before the force is added, because the force goes to the predictor as a
 * separate argument. Two plain tests check a hand-computed flight and the starts that yield no
 * points.
 */
#include "engine/physics3d/FlightPrediction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics3d/Physics3D.h"

using namespace Engine;

namespace {

// Notes where its object is at every fixed step, before that step's physics runs: entry k is
// the position after k steps.
struct StepRecorder : Component {
    std::vector<Vec3> positions;
    void FixedUpdate() override { positions.push_back(transform().position()); }
};

struct FlightCase {
    const char* what;
    Vec3 gravity;
    float gravityScale;
    bool useGravity;
    float mass;
    float drag;
    Vec3 velocity;
    Vec3 force;
    bool heldKinematic;  // held still until the force lets it go
};

class FlightPredictionTest : public ::testing::TestWithParam<FlightCase> {};

TEST_P(FlightPredictionTest, PredictedPointsAreWhereTheWorldMovesTheBody) {
    const FlightCase& c = GetParam();
    World world;
    auto* stone = GameObject::Create("stone");
    stone->transform().SetPosition({-1, 0.5f, 0});
    auto* rb = stone->AddComponent<Rigidbody>();
    rb->mass = c.mass;
    rb->drag = c.drag;
    rb->gravityScale = c.gravityScale;
    rb->useGravity = c.useGravity;
    rb->isKinematic = c.heldKinematic;
    stone->AddComponent<SphereCollider>()->radius = 0.2f;
    world.Subsystem<PhysicsWorld3D>().SetGravity(c.gravity);
    world.Step();
    if (!c.heldKinematic) rb->SetVelocity(c.velocity);
    // The second step runs with the velocity already set, so the prediction starts from a body in
    // a running simulation and not from a fresh one.
    world.Step();

    if (c.heldKinematic) rb->isKinematic = false;
    std::vector<Vec3> predicted = PredictFlight(FlightOf(*rb, c.force), 60);
    rb->AddForce(c.force);
    // Attached only now so that entry 0 is the launch position. The loop below counts entries and
    // not Step calls, as a frame need not hold a fixed step; it needs 61 entries, because
    // predicted[59] is compared with entry 60.
    auto* recorder = stone->AddComponent<StepRecorder>();
    while (recorder->positions.size() <= predicted.size()) world.Step();

    ASSERT_EQ(predicted.size(), 60u);
    for (size_t k = 0; k < predicted.size(); ++k) {
        Vec3 actual = recorder->positions[k + 1];
        ASSERT_NEAR(predicted[k].x, actual.x, 1e-3f) << c.what << ", step " << k + 1;
        ASSERT_NEAR(predicted[k].y, actual.y, 1e-3f) << c.what << ", step " << k + 1;
        ASSERT_NEAR(predicted[k].z, actual.z, 1e-3f) << c.what << ", step " << k + 1;
    }
    // A flight that stood still would pass the comparison trivially.
    EXPECT_GT((predicted.back() - recorder->positions[0]).Length(), 0.5f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Flights, FlightPredictionTest,
    ::testing::Values(
        FlightCase{"a shot in the default gravity", {0, -9.81f, 0}, 1, true, 1, 0, {}, {300, 400, 0}, false},
        FlightCase{"a heavy body, half gravity", {0, -9.81f, 0}, 0.5f, true, 2.5f, 0, {}, {500, 900, 0}, false},
        FlightCase{"a moving body with drag", {0, -9.81f, 0}, 1, true, 1, 0.4f, {1, 2, 0}, {200, 100, 50}, false},
        FlightCase{"no gravity: a straight line", {0, -9.81f, 0}, 1, false, 1, 0, {}, {100, 0, 0}, false},
        FlightCase{"sideways gravity", {3, 0, 0}, 1, true, 1, 0, {0, 1, 0}, {0, 300, 0}, false},
        FlightCase{"held still, then let go by the shot", {0, -9.81f, 0}, 1, true, 1, 0, {}, {250, 500, 0}, true}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(FlightPredictionRules, AForceOverOneStepGivesItsVelocityAndNothingElseWithoutGravity) {
    FlightStart start;
    start.position = {1, 1, 0};
    start.force = {50, 0, 0};
    start.mass = 2;
    start.dt = 0.02f;
    auto points = PredictFlight(start, 3);
    ASSERT_EQ(points.size(), 3u);
    // v = F / m * dt = 0.5 units per second; each step moves v * dt = 0.01.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(points[k].x, 1 + 0.01f * (k + 1), 1e-6f) << "step " << k + 1;
}

// One value is bad at a time: no steps, then no mass, then the mass is put back and the time step
// is zero. The result is an empty list each time.
TEST(FlightPredictionRules, BadStartsPredictNothing) {
    FlightStart start;
    start.force = {1, 0, 0};
    EXPECT_TRUE(PredictFlight(start, 0).empty());
    start.mass = 0;
    EXPECT_TRUE(PredictFlight(start, 5).empty());
    start.mass = 1;
    start.dt = 0;
    EXPECT_TRUE(PredictFlight(start, 5).empty());
}

}  // namespace
