/*
 * Implements small scene components that move or turn their own object, and the LookRotation
 * helper. FollowTransform, LookAtCamera and VolumetricLightMesh work in Update, so they change the
 * transform as frames pass, while SetPositionUtility and UtilityAction act only when called.
 * LookAtCamera looks the main camera up anew each frame and hands the direction to LookRotation.
 */
#include "game/util/SceneUtilities.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/scene/Registry.h"

namespace Utility {

Engine::Quat LookRotation(Engine::Vec3 direction) {
    float length = direction.Length();
    if (length <= 0) return Engine::Quat::Identity();
    Engine::Vec3 d = direction * (1.0f / length);
    // Euler angles apply Z, X, then Y, so forward = (cos x sin y, -sin x, cos x cos y).
    float pitch = std::asin(Engine::Mathf::Clamp(-d.y, -1.0f, 1.0f)) * Engine::RAD2DEG;
    // For a straight up or down direction x and z are near zero and the yaw would come from
    // rounding noise, so it is fixed at 0. Direction (1, 0, 0) gives pitch 0 and yaw 90; (0, 1, 0)
    // gives pitch -90 and yaw 0.
    float yaw = (std::fabs(d.x) < 1e-7f && std::fabs(d.z) < 1e-7f) ? 0.0f : std::atan2(d.x, d.z) * Engine::RAD2DEG;
    return Engine::Quat::Euler(pitch, yaw, 0);
}

void FollowTransform::Update() {
    if (auto* t = target.Get()) transform().SetPosition(t->position() + offset);
}

Engine::Camera* LookAtCamera::cameraToLookAt() const { return Engine::Camera::main(); }

void LookAtCamera::Update() {
    Engine::Camera* camera = cameraToLookAt();
    if (!camera) return;
    Engine::Vec3 toCamera = camera->transform().position() - transform().position();
    // At the camera's own position there is no direction to face: keep the last one.
    if (toCamera.SqrLength() < 1e-12f) return;
    transform().SetRotation(LookRotation(toCamera));
}

void SetPositionUtility::SetDefaultPos() { transform().SetLocalPosition(defaultPos); }

void UtilityAction::Invoke() { UtilityActions.Invoke(); }

// Scaling by the frame time keeps the speed independent of the frame rate: a frame of 0.02 s turns
// the object 8 degrees.
void VolumetricLightMesh::Update() { transform().Rotate({0, Engine::Time::deltaTime() * DEGREES_PER_SECOND, 0}); }

}  // namespace Utility

using namespace Utility;

INKSTORY_COMPONENT(FollowTransform, "FollowTransform") {
    type.Field("target", &FollowTransform::target).Field("offset", &FollowTransform::offset);
}
INKSTORY_COMPONENT(LookAtCamera, "LookAtCamera") {}
INKSTORY_COMPONENT(SetPositionUtility, "SetPositionUtility") {
    type.Field("defaultPos", &SetPositionUtility::defaultPos).Operation("SetDefaultPos", &SetPositionUtility::SetDefaultPos);
}
INKSTORY_COMPONENT(UtilityAction, "UtilityAction") {
    type.Field("UtilityActions", &UtilityAction::UtilityActions).Operation("Invoke", &UtilityAction::Invoke);
}
INKSTORY_COMPONENT(VolumetricLightMesh, "VolumetricLightMesh") {}
