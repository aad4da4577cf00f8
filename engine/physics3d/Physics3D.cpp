/*
 * Runs a Bullet rigid body world for the engine's components and turns its contacts into
 * callbacks. Enabled components register handles here; a fixed update then takes one step:
 * component and transform changes go into Bullet, Bullet moves the bodies, poses come back to the
 * transforms, contacts are compared with the touching pairs of earlier steps, and the queued
 * reports are delivered. The handles remember what was last applied, so changes are found by
 * comparing plain fields. Shapes are synced before bodies and bodies before joints, since each is
 * built from the one before. Ray and overlap queries read the same world.
 */
#include "engine/physics3d/Physics3D.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/ContactDelivery.h"
#include "engine/core/LayerCollisionMatrix.h"
#include "engine/scene/NumberAsset.h"

namespace Engine {

namespace {

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
// The casts are there because btScalar is float or double, depending on how Bullet was built.
Vec3 FromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat FromBt(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
// Checked before values go into Bullet, where one NaN in a pose or velocity would spread through
// contacts to other bodies.
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
std::string Where(const Component& c) { return c.TypeName() + " on '" + c.gameObject().name + "'"; }
std::string Text(Vec3 v) {
    char buf[128];
    // A float printed with %g takes at most 12 characters, as in -1.23457e+38, so three of them
    // with brackets and separators need 42 and fit the buffer.
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
    return buf;
}
// Index in the high half, generation in the low: index 3, generation 2 gives 0x0000000300000002. A
// reused index with a new generation therefore makes a different key.
uint64_t Key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }

// Collision objects carry which of ours they are.
enum ObjectKind : int { BODY = 1, SHAPE = 2 };
// A pair starts touching below this separation and stays touching while the library keeps
// its contact points, so resting contacts do not flicker.
constexpr float TOUCH = 1e-3f;

}  // namespace

namespace detail {

// Bullet's side of one Rigidbody. The plain fields hold the values last applied, not the wanted
// ones; ApplyBodyFields compares them with the component to find what changed.
struct Body3D {
    btRigidBody* body = nullptr;
    btCompoundShape* compound = nullptr;
    Rigidbody* owner = nullptr;
    GameObject* object = nullptr;
    float mass = 1, drag = 0, angularDrag = 0, gravityScale = 1;
    bool useGravity = true, kinematic = false, allowSleep = true;
    Vec3 linearFactor{1, 1, 1}, angularFactor{1, 1, 1};
    bool compoundDirty = true;
    int builtLayer = 0;
    // The pose last exchanged with the transform. When the transform differs from it, other code
    // has moved the object.
    Vec3 lastPosition;
    Quat lastRotation;
    // Requests of MovePosition and MoveRotation, kept until the next step uses and clears them.
    bool movePos = false, moveRot = false;
    Vec3 moveTarget;
    Quat moveRotation;
    std::vector<Shape3D*> shapes;  // in compound child order
};

// Bullet's side of one Collider. Once built it is either a child of a body's compound (`body` set)
// or a collision object of its own (`single` set); with neither it has no shape and is tried again
// each step.
struct Shape3D {
    Collider* owner = nullptr;
    ObjectId colliderId;
    Body3D* body = nullptr;                // solid shapes of a body
    btCollisionObject* single = nullptr;  // static solids and triggers
    btCollisionShape* shape = nullptr;
    btTransform childPose;                 // in the body's frame
    bool dirty = true;
    bool builtTrigger = false;
    // The body the collider belongs to, else its object: colliders of one never meet.
    const void* group = nullptr;
    // The built* fields record what the shape was made from, so that SyncIn can tell when it is
    // out of date.
    int builtLayer = 0;
    Vec3 builtScale;
    const PhysicsMaterial* builtMaterial = nullptr;
    // The world's bodyVersion when this collider last looked for its body.
    uint64_t bodyVersion = 0;
    // Keeps a collider that fails on every step from logging the same error each time.
    bool reportedBad = false;
    Vec3 lastPosition;
    Quat lastRotation;
};

// Bullet's side of one Joint. `b` is null when the joint ties its body to the world; `dirty` means
// the constraint is still to be made.
struct Joint3DHandle {
    Joint* owner = nullptr;
    btTypedConstraint* constraint = nullptr;
    Body3D* a = nullptr;
    Body3D* b = nullptr;
    bool dirty = true;
};

}  // namespace detail

using detail::Body3D;
using detail::Joint3DHandle;
using detail::Shape3D;

struct PhysicsWorld3D::Impl {
    enum class Kind { collisionBegin, collisionEnd, triggerEnter, triggerExit };
    // What a callback needs to know of one participant. Refs are used because a report waits in a
    // queue, and callbacks for earlier reports may change the scene before its turn.
    struct Side {
        Ref<Collider> collider;
        Ref<GameObject> object;
        Ref<Rigidbody> body;
        Ref<GameObject> bodyObject;
        Vec3 velocity;
    };
    struct Report {
        Kind kind;
        Side a, b;
        std::vector<ContactPoint> points;  // normals from a towards b
    };
    struct PairKey {
        uint64_t a, b;
        bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    // A pair that has begun touching and has not ended. The sides are copied at the start, so the
    // end can still be reported once the collider's handle is gone.
    struct Pair {
        bool trigger = false;
        Side a, b;
        // The stepCount of the last step that had a contact for this pair.
        uint64_t seen = 0;
    };

    // Takes the place of Bullet's own group and mask test: colliders of one body or object do not
    // meet, and the rest is up to the layer matrix.
    struct LayerFilter final : btOverlapFilterCallback {
        const LayerCollisionMatrix* layers = nullptr;
        static const void* GroupOf(const btBroadphaseProxy* p) {
            auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            if (!o) return nullptr;
            if (o->getUserIndex() == SHAPE) return static_cast<const Shape3D*>(o->getUserPointer())->group;
            if (o->getUserIndex() == BODY) return static_cast<const Body3D*>(o->getUserPointer())->owner;
            return nullptr;
        }
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            const void* g0 = GroupOf(p0);
            if (g0 && g0 == GroupOf(p1)) return false;
            // The group has one bit set, so counting trailing zeros gives the layer back: layer 5
            // is stored as 32 and yields 5. Or-ing in bit 31 avoids a count on zero, which is
            // undefined, and changes no other result.
            int l0 = __builtin_ctz(uint32_t(p0->m_collisionFilterGroup) | 0x80000000u);
            int l1 = __builtin_ctz(uint32_t(p1->m_collisionFilterGroup) | 0x80000000u);
            return layers->Collides(l0, l1);
        }
    };

    // Declared in order of need: the world takes pointers to the four before it, so it has to be
    // constructed after them and destroyed before them.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    LayerFilter filter;
    LayerCollisionMatrix layers;
    // These three lists own their handles through raw pointers. A handle is freed when its
    // component is disabled, or in the destructor if the world goes first.
    std::vector<Body3D*> bodies;
    std::vector<Shape3D*> shapes;
    std::vector<Joint3DHandle*> joints;
    std::map<PairKey, Pair> pairs;
    std::vector<Report> reports;
    // Raised when a body is made or destroyed, which tells each collider to look again for the
    // body it belongs to.
    uint64_t bodyVersion = 1;
    uint64_t stepCount = 0;

