// The movers on real 3D physics and the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "game/minigames/motion/Movers.h"
#include "tests/engine/input/PlayFixture.h"

namespace {

using namespace Engine;
using namespace InGame;

// Real bodies fall, touch and slide here while the virtual clock is stepped by hand, so a result
// appears only after a world step unless the call under test writes the velocity itself.
class MoversTest : public InputTest::PlayFixture {
protected:
    // The ball keeps gravity on, so it falls from `at` as soon as the world steps. A test that
    // wants the velocity left alone must switch gravity off itself.
    Rigidbody* Ball(Vec3 at) {
        GameObject* g = GameObject::Create("Ball");
        g->transform().SetPosition(at);
        auto* rb = g->AddComponent<Rigidbody>();
        g->AddComponent<SphereCollider>()->radius = 0.2f;
        return rb;
    }
    // A null `towards` turns the fixed direction off, so the bounce has to come from the contact.
    // Otherwise the point becomes an object of its own. The pad is 0.4 thick, so a ball of radius
    // 0.2 touches it when its centre is 0.4 above the pad's.
    Bouncer* Pad(Vec3 at, Vec3* towards) {
        GameObject* g = GameObject::Create("Pad");
        g->SetActive(false);  // wakes once its fields are set, as a scene's objects do
        g->transform().SetPosition(at);
        g->AddComponent<BoxCollider>()->size = {2, 0.4f, 2};
        g->AddComponent<CollisionDetector>();
        auto* b = g->AddComponent<Bouncer>();
        if (towards) {
            GameObject* t = GameObject::Create("Towards");
            t->transform().SetPosition(*towards);
            b->predifinedDirectionT = &t->transform();
        } else {
            b->usePredifinedDirection = false;
        }
        g->SetActive(true);
        return b;
    }
};

TEST_F(MoversTest, ABouncedBallLeavesAtItsSpeedTowardsTheDirectionPointHorizontally) {
    Vec3 towards{5, 3, 0};
    Bouncer* pad = Pad({0, 0, 0}, &towards);
    Rigidbody* ball = Ball({0, 1.5f, 0});
    Vec3 atBounce;
    // The velocity is taken inside the callback because later physics steps change it. Only the
    // first bounce is kept, as another within the same second would overwrite it.
    pad->OnBouncedActions.AddListener(this, "bounced", std::function<void()>([&] {
        if (pad->Bounces() == 1) atBounce = ball->velocity();
    }));
    world.StepSeconds(1);
    ASSERT_GE(pad->Bounces(), 1);
    // The point lies at (5, 3, 0), whose length is about 5.83, so at speed 6 the x part is about
    // 5.15 and the y part about 3.09.
    Vec3 expected = Vec3{5, 3, 0}.Normalized() * 6;
    EXPECT_NEAR(atBounce.x, expected.x, 1e-4f);
    EXPECT_NEAR(atBounce.y, 0, 1e-6f) << "ignoreY";
    // The y part is dropped without scaling the rest back up, so the ball leaves at about 5.15 and
    // not at 6.
    EXPECT_NEAR(atBounce.Length(), expected.x, 1e-4f);
}

TEST_F(MoversTest, WithoutAFixedDirectionTheBallIsThrownOffTheContact) {
    Bouncer* pad = Pad({0, 0, 0}, nullptr);
    // The push off the top face is straight up. With the height ignored, nothing of it would be
    // left.
    pad->ignoreY = false;
    Rigidbody* ball = Ball({0, 1.5f, 0});
    Vec3 atBounce;
    pad->OnBouncedActions.AddListener(this, "bounced", std::function<void()>([&] {
        if (pad->Bounces() == 1) atBounce = ball->velocity();
    }));
    world.StepSeconds(1);
    ASSERT_GE(pad->Bounces(), 1);
    EXPECT_NEAR(atBounce.y, 6, 1e-3f) << "straight up off the top face";
    EXPECT_NEAR(atBounce.x, 0, 1e-3f);
}

// Bad input: a direction point on the bouncer itself gives no direction: one error line, and
// the ball is left to the physics instead of being stopped dead.
TEST_F(MoversTest, ABouncerWithNoDirectionBouncesNothing) {
    LogCapture log;
    // The point coincides with the pad's centre, so the difference between them has no length and
    // cannot be turned into a direction.
    Vec3 onIt{0, 0, 0};
    Bouncer* pad = Pad({0, 0, 0}, &onIt);
    // Starting at 0.5 and drifting right at 1, the ball comes down on the pad before it passes the
    // edge at x = 1.
    Rigidbody* ball = Ball({0.5f, 1.5f, 0});
    ball->SetVelocity({1, 0, 0});
    world.StepSeconds(1);
    EXPECT_TRUE(log.Contains(LogLevel::error, "there is no direction"));
    EXPECT_EQ(pad->Bounces(), 0);
    // A ball halted by the contact would still be left of x = 1.
    EXPECT_GT(ball->transform().position().x, 1.0f) << "it kept its own way";
}

TEST_F(MoversTest, ACruisingBodyIsBackAtItsVelocityInTheNextFrame) {
    Rigidbody* ball = Ball({0, 0, 0});
    ball->useGravity = false;
    auto* setter = ball->gameObject().AddComponent<VelocitySetter>();
    setter->defaultVelocity = {2, 0, 1};
    setter->cruiseVelocity = true;
    world.Step(2);
    EXPECT_NEAR(ball->velocity().x, 2, 1e-5f);
    // Every part is zeroed, so the x and z found after one more step must both come from the
    // setter.
    ball->SetVelocity({0, 0, 0});  // as a collision slows it
    world.Step();
    EXPECT_NEAR(ball->velocity().x, 2, 1e-5f);
    EXPECT_NEAR(ball->velocity().z, 1, 1e-5f);
}

TEST_F(MoversTest, SteeringOneAxisKeepsTheOtherTwo) {
    Rigidbody* ball = Ball({0, 5, 0});
    auto* steered = ball->gameObject().AddComponent<ControlledCharacter>();
    // The fall gives the y part a value worth keeping; with y at zero, a setter that cleared it
    // would pass unnoticed.
    world.StepSeconds(0.5);
    float fall = ball->velocity().y;
    ASSERT_LT(fall, -3);
    // No step runs between this call and the checks, so gravity cannot change y in the meantime.
    steered->SetHorizontalVelocity(3);
    EXPECT_NEAR(ball->velocity().x, 3, 1e-5f);
    EXPECT_NEAR(ball->velocity().y, fall, 1e-5f) << "it keeps falling as fast";
    steered->SetForwardVelocity(-1);
    EXPECT_NEAR(ball->velocity().z, -1, 1e-5f);
    EXPECT_NEAR(ball->velocity().x, 3, 1e-5f);
}

TEST_F(MoversTest, TheSkatersLeanFollowsTheSlingAndItSkatesStraightOn) {
    GameObject* anchor = GameObject::Create("Anchor");
    GameObject* drag = Place("Knob", {0, 0, 0}, 0.4f);
    auto* knob = drag->AddComponent<TouchSelectable>();
    auto* sling = GameObject::Create("Sling")->AddComponent<SlingPull>();
    sling->selectable = knob;
    sling->anchorPoint = &anchor->transform();
    sling->dragPoint = &drag->transform();
    Rigidbody* body = Ball({0, 0.3f, 0});
    // The floor's top is at 0.1 and the ball's radius is 0.2, so a centre at 0.3 rests on it and
    // does not drop.
    GameObject::Create("Floor")->AddComponent<BoxCollider>()->size = {50, 0.2f, 50};
    auto* skater = body->gameObject().AddComponent<RollerBlade::RollerBladeCharacter>();
    skater->sling = sling;
    // The blend runs from 0 to 1 across pulls of -1.5 to 1.5, with 0.5 for no pull: -0.75 gives
    // (-0.75 + 1.5) / 3 = 0.25.
    struct Case {
        float pullX;
        float blend;
    } cases[] = {{-1.5f, 0}, {1.5f, 1}, {0, 0.5f}, {-0.75f, 0.25f}};
    for (const auto& c : cases) {
        // The shot points from the drag point to the anchor: a drag to +x pulls the lean to -x.
        drag->transform().SetPosition({-c.pullX, 0, 0});
        world.Step();
        EXPECT_NEAR(skater->Blend(), c.blend, 1e-5f) << "pull " << c.pullX;
        EXPECT_NEAR(body->velocity().x, 0, 1e-5f);
        EXPECT_NEAR(body->velocity().z, 2, 1e-5f);
    }
    EXPECT_FALSE(skater->ToggleSkating(false));
    // The speed of 2 from the last case is cleared first, or leftover motion would look like
    // driving.
    body->SetVelocity({0, 0, 0});
    world.Step();
    EXPECT_LT(body->velocity().z, 0.5f) << "not skating: no longer driven forward";
}

TEST_F(MoversTest, AHeldHandleStaysInsideItsBox) {
    GameObject* handle = Place("Handle", {0, 0, 0}, 0.4f);
    auto* s = handle->AddComponent<TouchSelectable>();
    s->dragWithFinger = true;
    s->dragPlane = DragPlane::worldXY;
    GameObject* lo = GameObject::Create("Lo");
    lo->transform().SetPosition({-1, -0.5f, -1});
    GameObject* hi = GameObject::Create("Hi");
    hi->transform().SetPosition({1, 0.5f, 1});
    auto* limits = GameObject::Create("Limits")->AddComponent<Recharge::MovementLimits>();
    limits->selectable = s;
    limits->moveMinLimits = &lo->transform();
    limits->moveMaxLimits = &hi->transform();
    Down(ScreenOf({0, 0, 0}));
    // The finger goes outside the box on both axes, so x has to stop at 1 and y at 0.5, each at
    // its own limit.
    Move(ScreenOf({3, 2, 0}));
    world.Step();
    EXPECT_NEAR(handle->transform().position().x, 1, 1e-4f);
    EXPECT_NEAR(handle->transform().position().y, 0.5f, 1e-4f);
    Up(ScreenOf({3, 2, 0}));
}

}  // namespace
