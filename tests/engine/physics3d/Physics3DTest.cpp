/*
 * Plays small scenes through the physics world and checks both the resulting positions and the
 * callbacks on the way. Objects built by the fixture's helpers carry a listener that turns each
 * contact or trigger callback into a line of text in one shared log, and the tests count those
 * lines. Tests that loop over cases make a new World for each one and must clear the log
 * themselves, since it belongs to the fixture. Positions are read only after stepping, once the
 * simulation has moved the bodies and their transforms.
 */
#include "engine/physics3d/Physics3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

// Writes each callback as "self verb other", for example "ball hit ground". The log pointer must
// be set before the first step, because Note uses it without a check.
struct Listener : Component, CollisionListener {
    std::vector<std::string>* log = nullptr;
    // Whole collisions are kept, not just the names, so that a test can look at the contact
    // normals after the run.
    std::vector<Collision> begins;
    // Goes false for good once a callback finds the transform more than 1e-4 away from its
    // simulated body, so true at the end means each callback saw a transform already in step with
    // the physics.
    bool settled = true;
    // The reference tests false when the other object has been destroyed, as happens when its
    // contacts end because of that.
    static std::string Name(const Ref<GameObject>& g) { return g ? g->name : "<gone>"; }
    void Note(const std::string& what, const Ref<GameObject>& other) {
        log->push_back(gameObject().name + " " + what + " " + Name(other));
        // Objects without a simulated body of their own skip this check, so the flag says nothing
        // about static ones such as the ground.
        if (auto* rb = GetComponent<Rigidbody>(); rb && rb->isSimulated()) {
            if ((transform().position() - rb->position()).Length() > 1e-4f) settled = false;
        }
    }
    void OnCollisionEnter(const Collision& c) override {
        begins.push_back(c);
        Note("hit", c.gameObject);
    }
    void OnCollisionExit(const Collision& c) override { Note("unhit", c.gameObject); }
    void OnTriggerEnter(const Trigger& t) override { Note("enter", t.gameObject); }
    void OnTriggerExit(const Trigger& t) override { Note("leave", t.gameObject); }
};

class Physics3DTest : public ::testing::Test {
protected:
    World world;
    std::vector<std::string> log;

