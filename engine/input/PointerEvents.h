#pragma once
// Pointer events and the interfaces components implement to receive them. The EventSystem
// finds, for each pointer (every finger, and the mouse when it is not a touch), the topmost
// thing under it, UI before world, and sends the events to the first object up the hierarchy
// that handles them:
//
//   enter/exit   the pointer comes over / leaves an object (a finger enters on press, exits
//                after it lifts)
//   down         pressed over the object; the object that takes it also gets the up
//   up           the press ends, wherever the pointer is now (also when canceled)
//   click        released over the same object it was pressed on, not canceled
//   drag         begin (after the drag threshold, or at once if the handler clears
//                useDragThreshold in its initialize handler), drag while moving, end, drop
//   select/deselect/submit/cancel   the keyboard-selected object (Enter submits, Escape cancels)
//
// Only active and enabled components receive events. The event data is transient: do not keep
// a reference to it past the call.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {

class EventSystem;
class Raycaster;

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* system) : eventSystem(system) {}
    virtual ~BaseEventData() = default;
    EventSystem* eventSystem;
    bool used = false;
    void Use() { used = true; }
};

// What a raycaster found under a screen position.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Raycaster* module = nullptr;
    float distance = 0;  // along the camera ray, world units (UI: 0)
    Vec3 worldPosition;  // the hit point (UI: the point in canvas units, z 0)
    Vec3 worldNormal;
    Vec2 screenPosition;
    int sortGroup = 0;     // SCREEN_UI before WORLD
    int sortingOrder = 0;  // higher first (UI: canvas sort order; world: TouchArea order,
                           // among equally near hits)
    int depth = 0;         // UI: higher first within a canvas (drawn later)
    static constexpr int SCREEN_UI = 0;
    static constexpr int WORLD = 1;
    bool isValid() const { return static_cast<bool>(gameObject); }
};

enum class PointerButton { left, right, middle };

class PointerEventData final : public BaseEventData {
public:
    using BaseEventData::BaseEventData;

    // A finger's id (0, 1, ...), or -1, -2, -3 for the left, right and middle mouse buttons.
    int pointerId = 0;
    PointerButton button = PointerButton::left;
    Vec2 position;  // screen pixels, origin bottom-left, y up
    Vec2 delta;     // since the previous frame
    Vec2 pressPosition;
    int clickCount = 0;  // 2 for the second of two quick taps
    double clickTime = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    bool canceled = false;  // the up of a canceled touch or of lost focus

    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;          // the object under the pointer that got the last enter
    Ref<GameObject> pointerPress;          // the object that took the down (or the click handler)
    Ref<GameObject> rawPointerPress;       // what was hit at the press
    Ref<GameObject> pointerDrag;           // the object that receives drag events
    std::vector<Ref<GameObject>> hovered;  // every object that got an enter and no exit yet

    bool isPointerMoving() const { return delta.SqrLength() > 0; }
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& eventData) = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};
struct ISubmitHandler {
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit(BaseEventData& eventData) = 0;
};
struct ICancelHandler {
    virtual ~ICancelHandler() = default;
    virtual void OnCancel(BaseEventData& eventData) = 0;
};

// Sending events to objects. Components are visited in order on a snapshot, so a handler
// may add, remove, disable or destroy components and objects.
namespace ExecuteEvents {

template <class H>
bool CanHandle(const GameObject* object) {
    if (!object || !object->activeInHierarchy()) return false;
    for (const auto& c : object->components()) {
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    }
    return false;
}

// Calls `call(handler)` on every active and enabled component of `object` implementing H.
template <class H, class F>
bool Execute(GameObject* object, F&& call) {
    if (!object || !object->activeInHierarchy()) return false;
    std::vector<Ref<Component>> snapshot;
    for (const auto& c : object->components()) {
        if (dynamic_cast<H*>(c.get())) snapshot.emplace_back(c.get());
    }
    bool handled = false;
    for (const Ref<Component>& ref : snapshot) {
        Component* c = ref.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        call(*dynamic_cast<H*>(c));
        handled = true;
    }
    return handled;
}

// The object itself or its nearest ancestor that handles H; nullptr when none does.
template <class H>
GameObject* GetEventHandler(GameObject* object) {
    for (GameObject* g = object; g; g = g->parent()) {
        if (CanHandle<H>(g)) return g;
    }
    return nullptr;
}

// Sends to the nearest handler up the hierarchy; returns it (nullptr when none).
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* object, F&& call) {
    GameObject* handler = GetEventHandler<H>(object);
    if (handler) Execute<H>(handler, call);
    return handler;
}

}  // namespace ExecuteEvents

}  // namespace Engine
