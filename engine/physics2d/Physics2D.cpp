/*
 * Steps a Box2D world in the fixed update and keeps it in line with the scene's components.
 * Wrappers (Body2D, Shape2D, Joint2DHandle) link components to library objects and remember the
 * values last applied, so changed fields can be noticed. The order of a step is fixed: SyncIn
 * pushes shapes, bodies and joints in, the library steps while its contact callbacks queue
 * reports, SyncOut writes poses back, and then the reports go to listeners. Queries read the
 * library directly, so a collider enabled or moved since the last step is not yet seen in its new
 * state.
 */
#include "engine/physics2d/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/PhysicsGeometry.h"
#include "engine/core/ContactDelivery.h"
#include "engine/core/LayerCollisionMatrix.h"
#include "engine/scene/NumberAsset.h"

namespace Engine {

namespace {

constexpr int VELOCITY_ITERATIONS = 8;
constexpr int POSITION_ITERATIONS = 3;

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Where(const Component& c) { return c.TypeName() + " on '" + c.gameObject().name + "'"; }

std::string Text(Vec2 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g)", v.x, v.y);
    return buf;
}

// Rotation about z of a world rotation, in degrees; the tilt about x and y is left out.
float ZAngle(const Quat& q) {
    // With no tilt the angle comes straight from the quaternion, past the Euler conversion: a
    // quarter turn has z = w = 0.7071, atan2 gives 45 degrees and doubling gives 90. A tilted
    // rotation has to go through Euler angles.
    if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f) return 2.0f * std::atan2(q.z, q.w) * RAD2DEG;
    return q.EulerAngles().z;
}
Quat WithZAngle(const Quat& current, float degrees) {
    // Replaces just the turn about z. A tilted object keeps its x and y Euler angles, so the step
    // does not flatten it.
    if (std::fabs(current.x) < 1e-6f && std::fabs(current.y) < 1e-6f) return Quat::AngleAxis(degrees, {0, 0, 1});
    Vec3 e = current.EulerAngles();
    return Quat::Euler(e.x, e.y, degrees);
}

// Packs an id into one sortable number with the index on top: index 3, generation 2 gives 3 * 2^32
// + 2. Two ids with the same index but different generations stay apart.
uint64_t Key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }

}  // namespace

namespace detail {

// Ties one b2Body to its scene object. Impl owns it: made in MakeBody, freed in DestroyBody or
// together with the Impl. A Rigidbody2D merely points at it and has that pointer cleared when it
// goes.
struct Body2D {
    b2Body* body = nullptr;
    Rigidbody2D* owner = nullptr;  // null for the static body of a lone collider
    GameObject* object = nullptr;
    // What was last given to the library, to notice field changes.
    RigidbodyType2D type = RigidbodyType2D::dynamic;
    float mass = 1, gravityScale = 1, drag = 0, angularDrag = 0;
    bool freezeRotation = false, allowSleep = true;
    bool massDirty = true;
    // The transform pose as last written or read, to notice teleports.
    Vec3 lastPosition;
    Quat lastRotation;
    // Position just before the step: the start for MovePosition's velocity and what a frozen axis
    // is put back to.
    Vec2 preStep;
    bool moving = false;  // MovePosition/MoveRotation asked for this step
    Vec2 moveTarget;
    float moveAngle = 0;
    bool movePos = false, moveRot = false;
    std::vector<Shape2D*> shapes;
};

// The built state of one collider, made when the collider is enabled and freed when it is disabled
// or the physics world goes. The built... fields record what the fixtures were made from, for
// SyncIn to compare with the component. Fixtures carry a pointer to this struct, so it must
// outlive them.
struct Shape2D {
    Collider2D* owner = nullptr;
    ObjectId colliderId, objectId;
    Body2D* body = nullptr;
    bool ownBody = false;  // a static body made for this collider alone
    std::vector<b2Fixture*> fixtures;
    bool dirty = true;
    bool builtTrigger = false;
    int builtLayer = 0;
    Vec2 builtScale;
    const PhysicsMaterial2D* builtMaterial = nullptr;
    // The Impl's bodyVersion when this shape last looked for its body; a different number means
    // bodies have come or gone and the search must be repeated.
    uint64_t bodyVersion = 0;
    bool reportedBad = false;
};

// Links a joint component to its b2Joint. b stays null for a joint to the world; dirty asks SyncIn
// to build it, and remains set while a body it needs is missing.
struct Joint2DHandle {
    Joint2D* owner = nullptr;
    b2Joint* joint = nullptr;
    Body2D* a = nullptr;
    Body2D* b = nullptr;
    bool dirty = true;
};

}  // namespace detail

using detail::Body2D;
using detail::Joint2DHandle;
using detail::Shape2D;

// ---- the world --------------------------------------------------------------------------------

struct PhysicsWorld2D::Impl final : b2ContactListener, b2ContactFilter, b2DestructionListener {
    enum class Kind { collisionBegin, collisionEnd, triggerEnter, triggerExit };
    // One party of a contact, copied when the contact begins or ends. It holds Refs instead of
    // pointers because delivery comes after the step, when earlier handlers may have destroyed the
    // object.
    struct Side {
        Ref<Collider2D> collider;
        Ref<GameObject> object;
        Ref<Rigidbody2D> body;
        Ref<GameObject> bodyObject;
        Vec2 velocity;
    };
    struct Report {
        Kind kind;
        Side a, b;
        std::vector<ContactPoint2D> points;  // normals from a towards b
    };
    // Contact state between two colliders, not two fixtures. touching counts the fixture contacts
    // in progress: a capsule lying on a box may have both end circles and its middle touching, and
    // the listeners still get one enter at the first and one exit when the count is back at 0.
    struct Pair {
        int touching = 0;
        bool trigger = false;
        // Set while a rebuilt shape's old fixtures are gone and its new ones have not touched
        // yet: the exit is held back so a reshape is not reported as leaving and coming back.
        std::optional<Report> heldExit;
    };
    // a is the smaller Key and b the larger, so that a pair has one entry whichever order the
    // library names the fixtures in.
    struct PairKey {
        uint64_t a, b;
        bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    };

    b2World world{b2Vec2(0, -9.81f)};
    std::vector<Body2D*> bodies;  // every body, the static ones of lone colliders too
    std::vector<Shape2D*> shapes;
    std::vector<Joint2DHandle*> joints;
    LayerCollisionMatrix layers;
    std::map<PairKey, Pair> pairs;
    std::vector<Report> reports;
    // Raised whenever a body is made or destroyed, which tells each shape to check whether it
    // still hangs on the right one.
    uint64_t bodyVersion = 1;
    bool stepping = false;
    Shape2D* rebuilding = nullptr;

    Impl() {
        world.SetContactListener(this);
        world.SetContactFilter(this);
        world.SetDestructionListener(this);
    }
    // Frees the wrappers and clears the components' pointers to them, so a later OnDisable finds
    // null and returns at once. The b2World's own destructor releases the bodies, fixtures and
    // joints.
    ~Impl() override {
        for (auto* s : shapes) {
            if (s->owner) s->owner->shape_ = nullptr;
            delete s;
        }
        for (auto* b : bodies) {
            if (b->owner) b->owner->body_ = nullptr;
            delete b;
        }
        for (auto* j : joints) {
            if (j->owner) j->owner->joint_ = nullptr;
            delete j;
        }
    }

