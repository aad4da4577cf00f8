/*
 * Writes rigidbody velocities, and in one case a position, through small components that work
 * independently. The bouncer settles a fixed direction in Awake, subscribes to its detector in
 * Start and then acts from the collision callback, on the body that hit it rather than its own.
 * The velocity setter and the skater can write from Update, overriding whatever changed the
 * velocity since the last frame, while the steered character writes only when a setter is called.
 */
#include "game/minigames/motion/Movers.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

namespace InGame {

using namespace Engine;

// ---- Bouncer -------------------------------------------------------------------------------

void Bouncer::Awake() {
    if (!usePredifinedDirection) return;
    if (!predifinedDirectionT) {
        Log::Error("Bouncer on '" + gameObject().name + "' uses a fixed direction but has no predifinedDirectionT; it bounces nothing");
        return;
    }
    // Worked out once, so moving either transform later changes nothing. With the bouncer at the
    // origin and the point at (0, 3, 4), the direction is (0, 0.6, 0.8).
    predifinedDirection = (predifinedDirectionT->position() - transform().position()).Normalized();
    if (predifinedDirection.SqrLength() == 0) {
        Log::Error("Bouncer on '" + gameObject().name + "': predifinedDirectionT stands on the bouncer, so there is no direction; it bounces nothing");
    }
}

void Bouncer::Start() {
    detector_ = GetComponent<CollisionDetector>();
    if (!detector_) {
        Log::Error("Bouncer on '" + gameObject().name + "' has no CollisionDetector; it hears of no collision");
        return;
    }
    detector_->OnCollided.Add(this, &Bouncer::OnCollided);
}

void Bouncer::OnDestroy() {
    if (CollisionDetector* d = detector_.Get()) d->OnCollided.RemoveReceiver(this);
}

void Bouncer::OnCollided(std::shared_ptr<CollisionInfoObject> collision) {
    GameObject* other = collision->other.Get();
    Rigidbody* body = other ? other->GetComponent<Rigidbody>() : nullptr;
    if (!body) return;
    Vec3 direction = predifinedDirection;
    if (!usePredifinedDirection) {
        const auto& contacts = collision->collision.contacts;
        // Only the first contact counts, with its normal turned round. Without contacts the
        // direction is zero and the test below ends the call.
        direction = contacts.empty() ? Vec3{} : -contacts.front().normal.Normalized();
    }
    // No direction (a zero normal, a direction point on the bouncer): the body keeps its own
    // velocity rather than being stopped dead.
    if (direction.SqrLength() == 0) return;
    Vec3 v = direction * bounceSpeed;
    // The old velocity is replaced, not added to. With ignoreY the vertical part is dropped and
    // the rest is not rescaled: direction (0, 0.6, 0.8) at speed 6 gives (0, 0, 4.8).
    body->SetVelocity({v.x, ignoreY ? 0.0f : v.y, v.z});
    ++bounces_;
    OnBouncedActions.Invoke();
}

// ---- VelocitySetter ------------------------------------------------------------------------

void VelocitySetter::Start() {
    body_ = GetComponent<Rigidbody>();
    if (!body_) Log::Error("VelocitySetter on '" + gameObject().name + "' has no Rigidbody; it sets nothing");
    if (setDefaultVelocityOnStart) SetDefaultVelocity();
}

void VelocitySetter::Update() {
    // Cruising rewrites y as well, so a fall does not build up speed from frame to frame.
    if (cruiseVelocity) SetDefaultVelocity();
}

void VelocitySetter::SetDefaultVelocity() {
    if (Rigidbody* b = body_.Get()) b->SetVelocity(defaultVelocity);
}

// ---- ControlledCharacter -------------------------------------------------------------------

void ControlledCharacter::Awake() {
    if (!myRigidbody) myRigidbody = GetComponent<Rigidbody>();
}

// Reads the velocity, changes one component and writes it back, so the other two survive. Axis 0
// is x, 1 is y and any other value is z: from (1, -2, 3), SetForwardVelocity(5) gives (1, -2, 5).
void ControlledCharacter::Replace(int axis, float value) {
    Rigidbody* b = myRigidbody.Get();
    if (!b) return;
    Vec3 v = b->velocity();
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
    b->SetVelocity(v);
}

void ControlledCharacter::SetForwardVelocity(float zVelocity) { Replace(2, zVelocity); }
void ControlledCharacter::SetHorizontalVelocity(float xVelocity) { Replace(0, xVelocity); }
void ControlledCharacter::SetVerticalVelocity(float yVelocity) { Replace(1, yVelocity); }

// ---- RollerBladeCharacter ------------------------------------------------------------------

namespace RollerBlade {

void RollerBladeCharacter::Awake() { body_ = GetComponent<Rigidbody>(); }

// Maps a sideways pull of -maxPull to maxPull onto 0 to 1: with maxPull 2 and x = 1 it gives (1 +
// 2) / 4 = 0.75. Nothing is clamped here; the range holds while the drag point stays within
// maxPull of the anchor. The guard keeps a zero maxPull out of the division.
float RollerBladeCharacter::Blend() const {
    if (!sling || !(sling->maxPull > 0)) return 0.5f;
    float maxPull = sling->maxPull;
    return (sling->ShootDirection().x + maxPull) / (2 * maxPull);
}

void RollerBladeCharacter::Update() {
    if (!skating) return;
    if (Animator* a = animator.Get()) a->SetFloat("Blend", Blend());
    // Keeping y lets the body go on falling, while x is zeroed so that it cannot drift sideways.
    if (Rigidbody* b = body_.Get()) b->SetVelocity({0, b->velocity().y, speed});
}

// Sets the state it is given rather than flipping it. Turning it off only ends the writes in
// Update; the body is not stopped here.
bool RollerBladeCharacter::ToggleSkating(bool on) {
    skating = on;
    return skating;
}

}  // namespace RollerBlade

// ---- MovementLimits ------------------------------------------------------------------------

namespace Recharge {

void MovementLimits::Update() {
    TouchSelectable* s = selectable.Get();
    if (!s || !s->isSelected() || !moveMinLimits || !moveMaxLimits) return;
    Vec3 a = moveMinLimits->position(), b = moveMaxLimits->position(), p = s->transform().position();
    // std::clamp needs a low bound no higher than the high one, so the bounds are sorted per axis
    // and the markers may be any two opposite corners. With markers at x = 3 and x = -1, a handle
    // at x = 5 goes to 3.
    s->transform().SetPosition({std::clamp(p.x, std::min(a.x, b.x), std::max(a.x, b.x)),
                                std::clamp(p.y, std::min(a.y, b.y), std::max(a.y, b.y)),
                                std::clamp(p.z, std::min(a.z, b.z), std::max(a.z, b.z))});
}

}  // namespace Recharge

}  // namespace InGame

