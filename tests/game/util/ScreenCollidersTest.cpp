/*
 * Builds an orthographic camera with known dimensions, lets the component create its four walls in
 * one step, then checks their positions and sizes and throws a ball at one of them.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/util/ScreenColliders.h"

using namespace Engine;

namespace {

TEST(ScreenCollidersTest, WallsSitOutsideTheVisibleScreen) {
    World world;
    Screen::SetSize(100, 200);
    auto* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 10;  // 20 units high, 10 wide on a 1:2 screen
    auto* g = GameObject::Create("walls");
    auto* walls = g->AddComponent<Utility::CreateScreenColliders>();
    walls->topPadding = 1;
    world.Step();
    // screenSize holds half extents: half of the 10 by 20 units the camera sees.
    EXPECT_NEAR(walls->screenSize.x, 5, 1e-3f);
    EXPECT_NEAR(walls->screenSize.y, 10, 1e-3f);
    Transform* right = g->transform().Find("RightCollider");
    Transform* bottom = g->transform().Find("BottomCollider");
    Transform* top = g->transform().Find("TopCollider");
    ASSERT_TRUE(right && bottom && top && g->transform().Find("LeftCollider"));
    // The right wall's centre lies one unit beyond the edge at 5.
    EXPECT_NEAR(right->position().x, 6, 1e-3f);
    EXPECT_NEAR(right->localScale().y, 22, 1e-3f) << "20 units plus twice the top padding";
    EXPECT_NEAR(bottom->position().y, -11, 1e-3f);
    // The padding moves only the top wall further out: 10 + 1 + 1 = 12, against -(10 + 1) = -11 at
    // the bottom.
    EXPECT_NEAR(top->position().y, 12, 1e-3f);
    // The walls are solid: a ball thrown right stops at the screen edge.
    auto* ball = GameObject::Create("ball");
    ball->AddComponent<Rigidbody2D>()->gravityScale = 0;
    ball->AddComponent<CircleCollider2D>()->radius = 0.5f;
    // With no gravity and no wall the ball would be at x = 20 after the second, so ending below 5
    // means it was stopped. The lower bound also catches a bounce that carries it out on the left.
    ball->GetComponent<Rigidbody2D>()->SetVelocity({20, 0});
    world.StepSeconds(1);
    EXPECT_LT(ball->transform().position().x, 5.0f);
    EXPECT_GT(ball->transform().position().x, -5.0f);
}

}  // namespace