    static Shape2D* ShapeOf(b2Fixture* f) { return reinterpret_cast<Shape2D*>(f->GetUserData().pointer); }

    // --- filtering and contact bookkeeping (called inside the step or a destroy) ---
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        Shape2D* a = ShapeOf(fa);
        Shape2D* b = ShapeOf(fb);
        if (!a || !b || a == b) return false;
        // Shapes of one body are fixed to each other, so they must not push one another apart.
        if (a->body == b->body) return false;
        return layers.Collides(a->builtLayer, b->builtLayer);
    }

    Side SideOf(Shape2D* s) {
        Side side;
        side.collider = s->owner;
        side.object = s->owner ? &s->owner->gameObject() : nullptr;
        if (s->body && s->body->owner) {
            side.body = s->body->owner;
            side.bodyObject = s->body->object;
            side.velocity = FromB2(s->body->body->GetLinearVelocity());
        }
        return side;
    }

    // Runs inside the library's step, where the world is locked and must not be changed, so it
    // merely updates the pair and queues a report for DeliverReports.
    void BeginContact(b2Contact* contact) override {
        Shape2D* a = ShapeOf(contact->GetFixtureA());
        Shape2D* b = ShapeOf(contact->GetFixtureB());
        if (!a || !b) return;
        bool swap = Key(a->colliderId) > Key(b->colliderId);
        if (swap) std::swap(a, b);
        Pair& pair = pairs[{Key(a->colliderId), Key(b->colliderId)}];
        if (pair.touching++ > 0) return;
        bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        if (pair.heldExit) {
            // The pair was parted by a rebuild. If it touches again as the same kind, the held
            // exit is dropped and nothing is reported; if a collision has become a trigger or the
            // reverse, the old exit goes out first and a fresh enter follows.
            bool same = trigger == pair.trigger;
            if (!same) reports.push_back(std::move(*pair.heldExit));
            pair.heldExit.reset();
            if (same) return;
        }
        pair.trigger = trigger;
        Report r{pair.trigger ? Kind::triggerEnter : Kind::collisionBegin, SideOf(a), SideOf(b), {}};
        if (!pair.trigger) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            int n = contact->GetManifold()->pointCount;
            Vec2 normal = FromB2(wm.normal);
            // The library's normal runs from its fixture A to B; after the swap it has to be
            // turned to keep the report's rule of a towards b.
            if (swap) normal = -normal;
            for (int i = 0; i < n; ++i) r.points.push_back({FromB2(wm.points[i]), normal, wm.separations[i]});
        }
        reports.push_back(std::move(r));
    }

    // Called by the library in a step, and also at once when a touching fixture is destroyed, so a
    // handler that disables a collider can queue reports outside a step.
    void EndContact(b2Contact* contact) override {
        Shape2D* a = ShapeOf(contact->GetFixtureA());
        Shape2D* b = ShapeOf(contact->GetFixtureB());
        if (!a || !b) return;
        if (Key(a->colliderId) > Key(b->colliderId)) std::swap(a, b);
        auto it = pairs.find({Key(a->colliderId), Key(b->colliderId)});
        if (it == pairs.end()) return;
        if (--it->second.touching > 0) return;
        bool trigger = it->second.trigger;
        Report exit{trigger ? Kind::triggerExit : Kind::collisionEnd, SideOf(a), SideOf(b), {}};
        // The pair stays in the map with its exit set aside; BeginContact settles it if the new
        // fixtures touch in the coming step, ReleaseHeldExits if they do not.
        if (rebuilding && (a == rebuilding || b == rebuilding)) {
            it->second.heldExit = std::move(exit);
            return;
        }
        pairs.erase(it);
        reports.push_back(std::move(exit));
    }

    // Pairs a rebuilt shape no longer touches after the step have ended after all.
    void ReleaseHeldExits() {
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->second.touching == 0 && it->second.heldExit) {
                reports.push_back(std::move(*it->second.heldExit));
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The library calls this for joints it removes together with a body. Dropping the pointer
    // keeps DestroyJoint from freeing the joint twice, and dirty lets a later SyncIn build it
    // anew.
    void SayGoodbye(b2Joint* joint) override {
        for (auto* j : joints) {
            if (j->joint == joint) {
                j->joint = nullptr;
                j->dirty = true;
            }
        }
    }
    void SayGoodbye(b2Fixture*) override {}

    // --- bodies ---
    Body2D* MakeBody(GameObject& object, Rigidbody2D* owner) {
        auto* b = new Body2D;
        b->owner = owner;
        b->object = &object;
        b2BodyDef def;
        Transform& t = object.transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (!Finite(p)) {
            Log::Error("'" + object.name + "': its position is not finite; its body starts at the origin");
            p = {};
        }
        def.position = ToB2(p.xy());
        def.angle = ZAngle(q) * DEG2RAD;
        if (!std::isfinite(def.angle)) def.angle = 0;
        def.type = b2_staticBody;
        if (owner) {
            def.type = owner->bodyType == RigidbodyType2D::dynamic     ? b2_dynamicBody
                       : owner->bodyType == RigidbodyType2D::kinematic ? b2_kinematicBody
                                                                        : b2_staticBody;
            def.awake = owner->startAwake;
            def.allowSleep = owner->allowSleep;
            def.fixedRotation = owner->freezeRotation;
            def.gravityScale = owner->gravityScale;
            def.linearDamping = std::max(0.0f, owner->drag);
            def.angularDamping = std::max(0.0f, owner->angularDrag);
            // Velocities set or saved while there was no body are handed over here; see
            // Rigidbody2D::OnDisable.
            def.linearVelocity = ToB2(owner->pendingVelocity_);
            def.angularVelocity = owner->pendingAngularVelocity_ * DEG2RAD;
            b->type = owner->bodyType;
            b->gravityScale = owner->gravityScale;
            b->drag = owner->drag;
            b->angularDrag = owner->angularDrag;
            b->freezeRotation = owner->freezeRotation;
            b->allowSleep = owner->allowSleep;
            // A bad mass starts as 1. The field then differs from this value, so the next
            // SyncBodyIn logs the error and writes 1 back into it.
            b->mass = owner->mass > 0 && std::isfinite(owner->mass) ? owner->mass : 1.0f;
        }
        def.userData.pointer = reinterpret_cast<uintptr_t>(b);
        b->body = world.CreateBody(&def);
        b->lastPosition = p;
        b->lastRotation = q;
        bodies.push_back(b);
        ++bodyVersion;
        return b;
    }

    // Shapes and joints are let go first, while the b2Body still exists, because ending their
    // contacts reads it. The shapes left over are dirty and find another body, or get their own
    // static one, at the next SyncIn; joints wait for their bodies to return.
    void DestroyBody(Body2D* b) {
        for (auto* s : std::vector<Shape2D*>(b->shapes)) DetachShape(s);
        for (auto* j : joints) {
            if (j->a == b || j->b == b) DestroyJoint(j);
        }
        world.DestroyBody(b->body);
        bodies.erase(std::find(bodies.begin(), bodies.end(), b));
        if (b->owner) b->owner->body_ = nullptr;
        delete b;
        ++bodyVersion;
    }

    // --- shapes ---
    void DetachShape(Shape2D* s) {
        if (!s->body) return;
        // Destroying a touching fixture calls EndContact right here, and SideOf reads the body's
        // velocity through s->body, so the pointer is cleared after this loop.
        for (auto* f : s->fixtures) s->body->body->DestroyFixture(f);
        s->fixtures.clear();
        Body2D* body = s->body;
        body->shapes.erase(std::find(body->shapes.begin(), body->shapes.end(), s));
        body->massDirty = true;
        s->body = nullptr;
        s->dirty = true;
        // A lone collider's static body has no other use and goes with its shape. s->body and the
        // body's list are already cleared, so DestroyBody does not come back to this shape.
        if (s->ownBody) {
            s->ownBody = false;
            DestroyBody(body);
        }
    }

    static Rigidbody2D* FindBody(Collider2D& c) {
        // Takes the nearest enabled Rigidbody2D on the object or its ancestors. One without a
        // body_ is passed over, so the search goes on further up.
        for (GameObject* g = &c.gameObject(); g; g = g->parent()) {
            if (auto* rb = g->GetComponent<Rigidbody2D>(); rb && rb->body_) return rb;
        }
        return nullptr;
    }

    // Throws away the shape's fixtures and makes new ones from the component's present fields. On
    // bad input the shape is left without body or fixtures, which makes SyncIn call this again
    // each step until the fields are usable.
    void Build(Shape2D* s) {
        Collider2D& c = *s->owner;
        // A reshape keeps its contacts; a trigger switched on or off ends them as what they were.
        rebuilding = s->builtTrigger == c.isTrigger ? s : nullptr;
        DetachShape(s);
        rebuilding = nullptr;
        s->dirty = false;
        s->bodyVersion = bodyVersion;
        GameObject& object = c.gameObject();
        s->builtTrigger = c.isTrigger;
        s->builtLayer = object.layer() & 31;
        s->builtMaterial = c.sharedMaterial.get();
        Vec3 scale3 = c.transform().lossyScale();
        s->builtScale = scale3.xy();

        std::vector<Collider2D::Piece> pieces;
        std::string error;
        bool ok = Finite(scale3.xy()) && Finite(c.offset);
        if (!ok) error = "its scale or offset is not finite";
        if (ok) ok = c.BuildPieces(scale3.xy(), pieces, error);
        if (!ok) {
            if (!s->reportedBad) Log::Error(Where(c) + ": " + error + "; it has no shape until that is fixed");
            s->reportedBad = true;
            return;
        }
        s->reportedBad = false;

        Rigidbody2D* rb = FindBody(c);
        Body2D* body;
        b2Transform rel;
        rel.SetIdentity();
        if (rb) {
            body = rb->body_;
            if (&rb->gameObject() != &object) {
                // Shapes of a child are fixed in the body's frame at the child's pose now.
                Transform& bt = rb->transform();
                // Library bodies have no scale, so the child's place is taken in the body's axes
                // and multiplied back to world size: a child at local (1, 0) under a body scaled
                // by 2 ends up at (2, 0). The angle is the difference of the two z turns.
                Vec3 local = bt.InverseTransformPoint(c.transform().position());
                Vec3 bs = bt.lossyScale();
                local = Vec3::Scale(local, bs);
                float angle = (ZAngle(c.transform().rotation()) - ZAngle(bt.rotation())) * DEG2RAD;
                rel.Set(ToB2(local.xy()), angle);
            }
        } else {
            body = MakeBody(object, nullptr);
            s->ownBody = true;
        }
        s->body = body;
        body->shapes.push_back(s);
        body->massDirty = true;

        float friction = c.sharedMaterial ? c.sharedMaterial->friction : 0.4f;
        float bounciness = c.sharedMaterial ? c.sharedMaterial->bounciness : 0.0f;
        for (const auto& piece : pieces) {
            b2FixtureDef def;
            def.isSensor = c.isTrigger;
            def.friction = std::max(0.0f, friction);
            def.restitution = std::max(0.0f, bounciness);
            // One density for all fixtures makes the library weigh them by area; SyncBodyIn then
            // replaces the total with the Rigidbody2D's mass.
            def.density = 1.0f;
            def.userData.pointer = reinterpret_cast<uintptr_t>(s);
            b2PolygonShape poly;
            b2CircleShape circle;
            b2EdgeShape edge;
            switch (piece.kind) {
                case Collider2D::Piece::polygon: {
                    b2Vec2 v[b2_maxPolygonVertices];
                    int n = std::min<int>(static_cast<int>(piece.points.size()), b2_maxPolygonVertices);
                    for (int i = 0; i < n; ++i) v[i] = b2Mul(rel, ToB2(piece.points[i]));
                    poly.Set(v, n);
                    def.shape = &poly;
                    break;
                }
                case Collider2D::Piece::circle:
                    circle.m_p = b2Mul(rel, ToB2(piece.centre));
                    circle.m_radius = piece.radius;
                    def.shape = &circle;
                    break;
                case Collider2D::Piece::segment:
                    edge.SetTwoSided(b2Mul(rel, ToB2(piece.points[0])), b2Mul(rel, ToB2(piece.points[1])));
                    def.shape = &edge;
                    break;
            }
            s->fixtures.push_back(body->body->CreateFixture(&def));
        }
        body->body->SetAwake(true);
    }

    // --- joints ---
    void DestroyJoint(Joint2DHandle* j) {
        if (j->joint) world.DestroyJoint(j->joint);
        j->joint = nullptr;
        j->a = j->b = nullptr;
        j->dirty = true;
    }

    // Two kinds of failure are told apart. A body that is merely missing returns with dirty still
    // set, so the next step tries again; a fault in the setup logs once and sets broken_, which
    // keeps SyncIn away until the joint is enabled anew.
    void BuildJoint(Joint2DHandle* j) {
        Joint2D& jc = *j->owner;
        auto* own = jc.GetComponent<Rigidbody2D>();
        if (!own || !own->body_) return;  // waits for its body
        Body2D* other = nullptr;
        if (jc.connectedBody.isDangling()) {
            Log::Error(Where(jc) + ": its connected body was destroyed; the joint is removed");
            jc.broken_ = true;
            j->dirty = false;
            return;
        }
        if (jc.connectedBody) {
            other = jc.connectedBody->body_;
            if (!other) return;  // the connected body is disabled for now
            if (other == own->body_) {
                Log::Error(Where(jc) + ": it is connected to its own body; the joint is ignored");
                jc.broken_ = true;
                j->dirty = false;
                return;
            }
        }
        if (!Finite(jc.anchor) || !Finite(jc.connectedAnchor)) {
            Log::Error(Where(jc) + ": an anchor is not finite; the joint is ignored");
            jc.broken_ = true;
            j->dirty = false;
            return;
        }
        b2Body* ba = own->body_->body;
        b2Body* bb;
        b2Vec2 localB;
        if (other) {
            bb = other->body;
            localB = ToB2(jc.connectedAnchor);
        } else {
            bb = GroundBody();  // the world: a static body at the origin
            localB = ToB2(jc.connectedAnchor);
        }
        b2Joint* made = nullptr;
        if (auto* d = dynamic_cast<DistanceJoint2D*>(&jc)) {
            b2DistanceJointDef def;
            def.bodyA = ba;
            def.bodyB = bb;
            def.localAnchorA = ToB2(jc.anchor);
            def.localAnchorB = localB;
            float current = b2Distance(ba->GetWorldPoint(def.localAnchorA), bb->GetWorldPoint(localB));
            // A negative or non-finite distance means the anchors' present distance: -1 with the
            // anchors 3 apart gives a length of 3.
            def.length = d->distance >= 0 && std::isfinite(d->distance) ? d->distance : current;
            def.minLength = def.maxLength = def.length;
            def.collideConnected = jc.enableCollision;
            made = world.CreateJoint(&def);
        } else if (auto* h = dynamic_cast<HingeJoint2D*>(&jc)) {
            b2RevoluteJointDef def;
            def.bodyA = ba;
            def.bodyB = bb;
            def.localAnchorA = ToB2(jc.anchor);
            def.localAnchorB = localB;
            def.referenceAngle = bb->GetAngle() - ba->GetAngle();
            def.enableMotor = h->useMotor;
            def.motorSpeed = h->motorSpeed * DEG2RAD;
            def.maxMotorTorque = h->maxMotorTorque;
            def.collideConnected = jc.enableCollision;
            made = world.CreateJoint(&def);
        } else {
            b2WeldJointDef def;
            def.bodyA = ba;
            def.bodyB = bb;
            def.localAnchorA = ToB2(jc.anchor);
            def.localAnchorB = localB;
            // Records the present angle between the bodies, which the weld then holds; with 0 it
            // would twist them until they were aligned.
            def.referenceAngle = bb->GetAngle() - ba->GetAngle();
            def.collideConnected = jc.enableCollision;
            made = world.CreateJoint(&def);
        }
        j->joint = made;
        j->a = own->body_;
        j->b = other;
        j->dirty = false;
    }

    b2Body* ground = nullptr;
    // Made at first need and kept out of bodies, so BodyCount does not include it and no sync
    // touches it.
    b2Body* GroundBody() {
        if (!ground) {
            b2BodyDef def;
            ground = world.CreateBody(&def);
        }
        return ground;
    }

    // --- the step ---
    void SyncIn(float dt) {
        // Shapes come first, since building them can create bodies and changes mass; bodies come
        // next, so that joints, last, measure lengths and angles at the synced poses. Size,
        // offset, radius and points are not compared here: a change to them needs
        // Collider2D::Refresh.
        for (auto* s : shapes) {
            Collider2D& c = *s->owner;
            bool rebuild = s->dirty || s->builtTrigger != c.isTrigger;
            if (!rebuild && s->bodyVersion != bodyVersion) {
                Rigidbody2D* rb = FindBody(c);
                Body2D* now = rb ? rb->body_ : nullptr;
                // A shape on its own static body is right as long as no Rigidbody2D has appeared
                // above it; any other must still sit on the body FindBody returns.
                rebuild = s->ownBody ? now != nullptr : now != s->body;
                s->bodyVersion = bodyVersion;
            }
            if (!rebuild && s->body) {
                Vec2 scale = c.transform().lossyScale().xy();
                rebuild = scale != s->builtScale;
            } else if (!rebuild && !s->body) {
                rebuild = true;  // a bad size waits for its fix; the error was logged once
            }
            if (rebuild) {
                Build(s);
                continue;
            }
            int layer = c.gameObject().layer() & 31;
            if (layer != s->builtLayer) {
                // Stored before Refilter, because ShouldCollide reads builtLayer when the library
                // checks the contacts again.
                s->builtLayer = layer;
                for (auto* f : s->fixtures) f->Refilter();
            }
            // Another material is applied to the fixtures in place. The pointer is compared, not
            // its numbers, so editing a material in use shows up when the shape is next built. The
            // fallbacks 0.4 and 0 must match those in Build.
            if (c.sharedMaterial.get() != s->builtMaterial) {
                s->builtMaterial = c.sharedMaterial.get();
                for (auto* f : s->fixtures) {
                    f->SetFriction(c.sharedMaterial ? std::max(0.0f, c.sharedMaterial->friction) : 0.4f);
                    f->SetRestitution(c.sharedMaterial ? std::max(0.0f, c.sharedMaterial->bounciness) : 0.0f);
                }
            }
        }
        for (auto* b : bodies) SyncBodyIn(*b, dt);
        for (auto* j : joints) {
            if (j->owner->broken_) continue;
            if (j->joint && j->owner->connectedBody.isDangling()) DestroyJoint(j);
            if (j->dirty) BuildJoint(j);
        }
    }

    // Compares the component with the values last applied and passes on the differences, then
    // handles a moved transform, and last sets the velocities that MovePosition and frozen axes
    // ask for. The static bodies of lone colliders have no owner and take just the transform part.
    void SyncBodyIn(Body2D& b, float dt) {
        b2Body& body = *b.body;
        if (Rigidbody2D* rb = b.owner) {
            if (rb->bodyType != b.type) {
                b.type = rb->bodyType;
                body.SetType(b.type == RigidbodyType2D::dynamic     ? b2_dynamicBody
                             : b.type == RigidbodyType2D::kinematic ? b2_kinematicBody
                                                                    : b2_staticBody);
                b.massDirty = true;
            }
            if (rb->mass != b.mass) {
                if (rb->mass > 0 && std::isfinite(rb->mass)) {
                    b.mass = rb->mass;
                    b.massDirty = true;
                } else {
                    Log::Error(Where(*rb) + ": mass " + std::to_string(rb->mass) +
                               " must be a positive number; it stays " + std::to_string(b.mass));
                    rb->mass = b.mass;
                }
            }
            // NaN is unequal to everything and so reaches the finite check. applied keeps the raw
            // field, not the clamped value: a drag of -1 reaches the library as 0 and is not sent
            // again each step.
            auto setFloat = [&](float& field, float& applied, const char* name, auto apply) {
                if (field == applied) return;
                if (!std::isfinite(field)) {
                    Log::Error(Where(*rb) + ": " + name + " is not finite; it stays " + std::to_string(applied));
                    field = applied;
                    return;
                }
                applied = field;
                apply(field);
            };
            setFloat(rb->gravityScale, b.gravityScale, "gravityScale", [&](float v) { body.SetGravityScale(v); });
            setFloat(rb->drag, b.drag, "drag", [&](float v) { body.SetLinearDamping(std::max(0.0f, v)); });
            setFloat(rb->angularDrag, b.angularDrag, "angularDrag",
                     [&](float v) { body.SetAngularDamping(std::max(0.0f, v)); });
            if (rb->freezeRotation != b.freezeRotation) {
                b.freezeRotation = rb->freezeRotation;
                body.SetFixedRotation(b.freezeRotation);
            }
            if (rb->allowSleep != b.allowSleep) {
                b.allowSleep = rb->allowSleep;
                body.SetSleepingAllowed(b.allowSleep);
            }
            if (b.massDirty) {
                b.massDirty = false;
                if (body.GetType() == b2_dynamicBody) {
                    body.ResetMassData();
                    b2MassData md;
                    body.GetMassData(&md);
                    if (md.mass > 0) {
                        md.I = (md.I - md.mass * b2Dot(md.center, md.center)) * (b.mass / md.mass);
                        md.mass = b.mass;
                    } else {
                        // The fixtures weigh nothing, because there are none or they are all
                        // edges. The body still needs a mass to move, and gets a tenth of it as
                        // inertia about its origin: mass 2 gives 0.2.
                        md.mass = b.mass;
                        md.I = b.mass * 0.1f;
                        md.center.SetZero();
                    }
                    body.SetMassData(&md);
                }
            }
        }
        // A transform moved since the last step teleports the body.
        Transform& t = b.object->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        // Written as a negated == so that a NaN pose also gets in here and meets the finite check.
        // WriteOut stores what it wrote, so the physics' own motion does not count as a move.
        if (!(p == b.lastPosition) || !(q == b.lastRotation)) {
            float angle = ZAngle(q);
            if (!Finite(p) || !std::isfinite(angle)) {
                Log::Error("'" + b.object->name + "': position " + Text(p.xy()) +
                           " is not finite; the body keeps its last position");
                WriteOut(b);
            } else {
                body.SetTransform(ToB2(p.xy()), angle * DEG2RAD);
                body.SetAwake(true);
                if (body.GetType() == b2_staticBody) {
                    // A sleeping body does not notice that the static ground under it has moved,
                    // so the bodies in contact are woken by hand.
                    for (b2ContactEdge* e = body.GetContactList(); e; e = e->next) e->other->SetAwake(true);
                }
                b.lastPosition = p;
                b.lastRotation = q;
            }
        }
        b.preStep = FromB2(body.GetPosition());
        if (b.owner) {
            if (b.moving) {
                // The velocity that covers the way in one step: from x = 1 to 2 at dt 0.02 it is
                // 50 units a second. Moving by velocity lets the body push what it meets, which a
                // teleport would not.
                if (b.movePos) body.SetLinearVelocity(ToB2((b.moveTarget - b.preStep) / dt));
                if (b.moveRot) body.SetAngularVelocity((b.moveAngle * DEG2RAD - body.GetAngle()) / dt);
                body.SetAwake(true);
            }
            if (b.owner->freezePositionX || b.owner->freezePositionY) {
                // Stops the frozen axis before the step; gravity and contacts can still move it
                // during the step, which SyncOut undoes with preStep.
                b2Vec2 v = body.GetLinearVelocity();
                if (b.owner->freezePositionX) v.x = 0;
                if (b.owner->freezePositionY) v.y = 0;
                body.SetLinearVelocity(v);
            }
        }
    }

    // Puts the body's pose into the transform, with the object's z and its tilt about x and y left
    // as they are, since 2D physics knows neither.
    void WriteOut(Body2D& b) {
        Transform& t = b.object->transform();
        Vec2 pos = FromB2(b.body->GetPosition());
        Vec3 old = t.position();
        t.SetPosition({pos.x, pos.y, std::isfinite(old.z) ? old.z : 0.0f});
        Quat q = t.rotation();
        t.SetRotation(WithZAngle(q, b.body->GetAngle() * RAD2DEG));
        // Stored as read back, so float round trips through parents never look like a teleport.
        b.lastPosition = t.position();
        b.lastRotation = t.rotation();
    }

    void SyncOut() {
        for (auto* b : bodies) {
            if (!b->owner) continue;
            b2Body& body = *b->body;
            if (body.GetType() == b2_staticBody) continue;
            if (b->owner->freezePositionX || b->owner->freezePositionY) {
                b2Vec2 p = body.GetPosition();
                if (b->owner->freezePositionX) p.x = b->preStep.x;
                if (b->owner->freezePositionY) p.y = b->preStep.y;
                body.SetTransform(p, body.GetAngle());
            }
            // A move request is good for one step. A kinematic body would coast on at the borrowed
            // velocity, so it is stopped.
            if (b->moving) {
                b->moving = b->movePos = b->moveRot = false;
                if (body.GetType() == b2_kinematicBody) {
                    body.SetLinearVelocity({0, 0});
                    body.SetAngularVelocity(0);
                }
            }
            if (!Finite(FromB2(body.GetPosition())) || !std::isfinite(body.GetAngle())) {
                Log::Error("'" + b->object->name + "': the body left the finite world; it is stopped at its last position");
                body.SetTransform(ToB2(b->lastPosition.xy()), ZAngle(b->lastRotation) * DEG2RAD);
                body.SetLinearVelocity({0, 0});
                body.SetAngularVelocity(0);
            }
            if (!body.IsAwake()) continue;
            WriteOut(*b);
        }
    }

    // Tells one side about the contact. The collider's object hears of it, and so does the object
    // of its Rigidbody2D when that is another one, as with colliders on children.
    static void Deliver(const Report& r, const Side& self, const Side& other, bool flip) {
        std::vector<Ref<GameObject>> receivers{self.object};
        if (self.bodyObject && self.bodyObject.Get() != self.object.Get()) receivers.push_back(self.bodyObject);
        if (r.kind == Kind::triggerEnter || r.kind == Kind::triggerExit) {
            Trigger2D t{other.collider, self.collider, other.object};
            bool enter = r.kind == Kind::triggerEnter;
            DeliverToListeners<CollisionListener2D>(receivers, [&](CollisionListener2D& l) {
                if (enter) l.OnTriggerEnter2D(t);
                else l.OnTriggerExit2D(t);
            });
            return;
        }
        Collision2D c;
        c.collider = other.collider;
        c.otherCollider = self.collider;
        c.rigidbody = other.body;
        c.gameObject = other.object;
        // The other's velocity as seen from the receiver, both taken when the contact was
        // reported: a body falling at (0, -5) onto still ground sees (0, 5), the ground sees (0,
        // -5).
        c.relativeVelocity = other.velocity - self.velocity;
        for (auto p : r.points) {
            // Stored normals run from a to b. Turning them for a and leaving them for b makes each
            // receiver see normals that point towards itself.
            if (flip) p.normal = -p.normal;
            c.contacts.push_back(p);
        }
        bool begin = r.kind == Kind::collisionBegin;
        DeliverToListeners<CollisionListener2D>(receivers, [&](CollisionListener2D& l) {
            if (begin) l.OnCollisionEnter2D(c);
            else l.OnCollisionExit2D(c);
        });
    }
};

