#pragma once
// Small components scenes combine freely: followers, a billboard, a position reset, an action
// relay and a spinning decoration. Each does one thing every frame or on request.
#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {
class Camera;
class Transform;
}  // namespace Engine

namespace Utility {

// Keeps this object at the target's world position plus an offset; stays put without a target.
class FollowTransform : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> target;
    Engine::Vec3 offset{};

protected:
    void Update() override;
};

// Turns this object every frame so that its forward axis points at the main camera.
class LookAtCamera : public Engine::Component {
public:
    // The main camera now, or null when there is none.
    Engine::Camera* cameraToLookAt() const;

protected:
    void Update() override;
};

class SetPositionUtility : public Engine::Component {
public:
    Engine::Vec3 defaultPos{};  // local position
    // Called by scenes and animations.
    void SetDefaultPos();
};

class UtilityAction : public Engine::Component {
public:
    Engine::ActionList<> UtilityActions;
    // Called by scenes and animations.
    void Invoke();
};

// Spins this object about its own Y axis.
class VolumetricLightMesh : public Engine::Component {
public:
    static constexpr float DEGREES_PER_SECOND = 400.0f;

protected:
    void Update() override;
};

// The rotation whose forward axis points along `direction`, with world up kept upward (a
// straight up or down direction keeps the yaw at 0). A zero direction gives the identity.
Engine::Quat LookRotation(Engine::Vec3 direction);

}  // namespace Utility
