/*
 * Checks rotation math and the transform hierarchy. The math tests work on quaternions alone; the
 * others build parents and children in a World and compare world and local poses after moving or
 * reparenting. Poses are compared within a small tolerance because they pass through
 * floating-point rotations.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps) << "x";
    EXPECT_NEAR(a.y, b.y, eps) << "y";
    EXPECT_NEAR(a.z, b.z, eps) << "z";
}

// Compares rotations and not the angles themselves, since different angles can describe the same
// rotation. With x at 90 or 270 the y and z turns share one axis, so the original split between
// them cannot be recovered.
TEST(MathTest, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 45, 60}, {10, 200, 350}, {89, 0, 0},
                          {0, 0, 180}, {300, 10, 20}, {90, 30, 0}, {270, 45, 10}};
    for (Vec3 e : cases) {
        Quat q = Quat::Euler(e);
        Quat back = Quat::Euler(q.EulerAngles());
        EXPECT_LT(Quat::Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(MathTest, EulerAppliesZThenXThenY) {
    // Z 90 then Y 90: the X axis goes to Y first, and Y stays under the Y turn.
    Quat q = Quat::Euler(0, 90, 90);
    // In the opposite order the Y turn would send X to -Z, and the Z turn would leave it there.
    ExpectNear(q * Vec3{1, 0, 0}, {0, 1, 0});
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3{0, 0, 1}, {1, 0, 0});
}

// 10 and 350 degrees are 20 apart through zero, so halfway is no rotation at all. The long way
// round would give 180.
TEST(MathTest, SlerpTakesTheShorterArc) {
    Quat a = Quat::Euler(0, 0, 10), b = Quat::Euler(0, 0, 350);
    Quat mid = Quat::Slerp(a, b, 0.5f);
    EXPECT_LT(Quat::Angle(mid, Quat::Identity()), 0.05f);
}

class TransformTest : public ::testing::Test {
protected:
    World world;
};

TEST_F(TransformTest, ChildWorldPositionFollowsParent) {
    auto* p = GameObject::Create("P");
    auto* c = GameObject::Create("C", &p->transform());
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetEulerAngles({0, 0, 90});
    p->transform().SetLocalScale({2, 2, 2});
    c->transform().SetLocalPosition({1, 0, 0});
    // The local point (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0), then moved by the
    // parent to (10, 2, 0). InverseTransformPoint undoes these steps.
    ExpectNear(c->transform().position(), {10, 2, 0});
    ExpectNear(p->transform().InverseTransformPoint(c->transform().position()), {1, 0, 0});

    c->transform().SetPosition({0, 0, 0});
    ExpectNear(c->transform().position(), {0, 0, 0});
    ExpectNear(c->transform().lossyScale(), {2, 2, 2});
}

TEST_F(TransformTest, ReparentKeepsWorldPoseOrLocalPose) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    a->transform().SetPosition({5, 5, 0});
    b->transform().SetPosition({1, 2, 3});
    // By default the world position is kept, so the local one becomes (1, 2, 3) - (5, 5, 0) = (-4,
    // -3, 3).
    b->transform().SetParent(&a->transform());
    ExpectNear(b->transform().position(), {1, 2, 3});
    ExpectNear(b->transform().localPosition(), {-4, -3, 3});

    // With false the local position is kept instead, and without a parent it becomes the world
    // position.
    b->transform().SetParent(nullptr, false);
    ExpectNear(b->transform().position(), {-4, -3, 3});
    EXPECT_EQ(world.ActiveScene()->rootCount(), 2u);
}

TEST_F(TransformTest, CyclesAreRefused) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B", &a->transform());
    LogCapture log;
    Log::SetConsoleEnabled(false);
    // B is already below A, so this would close a loop. The call logs an error and leaves A a
    // root.
    a->transform().SetParent(&b->transform());
    Log::SetConsoleEnabled(true);
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::error, "cannot become a child of itself")) << log.Dump();
}

TEST_F(TransformTest, ReparentUnderInactiveParentDeactivates) {
    auto* off = GameObject::Create("Off");
    off->SetActive(false);
    auto* g = GameObject::Create("G");
    g->transform().SetParent(&off->transform());
    EXPECT_FALSE(g->activeInHierarchy());
    // G's own flag was never changed, so it is active again as soon as it leaves the inactive
    // parent.
    g->transform().SetParent(nullptr);
    EXPECT_TRUE(g->activeInHierarchy());
}

TEST_F(TransformTest, FindAndSiblingOrder) {
    auto* root = GameObject::Create("Root");
    auto* a = GameObject::Create("A", &root->transform());
    auto* b = GameObject::Create("B", &a->transform());
    GameObject::Create("Z", &root->transform());
    // The path is relative to the transform it is asked of and goes down one name at a time; a
    // missing step gives null.
    EXPECT_EQ(root->transform().Find("A/B"), &b->transform());
    EXPECT_EQ(root->transform().Find("A/X"), nullptr);
    // Root has two children, A and Z. Moving A to index 1 shifts Z down to 0.
    a->transform().SetSiblingIndex(1);
    EXPECT_EQ(root->transform().GetChild(0)->gameObject().name, "Z");
    EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
}

}  // namespace
