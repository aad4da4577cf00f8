/*
 * Turns left clicks and submits into onClick calls through Press, which holds the active and
 * interactable check for both.
 */
#include "engine/ui/Button.h"

#include "engine/scene/Registry.h"

namespace Engine::UI {

INKSTORY_COMPONENT(Button, "Button") {
    type.Base<Selectable>().Field("onClick", &Button::onClick);
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerButton::left) Press();
}

void Button::OnSubmit(BaseEventData&) {
    // Press checks this again, but without it here a blocked submit would still flash.
    if (!isActiveAndEnabled() || !isInteractable()) return;
    Press();
    FlashPressed();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick.Invoke();
}

}  // namespace Engine::UI