    Impl() {
        filter.layers = &layers;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity({0, -9.81f, 0});
    }
    // Constraints go first because they refer to bodies. Clearing the components' pointers matters
    // as well: their OnDisable may run later, and a null handle makes it return before touching
    // freed memory.
    ~Impl() {
        for (auto* j : joints) {
            if (j->constraint) {
                world.removeConstraint(j->constraint);
                delete j->constraint;
            }
            if (j->owner) j->owner->joint_ = nullptr;
            delete j;
        }
        for (auto* s : shapes) {
            if (s->single) {
                world.removeCollisionObject(s->single);
                delete s->single;
            }
            delete s->shape;
            if (s->owner) s->owner->shape_ = nullptr;
            delete s;
        }
        for (auto* b : bodies) {
            world.removeRigidBody(b->body);
            delete b->body;
            delete b->compound;
            if (b->owner) b->owner->body_ = nullptr;
            delete b;
        }
    }

    // One bit per layer, with the layer wrapped to 0..31: layer 3 gives 8, and layer 33 wraps to 1
    // and gives 2. The unsigned shift keeps layer 31 well defined.
    static int Group(int layer) { return int(1u << (layer & 31)); }

    // --- bodies ---
    Body3D* MakeBody(Rigidbody& rb) {
        // The body starts with an empty compound. Raising bodyVersion at the end makes colliders
        // on this object and below it find the body in the next SyncIn and move into it.
        auto* b = new Body3D;
        b->owner = &rb;
        b->object = &rb.gameObject();
        b->compound = new btCompoundShape(true, 0);
        Transform& t = rb.transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (!Finite(p) || !Finite(q)) {
            Log::Error("'" + b->object->name + "': its pose is not finite; its body starts at the origin");
            p = {};
            q = Quat::Identity();
        }
        // Mass 1 and unit inertia are placeholders that ApplyBodyFields replaces below. There is
        // no motion state, as poses are read from and written to the body directly.
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->compound, btVector3(1, 1, 1));
        info.m_startWorldTransform = btTransform(ToBt(q), ToBt(p));
        b->body = new btRigidBody(info);
        b->body->setUserPointer(b);
        b->body->setUserIndex(BODY);
        // Velocities set while there was no body, or saved by OnDisable, take effect here. The
        // angular one is in degrees per second and Bullet wants radians: 180 becomes about 3.14.
        b->body->setLinearVelocity(ToBt(rb.pendingVelocity_));
        b->body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_ * DEG2RAD));
        b->lastPosition = p;
        b->lastRotation = q;
        // An unusable mass becomes 1 here without a message; ApplyBodyFields then sees the
        // component differ, logs it and writes 1 back to the field.
        b->mass = rb.mass > 0 && std::isfinite(rb.mass) ? rb.mass : 1.0f;
        b->kinematic = !rb.isKinematic;  // forces the first apply
        b->builtLayer = b->object->layer() & 31;
        // Added before the fields are applied, because Bullet gives a body the plain world gravity
        // on adding, which would overwrite the scaled one.
        world.addRigidBody(b->body, Group(b->builtLayer), -1);
        ApplyBodyFields(*b, true);
        bodies.push_back(b);
        ++bodyVersion;
        return b;
    }

    void DestroyBody(Body3D* b) {
        // Loops over a copy, since DetachShape erases from b->shapes. The detached shapes are left
        // dirty and are built again in the next step, under another body or as static ones.
        for (auto* s : std::vector<Shape3D*>(b->shapes)) DetachShape(s);
        // A constraint must not outlive a body it refers to. The joint handle itself stays, dirty,
        // and waits for a usable body.
        for (auto* j : joints) {
            if (j->a == b || j->b == b) DestroyJoint(j);
        }
        world.removeRigidBody(b->body);
        delete b->body;
        delete b->compound;
        bodies.erase(std::find(bodies.begin(), bodies.end(), b));
        if (b->owner) b->owner->body_ = nullptr;
        delete b;
        ++bodyVersion;
    }

    // Brings Bullet in line with the component's public fields. `force` applies the values even
    // where nothing differs, for a new body, a changed compound or new world gravity. Bad numbers
    // are logged and the component's field is set back to the last good value.
    void ApplyBodyFields(Body3D& b, bool force) {
        Rigidbody& rb = *b.owner;
        btRigidBody& body = *b.body;
        bool massChanged = force || b.compoundDirty;
        if (rb.mass != b.mass) {
            if (rb.mass > 0 && std::isfinite(rb.mass)) {
                b.mass = rb.mass;
                massChanged = true;
            } else {
                Log::Error(Where(rb) + ": mass " + std::to_string(rb.mass) + " must be a positive number; it stays " +
                           std::to_string(b.mass));
                rb.mass = b.mass;
            }
        }
        // Returns true when a new finite value was taken over. NaN compares unequal to the applied
        // value, so it reaches the finite test and is put back.
        auto checkFloat = [&](float& field, float& applied, const char* name) {
            if (field == applied) return false;
            if (!std::isfinite(field)) {
                Log::Error(Where(rb) + ": " + name + " is not finite; it stays " + std::to_string(applied));
                field = applied;
                return false;
            }
            applied = field;
            return true;
        };
        // A single | is used on purpose: || would skip the check of angularDrag whenever drag had
        // changed.
        bool damping = checkFloat(rb.drag, b.drag, "drag") | checkFloat(rb.angularDrag, b.angularDrag, "angularDrag");
        // Only Bullet's copy is clamped: a drag of 3 stays 3 in the component and acts as 1.
        if (damping || force) body.setDamping(std::clamp(b.drag, 0.0f, 1.0f), std::clamp(b.angularDrag, 0.0f, 1.0f));
        bool gravity = checkFloat(rb.gravityScale, b.gravityScale, "gravityScale") || rb.useGravity != b.useGravity;
        b.useGravity = rb.useGravity;
        if (rb.isKinematic != b.kinematic) {
            b.kinematic = rb.isKinematic;
            // Switching kinematic changes the mass Bullet must hold: zero for a kinematic body,
            // b.mass again for a dynamic one.
            massChanged = true;
            if (b.kinematic) {
                body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                body.setActivationState(DISABLE_DEACTIVATION);
            } else {
                body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
                // Forced, because Bullet's setActivationState ignores a change away from
                // DISABLE_DEACTIVATION.
                body.forceActivationState(ACTIVE_TAG);
                body.setDeactivationTime(0);
            }
        }
        if (massChanged) {
            if (b.kinematic) {
                body.setMassProps(0, btVector3(0, 0, 0));
            } else {
                btVector3 inertia(0, 0, 0);
                // An empty compound has no extent to work an inertia from, so a tenth of the mass
                // is used on each axis: mass 2 gives 0.2. Without an inertia, torque could not
                // turn the body.
                if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(b.mass, inertia);
                else inertia = btVector3(1, 1, 1) * (0.1f * b.mass);
                body.setMassProps(b.mass, inertia);
            }
            // setMassProps changes the inertia in the body's own frame; this brings the
            // world-space tensor used by the solver up to date.
            body.updateInertiaTensor();
            gravity = true;
        }
        if (gravity || force) {
            // Comes after the mass, since Bullet multiplies the acceleration by the current mass
            // and stores the resulting force.
            body.setGravity(b.useGravity && !b.kinematic ? world.getGravity() * b.gravityScale : btVector3(0, 0, 0));
        }
        Vec3 lf{rb.freezePositionX ? 0.f : 1.f, rb.freezePositionY ? 0.f : 1.f, rb.freezePositionZ ? 0.f : 1.f};
        Vec3 af{rb.freezeRotationX ? 0.f : 1.f, rb.freezeRotationY ? 0.f : 1.f, rb.freezeRotationZ ? 0.f : 1.f};
        if (!(lf == b.linearFactor) || force) {
            b.linearFactor = lf;
            body.setLinearFactor(ToBt(lf));
        }
        if (!(af == b.angularFactor) || force) {
            b.angularFactor = af;
            body.setAngularFactor(ToBt(af));
        }
        if (rb.allowSleep != b.allowSleep || force) {
            b.allowSleep = rb.allowSleep;
            if (!b.kinematic) {
                if (b.allowSleep) {
                    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
                } else {
                    body.setActivationState(DISABLE_DEACTIVATION);
                }
            }
        }
    }

    void RebuildCompound(Body3D& b) {
        // Cleared first; the rebuild below covers what had changed so far, and the forced apply
        // works out the inertia of the new set of shapes.
        b.compoundDirty = false;
        while (b.compound->getNumChildShapes() > 0) b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
        // Adding in list order makes child i of the compound equal to shapes[i]. Resolve relies on
        // this to turn a child index back into a collider.
        for (auto* s : b.shapes) b.compound->addChildShape(s->childPose, s->shape);
        // Adding a child can only grow the compound's box, so this is what shrinks it after a
        // collider has left.
        b.compound->recalculateLocalAabb();
        // Child indices changed: cached contacts of the body must be made again.
        if (b.body->getBroadphaseHandle())
            world.getPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), &dispatcher);
        ApplyBodyFields(b, true);
        // With other shapes the body may no longer be supported where it slept.
        b.body->activate(true);
    }

    // --- shapes ---
    void EndPairsOf(Shape3D* s) {
        // Queues an exit for each pair the shape is in. The reports go out with the next delivery,
        // not from inside this call.
        uint64_t k = Key(s->colliderId);
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->first.a == k || it->first.b == k) {
                reports.push_back({it->second.trigger ? Kind::triggerExit : Kind::collisionEnd, it->second.a,
                                   it->second.b, {}});
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A reshape keeps its pairs: the next step's contacts tell whether they still touch.
    void DetachShape(Shape3D* s, bool keepPairs = false) {
        // Undoes Build: takes the shape out of its body or out of the world and frees it, leaving
        // the handle dirty. Pairs are ended first unless the caller expects contact to go on.
        if (!keepPairs) EndPairsOf(s);
        if (s->body) {
            auto& list = s->body->shapes;
            list.erase(std::find(list.begin(), list.end(), s));
            // The compound still lists the old child until RebuildCompound runs in the body's next
            // sync.
            s->body->compoundDirty = true;
            s->body = nullptr;
        }
        if (s->single) {
            world.removeCollisionObject(s->single);
            delete s->single;
            s->single = nullptr;
        }
        // Freed after the collision object that points to it has left the world.
        delete s->shape;
        s->shape = nullptr;
        s->dirty = true;
    }

    // The nearest Rigidbody from the collider's object upwards that has a live body. Disabled
    // bodies have a null body_ and are passed over, so a collider can fall to one further up.
    static Rigidbody* FindBody(Collider& c) {
        for (GameObject* g = &c.gameObject(); g; g = g->parent()) {
            if (auto* rb = g->GetComponent<Rigidbody>(); rb && rb->body_) return rb;
        }
        return nullptr;
    }
    // Colliders below one live body share that body as their group; others are grouped by their
    // own object.
    static const void* GroupOf(Collider& c) {
        if (Rigidbody* rb = FindBody(c)) return rb;
        return &c.gameObject();
    }

    void Build(Shape3D* s) {
        Collider& c = *s->owner;
        // When the collider turned from solid into trigger or back, its pairs are ended, as they
        // would otherwise finish with the wrong kind of exit.
        DetachShape(s, s->builtTrigger == c.isTrigger);
        s->dirty = false;
        s->bodyVersion = bodyVersion;
        GameObject& object = c.gameObject();
        s->builtTrigger = c.isTrigger;
        s->group = GroupOf(c);
        s->builtLayer = object.layer() & 31;
        s->builtMaterial = c.sharedMaterial.get();
        Vec3 scale = c.transform().lossyScale();
        s->builtScale = scale;
        Collider::ShapeSize size;
        std::string error;
        bool ok = Finite(scale) && Finite(c.center);
        if (!ok) error = "its scale or centre is not finite";
        if (ok) ok = c.Describe(scale, size, error);
        if (!ok) {
            // SyncIn calls Build on a shapeless collider in every step, so the collider recovers
            // by itself once its values are good, and reportedBad limits the message to once per
            // failure.
            if (!s->reportedBad) Log::Error(Where(c) + ": " + error + "; it has no shape until that is fixed");
            s->reportedBad = true;
            return;
        }
        s->reportedBad = false;
        btCollisionShape* inner = nullptr;
        switch (size.kind) {
            case Collider::ShapeSize::box: inner = new btBoxShape(ToBt(size.halfExtents)); break;
            case Collider::ShapeSize::sphere: inner = new btSphereShape(size.radius); break;
            case Collider::ShapeSize::capsule:
                // Bullet has one capsule class per axis. Its height is the distance between the
                // cap centres, which is what Describe hands over, not the full length.
                inner = size.axis == 0   ? static_cast<btCollisionShape*>(new btCapsuleShapeX(size.radius, size.height))
                        : size.axis == 2 ? static_cast<btCollisionShape*>(new btCapsuleShapeZ(size.radius, size.height))
                                         : static_cast<btCollisionShape*>(new btCapsuleShape(size.radius, size.height));
                break;
        }
        s->shape = inner;
        Vec3 centre = Vec3::Scale(c.center, scale);
        float friction = c.sharedMaterial ? std::max(0.0f, c.sharedMaterial->friction) : 0.6f;
        float bounciness = c.sharedMaterial ? std::max(0.0f, c.sharedMaterial->bounciness) : 0.0f;
        Rigidbody* rb = c.isTrigger ? nullptr : FindBody(c);
        if (rb) {
            Body3D* b = rb->body_;
            Transform& bt = rb->transform();
            Quat inv = bt.rotation().Inverse();
            // The centre as seen from the body: with an unrotated body at (10, 0, 0) and the
            // collider's centre at (10, 1, 0) in the world, the child sits at (0, 1, 0).
            Vec3 rel = inv * (c.transform().TransformPoint(c.center) - bt.position());
            Quat relRot = inv * c.transform().rotation();
            (void)centre;
            s->childPose = btTransform(ToBt(relRot), ToBt(rel));
            s->body = b;
            b->shapes.push_back(s);
            b->compoundDirty = true;
            // Bullet keeps friction and restitution per body, so on a body with several colliders
            // the one applied last decides for all of them.
            b->body->setFriction(friction);
            b->body->setRestitution(bounciness);
        } else {
            auto* obj = new btCollisionObject;
            obj->setCollisionShape(inner);
            Transform& t = c.transform();
            s->lastPosition = t.position();
            s->lastRotation = t.rotation();
            obj->setWorldTransform(Pose(t, c.center));
            obj->setUserPointer(s);
            obj->setUserIndex(SHAPE);
            obj->setFriction(friction);
            obj->setRestitution(bounciness);
            // Bullet still produces contacts for such an object, which FindPairs needs, but the
            // solver does not push anything away from it.
            if (c.isTrigger) obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            s->single = obj;
            // The mask lets everything through; LayerFilter decides on pairs, and the queries
            // apply their own layer mask.
            world.addCollisionObject(obj, Group(s->builtLayer), -1);
        }
    }

    // The pose of a collider with no body. A pose that is not finite falls back to the origin, so
    // that no NaN reaches the broadphase.
    static btTransform Pose(Transform& t, Vec3 centre) {
        Quat q = t.rotation();
        Vec3 p = t.TransformPoint(centre);
        if (!Finite(p) || !Finite(q)) return btTransform::getIdentity();
        return btTransform(ToBt(q), ToBt(p));
    }

    // --- joints ---
    void DestroyJoint(Joint3DHandle* j) {
        // Takes down the constraint and keeps the handle. Being dirty, it is built again in a
        // later SyncIn if its component is still enabled and not broken.
        if (j->constraint) {
            world.removeConstraint(j->constraint);
            delete j->constraint;
        }
        j->constraint = nullptr;
        j->a = j->b = nullptr;
        j->dirty = true;
    }

    void BuildJoint(Joint3DHandle* j) {
        Joint& jc = *j->owner;
        auto* own = jc.GetComponent<Rigidbody>();
        // Returning while still dirty means trying again next step, for a body that is not enabled
        // yet.
        if (!own || !own->body_) return;
        // Gives the joint up for good: broken_ makes SyncIn pass it by until the component is
        // enabled again, so the message is logged once.
        auto refuse = [&](const std::string& why) {
            Log::Error(Where(jc) + ": " + why);
            jc.broken_ = true;
            j->dirty = false;
        };
        if (jc.connectedBody.isDangling()) return refuse("its connected body was destroyed; the joint is removed");
        Body3D* other = nullptr;
        if (jc.connectedBody) {
            other = jc.connectedBody->body_;
            // The connected body exists but is disabled; the joint waits for it.
            if (!other) return;
            if (other == own->body_) return refuse("it is connected to its own body; the joint is ignored");
        }
        if (!Finite(jc.anchor) || !Finite(jc.connectedAnchor)) return refuse("an anchor is not finite; the joint is ignored");
        btRigidBody& a = *own->body_->body;
        // Without a connected body the joint holds to Bullet's shared fixed body, whose frame is
        // the world's.
        btRigidBody& b = other ? *other->body : btTypedConstraint::getFixedBody();
        btTypedConstraint* made = nullptr;
        if (auto* h = dynamic_cast<HingeJoint*>(&jc)) {
            Vec3 axis = h->axis.Normalized();
            if (axis.SqrLength() == 0) return refuse("its axis is zero; the joint is ignored");
            // Takes the axis from a's frame into the world and from there into b's. If a is turned
            // 90 degrees about z, its axis (1, 0, 0) is (0, 1, 0) in the world. Against the world
            // the second half drops out.
            btVector3 axisB = other ? b.getWorldTransform().getBasis().transpose() *
                                          (a.getWorldTransform().getBasis() * ToBt(axis))
                                    : a.getWorldTransform().getBasis() * ToBt(axis);
            made = new btHingeConstraint(a, b, ToBt(jc.anchor), ToBt(jc.connectedAnchor), ToBt(axis), axisB);
        } else {
            btTransform fa(btQuaternion::getIdentity(), ToBt(jc.anchor));
            btTransform worldA = a.getWorldTransform() * fa;
            // Works out b's frame from where the bodies are now, so a fixed joint holds them in
            // their present relative pose; connectedAnchor plays no part here.
            btTransform fb = b.getWorldTransform().inverse() * worldA;
            made = new btFixedConstraint(a, b, fa, fb);
        }
        // Bullet's flag says whether to disable collisions between the two bodies, hence the
        // negation.
        world.addConstraint(made, !jc.enableCollision);
        j->constraint = made;
        j->a = own->body_;
        j->b = other;
        j->dirty = false;
    }

    // A static collider moved away from under a sleeping body must not leave it hanging.
    void WakeTouching(const btCollisionObject* moved) {
        // Goes through the manifolds left by the last step. Their contact counts are not looked
        // at, so a body that was merely close is woken too.
        for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* other = m->getBody0() == moved ? m->getBody1()
                                           : m->getBody1() == moved ? m->getBody0()
                                                                    : nullptr;
            if (other) const_cast<btCollisionObject*>(other)->activate(true);
        }
    }

    // --- step ---
    void SyncIn(float dt) {
        // Shapes first, as building them marks compounds dirty; then bodies, which rebuild those
        // compounds and take over poses; joints last, because their constraints are made from the
        // bodies' poses.
        for (auto* s : shapes) {
            Collider& c = *s->owner;
            bool rebuild = s->dirty || s->builtTrigger != c.isTrigger || (!s->body && !s->single);
            // The walk up the parents is made only after some body came or went. A rebuild follows
            // if the nearest body is now another one.
            if (!rebuild && s->bodyVersion != bodyVersion) {
                Rigidbody* rb = c.isTrigger ? nullptr : FindBody(c);
                rebuild = (rb ? rb->body_ : nullptr) != s->body;
                s->bodyVersion = bodyVersion;
                // Refreshed for triggers too: they have no body of their own here, but must not
                // report the body they sit under.
                s->group = GroupOf(c);
            }
            if (!rebuild) rebuild = !(c.transform().lossyScale() == s->builtScale);
            if (!rebuild && (c.gameObject().layer() & 31) != s->builtLayer) rebuild = true;
            if (rebuild) {
                Build(s);
                continue;
            }
            if (c.sharedMaterial.get() != s->builtMaterial) {
                s->builtMaterial = c.sharedMaterial.get();
                // For a collider in a compound the material goes to the whole body.
                btCollisionObject* o = s->single ? s->single : s->body->body;
                o->setFriction(c.sharedMaterial ? std::max(0.0f, c.sharedMaterial->friction) : 0.6f);
                o->setRestitution(c.sharedMaterial ? std::max(0.0f, c.sharedMaterial->bounciness) : 0.0f);
            }
            if (s->single) {
                Transform& t = c.transform();
                Vec3 p = t.position();
                Quat q = t.rotation();
                if (!(p == s->lastPosition) || !(q == s->lastRotation)) {
                    s->lastPosition = p;
                    s->lastRotation = q;
                    if (!Finite(p) || !Finite(q)) {
                        Log::Error(Where(c) + ": position " + Text(p) + " is not finite; the collider stays where it was");
                        continue;
                    }
                    // Called before the collider moves, while the manifolds still describe what
                    // rested on it.
                    if (!c.isTrigger) WakeTouching(s->single);
                    s->single->setWorldTransform(Pose(t, c.center));
                    world.updateSingleAabb(s->single);
                }
            }
        }
        for (auto* b : bodies) {
            if ((b->object->layer() & 31) != b->builtLayer) {
                b->builtLayer = b->object->layer() & 31;
                // Bullet stores the group when a body is added, so a new layer means taking it out
                // and adding it again. The layer is that of the body's object; ray and overlap
                // masks go by the collider's own.
                world.removeRigidBody(b->body);
                world.addRigidBody(b->body, Group(b->builtLayer), -1);
                b->body->activate(true);
            }
            if (b->compoundDirty) RebuildCompound(*b);
            else ApplyBodyFields(*b, false);
            SyncBodyIn(*b, dt);
        }
        for (auto* j : joints) {
            if (j->owner->broken_) continue;
            // Taking the constraint down leaves the joint dirty, so BuildJoint runs next, reports
            // the destroyed body and marks the joint broken.
            if (j->constraint && j->owner->connectedBody.isDangling()) DestroyJoint(j);
            if (j->dirty) BuildJoint(j);
        }
    }

    void SyncBodyIn(Body3D& b, float dt) {
        btRigidBody& body = *b.body;
        // The library's factors scale what forces do; a frozen axis also loses the velocity
        // set on it directly.
        if (!(b.linearFactor == Vec3::One())) body.setLinearVelocity(body.getLinearVelocity() * ToBt(b.linearFactor));
        if (!(b.angularFactor == Vec3::One()))
            body.setAngularVelocity(body.getAngularVelocity() * ToBt(b.angularFactor));
        Transform& t = b.object->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        // WriteOut stores the pose it wrote, so a difference here comes from other code and is
        // treated as a teleport.
        if (!(p == b.lastPosition) || !(q == b.lastRotation)) {
            if (!Finite(p) || !Finite(q)) {
                Log::Error("'" + b.object->name + "': position " + Text(p) + " is not finite; the body keeps its last position");
                WriteOut(b);
            } else {
                btTransform xf(ToBt(q), ToBt(p));
                body.setWorldTransform(xf);
                // Setting both poses keeps a teleported kinematic body from getting a velocity:
                // Bullet derives it from the distance between the two. MovePosition below sets
                // just the first, and so does give one.
                body.setInterpolationWorldTransform(xf);
                body.activate(true);
                b.lastPosition = p;
                b.lastRotation = q;
            }
        }
        // Comes after the teleport, so a move requested in the same step starts from the new
        // place.
        if (b.movePos || b.moveRot) {
            btTransform xf = body.getWorldTransform();
            if (b.kinematic) {
                // The library derives a kinematic body's velocity from where it is told to be.
                if (b.movePos) xf.setOrigin(ToBt(b.moveTarget));
                if (b.moveRot) xf.setRotation(ToBt(b.moveRotation));
                body.setWorldTransform(xf);
            } else {
                // The velocity that covers the distance in one step: from x = 1 to 1.5 with dt
                // 0.02 it is 25 units per second. The body thus moves through the solver and can
                // be stopped by contacts.
                if (b.movePos) body.setLinearVelocity(ToBt((b.moveTarget - FromBt(xf.getOrigin())) / dt));
                if (b.moveRot) {
                    btQuaternion d = ToBt(b.moveRotation) * xf.getRotation().inverse();
                    btVector3 axis = d.getAxis();
                    btScalar angle = d.getAngle();
                    // Takes the short way round: a turn of 270 degrees becomes one of -90.
                    if (angle > SIMD_PI) angle -= SIMD_2_PI;
                    body.setAngularVelocity(axis * (angle / dt));
                }
            }
            body.activate(true);
            // A request lasts for one step; of several made before it, the last one counts.
            b.movePos = b.moveRot = false;
        }
    }

    void WriteOut(Body3D& b) {
        Transform& t = b.object->transform();
        const btTransform& xf = b.body->getWorldTransform();
        t.SetPosition(FromBt(xf.getOrigin()));
        t.SetRotation(FromBt(xf.getRotation()));
        // Read back instead of copied from Bullet, so whatever numbers the transform returns count
        // as unmoved in the next SyncBodyIn.
        b.lastPosition = t.position();
        b.lastRotation = t.rotation();
    }

    void SyncOut() {
        for (auto* b : bodies) {
            btRigidBody& body = *b->body;
            if (b->kinematic) {
                // Kinematic bodies go where their transform says; the transform is not written.
                const btTransform& xf = body.getWorldTransform();
                if (!(FromBt(xf.getOrigin()) == b->lastPosition)) WriteOut(*b);
                continue;
            }
            Vec3 p = FromBt(body.getWorldTransform().getOrigin());
            // Puts the body back to the last pose exchanged and stops it, before the bad numbers
            // can reach the transform or the scene below it.
            if (!Finite(p) || !Finite(FromBt(body.getWorldTransform().getRotation()))) {
                Log::Error("'" + b->object->name + "': the body left the finite world; it is stopped at its last position");
                btTransform xf(ToBt(b->lastRotation), ToBt(b->lastPosition));
                body.setWorldTransform(xf);
                body.setLinearVelocity({0, 0, 0});
                body.setAngularVelocity({0, 0, 0});
                continue;
            }
            // A sleeping body has not moved, so its transform is already right.
            if (!body.isActive()) continue;
            WriteOut(*b);
        }
    }

    // Finds the collider behind a Bullet object. An index that names no child still works on a
    // body with one shape; with several it cannot be told which was meant, and the result is null.
    Shape3D* Resolve(const btCollisionObject* o, int childIndex) {
        if (o->getUserIndex() == SHAPE) return static_cast<Shape3D*>(o->getUserPointer());
        if (o->getUserIndex() != BODY) return nullptr;
        auto* b = static_cast<Body3D*>(o->getUserPointer());
        if (childIndex >= 0 && childIndex < int(b->shapes.size())) return b->shapes[childIndex];
        return b->shapes.size() == 1 ? b->shapes[0] : nullptr;
    }

    Side SideOf(Shape3D* s) {
        Side side;
        side.collider = s->owner;
        side.object = &s->owner->gameObject();
        if (s->body) {
            side.body = s->body->owner;
            side.bodyObject = s->body->object;
            // Read after the library's step, so it is the velocity that the step left. An exit
            // report carries the one saved when the pair began.
            side.velocity = FromBt(s->body->body->getLinearVelocity());
        }
        return side;
    }

    void FindPairs() {
        // The new number marks pairs met in this step; those still carrying an older one at the
        // end have parted.
        ++stepCount;
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int points = m->getNumContacts();
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                // Resolved per point, since one manifold between two compounds can hold contacts
                // of several collider pairs.
                Shape3D* a = Resolve(m->getBody0(), pt.m_index0);
                Shape3D* b = Resolve(m->getBody1(), pt.m_index1);
                if (!a || !b || a == b || a->group == b->group) continue;
                // The smaller key goes first, so a pair is found again whichever way round Bullet
                // lists the two.
                bool swap = Key(a->colliderId) > Key(b->colliderId);
                if (swap) std::swap(a, b);
                PairKey key{Key(a->colliderId), Key(b->colliderId)};
                auto it = pairs.find(key);
                // A known pair is kept by any remaining contact, whatever its distance. At a gap
                // of 0.01 an old pair goes on while a new one would not begin.
                if (it != pairs.end()) {
                    it->second.seen = stepCount;
                    continue;
                }
                if (pt.getDistance() > TOUCH) continue;
                Pair pair;
                pair.trigger = a->builtTrigger || b->builtTrigger;
                pair.a = SideOf(a);
                pair.b = SideOf(b);
                pair.seen = stepCount;
                Report r{pair.trigger ? Kind::triggerEnter : Kind::collisionBegin, pair.a, pair.b, {}};
                if (!pair.trigger) {
                    // The library's normal points from body1 to body0.
                    for (int q = 0; q < points; ++q) {
                        const btManifoldPoint& p = m->getContactPoint(q);
                        Vec3 normal = FromBt(p.m_normalWorldOnB);
                        bool aIsBody0 = Resolve(m->getBody0(), p.m_index0) == a;
                        // For a box `a` resting on a floor `b`, with the box as body0, the normal
                        // (0, 1, 0) becomes (0, -1, 0), pointing from the box to the floor.
                        if (aIsBody0) normal = -normal;
                        r.points.push_back({FromBt(p.getPositionWorldOnB()), normal, float(p.getDistance())});
                    }
                }
                pairs.emplace(key, pair);
                reports.push_back(std::move(r));
            }
        }
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->second.seen != stepCount) {
                reports.push_back({it->second.trigger ? Kind::triggerExit : Kind::collisionEnd, it->second.a,
                                   it->second.b, {}});
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Tells one side of the pair about the other; DeliverReports calls it twice with the sides
    // exchanged.
    static void Deliver(const Report& r, const Side& self, const Side& other, bool flip) {
        std::vector<Ref<GameObject>> receivers{self.object};
        // A script on the body's object also hears of contacts on colliders of child objects. The
        // comparison keeps an object that is both from being told twice.
        if (self.bodyObject && self.bodyObject.Get() != self.object.Get()) receivers.push_back(self.bodyObject);
        if (r.kind == Kind::triggerEnter || r.kind == Kind::triggerExit) {
            Trigger t{other.collider, self.collider, other.object};
            bool enter = r.kind == Kind::triggerEnter;
            DeliverToListeners<CollisionListener>(receivers, [&](CollisionListener& l) {
                if (enter) l.OnTriggerEnter(t);
                else l.OnTriggerExit(t);
            });
            return;
        }
        Collision c;
        c.collider = other.collider;
        c.otherCollider = self.collider;
        c.rigidbody = other.body;
        c.gameObject = other.object;
        c.relativeVelocity = other.velocity - self.velocity;
        for (auto p : r.points) {
            // Stored normals point from a to b. They are flipped when a is the receiver, so each
            // side gets normals that point towards itself.
            if (flip) p.normal = -p.normal;
            c.contacts.push_back(p);
        }
        bool begin = r.kind == Kind::collisionBegin;
        DeliverToListeners<CollisionListener>(receivers, [&](CollisionListener& l) {
            if (begin) l.OnCollisionEnter(c);
            else l.OnCollisionExit(c);
        });
    }

    // Bullet asks the filter when a pair first overlaps and then keeps the pair, so a changed
    // layer matrix would not affect those already close. Removing and adding drops the old pairs.
    void ReAddAll() {
        for (auto* s : shapes) {
            if (s->single) {
                world.removeCollisionObject(s->single);
                world.addCollisionObject(s->single, Group(s->builtLayer), -1);
            }
        }
        for (auto* b : bodies) {
            world.removeRigidBody(b->body);
            world.addRigidBody(b->body, Group(b->builtLayer), -1);
            b->body->activate(true);
        }
    }
};