PhysicsWorld2D::PhysicsWorld2D(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
    // The handler captures this, which is why the destructor has to remove it.
    handlerId_ = world.AddPhaseHandler(FramePhase::fixedUpdate, [this] { Step(world_.time().fixedDeltaTime); });
}

PhysicsWorld2D::~PhysicsWorld2D() { world_.RemovePhaseHandler(handlerId_); }

Vec2 PhysicsWorld2D::gravity() const { return FromB2(impl_->world.GetGravity()); }
void PhysicsWorld2D::SetGravity(Vec2 g) {
    if (!Finite(g)) {
        Log::Error("2D gravity " + Text(g) + " is not finite; it stays " + Text(gravity()));
        return;
    }
    impl_->world.SetGravity(ToB2(g));
}

void PhysicsWorld2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Contacts already made were filtered under the old rule, so the fixtures on the two layers
    // are marked for a new check; the library does it in the next step.
    if (!impl_->layers.SetIgnored(a, b, ignore)) return;
    for (auto* s : impl_->shapes) {
        if (s->builtLayer == a || s->builtLayer == b) {
            for (auto* f : s->fixtures) f->Refilter();
        }
    }
}

bool PhysicsWorld2D::GetIgnoreLayerCollision(int a, int b) const {
    return impl_->layers.Ignored(a, b);
}

