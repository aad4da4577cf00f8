// Virtual cameras: which one is live, and how the brain follows it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/timeline/VirtualCamera.h"

using namespace Engine;

namespace {

// Creates a camera brain and several virtual cameras in a stepped world and checks which camera
// the brain picks and how its own transform and lens follow. Changes to priority or activity are
// picked up by the brain on the next step, so each test changes something, steps and then reads
// the brain.
class VirtualCameraTest : public ::testing::Test {
protected:
    World world{WorldOptions{true, 0.25}};
    CameraBrain* brain = GameObject::Create("Main Camera")->AddComponent<CameraBrain>();

    // Cameras are enabled in the order of these calls, which decides ties between equal
    // priorities.
    VirtualCamera* Make(const char* name, int priority, Vec3 at) {
        auto* cam = GameObject::Create(name)->AddComponent<VirtualCamera>();
        cam->priority = priority;
        cam->transform().SetPosition(at);
        return cam;
    }
};

TEST_F(VirtualCameraTest, TheHighestPriorityWinsAndTiesGoToTheLastEnabled) {
    auto* a = Make("A", 0, {1, 0, 0});
    auto* b = Make("B", 5, {2, 0, 0});
    auto* c = Make("C", 5, {3, 0, 0});
    world.Step();
    EXPECT_EQ(brain->activeVirtualCamera(), c);
    EXPECT_TRUE(c->isLive());
    EXPECT_FALSE(b->isLive());
    // The first live camera is taken at once, without a blend.
    EXPECT_FLOAT_EQ(brain->transform().position().x, 3.0f);

    // An inactive camera no longer competes, so B takes over although C's priority is still 5.
    c->gameObject().SetActive(false);
    world.Step();
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    b->priority = 0;
    a->priority = 5;  // the way a camera clip moves the live camera
    world.Step();
    EXPECT_EQ(brain->activeVirtualCamera(), a);
}

TEST_F(VirtualCameraTest, TheBrainBlendsToANewLiveCameraOverTheDefaultBlend) {
    brain->defaultBlend = 1.0f;
    auto* a = Make("A", 5, {0, 0, 0});
    auto* b = Make("B", 0, {8, 0, 0});
    b->lens.orthographicSize = 9;
    std::vector<std::pair<VirtualCamera*, VirtualCamera*>> switches;
    brain->cameraActivated.Add(this, "log", [&](VirtualCamera* now, VirtualCamera* before) {
        switches.emplace_back(now, before);
    });
    // Makes A live before B is raised, so that the next change has a camera to blend from.
    world.Step();
    b->priority = 10;
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        world.Step();
        xs.push_back(brain->transform().position().x);
    }
    // 0.25 s steps through an ease in and out: 0.15625, 0.5, 0.84375 of the way, then there.
    EXPECT_THAT(xs, ::testing::ElementsAre(1.25f, 4.0f, 6.75f, 8.0f, 8.0f));
    EXPECT_FALSE(brain->isBlending());
    EXPECT_FLOAT_EQ(brain->lens().orthographicSize, 9.0f);
    // One event per change of live camera, not one per blended frame; the first has no previous
    // camera.
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0], std::make_pair(a, static_cast<VirtualCamera*>(nullptr)));
    EXPECT_EQ(switches[1], std::make_pair(b, a));
}

TEST_F(VirtualCameraTest, NoCameraLeavesTheBrainWhereItIs) {
    brain->transform().SetPosition({4, 4, 4});
    world.Step(2);
    EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
    EXPECT_FLOAT_EQ(brain->transform().position().y, 4.0f);
}

}  // namespace
