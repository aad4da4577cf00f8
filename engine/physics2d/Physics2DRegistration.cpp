// Scene-file names of the 2D physics components and their asset.
#include "engine/physics2d/Physics2D.h"
#include "engine/scene/Registry.h"

namespace Engine {

// The scene name is "static" while the enumerator is static_, because static is a reserved word in
// C++.
INKSTORY_ENUM(RigidbodyType2D, "RigidbodyType2D", {"dynamic", RigidbodyType2D::dynamic},
              {"kinematic", RigidbodyType2D::kinematic}, {"static", RigidbodyType2D::static_});
INKSTORY_ENUM(CapsuleDirection2D, "CapsuleDirection2D", {"vertical", CapsuleDirection2D::vertical},
              {"horizontal", CapsuleDirection2D::horizontal});

// Registration happens as a side effect of initialising this constant, before any code asks for
// its value, hence maybe_unused. The lambda hands Load's error text back through the same
// reference.
[[maybe_unused]] static const bool physicsMaterial2DLoader = RegisterAssetLoader<PhysicsMaterial2D>(
    "2D physics material",
    [](const std::string& path, std::string& error) { return PhysicsMaterial2D::Load(path, error); });


// Fields are read again before every step, so a value written through them counts from the next
// one, while operations act at once. Velocity has no public data member to bind, so it is set
// through operations.
INKSTORY_COMPONENT(Rigidbody2D, "Rigidbody2D") {
    type.Field("bodyType", &Rigidbody2D::bodyType)
        .Field("mass", &Rigidbody2D::mass)
        .Field("gravityScale", &Rigidbody2D::gravityScale)
        .Field("drag", &Rigidbody2D::drag)
        .Field("angularDrag", &Rigidbody2D::angularDrag)
        .Field("freezePositionX", &Rigidbody2D::freezePositionX)
        .Field("freezePositionY", &Rigidbody2D::freezePositionY)
        .Field("freezeRotation", &Rigidbody2D::freezeRotation)
        .Field("allowSleep", &Rigidbody2D::allowSleep)
        .Field("startAwake", &Rigidbody2D::startAwake)
        .Operation("SetVelocity", &Rigidbody2D::SetVelocity)
        .Operation("SetAngularVelocity", &Rigidbody2D::SetAngularVelocity)
        .Operation("AddForce", &Rigidbody2D::AddForce)
        .Operation("AddImpulse", &Rigidbody2D::AddImpulse)
        .Operation("AddTorque", &Rigidbody2D::AddTorque)
        .Operation("MovePosition", &Rigidbody2D::MovePosition)
        .Operation("MoveRotation", &Rigidbody2D::MoveRotation)
        .Operation("Sleep", &Rigidbody2D::Sleep)
        .Operation("WakeUp", &Rigidbody2D::WakeUp);
}

// Collider2D is abstract and cannot be created itself; this entry holds what the concrete
// colliders below share by naming it as their Base. Refresh is listed because a changed size or
// point list needs it to rebuild the shape.
INKSTORY_COMPONENT(Collider2D, "Collider2D") {
    type.Field("isTrigger", &Collider2D::isTrigger)
        .Field("offset", &Collider2D::offset)
        .Field("sharedMaterial", &Collider2D::sharedMaterial)
        .Operation("Refresh", &Collider2D::Refresh);
}

INKSTORY_COMPONENT(BoxCollider2D, "BoxCollider2D") {
    type.Base<Collider2D>().Field("size", &BoxCollider2D::size);
}
INKSTORY_COMPONENT(CircleCollider2D, "CircleCollider2D") {
    type.Base<Collider2D>().Field("radius", &CircleCollider2D::radius);
}
// The direction goes by the names registered for CapsuleDirection2D above.
INKSTORY_COMPONENT(CapsuleCollider2D, "CapsuleCollider2D") {
    type.Base<Collider2D>()
        .Field("size", &CapsuleCollider2D::size)
        .Field("direction", &CapsuleCollider2D::direction);
}
INKSTORY_COMPONENT(PolygonCollider2D, "PolygonCollider2D") {
    type.Base<Collider2D>().Field("points", &PolygonCollider2D::points);
}
// This binds the vector itself, so values written here do not pass the check in SetPoints; a list
// of fewer than 2 points is only turned down when the shape is built.
INKSTORY_COMPONENT(EdgeCollider2D, "EdgeCollider2D") {
    type.Base<Collider2D>().Field("points", &EdgeCollider2D::points);
}

// With connectedBody empty the joint holds to the world, and connectedAnchor is then a world
// position.
INKSTORY_COMPONENT(Joint2D, "Joint2D") {
    type.Field("connectedBody", &Joint2D::connectedBody)
        .Field("enableCollision", &Joint2D::enableCollision)
        .Field("anchor", &Joint2D::anchor)
        .Field("connectedAnchor", &Joint2D::connectedAnchor);
}
// Any negative distance, such as the default -1, means the distance measured when the joint is
// made.
INKSTORY_COMPONENT(DistanceJoint2D, "DistanceJoint2D") {
    type.Base<Joint2D>().Field("distance", &DistanceJoint2D::distance);
}
INKSTORY_COMPONENT(HingeJoint2D, "HingeJoint2D") {
    type.Base<Joint2D>()
        .Field("useMotor", &HingeJoint2D::useMotor)
        .Field("motorSpeed", &HingeJoint2D::motorSpeed)
        .Field("maxMotorTorque", &HingeJoint2D::maxMotorTorque);
}
// Has no settings of its own, only those of Joint2D.
INKSTORY_COMPONENT(FixedJoint2D, "FixedJoint2D") { type.Base<Joint2D>(); }

}  // namespace Engine