// The handler captures this object and is therefore removed in the destructor, before impl_ is
// freed.
PhysicsWorld3D::PhysicsWorld3D(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
    handlerId_ = world.AddPhaseHandler(FramePhase::fixedUpdate, [this] { Step(world_.time().fixedDeltaTime); });
}
PhysicsWorld3D::~PhysicsWorld3D() { world_.RemovePhaseHandler(handlerId_); }

Vec3 PhysicsWorld3D::gravity() const { return FromBt(impl_->world.getGravity()); }
void PhysicsWorld3D::SetGravity(Vec3 g) {
    if (!Finite(g)) {
        Log::Error("3D gravity " + Text(g) + " is not finite; it stays " + Text(gravity()));
        return;
    }
    impl_->world.setGravity(ToBt(g));
    // Bullet's setGravity hands the plain value to active bodies, so each body's scale and
    // useGravity have to be applied again.
    for (auto* b : impl_->bodies) impl_->ApplyBodyFields(*b, true);
}

void PhysicsWorld3D::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!impl_->layers.SetIgnored(a, b, ignore)) return;
    impl_->ReAddAll();
}
bool PhysicsWorld3D::GetIgnoreLayerCollision(int a, int b) const {
    return impl_->layers.Ignored(a, b);
}

// The negated test also turns away a NaN step. Callbacks come last, when transforms and pairs are
// up to date, so they may change the scene without disturbing the step.
void PhysicsWorld3D::Step(float dt) {
    if (!(dt > 0)) return;
    impl_->SyncIn(dt);
    StepLibraryOnly(dt);
    impl_->SyncOut();
    impl_->FindPairs();
    DeliverReports();
}

