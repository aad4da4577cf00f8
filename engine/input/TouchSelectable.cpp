/*
 * Lets one pointer hold an object and, if wanted, drag a transform with it. The press stores the
 * pointer's id, the target's start position and a plane through it; later events count only when
 * Holds matches that id. While dragging, each pointer position is cast onto the plane and the
 * target is set to its start plus the travel from the grab point. Release, a call to Deselect and
 * disabling all end in the same cleared flag.
 */
#include "engine/input/TouchSelectable.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Registry.h"

namespace Engine {

INKSTORY_ENUM(DragPlane, "DragPlane", {"cameraFacing", DragPlane::cameraFacing},
              {"worldXY", DragPlane::worldXY}, {"worldXZ", DragPlane::worldXZ});

INKSTORY_COMPONENT(TouchSelectable, "TouchSelectable") {
    type.Field("selectActions", &TouchSelectable::selectActions)
        .Field("deselectActions", &TouchSelectable::deselectActions)
        .Field("dragWithFinger", &TouchSelectable::dragWithFinger)
        .Field("dragTarget", &TouchSelectable::dragTarget)
        .Field("dragPlane", &TouchSelectable::dragPlane)
        .Operation("Deselect", &TouchSelectable::Deselect);
}

void TouchSelectable::OnPointerDown(PointerEventData& e) {
    if (selected_ || e.button != PointerButton::left) return;
    selected_ = true;
    finger_.index = e.pointerId;
    finger_.screenPosition = finger_.startScreenPosition = e.position;
    finger_.worldPosition = e.pointerPressRaycast.worldPosition;
    finger_.startTime = world().time().time;

    Transform& target = DragTransform();
    Ray ray = world().Subsystem<Input>().ScreenPointToRay(e.position);
    planeOrigin_ = targetStart_ = target.position();
    planeNormal_ = dragPlane == DragPlane::worldXY   ? Vec3{0, 0, 1}
                   : dragPlane == DragPlane::worldXZ ? Vec3{0, 1, 0}
                                                     : -ray.direction;
    // A ray parallel to the plane has no grab point; the target's own position stands in for it.
    if (!PlanePoint(e.position, grabPoint_)) grabPoint_ = planeOrigin_;

    Finger held = finger_;  // handlers may deselect, which leaves finger_ to the next press
    OnSelect.Raise(held);
    if (selected_) selectActions.Invoke();  // unless an OnSelect handler already ended it
}

void TouchSelectable::OnPointerUp(PointerEventData& e) {
    if (Holds(e)) Deselect();
}

void TouchSelectable::OnInitializePotentialDrag(PointerEventData& e) {
    // Without the threshold the drag begins on the first movement, so the object does not lag and
    // then jump.
    if (Holds(e) && dragWithFinger) e.useDragThreshold = false;
}

void TouchSelectable::OnBeginDrag(PointerEventData&) {}

void TouchSelectable::OnDrag(PointerEventData& e) {
    if (!Holds(e)) return;
    finger_.screenPosition = e.position;
    if (!dragWithFinger) return;
    Vec3 p;
    // Computed from the start, not added to the last position, so errors do not build up: start
    // (5, 0, 0), grab (4, 0, 0) and the finger now at (7, 0, 0) give (8, 0, 0).
    if (PlanePoint(e.position, p)) DragTransform().SetPosition(targetStart_ + (p - grabPoint_));
}

void TouchSelectable::OnEndDrag(PointerEventData&) {}

void TouchSelectable::Deselect() {
    if (!selected_) return;
    // Cleared before the listeners run, so a handler that calls Deselect again does nothing.
    selected_ = false;
    OnDeselect.Raise();
    deselectActions.Invoke();
}

void TouchSelectable::OnDisable() {
    // An object on its way out ends its selection silently: in a scene going away, the
    // listeners may already be gone.
    if (gameObject().isDestroying()) {
        selected_ = false;
        return;
    }
    Deselect();
}

Transform& TouchSelectable::DragTransform() const {
    Transform* t = dragTarget.Get();
    return t ? *t : transform();
}

bool TouchSelectable::PlanePoint(Vec2 screenPosition, Vec3& out) const {
    Ray ray = world().Subsystem<Input>().ScreenPointToRay(screenPosition);
    float facing = Vec3::Dot(ray.direction, planeNormal_);
    if (std::fabs(facing) < 1e-6f) return false;
    float t = Vec3::Dot(planeOrigin_ - ray.origin, planeNormal_) / facing;
    out = ray.GetPoint(t);
    return true;
}

}  // namespace Engine