void PhysicsWorld2D::Step(float dt) {
    // Also turns NaN away. MovePosition's velocity is divided by dt, so 0 must not get through.
    if (!(dt > 0)) return;
    impl_->SyncIn(dt);
    StepLibraryOnly(dt);
    impl_->ReleaseHeldExits();
    impl_->SyncOut();
    // Last, because handlers may create, move or destroy bodies, which must not happen while the
    // syncs walk their lists or the library is locked.
    DeliverReports();
}

void PhysicsWorld2D::StepLibraryOnly(float dt) {
    impl_->stepping = true;
    impl_->world.Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    impl_->stepping = false;
}

void PhysicsWorld2D::DeliverReports() {
    // Handlers may end contacts (disable, destroy); those wait for the next delivery.
    std::vector<Impl::Report> batch;
    batch.swap(impl_->reports);
    for (const auto& r : batch) {
        Impl::Deliver(r, r.a, r.b, true);
        Impl::Deliver(r, r.b, r.a, false);
    }
}

size_t PhysicsWorld2D::BodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld2D::PendingReportCount() const { return impl_->reports.size(); }

namespace {

struct RayCollector final : b2RayCastCallback {
    uint32_t mask;
    bool all;
    std::vector<RaycastHit2D> hits;
    float maxDistance;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        auto* s = reinterpret_cast<Shape2D*>(f->GetUserData().pointer);
        // Layer 3 passes when mask has the bit of value 8. Returning -1 makes the library ignore
        // this fixture and carry on with the ray as it was.
        if (!s || !s->owner || !((mask >> s->builtLayer) & 1u)) return -1;  // filtered: go on
        RaycastHit2D h;
        h.collider = s->owner;
        h.point = FromB2(point);
        h.normal = FromB2(normal);
        h.fraction = fraction;
        h.distance = fraction * maxDistance;
        if (all) {
            hits.push_back(h);
            // 1 leaves the ray at full length, so fixtures further on are reported too; the
            // library's order is arbitrary, hence the sort in RaycastAll.
            return 1;
        }
        hits.assign(1, h);
        return fraction;  // clip to the closest so far
    }
};