// With 0 as the substep limit Bullet takes one step of exactly dt, with no splitting and no
// interpolation.
void PhysicsWorld3D::StepLibraryOnly(float dt) { impl_->world.stepSimulation(dt, 0); }

void PhysicsWorld3D::DeliverReports() {
    std::vector<Impl::Report> batch;
    // Swapped out because a callback may disable a collider, which adds exit reports to
    // impl_->reports; growing the list in mid-loop would break the iteration. Those reports go out
    // after the next step.
    batch.swap(impl_->reports);
    for (const auto& r : batch) {
        Impl::Deliver(r, r.a, r.b, true);
        Impl::Deliver(r, r.b, r.a, false);
    }
}

size_t PhysicsWorld3D::BodyCount() const { return impl_->bodies.size(); }

namespace {
// Collects the hits along a ray instead of the nearest one. `from` and `to` must be the ends given
// to rayTest, as hit points are interpolated between them.
struct RayAll final : btCollisionWorld::RayResultCallback {
    PhysicsWorld3D::Impl* impl;
    uint32_t mask;
    btVector3 from, to;
    std::vector<RaycastHit> hits;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet puts the child's index in m_triangleIndex; without shape info -1
        // leaves the choice to Resolve.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Shape3D* s = impl->Resolve(r.m_collisionObject, child);
        // Bit n of the mask admits layer n: mask 4 accepts layer 2. Triggers are not left out.
        if (!s || !s->owner || !((mask >> s->builtLayer) & 1u)) return m_closestHitFraction;
        RaycastHit h;
        h.collider = s->owner;
        btVector3 p = from.lerp(to, r.m_hitFraction);
        h.point = FromBt(p);
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        h.normal = FromBt(n);
        h.distance = float((p - from).length());
        hits.push_back(h);
        return m_closestHitFraction;  // keep looking
    }
};