    // The position is in world space even with a parent: an arm made at x 0.8 under a body at x 0
    // sits 0.8 beside it. It is set after parenting for that reason.
    GameObject* Make(const std::string& name, Vec3 at, Transform* parent = nullptr) {
        auto* g = GameObject::Create(name, parent);
        g->transform().SetPosition(at);
        g->AddComponent<Listener>()->log = &log;
        return g;
    }
    // One unit thick and centred at -0.5, so the top face lies at y = 0 and a resting ball of
    // radius 0.5 has its centre at 0.5.
    GameObject* Ground() {
        auto* g = Make("ground", {0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->size = {40, 1, 40};
        return g;
    }
    GameObject* Ball(const std::string& name, Vec3 at) {
        auto* g = Make(name, at);
        g->AddComponent<Rigidbody>();
        g->AddComponent<SphereCollider>();
        return g;
    }
    // Matches whole lines only, so "ball hit ground" does not count "ball unhit ground".
    int Count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
    std::string Log() const {
        std::string s;
        for (auto& l : log) s += l + "\n";
        return s;
    }
};

TEST_F(Physics3DTest, FallingBallLandsOnceAndTransformFollowsBody) {
    Ground();
    auto* ball = Ball("ball", {0, 4, 0});
    // Falling 3.5 units takes about 0.85 s at 9.81, which leaves some three seconds to come to
    // rest and fall asleep.
    world.StepSeconds(4);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(Count("ball hit ground"), 1) << Log();
    EXPECT_EQ(Count("ground hit ball"), 1) << Log();
    auto& begin = ball->GetComponent<Listener>()->begins.at(0);
    ASSERT_FALSE(begin.contacts.empty());
    EXPECT_NEAR(begin.contacts[0].normal.y, 1.0f, 1e-3f) << "from the ground towards the ball";
    // Each side gets the normal pointing towards itself, so the same contact reads +1 for the ball
    // and -1 for the ground.
    EXPECT_NEAR(GameObject::Find("ground")->GetComponent<Listener>()->begins.at(0).contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_TRUE(ball->GetComponent<Listener>()->settled);
    EXPECT_TRUE(ball->GetComponent<Rigidbody>()->isSleeping());
}

TEST_F(Physics3DTest, ASleepingBodyFallsWhenTheStaticLedgeUnderItSlidesAway) {
    auto* ledge = Make("ledge", {0, -0.5f, 0});
    ledge->AddComponent<BoxCollider>()->size = {2, 1, 2};
    auto* ball = Ball("ball", {0, 1, 0});
    world.StepSeconds(4);
    ASSERT_TRUE(ball->GetComponent<Rigidbody>()->isSleeping()) << "the case needs a body at rest on the ledge";
    // Slid sideways in small steps, as a tween does, until it no longer holds the ball.
    for (int i = 1; i <= 20; ++i) {
        // The ledge is 2 wide, so its left edge is at 0.2 * i - 1: it reaches the ball's centre at
        // x = 0 when i is 5 and is at 3 in the end. The ledge has no body, so moving its transform
        // has to wake the sleeper resting on it.
        ledge->transform().SetPosition({0.2f * static_cast<float>(i), -0.5f, 0});
        world.StepSeconds(0.02);
    }
    world.StepSeconds(1);
    EXPECT_LT(ball->transform().position().y, -1.0f) << "the ball hangs in the air where the ledge was";
    EXPECT_FALSE(ball->GetComponent<Rigidbody>()->isSleeping());
}

TEST_F(Physics3DTest, TriggerReportsEachColliderPairOnceToColliderAndBody) {
    auto* zone = Make("zone", {0, 0, 0});
    auto* t = zone->AddComponent<BoxCollider>();
    t->size = {3, 1, 3};
    t->isTrigger = true;
    auto* body = Ball("body", {0, 5, 0});
    // The arm has no body of its own, so its box joins the parent's body and falls with it. That
    // makes two collider pairs with the zone: the zone and the arm each hear of their own pairs,
    // while the body hears of both.
    auto* arm = Make("arm", {0.8f, 5, 0}, &body->transform());
    arm->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    world.StepSeconds(3);
    EXPECT_EQ(Count("zone enter body"), 1) << Log();
    EXPECT_EQ(Count("zone enter arm"), 1) << Log();
    EXPECT_EQ(Count("zone leave body"), 1) << Log();
    EXPECT_EQ(Count("zone leave arm"), 1) << Log();
    EXPECT_EQ(Count("arm enter zone"), 1) << Log();
    EXPECT_EQ(Count("body enter zone"), 2) << "the body hears of its own collider and of its child's\n" << Log();
    // The fall went right through, since a trigger reports overlaps without holding anything up.
    EXPECT_LT(body->transform().position().y, -3.0f);
    EXPECT_NEAR(arm->transform().position().x - body->transform().position().x, 0.8f, 1e-3f);
}

// Overlapping parts of one thing (a fence of trigger walls, a body's sensor round its own
// shape) are one collider as far as contacts go; a neighbour overlapping them still counts.
TEST_F(Physics3DTest, CollidersOfOneObjectOrBodyNeverMeetEachOther) {
    struct Case {
        const char* name;
        bool onBody;          // the parts belong to a body, else stand on a static object
        bool firstIsTrigger;  // the second part is always a trigger
    };
    const Case cases[] = {
        {"two triggers of a static object", false, true},
        {"a solid wall and a trigger of a static object", false, false},
        {"a body's shape and a trigger on its child", true, false},
        {"two triggers on children of a body", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Make is given no world; the case relies on its objects landing in this one, which was
        // constructed last and is the one stepped below.
        World w;
        log.clear();
        auto* owner = Make("owner", {0, 0, 0});
        // Without gravity the parts stay where they were made and keep overlapping the neighbour
        // for the whole half second.
        if (c.onBody) owner->AddComponent<Rigidbody>()->useGravity = false;
        GameObject* first = owner;
        if (c.onBody && c.firstIsTrigger) first = Make("first", {0, 0, 0}, &owner->transform());
        auto* a = first->AddComponent<BoxCollider>();
        a->size = {2, 1, 1};
        a->isTrigger = c.firstIsTrigger;
        // The second box ends up 0.5 to the side either way, through the child's position on a
        // body or through the box's own centre on a static object. Two boxes 2 wide then share 1.5
        // units of x, so a meeting would certainly be seen if it were not filtered out.
        GameObject* second = c.onBody ? Make("second", {0.5f, 0, 0}, &owner->transform()) : owner;
        auto* b = second->AddComponent<BoxCollider>();
        b->size = {2, 1, 1};
        b->center = c.onBody ? Vec3{} : Vec3{0.5f, 0, 0};
        b->isTrigger = true;
        // A neighbour's trigger over the same place shows that overlaps are still seen.
        auto* neighbour = Make("neighbour", {0, 0, 0});
        auto* n = neighbour->AddComponent<BoxCollider>();
        n->size = {1, 1, 1};
        n->isTrigger = true;
        w.StepSeconds(0.5);
        for (const auto& line : log) {
            // A line names both parties, so one without "neighbour" can only be between two parts
            // of the same thing.
            bool own = line.find("neighbour") == std::string::npos;
            EXPECT_FALSE(own) << "parts of one met: " << line << "\n" << Log();
        }
        // At least one and not exactly one, because on a static owner both boxes report under the
        // same object name.
        EXPECT_GE(Count("neighbour enter " + second->name), 1) << Log();
    }
}

TEST_F(Physics3DTest, DestroyedOrDisabledPartyReportsTheEndOfItsContacts) {
    Ground();
    // Both balls start with their lowest point at y = 0, already touching the ground, so half a
    // second is ample for the first hit.
    auto* a = Ball("a", {-2, 0.5f, 0});
    auto* b = Ball("b", {2, 0.5f, 0});
    world.StepSeconds(0.5);
    ASSERT_EQ(Count("a hit ground"), 1) << Log();
    world.Destroy(a);
    b->GetComponent<SphereCollider>()->SetEnabled(false);
    // Two frames at 60 a second last 0.033 s, longer than a fixed step of 0.02 s, so at least one
    // physics step runs.
    world.Step(2);
    // The destroyed ball can no longer be named, while the disabled one still exists, so that
    // contact's end is checked from both sides.
    EXPECT_EQ(Count("ground unhit <gone>"), 1) << Log();
    EXPECT_EQ(Count("ground unhit b"), 1) << Log();
    EXPECT_EQ(Count("b unhit ground"), 1) << Log();
}

TEST_F(Physics3DTest, ReshapingAColliderKeepsItsContactsUntilTheyReallyEnd) {
    // Scaled in small steps, as a tween does: each step rebuilds the shape, which must not read
    // as leaving and touching again.
    struct Case {
        const char* name;
        bool trigger;
        // The zone's top is at y = 1 and the visitor's radius is 0.5: at 1.4 its lowest point is
        // 0.1 inside the trigger, and at 1.5 it just rests on the block.
        float height;  // a solid block carries the visitor on it under gravity
        const char* touch;
        const char* untouch;
    };
    const Case cases[] = {
        {"trigger zone", true, 1.4f, "visitor enter zone", "visitor leave zone"},
        {"solid block", false, 1.5f, "visitor hit zone", "visitor unhit zone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        log.clear();
        auto* zone = Make("zone", {0, 0, 0});
        auto* box = zone->AddComponent<BoxCollider>();
        box->size = {2, 2, 2};
        box->isTrigger = c.trigger;
        auto* visitor = Make("visitor", {0, c.height, 0});
        auto* rb = visitor->AddComponent<Rigidbody>();
        // A trigger holds nothing up, so gravity is turned off there to keep the visitor in place.
        rb->useGravity = !c.trigger;
        visitor->AddComponent<SphereCollider>()->radius = 0.5f;
        w.StepSeconds(0.1);
        ASSERT_EQ(Count(c.touch), 1) << Log();
        for (int i = 1; i <= 10; ++i) {
            // The scale goes from 1.02 to 1.2, which raises the top from 1.02 to 1.2. Growing
            // keeps the two in touch, so an extra enter or leave could only come from the
            // rebuilding.
            zone->transform().SetLocalScale({1 + 0.02f * i, 1 + 0.02f * i, 1 + 0.02f * i});
            w.StepSeconds(0.02);
        }
        EXPECT_EQ(Count(c.touch), 1) << Log();
        EXPECT_EQ(Count(c.untouch), 0) << Log();
        // The top drops to 0.2, well below the visitor. On the solid block the visitor falls only
        // about 0.05 in the next 0.1 s, too little to land again and spoil the count of touches.
        zone->transform().SetLocalScale({0.2f, 0.2f, 0.2f});
        w.StepSeconds(0.1);
        EXPECT_EQ(Count(c.untouch), 1) << "shrunk away from the visitor\n" << Log();
        EXPECT_EQ(Count(c.touch), 1) << Log();
    }
}

TEST_F(Physics3DTest, LayersDecideWhatMeetsAndWhatQueriesSee) {
    Ground();
    auto* ghost = Ball("ghost", {-3, 3, 0});
    ghost->SetLayer(4);
    auto* solid = Ball("solid", {3, 3, 0});
    auto& pw = world.Subsystem<PhysicsWorld3D>();
    // The ground stays on layer 0, so ignoring the pair 0 and 4 lets the ghost fall through it
    // while the solid ball still lands.
    pw.IgnoreLayerCollision(0, 4);
    world.StepSeconds(2);
    EXPECT_LT(ghost->transform().position().y, -3.0f);
    EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.05f);
    // The ball rests with its top at y = 1, so a ray going down from y = 10 travels 9 before it
    // hits.
    RaycastHit hit = pw.Raycast({3, 10, 0}, {0, -1, 0}, 20, Physics3D::ALL_LAYERS);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit.collider->gameObject(), solid);
    EXPECT_NEAR(hit.point.y, 1.0f, 0.05f);
    EXPECT_NEAR(hit.distance, 9.0f, 0.05f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    // Query masks hold one bit per layer; nothing here is on layer 5, so the ray passes both the
    // ball and the ground.
    auto below = pw.Raycast({3, 10, 0}, {0, -1, 0}, 20, 1u << 5);
    EXPECT_FALSE(below);
    EXPECT_EQ(pw.OverlapSphere({3, 0.5f, 0}, 0.1f, 1u).size(), 1u);
    EXPECT_TRUE(pw.OverlapSphere({3, 0.5f, 0}, 0.1f, 1u << 4).empty());
    // The box is centred on y = 0, where ball and ground meet, so it reaches into both of them.
    EXPECT_EQ(pw.OverlapBox({3, 0, 0}, {0.5f, 0.2f, 0.5f}, Quat::Identity(), Physics3D::ALL_LAYERS).size(), 2u);
}

TEST_F(Physics3DTest, KinematicBodiesPushAndTransformsTeleport) {
    auto* ball = Ball("ball", {3, 0, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->useGravity = false;
    auto* paddle = Make("paddle", {0, 0, 0});
    auto* krb = paddle->AddComponent<Rigidbody>();
    krb->isKinematic = true;
    paddle->AddComponent<BoxCollider>();
    world.Step(1);
    for (int i = 0; i < 90; ++i) {
        // The target is worked out from the body's current position on every frame. A frame
        // without a fixed step just sets the same target again, which is why the distance is 75 *
        // 0.05 = 3.75 and not 90 * 0.05.
        krb->MovePosition(krb->position() + Vec3{0.05f, 0, 0});
        world.Step(1);
    }
    // 90 frames at 60 a second hold 75 fixed steps at 50 a second.
    EXPECT_NEAR(paddle->transform().position().x, 3.75f, 0.05f);
    EXPECT_GT(ball->transform().position().x, 4.7f) << "pushed ahead of the paddle";
    // Writing the transform of a simulated body has to move the body too. The velocity is cleared
    // and gravity is off, so a single step must leave it at the new height.
    ball->transform().SetPosition({0, 20, 0});
    rb->SetVelocity({0, 0, 0});
    world.Step(1);
    EXPECT_NEAR(rb->position().y, 20, 1e-3f);
}

TEST_F(Physics3DTest, FreezesHoldAxesAndJointsHoldBodies) {
    auto* sled = Ball("sled", {0, 5, 0});
    auto* rb = sled->GetComponent<Rigidbody>();
    rb->freezePositionY = true;
    // The spin set below has to come to nothing with all three axes frozen, just as gravity must
    // not move the frozen y. Only z, which is free, is expected to travel 2 units in the second.
    rb->freezeRotationX = rb->freezeRotationY = rb->freezeRotationZ = true;
    rb->SetVelocity({1, 0, 2});
    rb->SetAngularVelocity({90, 90, 90});
    world.StepSeconds(1);
    EXPECT_NEAR(sled->transform().position().y, 5, 1e-4f);
    EXPECT_NEAR(sled->transform().position().z, 2, 0.1f);
    // A quaternion and its negative are the same rotation, hence the absolute value: no rotation
    // means w is 1 or -1.
    EXPECT_NEAR(Quat::Identity().w, std::fabs(sled->transform().rotation().w), 1e-4f);

    auto* bob = Ball("bob", {2, 10, 0});
    auto* hinge = bob->AddComponent<HingeJoint>();
    // The anchor is in the bob's own space and, with no connected body set, the other one is in
    // world space. Both name the point (0, 10, 0) at the start, which makes a pendulum of length
    // 2.
    hinge->anchor = {-2, 0, 0};
    hinge->connectedAnchor = {0, 10, 0};
    float lowest = 10;
    for (int i = 0; i < 90; ++i) {
        world.Step(1);
        // The lowest point is tracked during the swing, because the bob may be on its way up again
        // at the last frame. A full swing down would reach 8.
        lowest = std::min(lowest, bob->transform().position().y);
        EXPECT_NEAR((bob->transform().position() - Vec3{0, 10, 0}).Length(), 2.0f, 0.05f) << "frame " << i;
    }
    Vec3 p = bob->transform().position();
    EXPECT_LT(lowest, 8.2f) << "it swung down";
    EXPECT_NEAR(p.z, 0, 1e-3f) << "about the z axis only";
}

TEST_F(Physics3DTest, BadInputIsRefusedWithOneLineAndNoNaNSpreads) {
    LogCapture capture;
    Log::SetConsoleEnabled(false);
    Ground();
    auto* a = Ball("a", {0, 0.5f, 0});
    auto* b = Ball("b", {0, 1.5f, 0});
    auto* anchor = Ball("anchor", {5, 5, 0});
    // A kinematic body does not fall, so it holds the hung ball in the air until it is destroyed.
    anchor->GetComponent<Rigidbody>()->isKinematic = true;
    auto* hung = Ball("hung", {5, 3, 0});
    auto* joint = hung->AddComponent<FixedJoint>();
    joint->connectedBody = anchor->GetComponent<Rigidbody>();
    // The scene runs with good values first, so the bad ones below hit bodies that are already
    // being simulated.
    world.Step(2);
    const float nan = std::nanf("");
    a->transform().SetPosition({nan, 0.5f, 0});
    b->GetComponent<Rigidbody>()->SetVelocity({INFINITY, 0, 0});
    b->GetComponent<Rigidbody>()->AddForce({0, nan, 0});
    b->GetComponent<Rigidbody>()->mass = 0;
    Make("flat", {9, 9, 9})->AddComponent<BoxCollider>()->size = {1, 0, 1};
    Make("neg", {9, 9, 9})->AddComponent<SphereCollider>()->radius = -1;
    world.Destroy(anchor);
    world.StepSeconds(2);
    for (const char* text : {"'a': position (nan, 0.5, 0) is not finite", "velocity (inf, 0, 0) is not finite",
                             "force (0, nan, 0) is not finite", "mass 0.000000 must be a positive number",
                             "BoxCollider on 'flat': size (1, 0, 1)", "SphereCollider on 'neg': radius -1",
                             "FixedJoint on 'hung': its connected body was destroyed"}) {
        EXPECT_TRUE(capture.Contains(LogLevel::error, text)) << text << "\n" << capture.Dump();
    }
    // Two seconds of stepping still give exactly seven lines, one for each bad input, so a value
    // that stays bad is not reported again at each step.
    EXPECT_EQ(capture.Count(LogLevel::error), 7u) << capture.Dump();
    // The refused values leave the stack as it was: the first ball on the ground at 0.5 and the
    // second on top of it at 1.5.
    EXPECT_NEAR(a->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(b->transform().position().y, 1.5f, 0.05f);
    EXPECT_TRUE(joint->isBroken());
    EXPECT_LT(hung->transform().position().y, 1.0f) << "it fell once the joint broke";
    Log::SetConsoleEnabled(true);
}

}  // namespace
