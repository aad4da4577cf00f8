/*
 * Registers the fields shared by graphics and looks up the root canvas and RectTransform afresh on
 * each call, so reparenting leaves no stale pointer here.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

INKSTORY_COMPONENT(Graphic, "Graphic") {
    type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

Canvas* Graphic::canvas() const {
    return RootCanvasOf(gameObject());
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

}  // namespace Engine::UI
