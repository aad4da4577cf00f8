/*
 * Runs small 2D scenes for a set time and checks where bodies end up and which contacts were
 * reported. Every object from Make carries a Listener that writes each report as a line such as
 * "box hit ground" into the fixture's one shared log, and tests count exact lines in it. A contact
 * between two listening objects therefore shows up twice, once from each side. Other tests cover
 * layers and queries, joints, the refusal of bad values and the splitting of polygons. Steps
 * matter: changes to components are mostly checked only after the world has stepped.
 */
#include "engine/physics2d/Physics2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics2d/PhysicsGeometry.h"

using namespace Engine;

namespace {

// Writes every report it hears as a line, and checks the world is settled when it hears it.
struct Listener : Component, CollisionListener2D {
    // Has to be set before the first report, since Note writes through it unchecked; every place
    // that adds a Listener does so at once.
    std::vector<std::string>* log = nullptr;
    std::vector<Collision2D> begins;
    // Only ever goes from true to false, so one early report is enough to fail a later check.
    bool settled = true;
    // The reference reads as empty once its object is destroyed, which is how "<gone>" gets into a
    // line.
    std::string Name(const Ref<GameObject>& g) const { return g ? g->name : "<gone>"; }
    void Note(const std::string& what, const Ref<GameObject>& other) {
        log->push_back(gameObject().name + " " + what + " " + Name(other));
        // Objects without a simulated body, such as the ground, have no body position to compare
        // with their transform.
        if (auto* rb = GetComponent<Rigidbody2D>(); rb && rb->isSimulated()) {
            Vec2 p = transform().position().xy();
            if ((p - rb->position()).Length() > 1e-4f) settled = false;
        }
    }
    void OnCollisionEnter2D(const Collision2D& c) override {
        // The whole collision is kept, as its contacts and velocity cannot be read back from the
        // log line.
        begins.push_back(c);
        Note("hit", c.gameObject);
    }
    void OnCollisionExit2D(const Collision2D& c) override { Note("unhit", c.gameObject); }
    void OnTriggerEnter2D(const Trigger2D& t) override { Note("enter", t.gameObject); }
    void OnTriggerExit2D(const Trigger2D& t) override { Note("leave", t.gameObject); }
};

class Physics2DTest : public ::testing::Test {
protected:
    World world;
    std::vector<std::string> log;

