#pragma once
// Pointer events wired in the scene: each list is invoked with the event data when its event
// reaches the object. Wired operations take a BaseEventData* and check that it is a
// PointerEventData (dynamic_cast) before reading pointer fields.
#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/input/PointerEvents.h"

namespace Engine {

class EventTrigger : public Component,
                     public IInitializePotentialDragHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler {
public:
    ActionList<BaseEventData*> pointerEnter, pointerExit, pointerDown, pointerUp, pointerClick;
    ActionList<BaseEventData*> beginDrag, drag, endDrag, drop;
    // False: a drag begins with the first movement instead of after the drag threshold, so a
    // drawing surface sees every sample of a stroke.
    bool useDragThreshold = true;

    void OnInitializePotentialDrag(PointerEventData& e) override {
        if (!useDragThreshold) e.useDragThreshold = false;
    }

    void OnPointerEnter(PointerEventData& e) override { pointerEnter.Invoke(&e); }
    void OnPointerExit(PointerEventData& e) override { pointerExit.Invoke(&e); }
    void OnPointerDown(PointerEventData& e) override { pointerDown.Invoke(&e); }
    void OnPointerUp(PointerEventData& e) override { pointerUp.Invoke(&e); }
    void OnPointerClick(PointerEventData& e) override { pointerClick.Invoke(&e); }
    void OnBeginDrag(PointerEventData& e) override { beginDrag.Invoke(&e); }
    void OnDrag(PointerEventData& e) override { drag.Invoke(&e); }
    void OnEndDrag(PointerEventData& e) override { endDrag.Invoke(&e); }
    void OnDrop(PointerEventData& e) override { drop.Invoke(&e); }
};

}  // namespace Engine
