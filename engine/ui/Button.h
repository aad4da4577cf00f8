#pragma once
// A push button: a click (pressed and released over it by the left button or a finger, not
// canceled) or a submit (Enter while it is selected) invokes onClick, when the button is
// active and interactable. A submit also shows the pressed look briefly.
#include "engine/core/ActionList.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    ActionList<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

private:
    void Press();
};

}  // namespace Engine::UI