    GameObject* Make(const std::string& name, Vec2 at) {
        auto* g = GameObject::Create(name);
        g->transform().SetPosition(at);
        g->AddComponent<Listener>()->log = &log;
        return g;
    }
    // Without a Rigidbody2D the ground stays put. It is 1 high and centred on y, so with y = 0 its
    // top is at 0.5 and a unit box rests on it at 1.
    GameObject* Ground(float y = 0) {
        auto* g = Make("ground", {0, y});
        g->AddComponent<BoxCollider2D>()->size = {40, 1};
        return g;
    }
    GameObject* Box(const std::string& name, Vec2 at, Vec2 size = {1, 1}) {
        auto* g = Make(name, at);
        g->AddComponent<Rigidbody2D>();
        g->AddComponent<BoxCollider2D>()->size = size;
        return g;
    }
    // Counts whole lines, so "box hit ground" does not match "box unhit ground" or the ground's
    // own "ground hit box".
    int Count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
    // The text of failure messages. Tests can still write Log::SetConsoleEnabled, because a name
    // before :: is looked up among types and namespaces and passes over this function.
    std::string Log() const {
        std::string s;
        for (auto& l : log) s += l + "\n";
        return s;
    }
};

TEST_F(Physics2DTest, FallingBoxLandsOnceAndTransformFollowsBody) {
    Ground();
    auto* box = Box("box", {0, 5});
    world.StepSeconds(3);
    // The ground's top at 0.5 plus half the box's height.
    EXPECT_NEAR(box->transform().position().y, 1.0f, 0.05f);
    EXPECT_EQ(Count("box hit ground"), 1) << Log();
    EXPECT_EQ(Count("ground hit box"), 1) << Log();
    // at(0) throws when no hit was reported, which fails the test instead of reading an element
    // that is not there.
    auto& begin = box->GetComponent<Listener>()->begins.at(0);
    ASSERT_FALSE(begin.contacts.empty());
    EXPECT_NEAR(begin.contacts[0].normal.y, 1.0f, 1e-3f) << "normal points from the ground to the box";
    EXPECT_GT(begin.relativeVelocity.y, 1.0f) << "seen from the falling box, the ground comes up";
    EXPECT_TRUE(box->GetComponent<Listener>()->settled) << "reports come after the transforms are written";
    EXPECT_TRUE(box->GetComponent<Rigidbody2D>()->isSleeping());
}

TEST_F(Physics2DTest, ManyShapesOfOneColliderReportOnePairThroughATrigger) {
    auto* zone = Make("zone", {0, 0});
    auto* trig = zone->AddComponent<BoxCollider2D>();
    trig->size = {2, 2};
    trig->isTrigger = true;
    // A capsule is three shapes, an edge collider one per segment; each pair reports once.
    auto* pill = Make("pill", {0, 6});
    pill->AddComponent<Rigidbody2D>();
    pill->AddComponent<CapsuleCollider2D>()->size = {0.5f, 2};
    auto* zig = Make("zig", {0.3f, 9});
    zig->AddComponent<Rigidbody2D>();
    zig->AddComponent<EdgeCollider2D>()->points = {{-0.5f, 0}, {0, 0.3f}, {0.5f, 0}, {1, 0.3f}};
    world.StepSeconds(4);
    for (const char* name : {"pill", "zig"}) {
        EXPECT_EQ(Count(std::string(name) + " enter zone"), 1) << Log();
        EXPECT_EQ(Count(std::string(name) + " leave zone"), 1) << Log();
        EXPECT_EQ(Count("zone enter " + std::string(name)), 1) << Log();
        EXPECT_EQ(Count("zone leave " + std::string(name)), 1) << Log();
    }
    // The zone's underside is at -1 and the pill reaches 1 above its centre, so below -2 it is
    // wholly out of the zone.
    EXPECT_LT(pill->transform().position().y, -2.0f) << "triggers do not stop bodies";
}

TEST_F(Physics2DTest, DestroyedOrDisabledPartyReportsTheEndOfItsContacts) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so each case gets its
        // world and visitor as arguments.
        void (*end)(World&, GameObject& visitor);
        const char* expected;
    };
    const Case cases[] = {
        {"destroy object", [](World& w, GameObject& v) { w.Destroy(&v); }, "zone leave <gone>"},
        {"deactivate object", [](World&, GameObject& v) { v.SetActive(false); }, "zone leave visitor"},
        {"disable collider",
         [](World&, GameObject& v) { v.GetComponent<CircleCollider2D>()->SetEnabled(false); }, "zone leave visitor"},
        {"disable body", [](World&, GameObject& v) { v.GetComponent<Rigidbody2D>()->SetEnabled(false); },
         "zone leave visitor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own world, made before its objects, and it is this one that is
        // stepped, not the fixture's.
        World w;
        // The log belongs to the fixture and would otherwise carry lines over from the case
        // before.
        log.clear();
        auto* zone = GameObject::Create("zone");
        zone->AddComponent<Listener>()->log = &log;
        auto* t = zone->AddComponent<BoxCollider2D>();
        t->size = {4, 4};
        t->isTrigger = true;
        auto* v = GameObject::Create("visitor");
        v->AddComponent<Listener>()->log = &log;
        // Without gravity the visitor stays inside the zone, so only the case's own action can end
        // the contact.
        v->AddComponent<Rigidbody2D>()->gravityScale = 0;
        v->AddComponent<CircleCollider2D>();
        w.Step(3);
        ASSERT_EQ(Count("zone enter visitor"), 1) << Log();
        c.end(w, *v);
        w.Step(3);
        EXPECT_EQ(Count(c.expected), 1) << Log();
        w.Step(3);
        // Entering gives two lines, one from each side. A destroyed visitor can no longer report,
        // so only the zone's leave follows, making 3; in the other cases both sides report the
        // end, making 4. The extra steps before this check would show any repeated report.
        EXPECT_EQ(log.size(), c.expected == std::string("zone leave <gone>") ? 3u : 4u) << Log();
    }
}

