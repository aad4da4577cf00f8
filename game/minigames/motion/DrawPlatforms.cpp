/*
 * Turns pointer strokes into solid 2D lines and moves a character that walks by itself and turns
 * round at obstacles. LineCreator clones a template on pointer down, projects the pointer onto the
 * drawing plane each frame and passes the points to the clone's Line, which feeds both its
 * renderer and its edge collider. When the stroke ends, OnLineDrawn lets DrawPlatformAttemptAnswer
 * count it. Separately, ObstacleDetector reacts to trigger touches by calling ToggleDirection on
 * the CharacterMovementController, whose FixedUpdate steers the body's velocity.
 */
#include "game/minigames/motion/DrawPlatforms.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PathMeasure.h"
#include "engine/core/SmoothDamp.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Registry.h"
#include "game/minigames/tap/CollisionDetectors.h"

namespace InGame::DrawPlatforms {

using namespace Engine;

// ---- Line ----------------------------------------------------------------------------------

void Line::Awake() {
    if (!lineRenderer) lineRenderer = GetComponent<PolylineRenderer>();
    if (!edgeCol) edgeCol = GetComponent<EdgeCollider2D>();
    // A line is no platform until it has two points.
    if (EdgeCollider2D* e = edgeCol.Get(); e && points.size() < 2) e->SetEnabled(false);
    // Points the renderer brought along from the template are dropped, so the drawn stroke starts
    // empty.
    if (PolylineRenderer* r = lineRenderer.Get()) r->points.clear();
}

void Line::UpdateLine(Vec2 mousePos) {
    // The distance is taken from the last point kept, not from the last pointer position, so slow
    // movement still adds up: after a point at x = 0, 0.06 is skipped and 0.12 is kept. The first
    // point is always taken.
    if (!points.empty() && Vec2::Distance(points.back(), mousePos) <= MIN_POINT_DISTANCE) return;
    SetPoint(mousePos);
}

// Adds the point without any distance check; UpdateLine does the thinning.
void Line::SetPoint(Vec2 point) {
    points.push_back(point);
    if (PolylineRenderer* r = lineRenderer.Get()) r->AddPoint({point.x, point.y, 0});
    if (points.size() < 2) return;
    if (EdgeCollider2D* e = edgeCol.Get()) {
        std::vector<Vec2> local;
        local.reserve(points.size());
        // The recorded points are in world space, while the collider takes them relative to its
        // own transform. For a collider at (2, 1), unrotated and unscaled, world (3, 1) becomes
        // (1, 0). The whole list is converted again for each new point, so the work per point
        // grows with the length of the stroke.
        for (Vec2 p : points) local.push_back(e->transform().InverseTransformPoint({p.x, p.y, 0}).xy());
        e->SetPoints(local);
        e->SetEnabled(true);
        e->Refresh();
    }
}

float Line::Length() const {
    std::vector<Vec3> path;
    path.reserve(points.size());
    for (Vec2 p : points) path.push_back({p.x, p.y, 0});
    return PathLength(path);
}

// ---- LineCreator ---------------------------------------------------------------------------

bool LineCreator::SurfacePoint(Vec2 screen, Vec2& out) const {
    Ray ray = lineCreatorCamera ? lineCreatorCamera->ScreenPointToRay({screen.x, screen.y, 0})
                                : world().Subsystem<Input>().ScreenPointToRay(screen);
    // The drawing surface is flat in the z = 0 plane of the 2D world: the ray meets it there.
    if (std::fabs(ray.direction.z) < 1e-6f) return false;
    // Solves origin.z + t * direction.z = 0. An origin at z = -10 looking along +z gives t = 10;
    // looking along -z it gives -10, a crossing behind the origin, which is refused.
    float t = -ray.origin.z / ray.direction.z;
    if (t < 0) return false;
    Vec2 p = ray.GetPoint(t).xy();
    auto* physics = world().FindSubsystem<PhysicsWorld2D>();
    if (!physics || physics->OverlapPoint(p, layerToDraw).empty()) return false;
    out = p;
    return true;
}

void LineCreator::Update() {
    if (!Enabled) return;
    Input& input = world().Subsystem<Input>();
    if (input.GetPointerDown()) {
        // A stroke still open at a new press is closed first, so it is counted and its line is not
        // left without an end.
        if (activeLine) EndLine();
        GameObject* copy = lineTemplate ? Instantiate(lineTemplate, &transform()) : nullptr;
        Line* line = copy ? copy->GetComponent<Line>() : nullptr;
        if (!line) {
            Log::Error("LineCreator on '" + gameObject().name + "' has no lineTemplate with a Line; nothing is drawn");
            if (copy) Destroy(copy);
        } else {
            copy->SetActive(true);  // the template may be an inactive model in the scene
            activeLine = line;
        }
    }
    // This runs after the press and before the release, so a press and release within one frame
    // can still record a point. Off the surface no point is added; when the pointer returns, a
    // straight segment joins the last point to the new one.
    if (Line* line = activeLine.Get()) {
        Vec2 p;
        bool wasEmpty = line->points.empty();
        if (SurfacePoint(input.pointerPosition(), p)) line->UpdateLine(p);
        // The stroke counts as started when its first point lands, which may be later than the
        // press if that was off the surface.
        if (wasEmpty && !line->points.empty()) OnLineStartedActions.Invoke();
    }
    if (input.GetPointerUp() && activeLine) EndLine();
}

void LineCreator::EndLine() {
    Line* line = activeLine.Get();
    // Cleared before the events go out, so listeners already find no active line.
    activeLine = nullptr;
    // A stroke that never touched the drawing surface leaves no line and uses none up.
    if (line && line->points.empty()) {
        Destroy(&line->gameObject());
        return;
    }
    // A single recorded point is enough to count as a line, although its collider is not switched
    // on by SetPoint. The total is raised first so that listeners read the new value.
    ++linesMade_;
    OnLineDrawn.Raise();
    OnLineDrawnActions.Invoke();
}

// ---- CharacterMovementController -----------------------------------------------------------

void CharacterMovementController::Start() {
    body_ = GetComponent<Rigidbody2D>();
    if (!body_) Log::Error("CharacterMovementController on '" + gameObject().name + "' has no Rigidbody2D; it cannot walk");
    // Only the walking direction is set here; the object's rotation stays as authored, and
    // FaceSensor goes by that rotation.
    direction = goToRightOnStart ? 1.0f : -1.0f;
    FaceSensor();
}

void CharacterMovementController::FixedUpdate() {
    Rigidbody2D* body = body_.Get();
    if (!body || !body->isSimulated()) return;
    float dt = world().time().fixedDeltaTime;
    Vec2 v = body->velocity();
    // The fixed step is a factor of the target speed: movementSpeed 1 with a step of 0.02 s gives
    // 1 * 0.02 * 10 = 0.2 units per second, so changing the step changes the pace. The current v.y
    // serves as its own target, which leaves falling to physics.
    Vec3 target{movementSpeed * dt * direction * 10, v.y, 0};
    // The member velocity is the smoothing's running state, not the body's speed, and has to
    // persist from step to step.
    Vec3 smoothed = SmoothDamp({v.x, v.y, 0}, target, velocity, movementSmoothing, dt);
    body->SetVelocity(smoothed.xy());
}

void CharacterMovementController::ToggleDirection() {
    direction = -direction;
    transform().Rotate({0, 180, 0});
    // Comes after the rotation because it reads which way the transform now faces.
    FaceSensor();
}

void CharacterMovementController::FaceSensor() {
    // The 2D world does not mirror a shape for a turn about the vertical axis: the front
    // sensor's offset (authored towards local +x) is mirrored by hand to where the character faces.
    ObstacleDetector* d = obstacleDetector.Get();
    Collider2D* sensor = d ? d->obstacleColliderDetector.Get() : nullptr;
    if (!sensor) return;
    float facing = transform().right().x >= 0 ? 1.0f : -1.0f;
    // Taking the absolute value first makes repeated calls harmless: an offset of 0.5 is 0.5
    // facing right and -0.5 facing left, however often this runs. An unchanged offset returns
    // early and spares the Refresh.
    float x = std::fabs(sensor->offset.x) * facing;
    if (x == sensor->offset.x) return;
    sensor->offset.x = x;
    sensor->Refresh();
}

void CharacterMovementController::StopCharacterMovement() { StartRoutine(StopRoutine()); }

// Detection goes off at once, so the character keeps its direction for timeToStop seconds. Then
// the target speed becomes 0 and FixedUpdate smooths the body to rest. The former movementSpeed is
// not kept, so walking again needs a new value.
Routine CharacterMovementController::StopRoutine() {
    if (ObstacleDetector* d = obstacleDetector.Get()) d->detectObstacles = false;
    co_await WaitForSeconds(timeToStop);
    movementSpeed = 0;
}

// ---- ObstacleDetector ------------------------------------------------------------------------

void ObstacleDetector::OnTriggerEnter2D(const Trigger2D& trigger) {
    if (!detectObstacles || !movementController) return;
    GameObject* other = trigger.gameObject.Get();
    if (!other || !LayerUtility::IsInLayerMask(*other, layerToDetect)) return;
    // The sensor may be one of several colliders of this object: only its own touch counts.
    Collider2D* sensor = obstacleColliderDetector.Get();
    // With no sensor assigned, a touch by any of the object's colliders is accepted.
    if (sensor && trigger.otherCollider.Get() != sensor) return;
    movementController->ToggleDirection();
}

// ---- DrawPlatformAttemptAnswer ---------------------------------------------------------------

void DrawPlatformAttemptAnswer::Start() {
    currentLinesDrawn = 0;
    if (!lineCreator) {
        Log::Error("DrawPlatformAttemptAnswer on '" + gameObject().name + "' has no lineCreator; it counts nothing");
        return;
    }
    lineCreator->OnLineDrawn.Add(this, &DrawPlatformAttemptAnswer::OnLineDrawn);
}

void DrawPlatformAttemptAnswer::OnDestroy() {
    if (LineCreator* c = lineCreator.Get()) c->OnLineDrawn.RemoveReceiver(this);
}

void DrawPlatformAttemptAnswer::OnLineDrawn() {
    currentLinesDrawn += 1;
    // With maxLinesToDraw at 1 the first line passes (1 > 1 is false) and the second fails the
    // attempt, leaving LinesLeft at -1. This class submits only failure; it does not judge
    // success.
    if (currentLinesDrawn > maxLinesToDraw) SubmitAnswer(false);
}

}  // namespace InGame::DrawPlatforms

