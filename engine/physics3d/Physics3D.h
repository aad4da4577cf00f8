#pragma once
// 3D physics: rigid bodies, colliders, triggers, joints, queries and contact reports, run by
// the World's fixed step. The physics library stays behind this header.
//
// Rules (the same as for 2D physics, engine/physics2d/Physics2D.h, except where said)
// - Stepping. Every fixed step of the World runs every FixedUpdate, then the physics handler:
//   sync in (pending changes, transforms moved since the last step teleport their bodies),
//   one physics step, sync out (bodies write their pose to their transforms), delivery of the
//   contact reports. Nothing is delivered from inside the step.
// - Delivery. Reports go to the CollisionListener components of the collider's object and,
//   when the collider sits on a child of its body, of the body's object. Begin and end are
//   reported once per pair of colliders; a pair with a trigger reports trigger enter/leave.
//   A pair begins in the step its shapes first touch and ends in the step they no longer do.
// - Leaving. A collider disabled, destroyed, detached from its body, or whose trigger flag,
//   size or layer changes while touching reports the end of each of its pairs after the next
//   step; the Refs in such a report may read empty but keep their ids.
// - Bodies. Solid colliders on a Rigidbody's object or its children make one body; their poses
//   relative to the body are taken when the collider is (re)built. A collider without a body
//   is static; moving it (by its transform) wakes the bodies resting on it. A trigger is a
//   shape of its own that follows its transform before every step (on a moving body it
//   therefore trails the body by one step). Static and kinematic shapes
//   never report contacts with each other; a trigger meets only dynamic bodies.
// - Layers. The collision matrix (Physics3D::IgnoreLayerCollision) decides which layers meet;
//   queries take a layer mask and also see triggers.
// - Bad input never reaches the library: non-finite poses, velocities, forces and points are
//   refused with one log line and the body keeps its last good state; a collider of zero or
//   negative size builds no shape (one log line) until fixed; a joint whose connected body is
//   destroyed breaks with a log line.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace Engine {

class Collider;
class Rigidbody;

namespace detail {
struct Body3D;
struct Shape3D;
struct Joint3DHandle;
}  // namespace detail

struct PhysicsMaterial {
    std::string name;
    float friction = 0.6f;
    float bounciness = 0.0f;
    static std::shared_ptr<PhysicsMaterial> Load(const std::string& contentPath, std::string& error);
};

struct ContactPoint {
    Vec3 point;
    Vec3 normal;  // from the other collider towards the receiver's collider
    float separation = 0;
};

struct Collision {
    Ref<Collider> collider;       // the other party
    Ref<Collider> otherCollider;  // the receiver's own collider
    Ref<Rigidbody> rigidbody;     // the other party's body, empty for a static collider
    Ref<GameObject> gameObject;   // the other party's object
    std::vector<ContactPoint> contacts;  // when the contact began; empty at the end
    Vec3 relativeVelocity;
};

struct Trigger {
    Ref<Collider> collider;       // the other party
    Ref<Collider> otherCollider;  // the receiver's own collider
    Ref<GameObject> gameObject;   // the other party's object
};

class CollisionListener {
public:
    virtual ~CollisionListener() = default;
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(const Trigger&) {}
    virtual void OnTriggerExit(const Trigger&) {}
};

struct RaycastHit {
    Ref<Collider> collider;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    explicit operator bool() const { return static_cast<bool>(collider); }
};

// Fields are read again before every step; the operations act at once.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    float gravityScale = 1.0f;
    bool isKinematic = false;
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    bool allowSleep = true;

    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // degrees per second about each axis
    void SetAngularVelocity(Vec3 degreesPerSecond);
    Vec3 position() const;
    Quat rotation() const;
    void AddForce(Vec3 force);
    void AddImpulse(Vec3 impulse);
    void AddTorque(Vec3 torque);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint);
    // Moves through the next step (a kinematic body pushes what it meets); setting the
    // transform teleports instead.
    void MovePosition(Vec3 worldPosition);
    void MoveRotation(Quat rotation);
    bool isSleeping() const;
    void Sleep();
    void WakeUp();
    bool isSimulated() const { return body_ != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld3D;
    friend struct detail::Body3D;
    detail::Body3D* body_ = nullptr;
    Vec3 pendingVelocity_, pendingAngularVelocity_;
};

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center;
    std::shared_ptr<PhysicsMaterial> sharedMaterial;

    Rigidbody* attachedRigidbody() const;
    bool hasShape() const;
    // Rebuilds the shape before the next step (after changing a size).
    void Refresh();

protected:
    Collider() = default;
    void OnEnable() override;
    void OnDisable() override;

    // The scaled size of one primitive, which the library shape is built from.
    struct ShapeSize {
        enum Kind { box, sphere, capsule } kind = box;
        Vec3 halfExtents;      // box
        float radius = 0;      // sphere, capsule
        float height = 0;      // capsule: between the cap centres
        int axis = 1;          // capsule: 0 x, 1 y, 2 z
    };
    virtual bool Describe(Vec3 scale, ShapeSize& out, std::string& error) const = 0;

private:
    friend class PhysicsWorld3D;
    friend struct detail::Shape3D;
    detail::Shape3D* shape_ = nullptr;
};

class BoxCollider final : public Collider {
public:
    Vec3 size{1, 1, 1};

protected:
    bool Describe(Vec3 scale, ShapeSize& out, std::string& error) const override;
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;

protected:
    bool Describe(Vec3 scale, ShapeSize& out, std::string& error) const override;
};

class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // 0 x, 1 y, 2 z

protected:
    bool Describe(Vec3 scale, ShapeSize& out, std::string& error) const override;
};

// Ties the body of its own object to `connectedBody` (or to the world when empty).
class Joint : public Component {
public:
    ~Joint() override;
    Ref<Rigidbody> connectedBody;
    bool enableCollision = false;
    Vec3 anchor;           // in the own body's local frame
    Vec3 connectedAnchor;  // in the connected body's frame (world when there is none)
    bool isBroken() const { return broken_; }

protected:
    Joint() = default;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld3D;
    friend struct detail::Joint3DHandle;
    detail::Joint3DHandle* joint_ = nullptr;
    bool broken_ = false;
};

// Lets the bodies turn freely about the shared anchor.
class HingeJoint final : public Joint {
public:
    Vec3 axis{0, 0, 1};  // in the own body's frame
};

// Holds the bodies at their relative pose.
class FixedJoint final : public Joint {};

class PhysicsWorld3D final : public WorldSubsystem {
public:
    explicit PhysicsWorld3D(World& world);
    ~PhysicsWorld3D() override;

    Vec3 gravity() const;
    void SetGravity(Vec3 g);
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    RaycastHit Raycast(Vec3 origin, Vec3 direction, float distance, uint32_t layerMask) const;
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float distance, uint32_t layerMask) const;
    std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, uint32_t layerMask) const;
    std::vector<Collider*> OverlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation, uint32_t layerMask) const;

    void Step(float dt);
    void StepLibraryOnly(float dt);
    void DeliverReports();
    size_t BodyCount() const;

    struct Impl;

private:
    friend class Rigidbody;
    friend class Collider;
    friend class Joint;
    World& world_;
    std::unique_ptr<Impl> impl_;
    int handlerId_ = 0;
};

namespace Physics3D {
constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;
Vec3 gravity();
void SetGravity(Vec3 g);
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
RaycastHit Raycast(Vec3 origin, Vec3 direction, float distance = 1e6f, uint32_t layerMask = ALL_LAYERS);
std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, uint32_t layerMask = ALL_LAYERS);
}  // namespace Physics3D

}  // namespace Engine