TEST_F(Physics2DTest, TriggerFlagSwitchedAtRunTimeTurnsACollisionIntoATriggerContact) {
    Ground();
    auto* box = Box("box", {0, 1});
    world.StepSeconds(0.5);
    ASSERT_EQ(Count("box hit ground"), 1) << Log();
    // The pair is still touching, so the switch has to end it as a collision and begin it again as
    // a trigger contact: an unhit, then an enter.
    box->GetComponent<BoxCollider2D>()->isTrigger = true;
    world.StepSeconds(0.1);
    EXPECT_EQ(Count("box unhit ground"), 1) << Log();
    EXPECT_EQ(Count("box enter ground"), 1) << Log();
    world.StepSeconds(2);
    EXPECT_EQ(Count("box leave ground"), 1) << "it falls through the ground now\n" << Log();
    EXPECT_LT(box->transform().position().y, -2.0f);
}

TEST_F(Physics2DTest, ReshapingAColliderKeepsItsContactsUntilTheyReallyEnd) {
    // Scaled in small steps, as a tween does: each step rebuilds the shape, which must not read
    // as leaving and touching again.
    struct Case {
        const char* name;
        bool trigger;
        // The zone's top is at 1 and the visitor's radius is 0.5. At 1.4 the visitor overlaps the
        // trigger by 0.1, and at 1.5 it just rests on the solid block.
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
        auto* zone = Make("zone", {0, 0});
        auto* box = zone->AddComponent<BoxCollider2D>();
        box->size = {2, 2};
        box->isTrigger = c.trigger;
        auto* visitor = Make("visitor", {0, c.height});
        auto* rb = visitor->AddComponent<Rigidbody2D>();
        rb->gravityScale = c.trigger ? 0.0f : 1.0f;
        visitor->AddComponent<CircleCollider2D>()->radius = 0.5f;
        w.StepSeconds(0.1);
        ASSERT_EQ(Count(c.touch), 1) << Log();
        for (int i = 1; i <= 10; ++i) {
            // Grows the zone by 2 percent of its first size each time, up to 1.2, so its top rises
            // from 1 to 1.2 and never draws away from the visitor.
            zone->transform().SetLocalScale({1 + 0.02f * i, 1 + 0.02f * i, 1});
            w.StepSeconds(0.02);
        }
        EXPECT_EQ(Count(c.touch), 1) << Log();
        EXPECT_EQ(Count(c.untouch), 0) << Log();
        // The top drops to 0.2, well below the visitor. The wait after it is short, so in the
        // solid case the visitor has no time to fall onto the small block and touch it a second
        // time.
        zone->transform().SetLocalScale({0.2f, 0.2f, 1});
        w.StepSeconds(0.1);
        EXPECT_EQ(Count(c.untouch), 1) << "shrunk away from the visitor\n" << Log();
        EXPECT_EQ(Count(c.touch), 1) << Log();
    }
}

TEST_F(Physics2DTest, CollisionMatrixAndQueryMasksFollowLayers) {
    Ground();
    auto* ghost = Box("ghost", {-3, 3});
    ghost->SetLayer(5);
    auto* solid = Box("solid", {3, 3});
    auto& pw = world.Subsystem<PhysicsWorld2D>();
    pw.IgnoreLayerCollision(0, 5);
    // Asked with the layers the other way round: the setting holds for the pair, not for an order.
    EXPECT_TRUE(pw.GetIgnoreLayerCollision(5, 0));
    world.StepSeconds(2);
    EXPECT_LT(ghost->transform().position().y, -3.0f);
    EXPECT_NEAR(solid->transform().position().y, 1.0f, 0.05f);
    EXPECT_EQ(Count("ghost hit ground"), 0) << Log();

    // The ray down at x = 3 meets the solid box first; masked to layer 5 it meets nothing there.
    RaycastHit2D hit = pw.Raycast({3, 10}, {0, -1}, 20, Physics2D::ALL_LAYERS);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit.collider->gameObject(), solid);
    // The solid box rests at y = 1, so its top is at 1.5, and a ray from y = 10 travels 8.5 to it.
    EXPECT_NEAR(hit.point.y, 1.5f, 0.05f);
    EXPECT_NEAR(hit.distance, 8.5f, 0.05f);
    EXPECT_FALSE(pw.Raycast({3, 10}, {0, -1}, 20, 1u << 5));
    // The circle spans y 0.8 to 1.2 and stays clear of the ground's top at 0.5, so the solid box
    // is all it can find.
    EXPECT_EQ(pw.OverlapCircle({3, 1}, 0.2f, 1u << 0).size(), 1u);
    EXPECT_TRUE(pw.OverlapCircle({3, 1}, 0.2f, 1u << 5).empty());
    EXPECT_EQ(pw.OverlapPoint({0, 0}, Physics2D::ALL_LAYERS).size(), 1u);
    // The box is centred on y = 0.5, where the ground's top meets the solid box's underside, and
    // is wide enough to reach the box at x = 3.
    EXPECT_EQ(pw.OverlapBox({0, 0.5f}, {10, 0.5f}, 0, Physics2D::ALL_LAYERS).size(), 2u) << "ground and solid";

    // Moving the solid box to layer 5 at run time lets it fall through too.
    solid->SetLayer(5);
    world.StepSeconds(2);
    EXPECT_LT(solid->transform().position().y, -3.0f);
    EXPECT_EQ(Count("solid unhit ground"), 1) << Log();
}

