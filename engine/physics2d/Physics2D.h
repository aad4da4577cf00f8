#pragma once
// 2D physics: rigid bodies, colliders, triggers, joints, queries and contact reports, run by
// the World's fixed step. The physics library stays behind this header.
//
// Rules
// - Stepping. Every fixed step of the World (fixedDeltaTime, 0.02 s by default) runs, in this
//   order: every FixedUpdate (the per-physics-step callback of components), then the physics
//   handler: (1) sync in: pending collider and body changes are applied, a transform moved
//   since the last step teleports its body (any body type), (2) one physics step, (3) sync
//   out: bodies write their pose back to their transforms (z and the x/y rotation are kept),
//   (4) contact reports are delivered. Nothing is delivered from inside the step.
// - Delivery. Reports go to every enabled CollisionListener2D component of the collider's own
//   object, and of the body's object when the collider sits on a child of its body, in the
//   order the contacts began or ended. Both parties of a pair hear of it. Begin and end are
//   reported once per pair of colliders, however many shapes or edge segments of them touch.
//   A pair with a trigger in it reports trigger enter/leave, otherwise collision begin/end.
// - Leaving. A collider that is disabled, destroyed, loses its body, has its trigger flag,
//   shape or layer changed while touching reports the end of each of its pairs; these reports
//   are delivered after the next step, like the others. A report may therefore name a
//   collider or object that no longer exists: its Ref reads empty but keeps its id.
// - Bodies. A collider without a Rigidbody2D on its object or a parent is static. A collider
//   on a child of a body is fixed to it at the child's pose when the collider is (re)built.
//   The body's mass is `mass` whatever its shapes; shapes set the centre and inertia.
// - Layers. Two colliders interact only when the collision matrix lets their objects' layers
//   meet (Physics2D::IgnoreLayerCollision); queries take a layer mask (bit 1 << layer).
// - Bad input never reaches the library: a non-finite position, rotation, velocity, force or
//   point is refused with one log line and the body keeps its last good state; a collider of
//   zero or negative size or an edge collider with fewer than 2 points builds no shape (one log
//   line) until it is fixed; a joint whose connected body is destroyed breaks with a log line.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace Engine {

class Collider2D;
class Rigidbody2D;
class Joint2D;

namespace detail {
struct Body2D;
struct Shape2D;
struct Joint2DHandle;
}  // namespace detail

enum class RigidbodyType2D { dynamic = 0, kinematic = 1, static_ = 2 };

// Friction and bounciness of a collider's surface; an asset shared by colliders.
struct PhysicsMaterial2D {
    std::string name;
    float friction = 0.4f;
    float bounciness = 0.0f;
    static std::shared_ptr<PhysicsMaterial2D> Load(const std::string& contentPath, std::string& error);
};

struct ContactPoint2D {
    Vec2 point;
    Vec2 normal;  // points from the other collider towards the receiver's collider
    float separation = 0;
};

// A collision as its receiver sees it. Copies are independent; store them freely.
struct Collision2D {
    Ref<Collider2D> collider;       // the other party
    Ref<Collider2D> otherCollider;  // the receiver's own collider
    Ref<Rigidbody2D> rigidbody;     // the other party's body, empty for a static collider
    Ref<GameObject> gameObject;     // the other party's object
    std::vector<ContactPoint2D> contacts;  // at the moment the contact began; empty at the end
    Vec2 relativeVelocity;
};

// A trigger contact as its receiver sees it.
struct Trigger2D {
    Ref<Collider2D> collider;       // the other party
    Ref<Collider2D> otherCollider;  // the receiver's own collider
    Ref<GameObject> gameObject;     // the other party's object
};

// Components that want contact reports inherit this beside Component.
class CollisionListener2D {
public:
    virtual ~CollisionListener2D() = default;
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(const Trigger2D&) {}
    virtual void OnTriggerExit2D(const Trigger2D&) {}
};

struct RaycastHit2D {
    Ref<Collider2D> collider;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
    float fraction = 0;
    explicit operator bool() const { return static_cast<bool>(collider); }
};

// The fields are read again before every step, so scenes and code may set them directly;
// the operations act at once.
class Rigidbody2D : public Component {
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType = RigidbodyType2D::dynamic;
    float mass = 1.0f;
    float gravityScale = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool freezePositionX = false;
    bool freezePositionY = false;
    bool freezeRotation = false;
    bool allowSleep = true;
    bool startAwake = true;

    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    Vec2 position() const;
    float rotation() const;  // degrees
    void AddForce(Vec2 force);    // over the next step
    void AddImpulse(Vec2 impulse);
    void AddTorque(float torque);
    void AddForceAtPosition(Vec2 force, Vec2 worldPoint);
    // Moves through the next step with the velocity that reaches the pose (kinematic bodies
    // push what they meet this way); setting the transform teleports instead.
    void MovePosition(Vec2 worldPosition);
    void MoveRotation(float degrees);
    bool isSleeping() const;
    void Sleep();
    void WakeUp();
    bool isSimulated() const { return body_ != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld2D;
    friend struct detail::Body2D;
    detail::Body2D* body_ = nullptr;
    Vec2 pendingVelocity_;
    float pendingAngularVelocity_ = 0;
};

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool isTrigger = false;
    Vec2 offset;
    std::shared_ptr<PhysicsMaterial2D> sharedMaterial;

