/*
 * Registers EventTrigger and binds a string name to its nine action lists and its drag threshold
 * flag. Each name is separate from the member pointer beside it, so renaming a member leaves the
 * registered name unchanged.
 */
#include "engine/input/EventTrigger.h"

#include "engine/scene/Registry.h"

namespace Engine {

INKSTORY_COMPONENT(EventTrigger, "EventTrigger") {
    type.Field("pointerEnter", &EventTrigger::pointerEnter)
        .Field("pointerExit", &EventTrigger::pointerExit)
        .Field("pointerDown", &EventTrigger::pointerDown)
        .Field("pointerUp", &EventTrigger::pointerUp)
        .Field("pointerClick", &EventTrigger::pointerClick)
        .Field("beginDrag", &EventTrigger::beginDrag)
        .Field("drag", &EventTrigger::drag)
        .Field("endDrag", &EventTrigger::endDrag)
        .Field("drop", &EventTrigger::drop)
        .Field("useDragThreshold", &EventTrigger::useDragThreshold);
}

}  // namespace Engine
