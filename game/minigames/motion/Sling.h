#pragma once
// The sling: a handle pulled back from an anchor and let go. While it is held a row of dots
// previews the shot; on release it reports a direction and a pull strength. A projectile with a
// physics body turns that into a push; a ball shooter turns it into a curved path to a goal.
//
// The preview of a pushed projectile lies on the flight the physics world then produces: its
// dots are spaced evenly along the predicted flight (a straight row when nothing pulls the
// body down), as far as the pull reaches.
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchSelectable.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/scene/Instantiate.h"
#include "engine/tween/Tween.h"

namespace InGame {

struct SlingReleaseParams {
    Engine::Vec3 ImpulseVector;
    float NormalizedMagnitude = 0;
};

class SlingPull : public Engine::Component {
public:
    Engine::Event<SlingReleaseParams> OnSlingReleased;
    Engine::Event<> OnSlingSelected;
    Engine::Ref<Engine::TouchSelectable> selectable;
    Engine::Ref<Engine::Transform> anchorPoint, dragPoint;
    float maxPull = 1.5f;
    Engine::ActionList<> OnReleasedActions;
    bool invertedShootDirection = true;
    bool autoCenter = true;
    Engine::Tween resetTween;

    bool Selected() const { return selectable && selectable->isSelected(); }
    Engine::Vec3 AnchorPos() const;
    Engine::Vec3 DragPointPosition() const;
    float Distance() const { return (DragPointPosition() - AnchorPos()).Length(); }
    float NormalizedDistance() const { return maxPull > 0 ? Distance() / maxPull : 0.0f; }
    float MaxPull() const { return maxPull; }
    Engine::Vec3 ShootDirection() const;

    void OnSelect(const Engine::Finger& finger);
    void OnDeselect();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Clamp();
};

class TrajectoryPath : public Engine::Component {
public:
    Engine::ObjectTemplate dot;
    int dotCount = 0;
    std::vector<Engine::Ref<Engine::GameObject>> dots;

    // Places the first dots on the points; dots beyond the points are hidden.
    void DrawPath(const std::vector<Engine::Vec3>& path);
    void ClearPath();
    int VisibleDots() const;
};

class SlingedProyectile : public Engine::Component {
public:
    Engine::Ref<SlingPull> sling;
    float forceMultiplier = 1;
    Engine::Ref<TrajectoryPath> path;
    int pathSize = 4;
    float pathMaxLength = 3;

    // The preview points for the sling as it is pulled now (empty at no pull).
    std::vector<Engine::Vec3> PreviewPoints() const;
    // The flight the body takes when released with `release`, one position per fixed step.
    std::vector<Engine::Vec3> PredictedFlight(const SlingReleaseParams& release, int steps) const;
    void Shoot(SlingReleaseParams release);
    int ShotsTaken() const { return shots_; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Rigidbody* Body() const;
    int shots_ = 0;
};

class TrayectoryProyectile : public Engine::Component, public Engine::CollisionListener {
public:
    float speed = 1;
    bool continuePath = true;
    bool stopWhenColliding = true;
    float collisionForce = 100;
    uint32_t stopingLayers = 1;
    std::vector<Engine::Vec3> Trayectory;
    Engine::Tween pathTween;
    float duration = 0;

    void DoTrayectory(const std::vector<Engine::Vec3>& trayectory);
    void StopProyectile();
    // Where along the path the movement is, 0 to 1.
    float Progress() const { return progress_; }

    void OnCollisionEnter(const Engine::Collision& collision) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Continue();
    Engine::Vec3 PathPoint(float fraction) const;
    Engine::Ref<Engine::Rigidbody> body_;
    float progress_ = 0;
};

namespace FreeKick {

class BallShooter : public Engine::Component {
public:
    Engine::Ref<SlingPull> slingPull;
    Engine::Ref<TrayectoryProyectile> ball;
    Engine::Ref<Engine::Transform> goal;
    Engine::Ref<TrajectoryPath> path;
    float delayTimeShoot = 0;
    int pathPoints = 10;
    float pathDepth = 1;
    float curvatureMultiplier = 0.2f;
    std::vector<Engine::Vec3> ballPath;
    bool shootTaken = false;
    Engine::ActionList<> OnShootTaken;

    std::vector<Engine::Vec3> CalculateBallPath(float curve) const;
    void OnReleased(SlingReleaseParams release);
    void Shoot();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Tween shootDelay_;
};

}  // namespace FreeKick

}  // namespace InGame
