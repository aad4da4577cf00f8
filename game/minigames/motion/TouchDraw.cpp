/*
 * Carries a drawn route from the finger to the walker. While the handle is selected, each update
 * keeps it in the box and records its position in Path once it has moved far enough, with the same
 * point going to the line renderer. Letting go raises OnFinishDrawing, on which TouchDrawCharacter
 * hands a copy of Path to the walker and switches drawing off. The walker then chains one tween
 * per point, each completion starting the next, and the end of the route loses the minigame.
 */
#include "game/minigames/motion/TouchDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "game/minigame/MiniGameManager.h"

namespace InGame {

using namespace Engine;

// ---- TrayectoryLine ------------------------------------------------------------------------

void TrayectoryLine::Awake() {
    // Done in Awake because TouchDrawLine::Start already draws through this renderer.
    if (!lineRenderer) lineRenderer = GetComponent<PolylineRenderer>();
}

void TrayectoryLine::AddPoint(Vec3 point) {
    if (PolylineRenderer* r = lineRenderer.Get()) r->AddPoint(point);
}

void TrayectoryLine::SetPath(const std::vector<Vec3>& points) {
    if (PolylineRenderer* r = lineRenderer.Get()) r->SetPositions(points);
}

// ---- TouchDrawLine -------------------------------------------------------------------------

void TouchDrawLine::Start() {
    if (!selectable) {
        Log::Error("TouchDrawLine on '" + gameObject().name + "' has no selectable; nothing can be drawn");
        return;
    }
    // The renderer is emptied first so that its points match Path, which begins with the handle's
    // resting position.
    if (trayectoryLine) trayectoryLine->SetPath({});
    AddPoint(selectable->transform().position());
    selectable->OnDeselect.Add(this, &TouchDrawLine::OnDeselect);
}

void TouchDrawLine::OnDestroy() {
    if (TouchSelectable* s = selectable.Get()) s->OnDeselect.RemoveReceiver(this);
}

void TouchDrawLine::SetCanDraw(bool value) {
    // Only the handle's input is switched; Path and the line already drawn stay as they are.
    if (TouchSelectable* s = selectable.Get()) s->SetEnabled(value);
}

Vec3 TouchDrawLine::Clamped(Vec3 p) const {
    // Without both corners there is no box, and the point passes unchanged.
    if (!drawMinLimits || !drawMaxLimits) return p;
    Vec3 a = drawMinLimits->position(), b = drawMaxLimits->position();
    // The two corners may be placed in either order, since each axis sorts its own bounds, as
    // std::clamp needs low <= high. With corner x values 3 and -2, a handle at x = 5 comes back to
    // 3.
    return {std::clamp(p.x, std::min(a.x, b.x), std::max(a.x, b.x)), std::clamp(p.y, std::min(a.y, b.y), std::max(a.y, b.y)),
            std::clamp(p.z, std::min(a.z, b.z), std::max(a.z, b.z))};
}

void TouchDrawLine::Update() {
    TouchSelectable* s = selectable.Get();
    if (!s || !s->isSelected()) return;
    Transform& handle = s->transform();
    // Clamped before the point check, so a drag outside the box records points on its edge.
    handle.SetPosition(Clamped(handle.position()));
    CheckNextPoint();
}

void TouchDrawLine::CheckNextPoint() {
    if (!selectable) return;
    Vec3 at = selectable->transform().position();
    // Compares squared lengths, so the default 0.09 means 0.3 units: a move of 0.2 (0.04) adds
    // nothing, one of 0.4 (0.16) adds a point. The distance is taken from the last recorded point,
    // so slow drags add up over several frames.
    if (Path.empty() || (at - Path.back()).SqrLength() > sqrDrawGranularity) AddPoint(at);
}

void TouchDrawLine::AddPoint(Vec3 point) {
    Path.push_back(point);
    if (trayectoryLine) trayectoryLine->AddPoint(point);
}

void TouchDrawLine::OnDeselect() { OnFinishDrawing.Raise(); }

// ---- TrayectoryCharacter -------------------------------------------------------------------

float TrayectoryCharacter::YawTowards(Vec3 d) {
    Vec3 flat{d.x, 0, d.z};
    float length = flat.Length();
    // A step with no horizontal part has no heading; returning 0 also avoids dividing by zero.
    if (!(length > 0)) return 0;
    // Rounding can push the ratio just past 1, where acos would give NaN. acos yields only 0 to
    // 180 degrees, so the sign of d.x picks the side: d = (-1, 0, 1) gives a cosine of 0.707, 45
    // degrees, and so -45.
    float cosine = std::clamp(flat.z / length, -1.0f, 1.0f);
    float degrees = std::acos(cosine) * 180.0f / 3.14159265358979f;
    return d.x < 0 ? -degrees : degrees;
}

void TrayectoryCharacter::DoPath(const std::vector<Vec3>& route) {
    // The old tweens go before the path is replaced, or a step of the old route could complete and
    // advance through the new one.
    StopMovement();
    path = route;
    // A route of fewer than two points has nowhere to go: the walker stands on its point (if
    // any) and the route is completed at once, so whatever waits for its end hears of it.
    if (path.size() < 2) {
        if (!path.empty()) transform().SetPosition(path[0]);
        pathIndex = static_cast<int>(path.size());
        OnPathColmpleted.Raise(this);
        return;
    }
    // Extends the last segment in its own direction: from (0,0,0) to (2,0,0) with a distance of 1
    // adds (3,0,0). If the last two points coincide there is no direction and nothing is added.
    if (continueDistance > 0) {
        Vec3 last = path.back(), before = path[path.size() - 2];
        Vec3 d = last - before;
        if (d.Length() > 0) path.push_back(last + d.Normalized() * continueDistance);
    }
    transform().SetPosition(path[0]);
    // pathIndex is the point being walked to; the walker already stands on point 0.
    pathIndex = 1;
    MoveToCurrent();
}

void TrayectoryCharacter::MoveToCurrent() {
    moveTween.Kill();
    Vec3 target = path[static_cast<size_t>(pathIndex)];
    Vec3 from = transform().position();
    // A speed that is not positive would never arrive: such a walker jumps from point to point.
    float duration = speed > 0 ? Vec3::Distance(from, target) / speed : 0.0f;
    // Each duration is distance over speed, so 2 units at speed 4 take 0.5 seconds, and linear
    // easing keeps the pace from dipping at every point.
    moveTween = Tween::Move(transform(), target, duration).SetEase(Ease::linear).SetTarget(this).OnComplete([this] { StepCompleted(); });
    if (Transform* oriented = orientedTransform.Get()) {
        // Only the yaw changes; pitch and roll keep their current values. A turn still running
        // when the next step starts is replaced by the new one.
        Vec3 euler = oriented->eulerAngles();
        rotateTween.Kill();
        rotateTween = Tween::Rotate(*oriented, Vec3{euler.x, YawTowards(target - from), euler.z}, std::max(rotationDuration, 0.0f))
                          .SetEase(Ease::linear)
                          .SetTarget(this);
    }
}

void TrayectoryCharacter::StepCompleted() {
    pathIndex += 1;
    // At the end pathIndex equals the path size, just as after a route too short to walk.
    if (pathIndex >= static_cast<int>(path.size())) {
        OnPathColmpleted.Raise(this);
        return;
    }
    MoveToCurrent();
}

void TrayectoryCharacter::StopMovement() {
    moveTween.Kill();
    rotateTween.Kill();
}

// The move tween's callback holds a raw pointer to this walker, so it must not outlive it.
void TrayectoryCharacter::OnDestroy() { StopMovement(); }

// ---- TouchDrawCharacter --------------------------------------------------------------------

namespace TouchDraw {

void TouchDrawCharacter::Start() {
    manager_ = manager;
    if (!line || !trayectoryCharacter) {
        Log::Error("TouchDrawCharacter on '" + gameObject().name + "' needs a line and a trayectoryCharacter; nothing runs");
        return;
    }
    line->OnFinishDrawing.Add(this, &TouchDrawCharacter::OnFinishDrawing);
    trayectoryCharacter->OnPathColmpleted.Add(this, &TouchDrawCharacter::OnPathCompleted);
}

void TouchDrawCharacter::OnDestroy() {
    if (TouchDrawLine* l = line.Get()) l->OnFinishDrawing.RemoveReceiver(this);
    if (TrayectoryCharacter* c = trayectoryCharacter.Get()) c->OnPathColmpleted.RemoveReceiver(this);
}

void TouchDrawCharacter::OnFinishDrawing() {
    TouchDrawLine* l = line.Get();
    TrayectoryCharacter* c = trayectoryCharacter.Get();
    // Path already holds the handle's starting point, so a drag has to add at least two more.
    // After a shorter one, the next drag extends the same Path.
    if (!l || !c || l->Path.size() < 3) return;  // a tap: the player may draw on
    c->DoPath(std::vector<Vec3>(l->Path));
    if (Animator* a = animator.Get()) a->SetTrigger("Run");
    l->SetCanDraw(false);
    OnRunStart.Invoke();
}

// Reached only after the added stretch beyond the drawn end has been walked too.
void TouchDrawCharacter::OnPathCompleted(TrayectoryCharacter*) {
    if (MiniGameManager* m = manager_.Get()) m->Lose();
    else Log::Error("TouchDrawCharacter on '" + gameObject().name + "' has no minigame manager to lose");
}

}  // namespace TouchDraw

}  // namespace InGame