TEST_F(Physics2DTest, TransformMovesTeleportBodiesAndKinematicBodiesPush) {
    auto* dyn = Box("dyn", {0, 0});
    dyn->GetComponent<Rigidbody2D>()->gravityScale = 0;
    world.Step(2);
    // Written to the transform, not the body; the next step has to carry it over to the body
    // instead of overwriting it with the body's old place.
    dyn->transform().SetPosition({10, 10, 3});
    world.Step(1);
    EXPECT_NEAR(dyn->GetComponent<Rigidbody2D>()->position().x, 10, 1e-4f);
    EXPECT_FLOAT_EQ(dyn->transform().position().z, 3) << "z is the transform's own";

    auto* pusher = Box("pusher", {7, 10});
    auto* rb = pusher->GetComponent<Rigidbody2D>();
    // Changed before the next step, so the pusher never falls as a dynamic body.
    rb->bodyType = RigidbodyType2D::kinematic;
    world.Step(1);
    // 120 steps of 0.05 make 6 units. The gap between the boxes is 2, from the pusher's edge at
    // 7.5 to the other's at 9.5, so contact comes after about 40 steps and the rest is pushing.
    for (int i = 0; i < 120; ++i) {
        rb->MovePosition(rb->position() + Vec2{0.05f, 0});
        world.Step(1);
    }
    EXPECT_GT(dyn->transform().position().x, 11.0f) << "a kinematic body moved by velocity pushes";
    EXPECT_NEAR(rb->velocity().x, 0, 1e-4f) << "MovePosition lasts one step";
}

TEST_F(Physics2DTest, FreezesHoldAxesAndEdgePointsAreReplacedAtRunTime) {
    auto* sled = Box("sled", {0, 5});
    auto* rb = sled->GetComponent<Rigidbody2D>();
    // Gravity pulls on y and the spin below turns the sled, so both freezes have something to hold
    // back, while x stays free to travel 2 units in the second.
    rb->freezePositionY = true;
    rb->freezeRotation = true;
    rb->SetVelocity({2, 0});
    rb->SetAngularVelocity(90);
    world.StepSeconds(1);
    EXPECT_FLOAT_EQ(sled->transform().position().y, 5);
    EXPECT_NEAR(sled->transform().position().x, 2, 0.1f);
    EXPECT_NEAR(sled->transform().eulerAngles().z, 0, 1e-3f);

    auto* floor = Make("floor", {0, 0});
    auto* edge = floor->AddComponent<EdgeCollider2D>();
    edge->points = {{-10, 0}, {10, 0}};
    auto* ball = Make("ball", {20, 2});
    ball->AddComponent<Rigidbody2D>();
    ball->AddComponent<CircleCollider2D>();
    // Moved after its components were added but before a step. At x = 20 it would miss the edge,
    // which ends at 10, so the body must start from the latest position.
    ball->transform().SetPosition({0, 2});
    world.StepSeconds(1.5);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
    // The edge drops 3 units from under the resting ball. That ends one contact and starts another
    // when the ball lands at -2.5, which gives one unhit and two hits in all.
    EXPECT_TRUE(edge->SetPoints({{-10, -3}, {10, -3}}));
    world.StepSeconds(1.5);
    EXPECT_NEAR(ball->transform().position().y, -2.5f, 0.05f);
    EXPECT_EQ(Count("ball unhit floor"), 1) << Log();
    EXPECT_EQ(Count("ball hit floor"), 2) << Log();
}