// Gathers the colliders that a probe shape overlaps, each once, though Bullet may report several
// points for it.
struct ContactCollector final : btCollisionWorld::ContactResultCallback {
    PhysicsWorld3D::Impl* impl;
    const btCollisionObject* query;
    uint32_t mask;
    std::vector<Collider*> found;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet also reports points that are close but still apart; those have a positive
        // distance.
        if (cp.getDistance() > 0) return 0;
        // The probe can come as either of the two objects, and the child index must be taken from
        // the other one.
        bool zeroIsQuery = w0->getCollisionObject() == query;
        const btCollisionObject* other = zeroIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
        Shape3D* s = impl->Resolve(other, zeroIsQuery ? i1 : i0);
        if (!s || !s->owner || !((mask >> s->builtLayer) & 1u)) return 0;
        if (std::find(found.begin(), found.end(), s->owner) == found.end()) found.push_back(s->owner);
        return 0;
    }
};

// The probe is not added to the world; contactTest checks it once against what is there.
std::vector<Collider*> Overlap(PhysicsWorld3D::Impl& impl, btCollisionShape& shape, const btTransform& xf, uint32_t mask) {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(xf);
    ContactCollector cc;
    cc.impl = &impl;
    cc.query = &probe;
    cc.mask = mask;
    impl.world.contactTest(&probe, cc);
    return cc.found;
}
}  // namespace

