#pragma once
// A UI control that reacts to pointers: the base of buttons. It is interactable when its own
// flag is set and every CanvasGroup above allows interaction. Its selection state is
//   disabled     not interactable
//   pressed      a pointer pressed it and is still over it (dragging off shows it released;
//                coming back shows it pressed again)
//   selected     it is the event system's selected object (pressing a control selects it)
//   highlighted  a pointer hovers over it (the mouse, when it is not a touch)
//   normal       otherwise
// and its transition shows the state on targetGraphic: a colour tint (fading over
// colors.fadeDuration of real time) or a sprite swap. The state is evaluated when pointers
// act on it and again every frame, so a change of `interactable` or of a group shows at once.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/PointerEvents.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

enum class SelectionState { normal, highlighted, pressed, selected, disabled };
enum class Transition { none, colorTint, spriteSwap };

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

struct SpriteState {
    std::string highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    bool interactable = true;
    Transition transition = Transition::colorTint;
    ColorBlock colors;
    SpriteState spriteState;
    Ref<Graphic> targetGraphic;  // empty: the object's own Graphic, found when it wakes

    bool isInteractable() const;
    // A pointer is down on the control and over it.
    bool isPressed() const;
    bool isHighlighted() const { return !inside_.empty(); }
    SelectionState currentSelectionState() const;
    // Makes it the event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    // Shows the pressed state for one fade duration (the look of a submitted button).
    void FlashPressed();
    void UpdateVisualState(bool instant);

private:
    void ApplyTransition(SelectionState state, bool instant);

    int pressingPointer_ = NONE;
    std::vector<int> inside_;  // pointers over the control
    bool selected_ = false;
    double flashUntil_ = -1;
    SelectionState shown_ = SelectionState::normal;
    bool hasShown_ = false;
    Color fadeFrom_, fadeTo_;
    float fadeElapsed_ = 0, fadeLength_ = 0;
    static constexpr int NONE = -1000;
};

}  // namespace Engine::UI