struct AabbCollector final : b2QueryCallback {
    uint32_t mask;
    std::function<bool(b2Fixture*)> test;
    std::vector<Collider2D*> found;
    bool ReportFixture(b2Fixture* f) override {
        auto* s = reinterpret_cast<Shape2D*>(f->GetUserData().pointer);
        if (!s || !s->owner || !((mask >> s->builtLayer) & 1u)) return true;
        if (std::find(found.begin(), found.end(), s->owner) != found.end()) return true;
        if (test(f)) found.push_back(s->owner);
        return true;
    }
};

}  // namespace

RaycastHit2D PhysicsWorld2D::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t mask) const {
    auto all = RaycastAll(origin, direction, distance, mask);
    if (all.empty()) return {};
    return *std::min_element(all.begin(), all.end(),
                             [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
}

// One hit for each fixture crossed, nearest first, so a collider built from several pieces can
// appear more than once. The direction's length does not matter; distance sets the reach, and
// fraction 0.25 of a reach of 20 is a distance of 5.
std::vector<RaycastHit2D> PhysicsWorld2D::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                                     uint32_t mask) const {
    Vec2 dir = direction.Normalized();
    if (!Finite(origin) || !Finite(direction) || !std::isfinite(distance) || dir.SqrLength() == 0 ||
        !(distance > 0)) {
        if (!(distance == 0 && Finite(origin) && Finite(direction)))
            Log::Warning("Raycast from " + Text(origin) + " along " + Text(direction) +
                         " is not a finite ray; it hits nothing");
        return {};
    }
    distance = std::min(distance, 1e6f);
    RayCollector rc;
    rc.mask = mask;
    rc.all = true;
    rc.maxDistance = distance;
    impl_->world.RayCast(&rc, ToB2(origin), ToB2(origin + dir * distance));
    std::sort(rc.hits.begin(), rc.hits.end(), [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
    return rc.hits;
}

std::vector<Collider2D*> PhysicsWorld2D::OverlapPoint(Vec2 point, uint32_t mask) const {
    if (!Finite(point)) return {};
    AabbCollector q;
    q.mask = mask;
    q.test = [&](b2Fixture* f) { return f->TestPoint(ToB2(point)); };
    // A tiny box is enough to find candidates; TestPoint decides. Edges have no inside, so a point
    // query does not find them.
    b2AABB box{ToB2(point - Vec2{1e-3f, 1e-3f}), ToB2(point + Vec2{1e-3f, 1e-3f})};
    impl_->world.QueryAABB(&q, box);
    return q.found;
}

namespace {
std::vector<Collider2D*> OverlapShape(b2World& world, const b2Shape& shape, const b2Transform& xf, uint32_t mask) {
    AabbCollector q;
    q.mask = mask;
    q.test = [&](b2Fixture* f) {
        for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
            if (b2TestOverlap(&shape, 0, f->GetShape(), child, xf, f->GetBody()->GetTransform())) return true;
        }
        return false;
    };
    b2AABB box;
    shape.ComputeAABB(&box, xf, 0);
    world.QueryAABB(&q, box);
    return q.found;
}
}  // namespace

std::vector<Collider2D*> PhysicsWorld2D::OverlapCircle(Vec2 centre, float radius, uint32_t mask) const {
    if (!Finite(centre) || !std::isfinite(radius) || !(radius > 0)) return {};
    b2CircleShape c;
    c.m_radius = radius;
    b2Transform xf(ToB2(centre), b2Rot(0));
    return OverlapShape(impl_->world, c, xf, mask);
}

std::vector<Collider2D*> PhysicsWorld2D::OverlapBox(Vec2 centre, Vec2 size, float angle, uint32_t mask) const {
    if (!Finite(centre) || !Finite(size) || !std::isfinite(angle) || !(size.x > 0) || !(size.y > 0)) return {};
    b2PolygonShape box;
    // SetAsBox takes half sizes: a size of (2, 4) becomes 1 and 2.
    box.SetAsBox(size.x / 2, size.y / 2);
    b2Transform xf(ToB2(centre), b2Rot(angle * DEG2RAD));
    return OverlapShape(impl_->world, box, xf, mask);
}

// ---- bodies -----------------------------------------------------------------------------------

Rigidbody2D::Rigidbody2D() = default;
Rigidbody2D::~Rigidbody2D() = default;

void Rigidbody2D::OnEnable() {
    auto& pw = world().Subsystem<PhysicsWorld2D>();
    body_ = pw.impl_->MakeBody(gameObject(), this);
}

void Rigidbody2D::OnDisable() {
    if (!body_) return;
    // Read before the body goes, so that enabling again resumes with the same velocity.
    pendingVelocity_ = velocity();
    pendingAngularVelocity_ = angularVelocity();
    if (auto* pw = world().FindSubsystem<PhysicsWorld2D>()) pw->impl_->DestroyBody(body_);
    body_ = nullptr;
}

Vec2 Rigidbody2D::velocity() const { return body_ ? FromB2(body_->body->GetLinearVelocity()) : pendingVelocity_; }
void Rigidbody2D::SetVelocity(Vec2 v) {
    if (!Finite(v)) {
        Log::Error(Where(*this) + ": velocity " + Text(v) + " is not finite; it is ignored");
        return;
    }
    if (body_) {
        body_->body->SetLinearVelocity(ToB2(v));
        if (v.SqrLength() > 0) body_->body->SetAwake(true);
    } else {
        pendingVelocity_ = v;
    }
}
float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->body->GetAngularVelocity() * RAD2DEG : pendingAngularVelocity_;
}
void Rigidbody2D::SetAngularVelocity(float w) {
    if (!std::isfinite(w)) {
        Log::Error(Where(*this) + ": angular velocity is not finite; it is ignored");
        return;
    }
    if (body_) {
        body_->body->SetAngularVelocity(w * DEG2RAD);
        if (w != 0) body_->body->SetAwake(true);
    } else {
        pendingAngularVelocity_ = w;
    }
}
// The library's pose; a transform moved since the last step shows here once the next step has
// synced it.
Vec2 Rigidbody2D::position() const { return body_ ? FromB2(body_->body->GetPosition()) : transform().position().xy(); }
float Rigidbody2D::rotation() const {
    // The body's angle is not wrapped: after one and a half turns it reads 540, while the
    // transform's rotation knows just the orientation.
    return body_ ? body_->body->GetAngle() * RAD2DEG : ZAngle(transform().rotation());
}

namespace {
bool CheckForce(const Rigidbody2D& rb, Vec2 f, const char* what) {
    if (Finite(f)) return true;
    Log::Error(Where(rb) + ": " + what + " " + Text(f) + " is not finite; it is ignored");
    return false;
}
}  // namespace

// Without a body, that is while disabled, forces are dropped and not kept for later, unlike a set
// velocity.
void Rigidbody2D::AddForce(Vec2 f) {
    if (body_ && CheckForce(*this, f, "force")) body_->body->ApplyForceToCenter(ToB2(f), true);
}
void Rigidbody2D::AddImpulse(Vec2 i) {
    if (body_ && CheckForce(*this, i, "impulse")) body_->body->ApplyLinearImpulseToCenter(ToB2(i), true);
}
void Rigidbody2D::AddTorque(float t) {
    if (body_ && CheckForce(*this, {t, 0}, "torque")) body_->body->ApplyTorque(t, true);
}
void Rigidbody2D::AddForceAtPosition(Vec2 f, Vec2 p) {
    if (body_ && CheckForce(*this, f, "force") && CheckForce(*this, p, "point"))
        body_->body->ApplyForce(ToB2(f), ToB2(p), true);
}
// Recorded for the next SyncBodyIn, which turns it into a velocity; a second call before the step
// replaces the first.
void Rigidbody2D::MovePosition(Vec2 p) {
    if (!body_ || !CheckForce(*this, p, "position")) return;
    body_->moving = body_->movePos = true;
    body_->moveTarget = p;
}
void Rigidbody2D::MoveRotation(float degrees) {
    if (!body_ || !CheckForce(*this, {degrees, 0}, "rotation")) return;
    body_->moving = body_->moveRot = true;
    body_->moveAngle = degrees;
}
bool Rigidbody2D::isSleeping() const { return body_ && !body_->body->IsAwake(); }
void Rigidbody2D::Sleep() {
    if (body_) body_->body->SetAwake(false);
}
void Rigidbody2D::WakeUp() {
    if (body_) body_->body->SetAwake(true);
}

// ---- colliders --------------------------------------------------------------------------------

Collider2D::~Collider2D() = default;

// Registers an empty, dirty shape and leaves the building to SyncIn, so the order in which a
// collider and its Rigidbody2D are enabled does not matter.
void Collider2D::OnEnable() {
    auto& pw = world().Subsystem<PhysicsWorld2D>();
    auto* s = new Shape2D;
    s->owner = this;
    s->colliderId = Id();
    s->objectId = gameObject().Id();
    shape_ = s;
    pw.impl_->shapes.push_back(s);
}

void Collider2D::OnDisable() {
    if (!shape_) return;
    if (auto* pw = world().FindSubsystem<PhysicsWorld2D>()) {
        auto& impl = *pw->impl_;
        // Detached while the component still exists, as the exit reports refer to it and the
        // fixtures point at the shape about to be deleted.
        impl.DetachShape(shape_);
        impl.shapes.erase(std::find(impl.shapes.begin(), impl.shapes.end(), shape_));
    }
    delete shape_;
    shape_ = nullptr;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return shape_ && shape_->body && shape_->body->owner ? shape_->body->owner : nullptr;
}
bool Collider2D::hasShape() const { return shape_ && !shape_->fixtures.empty(); }
void Collider2D::Refresh() {
    if (shape_) shape_->dirty = true;
}
bool Collider2D::OverlapPoint(Vec2 p) const {
    if (!shape_ || !Finite(p)) return false;
    for (auto* f : shape_->fixtures) {
        if (f->TestPoint(ToB2(p))) return true;
    }
    return false;
}

namespace {
bool PositiveSize(Vec2 v) { return v.x > 0 && v.y > 0 && Finite(v); }
}  // namespace

// The scaled size is taken as absolute, while the offset keeps its sign and so mirrors with the
// object: size (2, 1), offset (1, 0) at scale (-3, 2) give a 6 by 2 box around (-3, 0).
bool BoxCollider2D::BuildPieces(Vec2 scale, std::vector<Piece>& out, std::string& error) const {
    Vec2 s{std::fabs(size.x * scale.x), std::fabs(size.y * scale.y)};
    if (!PositiveSize(size) || !PositiveSize(s)) {
        error = "size " + Text(size) + " at scale " + Text(scale) + " is not a positive size";
        return false;
    }
    Vec2 o{offset.x * scale.x, offset.y * scale.y};
    Piece p;
    p.points = {o + Vec2{-s.x / 2, -s.y / 2}, o + Vec2{s.x / 2, -s.y / 2}, o + Vec2{s.x / 2, s.y / 2},
                o + Vec2{-s.x / 2, s.y / 2}};
    if (!Geometry2D::UsablePolygon(p.points)) {
        error = "size " + Text(s) + " is too small to collide";
        return false;
    }
    out.push_back(std::move(p));
    return true;
}

bool CircleCollider2D::BuildPieces(Vec2 scale, std::vector<Piece>& out, std::string& error) const {
    // A circle cannot become an ellipse, so the larger axis decides: radius 0.5 at scale (2, 3)
    // gives 1.5.
    float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    if (!(radius > 0) || !(r > 0) || !std::isfinite(r)) {
        error = "radius " + std::to_string(radius) + " is not a positive size";
        return false;
    }
    Piece p;
    p.kind = Piece::circle;
    p.centre = {offset.x * scale.x, offset.y * scale.y};
    p.radius = r;
    out.push_back(std::move(p));
    return true;
}

bool CapsuleCollider2D::BuildPieces(Vec2 scale, std::vector<Piece>& out, std::string& error) const {
    Vec2 s{std::fabs(size.x * scale.x), std::fabs(size.y * scale.y)};
    if (!PositiveSize(size) || !PositiveSize(s)) {
        error = "size " + Text(size) + " is not a positive size";
        return false;
    }
    bool vertical = direction == CapsuleDirection2D::vertical;
    float across = vertical ? s.x : s.y, along = vertical ? s.y : s.x;
    float r = across / 2;
    // Half the distance between the end circles' centres. Vertical (1, 3): r = 0.5, half = 1.5 -
    // 0.5 = 1, so circles at -1 and 1 and a 1 by 2 box between. Vertical (2, 1): half is capped at
    // 0 and one circle of radius 1 remains.
    float half = std::max(0.0f, along / 2 - r);
    Vec2 axis = vertical ? Vec2{0, 1} : Vec2{1, 0};
    Vec2 side = vertical ? Vec2{1, 0} : Vec2{0, 1};
    Vec2 o{offset.x * scale.x, offset.y * scale.y};
    for (float sign : {-1.0f, 1.0f}) {
        Piece c;
        c.kind = Piece::circle;
        c.centre = o + axis * (sign * half);
        c.radius = r;
        out.push_back(c);
        if (half == 0) break;
    }
    if (half > 0) {
        Piece box;
        box.points = {o - axis * half - side * r, o - axis * half + side * r, o + axis * half + side * r,
                      o + axis * half - side * r};
        if (Geometry2D::UsablePolygon(box.points)) out.push_back(std::move(box));
    }
    return true;
}

bool PolygonCollider2D::BuildPieces(Vec2 scale, std::vector<Piece>& out, std::string& error) const {
    if (points.size() < 3) {
        error = "a polygon needs at least 3 points, it has " + std::to_string(points.size());
        return false;
    }
    std::vector<Vec2> scaled;
    for (Vec2 p : points) {
        if (!Finite(p)) {
            error = "point " + Text(p) + " is not finite";
            return false;
        }
        scaled.push_back({(p.x + offset.x) * scale.x, (p.y + offset.y) * scale.y});
    }
    std::vector<std::vector<Vec2>> convex;
    // Library polygons are convex with a limited number of vertices, so a concave outline becomes
    // several pieces of one collider.
    if (!Geometry2D::ConvexPieces(scaled, b2_maxPolygonVertices, convex, error)) return false;
    for (auto& piece : convex) {
        Piece p;
        p.points = std::move(piece);
        out.push_back(std::move(p));
    }
    return true;
}

bool EdgeCollider2D::SetPoints(const std::vector<Vec2>& newPoints) {
    if (newPoints.size() < 2) {
        Log::Error(Where(*this) + ": an edge needs at least 2 points, got " + std::to_string(newPoints.size()) +
                   "; the old points stay");
        return false;
    }
    // All points are checked before any is stored, so a refused call leaves the edge as it was.
    for (Vec2 p : newPoints) {
        if (!Finite(p)) {
            Log::Error(Where(*this) + ": point " + Text(p) + " is not finite; the old points stay");
            return false;
        }
    }
    points = newPoints;
    Refresh();
    return true;
}

bool EdgeCollider2D::BuildPieces(Vec2 scale, std::vector<Piece>& out, std::string& error) const {
    if (points.size() < 2) {
        error = "an edge needs at least 2 points, it has " + std::to_string(points.size());
        return false;
    }
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Vec2 a = points[i], b = points[i + 1];
        if (!Finite(a) || !Finite(b)) {
            error = "point " + Text(Finite(a) ? b : a) + " is not finite";
            return false;
        }
        Piece p;
        p.kind = Piece::segment;
        p.points = {{(a.x + offset.x) * scale.x, (a.y + offset.y) * scale.y},
                    {(b.x + offset.x) * scale.x, (b.y + offset.y) * scale.y}};
        // Segments shorter than the library's tolerance would collide as noise; they are skipped.
        if ((p.points[1] - p.points[0]).Length() > b2_linearSlop) out.push_back(std::move(p));
    }
    if (out.empty()) {
        error = "its points are all at one place";
        return false;
    }
    return true;
}