TEST_F(Physics2DTest, MaterialBouncinessAndHingeJoint) {
    auto mat = std::make_shared<PhysicsMaterial2D>();
    mat->friction = 0;
    mat->bounciness = 1;
    // Ball and ground share the one material, so the bounce does not hang on how two different
    // values are combined.
    Ground()->GetComponent<BoxCollider2D>()->sharedMaterial = mat;
    auto* ball = Make("ball", {0, 5});
    ball->AddComponent<Rigidbody2D>();
    ball->AddComponent<CircleCollider2D>()->sharedMaterial = mat;
    float top = 0;
    world.StepSeconds(1.2);  // past the first bounce
    // The peak is tracked only from here, after the bounce, so the start height of 5 cannot count
    // as the result.
    for (int i = 0; i < 100; ++i) {
        world.Step(1);
        top = std::max(top, ball->transform().position().y);
    }
    EXPECT_GT(top, 4.0f) << "a fully bouncy ball comes back near its start height";

    auto* bob = Box("bob", {6, 10}, {0.5f, 0.5f});
    auto* hinge = bob->AddComponent<HingeJoint2D>();
    // Local to the bob: from (6, 10) it gives the world point (4, 10), the same as
    // connectedAnchor, so the joint starts without strain.
    hinge->anchor = {-2, 0};
    hinge->connectedAnchor = {4, 10};  // a world point: the bob swings on a 2-unit arm
    world.StepSeconds(2);
    Vec2 p = bob->transform().position().xy();
    EXPECT_NEAR((p - Vec2{4, 10}).Length(), 2.0f, 0.05f);
    // The arm starts level at y = 10, so a lower bob shows that it swings and is not simply stuck
    // in place.
    EXPECT_LT(p.y, 9.5f);
}

TEST_F(Physics2DTest, BadInputIsRefusedWithOneLineAndNoNaNSpreads) {
    LogCapture capture;
    // This setting is not tied to the test's world, so it has to be switched back at the end. The
    // checks in between are all EXPECT, which carry on after a failure and so still reach that
    // line.
    Log::SetConsoleEnabled(false);
    Ground();
    auto* a = Box("a", {0, 3});
    auto* b = Box("b", {0, 5});
    // Gives a and b live bodies first, so the bad values below reach running bodies, while the bad
    // colliders further down are bad from their first step.
    world.Step(2);
    const float nan = std::nanf("");
    const float inf = INFINITY;

    a->transform().SetPosition({nan, 3, 0});
    b->GetComponent<Rigidbody2D>()->SetVelocity({inf, 0});
    b->GetComponent<Rigidbody2D>()->AddForce({nan, 0});
    b->GetComponent<Rigidbody2D>()->mass = -1;
    auto* flat = Make("flat", {5, 5});
    flat->AddComponent<BoxCollider2D>()->size = {0, 1};
    auto* neg = Make("neg", {7, 5});
    neg->AddComponent<CircleCollider2D>()->radius = -2;
    auto* dot = Make("dot", {9, 5});
    auto* edge = dot->AddComponent<EdgeCollider2D>();
    edge->points = {{0, 0}};
    auto* crossed = Make("crossed", {11, 5});
    // The edge from (0, 0) to (2, 2) meets the edge from (2, 0) to (0, 1) at about (0.67, 0.67),
    // so the outline crosses itself.
    crossed->AddComponent<PolygonCollider2D>()->points = {{0, 0}, {2, 2}, {2, 0}, {0, 1}};
    world.StepSeconds(2);

    EXPECT_TRUE(capture.Contains(LogLevel::error, "'a': position (nan, 3) is not finite")) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::error, "velocity (inf, 0) is not finite")) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::error, "force (nan, 0) is not finite")) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::error, "mass -1.000000 must be a positive number")) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::error, "BoxCollider2D on 'flat': size (0, 1)")) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::error, "CircleCollider2D on 'neg': radius")) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::error, "on 'dot': an edge needs at least 2 points")) << capture.Dump();
    EXPECT_TRUE(capture.Contains(LogLevel::error, "on 'crossed': its edges cross each other")) << capture.Dump();
    EXPECT_FALSE(edge->SetPoints({{1, 1}}));
    EXPECT_EQ(edge->pointCount(), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::error, "the old points stay"));
    // Taken after the refused SetPoints, whose line counts too. The bad colliders are left as they
    // are for another second, so a check that logged on every step would raise the number.
    size_t errors = capture.Count(LogLevel::error);
    world.StepSeconds(1);
    EXPECT_EQ(capture.Count(LogLevel::error), errors) << "each fault is logged once\n" << capture.Dump();

    for (auto* g : {a, b}) {
        Vec3 p = g->transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << g->name;
    }
    EXPECT_NEAR(a->transform().position().y, 1.0f, 0.1f) << "a kept its place on the ground";
    // a rests at 1 on the ground, and b, one unit higher, on top of it: the refused values did not
    // stop either from falling normally.
    EXPECT_NEAR(b->transform().position().y, 2.0f, 0.1f) << "b settled on a";
    EXPECT_FLOAT_EQ(b->GetComponent<Rigidbody2D>()->mass, 1);
    EXPECT_FALSE(flat->GetComponent<BoxCollider2D>()->hasShape());

    // Fixed at run time, the bad collider takes its shape.
    flat->GetComponent<BoxCollider2D>()->size = {1, 1};
    world.Step(1);
    EXPECT_TRUE(flat->GetComponent<BoxCollider2D>()->hasShape());
    Log::SetConsoleEnabled(true);
}