std::vector<RaycastHit> PhysicsWorld3D::RaycastAll(Vec3 origin, Vec3 direction, float distance, uint32_t mask) const {
    Vec3 dir = direction.Normalized();
    // The length test comes after normalizing, so a zero direction is caught as well. An infinite
    // distance is refused, not shortened.
    if (!Finite(origin) || !Finite(direction) || !std::isfinite(distance) || dir.SqrLength() == 0 || !(distance > 0)) {
        Log::Warning("Raycast from " + Text(origin) + " along " + Text(direction) + " is not a finite ray; it hits nothing");
        return {};
    }
    // Keeps very long rays within a range that floats can handle: 5e7 becomes 1e6.
    distance = std::min(distance, 1e6f);
    RayAll cb;
    cb.impl = impl_.get();
    cb.mask = mask;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + dir * distance);
    impl_->world.rayTest(cb.from, cb.to, cb);
    // Bullet reports hits in no useful order, and Raycast takes the first as the nearest.
    std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    return cb.hits;
}

RaycastHit PhysicsWorld3D::Raycast(Vec3 origin, Vec3 direction, float distance, uint32_t mask) const {
    auto all = RaycastAll(origin, direction, distance, mask);
    return all.empty() ? RaycastHit{} : all.front();
}

// A radius or centre that cannot be used gives an empty result without a message.
std::vector<Collider*> PhysicsWorld3D::OverlapSphere(Vec3 centre, float radius, uint32_t mask) const {
    if (!Finite(centre) || !std::isfinite(radius) || !(radius > 0)) return {};
    btSphereShape sphere(radius);
    return Overlap(*impl_, sphere, btTransform(btQuaternion::getIdentity(), ToBt(centre)), mask);
}

