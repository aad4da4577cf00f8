#pragma once
// Small movers for the physics minigames, acting on the 3D body of their own object: a bouncer
// that throws bodies off, a velocity setter, a character steered by scene events, a roller-
// skater driven forward whose lean follows a sling, and a clamp keeping a dragged handle in a
// box.
#include <memory>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchSelectable.h"
#include "engine/physics3d/Physics3D.h"
#include "game/minigames/motion/Sling.h"
#include "game/minigames/tap/CollisionDetectors.h"

namespace InGame {

class Bouncer : public Engine::Component {
public:
    float bounceSpeed = 6;
    bool usePredifinedDirection = true;
    Engine::Ref<Engine::Transform> predifinedDirectionT;
    bool ignoreY = true;
    Engine::Vec3 predifinedDirection;
    Engine::ActionList<> OnBouncedActions;

    void OnCollided(std::shared_ptr<CollisionInfoObject> collision);
    int Bounces() const { return bounces_; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Ref<CollisionDetector> detector_;
    int bounces_ = 0;
};

class VelocitySetter : public Engine::Component {
public:
    Engine::Vec3 defaultVelocity;
    bool setDefaultVelocityOnStart = true;
    bool cruiseVelocity = false;
    void SetDefaultVelocity();

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Ref<Engine::Rigidbody> body_;
};

class ControlledCharacter : public Engine::Component {
public:
    Engine::Ref<Engine::Rigidbody> myRigidbody;
    void SetForwardVelocity(float zVelocity);
    void SetHorizontalVelocity(float xVelocity);
    void SetVerticalVelocity(float yVelocity);

protected:
    void Awake() override;

private:
    void Replace(int axis, float value);
};

namespace RollerBlade {

class RollerBladeCharacter : public Engine::Component {
public:
    Engine::Ref<SlingPull> sling;
    Engine::Ref<Engine::Animator> animator;
    float speed = 2;
    bool skating = true;

    bool ToggleSkating(bool on);
    // The same for scene events, which take no result.
    void SetSkating(bool on) { ToggleSkating(on); }
    // The lean for the sling's sideways pull: 0 fully left, 1 fully right, 0.5 centred.
    float Blend() const;

protected:
    void Awake() override;
    void Update() override;

private:
    Engine::Ref<Engine::Rigidbody> body_;
};

}  // namespace RollerBlade

namespace Recharge {

class MovementLimits : public Engine::Component {
public:
    Engine::Ref<Engine::TouchSelectable> selectable;
    Engine::Ref<Engine::Transform> moveMinLimits, moveMaxLimits;

protected:
    void Update() override;
};

}  // namespace Recharge

}  // namespace InGame