TEST_F(Physics2DTest, JointToADestroyedBodyBreaksWithALogLine) {
    LogCapture capture;
    Log::SetConsoleEnabled(false);
    auto* anchor = Box("anchor", {0, 10});
    // A body that does not move holds the rope's upper end at (0, 10).
    anchor->GetComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::static_;
    auto* bob = Box("bob", {2, 10});
    auto* joint = bob->AddComponent<DistanceJoint2D>();
    // The bodies start 2 units apart, and that becomes the length of the rope.
    joint->connectedBody = anchor->GetComponent<Rigidbody2D>();
    world.StepSeconds(1);
    EXPECT_NEAR(bob->transform().position().x, 0, 2.05f);
    // Hanging straight down the bob would be at 10 - 2 = 8, so 7.9 leaves a little room for
    // stretch.
    EXPECT_GT(bob->transform().position().y, 7.9f) << "held on a 2-unit rope";
    world.Destroy(anchor);
    world.StepSeconds(1);
    EXPECT_TRUE(joint->isBroken());
    EXPECT_TRUE(capture.Contains(LogLevel::error, "DistanceJoint2D on 'bob': its connected body was destroyed"))
        << capture.Dump();
    // The joint goes on existing for a second after the loss and may log it only once.
    EXPECT_EQ(capture.Count(LogLevel::error), 1u) << capture.Dump();
    // The rope could not let the bob below 8, so 6 is reached only if the joint has let go.
    EXPECT_LT(bob->transform().position().y, 6.0f) << "it falls free";
    Log::SetConsoleEnabled(true);
}

TEST(Geometry2DTest, ConcavePolygonsSplitIntoConvexPieces) {
    std::vector<std::vector<Vec2>> pieces;
    std::string error;
    // An L shape, clockwise: 5 units of area in convex pieces.
    std::vector<Vec2> l{{0, 0}, {0, 2}, {1, 2}, {1, 1}, {3, 1}, {3, 0}};
    // The corner at (1, 1) turns inward, so the outline cannot pass as a single convex piece.
    ASSERT_TRUE(Geometry2D::ConvexPieces(l, 8, pieces, error)) << error;
    float area = 0;
    for (auto& p : pieces) {
        EXPECT_TRUE(Geometry2D::IsConvex(p));
        // The outline is given clockwise, yet each piece must come out with a positive area, which
        // means counterclockwise.
        EXPECT_GT(Geometry2D::SignedArea(p), 0);
        area += Geometry2D::SignedArea(p);
    }
    // The upright is 1 by 2 and the foot beside it 2 by 1, so pieces that neither overlap nor
    // leave gaps add up to 2 + 2.
    EXPECT_NEAR(area, 4.0f, 1e-4f);
    pieces.clear();
    // Three points on one line have no inside, so the call returns false and puts its reason in
    // error.
    EXPECT_FALSE(Geometry2D::ConvexPieces({{0, 0}, {1, 0}, {2, 0}}, 8, pieces, error));
    EXPECT_EQ(error, "its points enclose no area");
}

}  // namespace
