#pragma once
// Drawn routes: the player drags a handle that leaves a trail of points inside a drawing box;
// when the finger lets go the route goes to a walker that follows it point by point at a
// constant speed, turning to face each next point, and runs on a little past the end.
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchSelectable.h"
#include "engine/render/PolylineRenderer.h"
#include "engine/tween/Tween.h"

namespace InGame {

class MiniGameManager;

class TrayectoryLine : public Engine::Component {
public:
    Engine::Ref<Engine::PolylineRenderer> lineRenderer;
    void AddPoint(Engine::Vec3 point);
    void SetPath(const std::vector<Engine::Vec3>& points);

protected:
    void Awake() override;
};

class TouchDrawLine : public Engine::Component {
public:
    Engine::Event<> OnFinishDrawing;
    Engine::Ref<TrayectoryLine> trayectoryLine;
    Engine::Ref<Engine::TouchSelectable> selectable;
    float sqrDrawGranularity = 0.09f;
    Engine::Ref<Engine::Transform> drawMinLimits, drawMaxLimits;
    std::vector<Engine::Vec3> Path;

    bool CanDraw() const { return selectable && selectable->isActiveAndEnabled(); }
    void SetCanDraw(bool value);
    void CheckNextPoint();
    void AddPoint(Engine::Vec3 point);
    void OnDeselect();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Vec3 Clamped(Engine::Vec3 p) const;
};

class TrayectoryCharacter : public Engine::Component {
public:
    Engine::Event<TrayectoryCharacter*> OnPathColmpleted;
    Engine::Ref<Engine::Transform> orientedTransform;
    float speed = 4;
    float rotationDuration = 0.1f;
    float continueDistance = 1;
    std::vector<Engine::Vec3> path;
    int pathIndex = 0;
    Engine::Tween moveTween, rotateTween;

    void DoPath(const std::vector<Engine::Vec3>& route);
    void StopMovement();
    bool Moving() const { return moveTween.isActive(); }
    // The turn that faces a step of `d`: the angle from the world forward axis in the
    // horizontal plane, to the side of d.x.
    static float YawTowards(Engine::Vec3 d);

protected:
    void OnDestroy() override;

private:
    void MoveToCurrent();
    void StepCompleted();
};

namespace TouchDraw {

class TouchDrawCharacter : public Engine::Component {
public:
    Engine::Ref<TrayectoryCharacter> trayectoryCharacter;
    Engine::Ref<TouchDrawLine> line;
    Engine::Ref<Engine::Animator> animator;
    Engine::ActionList<> OnRunStart;
    MiniGameManager* manager = nullptr;  // injected

    void OnFinishDrawing();
    void OnPathCompleted(TrayectoryCharacter* character);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Ref<MiniGameManager> manager_;
};

}  // namespace TouchDraw

}  // namespace InGame
