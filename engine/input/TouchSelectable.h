#pragma once
// The touch-input package's selectable object: a finger that presses on the object (through
// its TouchArea, or any raycaster's hit on it) selects it, and the selection ends when that
// finger lifts, is canceled (a canceled touch or lost focus lifts every finger), when code
// calls Deselect, or when the component is disabled (a destroyed object's selection ends
// without a notification: its listeners may be going away with it). One finger holds one object; a
// second finger pressing on an object that is already held is ignored, while two fingers can hold
// two objects at once. UI above the object takes the press first.
//
// With dragWithFinger the object (or dragTarget) follows the finger in the plane through its
// position, keeping the offset of the grab, from the finger's first movement on.
#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "engine/input/PointerEvents.h"

namespace Engine {

// The finger a selection is held by. Its screen fields follow the finger while it drags.
struct Finger {
    int index = -1;  // the finger id (0 first), or -1 for the mouse when it is not a touch
    Vec2 screenPosition;
    Vec2 startScreenPosition;
    Vec3 worldPosition;    // where the press hit the object
    double startTime = 0;  // game clock at the press
};

enum class DragPlane { cameraFacing, worldXY, worldXZ };

class TouchSelectable : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IInitializePotentialDragHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
public:
    // Raised when a finger selects the object, with that finger.
    Event<const Finger&> OnSelect;
    // Raised when the selection ends, however it ends.
    Event<> OnDeselect;
    // Designer-wired lists, invoked after the events.
    ActionList<> selectActions;
    ActionList<> deselectActions;

    bool dragWithFinger = false;
    Ref<Transform> dragTarget;  // what the finger drags; empty: this object
    DragPlane dragPlane = DragPlane::cameraFacing;

    bool isSelected() const { return selected_; }
    // The holding finger; meaningful while isSelected().
    const Finger& finger() const { return finger_; }
    // Ends the selection now (raises OnDeselect when selected). The finger keeps nothing: it
    // must lift and press again to select anew.
    void Deselect();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

protected:
    void OnDisable() override;

private:
    bool Holds(const PointerEventData& eventData) const {
        return selected_ && eventData.pointerId == finger_.index;
    }
    Transform& DragTransform() const;
    bool PlanePoint(Vec2 screenPosition, Vec3& out) const;

    bool selected_ = false;
    Finger finger_;
    Vec3 planeOrigin_, planeNormal_{0, 0, -1};
    Vec3 grabPoint_, targetStart_;
};

}  // namespace Engine
