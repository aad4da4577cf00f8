// Scene-file names of the 3D physics components and their asset.
#include "engine/physics3d/Physics3D.h"
#include "engine/scene/Registry.h"

namespace Engine {

// Nothing here reads the bool, hence maybe_unused; it exists so that its initialiser runs the
// registration during static initialisation.
[[maybe_unused]] static const bool physicsMaterialLoader = RegisterAssetLoader<PhysicsMaterial>(
    "physics material",
    [](const std::string& path, std::string& error) { return PhysicsMaterial::Load(path, error); });

// The velocities are private state behind setters, so they are offered as operations, unlike the
// plain members such as mass, which are bound as fields.
INKSTORY_COMPONENT(Rigidbody, "Rigidbody") {
    type.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("gravityScale", &Rigidbody::gravityScale)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("freezePositionX", &Rigidbody::freezePositionX)
        .Field("freezePositionY", &Rigidbody::freezePositionY)
        .Field("freezePositionZ", &Rigidbody::freezePositionZ)
        .Field("freezeRotationX", &Rigidbody::freezeRotationX)
        .Field("freezeRotationY", &Rigidbody::freezeRotationY)
        .Field("freezeRotationZ", &Rigidbody::freezeRotationZ)
        .Field("allowSleep", &Rigidbody::allowSleep)
        .Operation("SetVelocity", &Rigidbody::SetVelocity)
        .Operation("SetAngularVelocity", &Rigidbody::SetAngularVelocity)
        .Operation("AddForce", &Rigidbody::AddForce)
        .Operation("AddImpulse", &Rigidbody::AddImpulse)
        .Operation("AddTorque", &Rigidbody::AddTorque)
        .Operation("MovePosition", &Rigidbody::MovePosition)
        .Operation("Sleep", &Rigidbody::Sleep)
        .Operation("WakeUp", &Rigidbody::WakeUp);
}

// Collider cannot be created by itself, since Describe is pure virtual. This entry holds what the
// concrete shapes share, and they take it in through Base<Collider>().
INKSTORY_COMPONENT(Collider, "Collider") {
    type.Field("isTrigger", &Collider::isTrigger)
        .Field("center", &Collider::center)
        .Field("sharedMaterial", &Collider::sharedMaterial)
        .Operation("Refresh", &Collider::Refresh);
}
INKSTORY_COMPONENT(BoxCollider, "BoxCollider") { type.Base<Collider>().Field("size", &BoxCollider::size); }
INKSTORY_COMPONENT(SphereCollider, "SphereCollider") {
    type.Base<Collider>().Field("radius", &SphereCollider::radius);
}
// The height bound here includes both caps, while ShapeSize counts between the cap centres: at
// unit scale the defaults, height 2 and radius 0.5, leave 2 - 2 * 0.5 = 1.
INKSTORY_COMPONENT(CapsuleCollider, "CapsuleCollider") {
    type.Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

// Emptying connectedBody also changes how connectedAnchor is read, from the other body's frame to
// world space, so the two must be edited together. The broken state is not bound as a field.
INKSTORY_COMPONENT(Joint, "Joint") {
    type.Field("connectedBody", &Joint::connectedBody)
        .Field("enableCollision", &Joint::enableCollision)
        .Field("anchor", &Joint::anchor)
        .Field("connectedAnchor", &Joint::connectedAnchor);
}
INKSTORY_COMPONENT(HingeJoint, "HingeJoint") { type.Base<Joint>().Field("axis", &HingeJoint::axis); }
// Adds no field of its own, but needs an entry to have a name and the shared joint fields.
INKSTORY_COMPONENT(FixedJoint, "FixedJoint") { type.Base<Joint>(); }

}  // namespace Engine