// `half` holds half extents, each of which must be above zero.
std::vector<Collider*> PhysicsWorld3D::OverlapBox(Vec3 centre, Vec3 half, Quat rotation, uint32_t mask) const {
    if (!Finite(centre) || !Finite(half) || !Finite(rotation) || !(half.x > 0 && half.y > 0 && half.z > 0)) return {};
    btBoxShape box(ToBt(half));
    return Overlap(*impl_, box, btTransform(ToBt(rotation.Normalized()), ToBt(centre)), mask);
}

// ---- bodies -----------------------------------------------------------------------------------

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

// The body exists from here on, but its colliders join it in the next step.
void Rigidbody::OnEnable() { body_ = world().Subsystem<PhysicsWorld3D>().impl_->MakeBody(*this); }

void Rigidbody::OnDisable() {
    if (!body_) return;
    // Saved while the body still exists, so that MakeBody can give the same motion back on
    // enabling. If the physics world went first, body_ is already null and nothing is saved.
    pendingVelocity_ = velocity();
    pendingAngularVelocity_ = angularVelocity();
    if (auto* pw = world().FindSubsystem<PhysicsWorld3D>()) pw->impl_->DestroyBody(body_);
    body_ = nullptr;
}

Vec3 Rigidbody::velocity() const { return body_ ? FromBt(body_->body->getLinearVelocity()) : pendingVelocity_; }
void Rigidbody::SetVelocity(Vec3 v) {
    if (!Finite(v)) {
        Log::Error(Where(*this) + ": velocity " + Text(v) + " is not finite; it is ignored");
        return;
    }
    if (!body_) {
        // Kept for the body that OnEnable will make.
        pendingVelocity_ = v;
        return;
    }
    body_->body->setLinearVelocity(ToBt(v));
    // Bullet does not move a sleeping body, so it has to be woken for the new velocity to show.
    body_->body->activate(true);
}
// Degrees per second outside, radians per second in Bullet; the pending value is in degrees too
// and needs no conversion.
Vec3 Rigidbody::angularVelocity() const {
    return body_ ? FromBt(body_->body->getAngularVelocity()) * RAD2DEG : pendingAngularVelocity_;
}
void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (!Finite(w)) {
        Log::Error(Where(*this) + ": angular velocity " + Text(w) + " is not finite; it is ignored");
        return;
    }
    if (!body_) {
        pendingAngularVelocity_ = w;
        return;
    }
    body_->body->setAngularVelocity(ToBt(w * DEG2RAD));
    body_->body->activate(true);
}
// The pose in the physics world, which can differ from the transform's when that was changed since
// the last step.
Vec3 Rigidbody::position() const {
    return body_ ? FromBt(body_->body->getWorldTransform().getOrigin()) : transform().position();
}
Quat Rigidbody::rotation() const {
    return body_ ? FromBt(body_->body->getWorldTransform().getRotation()) : transform().rotation();
}

namespace {
bool Check(const Rigidbody& rb, Vec3 v, const char* what) {
    if (Finite(v)) return true;
    Log::Error(Where(rb) + ": " + what + " " + Text(v) + " is not finite; it is ignored");
    return false;
}
}  // namespace

// Adds to what Bullet gathers for the coming step and clears after it, so a lasting push needs a
// call per step. Without a body the force is dropped, unlike a velocity.
void Rigidbody::AddForce(Vec3 f) {
    if (!body_ || !Check(*this, f, "force")) return;
    body_->body->applyCentralForce(ToBt(f));
    body_->body->activate(true);
}
void Rigidbody::AddImpulse(Vec3 i) {
    if (!body_ || !Check(*this, i, "impulse")) return;
    body_->body->applyCentralImpulse(ToBt(i));
    body_->body->activate(true);
}
void Rigidbody::AddTorque(Vec3 t) {
    if (!body_ || !Check(*this, t, "torque")) return;
    body_->body->applyTorque(ToBt(t));
    body_->body->activate(true);
}
void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 p) {
    if (!body_ || !Check(*this, f, "force") || !Check(*this, p, "point")) return;
    // Bullet wants the lever arm from the body's origin: a point at (1, 2, 0) on a body at (1, 0,
    // 0) gives (0, 2, 0).
    body_->body->applyForce(ToBt(f), ToBt(p - position()));
    body_->body->activate(true);
}
// Just records the target; SyncBodyIn carries it out at the start of the next step.
void Rigidbody::MovePosition(Vec3 p) {
    if (!body_ || !Check(*this, p, "position")) return;
    body_->movePos = true;
    body_->moveTarget = p;
}
void Rigidbody::MoveRotation(Quat q) {
    if (!body_ || !Finite(q)) return;
    body_->moveRot = true;
    body_->moveRotation = q.Normalized();
}
bool Rigidbody::isSleeping() const { return body_ && body_->body->getActivationState() == ISLAND_SLEEPING; }
// Kinematic bodies are left out, because ApplyBodyFields keeps them from deactivating.
void Rigidbody::Sleep() {
    if (body_ && !body_->kinematic) body_->body->forceActivationState(ISLAND_SLEEPING);
}
void Rigidbody::WakeUp() {
    if (body_) body_->body->activate(true);
}