using namespace InGame;

INKSTORY_COMPONENT(TrayectoryLine, "TrayectoryLine") {
    type.Field("lineRenderer", &TrayectoryLine::lineRenderer);
}

INKSTORY_COMPONENT(TouchDrawLine, "TouchDrawLine") {
    type.Field("trayectoryLine", &TouchDrawLine::trayectoryLine)
        .Field("selectable", &TouchDrawLine::selectable)
        .Field("sqrDrawGranularity", &TouchDrawLine::sqrDrawGranularity)
        .Field("drawMinLimits", &TouchDrawLine::drawMinLimits)
        .Field("drawMaxLimits", &TouchDrawLine::drawMaxLimits)
        .Operation("SetCanDraw", &TouchDrawLine::SetCanDraw);
}

INKSTORY_COMPONENT(TrayectoryCharacter, "TrayectoryCharacter") {
    type.Field("orientedTransform", &TrayectoryCharacter::orientedTransform)
        .Field("speed", &TrayectoryCharacter::speed)
        .Field("rotationDuration", &TrayectoryCharacter::rotationDuration)
        .Field("continueDistance", &TrayectoryCharacter::continueDistance)
        .Operation("StopMovement", &TrayectoryCharacter::StopMovement);
}

INKSTORY_COMPONENT(TouchDraw::TouchDrawCharacter, "TouchDrawCharacter") {
    using TouchDraw::TouchDrawCharacter;
    type.Field("trayectoryCharacter", &TouchDrawCharacter::trayectoryCharacter)
        .Field("line", &TouchDrawCharacter::line)
        .Field("animator", &TouchDrawCharacter::animator)
        .Field("OnRunStart", &TouchDrawCharacter::OnRunStart)
        .Inject("manager", &TouchDrawCharacter::manager);
}