// ---- joints -----------------------------------------------------------------------------------

Joint2D::~Joint2D() = default;

void Joint2D::OnEnable() {
    auto& pw = world().Subsystem<PhysicsWorld2D>();
    joint_ = new Joint2DHandle;
    joint_->owner = this;
    // Enabling gives a joint that was marked broken another try at the next SyncIn.
    broken_ = false;
    pw.impl_->joints.push_back(joint_);
}

void Joint2D::OnDisable() {
    if (!joint_) return;
    if (auto* pw = world().FindSubsystem<PhysicsWorld2D>()) {
        auto& impl = *pw->impl_;
        impl.DestroyJoint(joint_);
        impl.joints.erase(std::find(impl.joints.begin(), impl.joints.end(), joint_));
    }
    delete joint_;
    joint_ = nullptr;
}

// ---- materials and shorthands -----------------------------------------------------------------

std::shared_ptr<PhysicsMaterial2D> PhysicsMaterial2D::Load(const std::string& path, std::string& error) {
    auto m = std::make_shared<PhysicsMaterial2D>();
    m->name = path;
    if (!ReadNumberAsset(path, {{"friction", &m->friction}, {"bounciness", &m->bounciness}}, error)) return nullptr;
    return m;
}

namespace Physics2D {
namespace {
// The shorthands below act on the current World, so one must exist when they are called.
PhysicsWorld2D& Current() { return World::Current()->Subsystem<PhysicsWorld2D>(); }
}  // namespace
Vec2 gravity() { return Current().gravity(); }
void SetGravity(Vec2 g) { Current().SetGravity(g); }
void IgnoreLayerCollision(int a, int b, bool ignore) { Current().IgnoreLayerCollision(a, b, ignore); }
bool GetIgnoreLayerCollision(int a, int b) { return Current().GetIgnoreLayerCollision(a, b); }
RaycastHit2D Raycast(Vec2 o, Vec2 d, float distance, uint32_t mask) { return Current().Raycast(o, d, distance, mask); }
std::vector<Collider2D*> OverlapPoint(Vec2 p, uint32_t mask) { return Current().OverlapPoint(p, mask); }
std::vector<Collider2D*> OverlapCircle(Vec2 c, float r, uint32_t mask) { return Current().OverlapCircle(c, r, mask); }
std::vector<Collider2D*> OverlapBox(Vec2 c, Vec2 s, float a, uint32_t mask) { return Current().OverlapBox(c, s, a, mask); }
}  // namespace Physics2D

}  // namespace Engine