// ---- colliders --------------------------------------------------------------------------------

Collider::~Collider() = default;

// Registers a dirty handle and nothing more. The shape is made in the next SyncIn, so until then
// hasShape is false and queries do not find the collider.
void Collider::OnEnable() {
    auto& pw = world().Subsystem<PhysicsWorld3D>();
    shape_ = new Shape3D;
    shape_->owner = this;
    shape_->colliderId = Id();
    pw.impl_->shapes.push_back(shape_);
}

void Collider::OnDisable() {
    if (!shape_) return;
    if (auto* pw = world().FindSubsystem<PhysicsWorld3D>()) {
        auto& impl = *pw->impl_;
        // Ends the collider's pairs, so those it was touching still get their exit with the next
        // delivery.
        impl.DetachShape(shape_);
        impl.shapes.erase(std::find(impl.shapes.begin(), impl.shapes.end(), shape_));
    }
    delete shape_;
    shape_ = nullptr;
}

// Null for a trigger even when it sits under a body, as Build gives triggers no body.
Rigidbody* Collider::attachedRigidbody() const { return shape_ && shape_->body ? shape_->body->owner : nullptr; }
bool Collider::hasShape() const { return shape_ && shape_->shape; }
void Collider::Refresh() {
    // For changes that SyncIn does not look for, such as a new centre or a collider moved within
    // its body.
    if (shape_) shape_->dirty = true;
}

namespace {
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

// The scale's sign is dropped, so mirrored objects work: size (2, 1, 1) at scale (-3, 1, 1) gives
// half extents (3, 0.5, 0.5). A negative size is refused, and negated comparisons catch NaN.
bool BoxCollider::Describe(Vec3 scale, ShapeSize& out, std::string& error) const {
    Vec3 h = Vec3::Scale(Abs(size), Abs(scale)) * 0.5f;
    if (!(size.x > 0 && size.y > 0 && size.z > 0) || !(h.x > 1e-4f && h.y > 1e-4f && h.z > 1e-4f) || !Finite(h)) {
        error = "size " + Text(size) + " at scale " + Text(scale) + " is not a positive size";
        return false;
    }
    out.kind = ShapeSize::box;
    out.halfExtents = h;
    return true;
}

bool SphereCollider::Describe(Vec3 scale, ShapeSize& out, std::string& error) const {
    Vec3 s = Abs(scale);
    // A sphere cannot be stretched, so the largest axis counts: radius 0.5 at scale (1, 3, 2)
    // becomes 1.5.
    float r = radius * std::max({s.x, s.y, s.z});
    if (!(radius > 0) || !(r > 1e-4f) || !std::isfinite(r)) {
        error = "radius " + std::to_string(radius) + " is not a positive size";
        return false;
    }
    out.kind = ShapeSize::sphere;
    out.radius = r;
    return true;
}

bool CapsuleCollider::Describe(Vec3 scale, ShapeSize& out, std::string& error) const {
    if (direction < 0 || direction > 2) {
        error = "direction " + std::to_string(direction) + " is not 0 (x), 1 (y) or 2 (z)";
        return false;
    }
    Vec3 s = Abs(scale);
    float along = direction == 0 ? s.x : direction == 1 ? s.y : s.z;
    // The larger of the two axes across the capsule scales its radius, while `height` follows the
    // axis along it.
    float across = direction == 0 ? std::max(s.y, s.z) : direction == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    float r = radius * across;
    float h = height * along;
    if (!(radius > 0) || !(height > 0) || !(r > 1e-4f) || !std::isfinite(r) || !std::isfinite(h)) {
        error = "radius " + std::to_string(radius) + " and height " + std::to_string(height) + " are not positive sizes";
        return false;
    }
    out.kind = ShapeSize::capsule;
    out.radius = r;
    // The full height less both caps. Upright at scale (2, 3, 1), radius 0.5 and height 2 become r
    // = 1 and h = 6, leaving 4. A capsule shorter than its caps ends up as a sphere.
    out.height = std::max(0.0f, h - 2 * r);
    out.axis = direction;
    return true;
}

// ---- joints -----------------------------------------------------------------------------------

Joint::~Joint() = default;

void Joint::OnEnable() {
    auto& pw = world().Subsystem<PhysicsWorld3D>();
    joint_ = new Joint3DHandle;
    joint_->owner = this;
    // Enabling again gives a refused joint a new try in the next SyncIn.
    broken_ = false;
    pw.impl_->joints.push_back(joint_);
}

void Joint::OnDisable() {
    if (!joint_) return;
    if (auto* pw = world().FindSubsystem<PhysicsWorld3D>()) {
        auto& impl = *pw->impl_;
        // The constraint has to leave the world before the handle that knows it is freed.
        impl.DestroyJoint(joint_);
        impl.joints.erase(std::find(impl.joints.begin(), impl.joints.end(), joint_));
    }
    delete joint_;
    joint_ = nullptr;
}

// ---- material and shorthands ------------------------------------------------------------------

std::shared_ptr<PhysicsMaterial> PhysicsMaterial::Load(const std::string& path, std::string& error) {
    auto m = std::make_shared<PhysicsMaterial>();
    m->name = path;
    // Values are not range-checked here; negative ones count as 0 where colliders apply them. A
    // failed read returns null.
    if (!ReadNumberAsset(path, {{"friction", &m->friction}, {"bounciness", &m->bounciness}}, error)) return nullptr;
    return m;
}

namespace Physics3D {
namespace {
// The shorthands below need a current world, as the pointer is used without a check.
PhysicsWorld3D& Current() { return World::Current()->Subsystem<PhysicsWorld3D>(); }
}  // namespace
Vec3 gravity() { return Current().gravity(); }
void SetGravity(Vec3 g) { Current().SetGravity(g); }
void IgnoreLayerCollision(int a, int b, bool ignore) { Current().IgnoreLayerCollision(a, b, ignore); }
RaycastHit Raycast(Vec3 o, Vec3 d, float distance, uint32_t mask) { return Current().Raycast(o, d, distance, mask); }
std::vector<Collider*> OverlapSphere(Vec3 c, float r, uint32_t mask) { return Current().OverlapSphere(c, r, mask); }
}  // namespace Physics3D

}  // namespace Engine