    // The body the collider is fixed to (its own object's or a parent's), or null when static.
    Rigidbody2D* attachedRigidbody() const;
    // True once a shape is built (false after bad sizes, or while disabled).
    bool hasShape() const;
    bool OverlapPoint(Vec2 worldPoint) const;
    // Rebuilds the shape before the next step (after changing a size or the points).
    void Refresh();

protected:
    Collider2D() = default;
    void OnEnable() override;
    void OnDisable() override;

    // Convex pieces in the collider's local frame (scaled, without offset), or an error text.
    struct Piece {
        enum Kind { polygon, circle, segment } kind = polygon;
        std::vector<Vec2> points;  // polygon: convex, counter-clockwise; segment: 2 points
        Vec2 centre;
        float radius = 0;
    };
    virtual bool BuildPieces(Vec2 scale, std::vector<Piece>& out, std::string& error) const = 0;

private:
    friend class PhysicsWorld2D;
    friend struct detail::Shape2D;
    detail::Shape2D* shape_ = nullptr;
};

class BoxCollider2D final : public Collider2D {
public:
    Vec2 size{1, 1};
    float edgeRadius = 0;

protected:
    bool BuildPieces(Vec2 scale, std::vector<Piece>& out, std::string& error) const override;
};

class CircleCollider2D final : public Collider2D {
public:
    float radius = 0.5f;

protected:
    bool BuildPieces(Vec2 scale, std::vector<Piece>& out, std::string& error) const override;
};

enum class CapsuleDirection2D { vertical = 0, horizontal = 1 };

class CapsuleCollider2D final : public Collider2D {
public:
    Vec2 size{0.5f, 1.0f};
    CapsuleDirection2D direction = CapsuleDirection2D::vertical;

protected:
    bool BuildPieces(Vec2 scale, std::vector<Piece>& out, std::string& error) const override;
};

// Any simple polygon; concave ones are split into triangles.
class PolygonCollider2D final : public Collider2D {
public:
    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

protected:
    bool BuildPieces(Vec2 scale, std::vector<Piece>& out, std::string& error) const override;
};

// An open chain of two-sided segments.
class EdgeCollider2D final : public Collider2D {
public:
    std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
    // Replaces the points; fewer than 2 (or a non-finite one) is refused with a log line and
    // the old points stay. Returns whether the points were taken.
    bool SetPoints(const std::vector<Vec2>& newPoints);
    int pointCount() const { return static_cast<int>(points.size()); }

protected:
    bool BuildPieces(Vec2 scale, std::vector<Piece>& out, std::string& error) const override;
};

// Joints tie the body of their own object to `connectedBody` (or to the world when empty).
class Joint2D : public Component {
public:
    ~Joint2D() override;
    Ref<Rigidbody2D> connectedBody;
    bool enableCollision = false;
    Vec2 anchor;           // in the own body's local frame
    Vec2 connectedAnchor;  // in the connected body's frame (world when there is none)
    bool isBroken() const { return broken_; }

protected:
    Joint2D() = default;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld2D;
    friend struct detail::Joint2DHandle;
    detail::Joint2DHandle* joint_ = nullptr;
    bool broken_ = false;
};

// Keeps the two anchors at `distance` (negative: the distance when the joint is made).
class DistanceJoint2D final : public Joint2D {
public:
    float distance = -1.0f;
};

// Lets the bodies turn about the shared anchor; optional motor.
class HingeJoint2D final : public Joint2D {
public:
    bool useMotor = false;
    float motorSpeed = 0;  // degrees per second
    float maxMotorTorque = 1000;
};

// Holds the bodies at their relative pose.
class FixedJoint2D final : public Joint2D {};

// The 2D physics of a World. Created the first time a body or collider is enabled.
class PhysicsWorld2D final : public WorldSubsystem {
public:
    explicit PhysicsWorld2D(World& world);
    ~PhysicsWorld2D() override;

    Vec2 gravity() const;
    void SetGravity(Vec2 g);
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) const;
    std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                         uint32_t layerMask) const;
    std::vector<Collider2D*> OverlapPoint(Vec2 point, uint32_t layerMask) const;
    std::vector<Collider2D*> OverlapCircle(Vec2 centre, float radius, uint32_t layerMask) const;
    std::vector<Collider2D*> OverlapBox(Vec2 centre, Vec2 size, float angleDegrees,
                                        uint32_t layerMask) const;

    // The handler work of one fixed step (sync in, step, sync out, delivery). The World calls
    // it; benchmarks call the parts separately.
    void Step(float dt);
    void StepLibraryOnly(float dt);  // the bare library step, for comparison
    void DeliverReports();
    size_t BodyCount() const;
    size_t PendingReportCount() const;

    struct Impl;

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    friend class Joint2D;
    friend class EdgeCollider2D;
    World& world_;
    std::unique_ptr<Impl> impl_;
    int handlerId_ = 0;
};

// Shorthands on the current World's 2D physics.
namespace Physics2D {
constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;
Vec2 gravity();
void SetGravity(Vec2 g);
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = 1e6f, uint32_t layerMask = ALL_LAYERS);
std::vector<Collider2D*> OverlapPoint(Vec2 point, uint32_t layerMask = ALL_LAYERS);
std::vector<Collider2D*> OverlapCircle(Vec2 centre, float radius, uint32_t layerMask = ALL_LAYERS);
std::vector<Collider2D*> OverlapBox(Vec2 centre, Vec2 size, float angleDegrees = 0,
                                    uint32_t layerMask = ALL_LAYERS);
}  // namespace Physics2D

}  // namespace Engine