using namespace InGame;

INKSTORY_COMPONENT(Bouncer, "Bouncer") {
    type.Field("bounceSpeed", &Bouncer::bounceSpeed)
        .Field("usePredifinedDirection", &Bouncer::usePredifinedDirection)
        .Field("predifinedDirectionT", &Bouncer::predifinedDirectionT)
        .Field("ignoreY", &Bouncer::ignoreY)
        .Field("OnBouncedActions", &Bouncer::OnBouncedActions);
}

INKSTORY_COMPONENT(VelocitySetter, "VelocitySetter") {
    type.Field("defaultVelocity", &VelocitySetter::defaultVelocity)
        .Field("setDefaultVelocityOnStart", &VelocitySetter::setDefaultVelocityOnStart)
        .Field("cruiseVelocity", &VelocitySetter::cruiseVelocity)
        .Operation("SetDefaultVelocity", &VelocitySetter::SetDefaultVelocity);
}

INKSTORY_COMPONENT(ControlledCharacter, "ControlledCharacter") {
    type.Field("myRigidbody", &ControlledCharacter::myRigidbody)
        .Operation("SetForwardVelocity", &ControlledCharacter::SetForwardVelocity)
        .Operation("SetHorizontalVelocity", &ControlledCharacter::SetHorizontalVelocity)
        .Operation("SetVerticalVelocity", &ControlledCharacter::SetVerticalVelocity);
}

INKSTORY_COMPONENT(RollerBlade::RollerBladeCharacter, "RollerBladeCharacter") {
    using RollerBlade::RollerBladeCharacter;
    type.Field("sling", &RollerBladeCharacter::sling)
        .Field("animator", &RollerBladeCharacter::animator)
        .Field("speed", &RollerBladeCharacter::speed)
        .Field("skating", &RollerBladeCharacter::skating)
        .Operation("ToggleSkating", &RollerBladeCharacter::SetSkating);
}

INKSTORY_COMPONENT(Recharge::MovementLimits, "MovementLimits") {
    using Recharge::MovementLimits;
    type.Field("selectable", &MovementLimits::selectable)
        .Field("moveMinLimits", &MovementLimits::moveMinLimits)
        .Field("moveMaxLimits", &MovementLimits::moveMaxLimits);
}