using namespace InGame::DrawPlatforms;

INKSTORY_COMPONENT(Line, "Line") {
    type.Field("lineRenderer", &Line::lineRenderer).Field("edgeCol", &Line::edgeCol);
}

INKSTORY_COMPONENT(LineCreator, "LineCreator") {
    type.Field("lineTemplate", &LineCreator::lineTemplate)
        .Field("lineCreatorCamera", &LineCreator::lineCreatorCamera)
        .Field("layerToDraw", &LineCreator::layerToDraw)
        .Field("OnLineStartedActions", &LineCreator::OnLineStartedActions)
        .Field("OnLineDrawnActions", &LineCreator::OnLineDrawnActions)
        .Field("Enabled", &LineCreator::Enabled);
}

// direction and velocity are not registered: Start derives the first from goToRightOnStart, and
// the second is working state.
INKSTORY_COMPONENT(CharacterMovementController, "CharacterMovementController") {
    type.Field("movementSpeed", &CharacterMovementController::movementSpeed)
        .Field("goToRightOnStart", &CharacterMovementController::goToRightOnStart)
        .Field("movementSmoothing", &CharacterMovementController::movementSmoothing)
        .Field("obstacleDetector", &CharacterMovementController::obstacleDetector)
        .Field("timeToStop", &CharacterMovementController::timeToStop)
        .Operation("ToggleDirection", &CharacterMovementController::ToggleDirection)
        .Operation("StopCharacterMovement", &CharacterMovementController::StopCharacterMovement);
}

INKSTORY_COMPONENT(ObstacleDetector, "ObstacleDetector") {
    type.Field("obstacleColliderDetector", &ObstacleDetector::obstacleColliderDetector)
        .Field("movementController", &ObstacleDetector::movementController)
        .Field("layerToDetect", &ObstacleDetector::layerToDetect)
        .Field("detectObstacles", &ObstacleDetector::detectObstacles)
        .Operation("SetDetectObstacles", &ObstacleDetector::SetDetectObstacles);
}

INKSTORY_COMPONENT(DrawPlatformAttemptAnswer, "DrawPlatformAttemptAnswer") {
    type.Base<InGame::PuzzleAnswer>()
        .Field("lineCreator", &DrawPlatformAttemptAnswer::lineCreator)
        .Field("maxLinesToDraw", &DrawPlatformAttemptAnswer::maxLinesToDraw);
}
