/*
 * Turns pointer and selection events into one visible state. The handlers record plain facts
 * (which pointer pressed, which are inside, whether it is selected), and currentSelectionState
 * derives the state from them by priority. UpdateVisualState compares that with the state last
 * shown and calls ApplyTransition when it differs. A colour fade is set up there and advanced in
 * LateUpdate, which writes the graphic's tint and leaves its color alone.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/EventSystem.h"
#include "engine/scene/Registry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace Engine::UI {

INKSTORY_ENUM(Transition, "Transition", {"none", Transition::none},
              {"colorTint", Transition::colorTint}, {"spriteSwap", Transition::spriteSwap});
INKSTORY_STRUCT(ColorBlock, "ColorBlock") {
    s.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
}
INKSTORY_STRUCT(SpriteState, "SpriteState") {
    s.Field("highlightedSprite", &SpriteState::highlightedSprite)
        .Field("pressedSprite", &SpriteState::pressedSprite)
        .Field("selectedSprite", &SpriteState::selectedSprite)
        .Field("disabledSprite", &SpriteState::disabledSprite);
}

INKSTORY_COMPONENT(Selectable, "Selectable") {
    type.Field("interactable", &Selectable::interactable)
        .Field("transition", &Selectable::transition)
        .Field("colors", &Selectable::colors)
        .Field("spriteState", &Selectable::spriteState)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Operation("Select", &Selectable::Select);
}

bool Selectable::isInteractable() const {
    return interactable && GroupState::At(gameObject()).interactable;
}

bool Selectable::isPressed() const {
    // Leaving the control removes the pointer from inside_ but keeps pressingPointer_, which is
    // why coming back shows the press again.
    return pressingPointer_ != NONE &&
           std::find(inside_.begin(), inside_.end(), pressingPointer_) != inside_.end();
}

SelectionState Selectable::currentSelectionState() const {
    // The order of the tests is the priority: a control that stops being interactable shows
    // disabled even while held, and a running flash counts as pressed without any pointer.
    if (!isInteractable()) return SelectionState::disabled;
    if (isPressed() || world().time().unscaledTime < flashUntil_) return SelectionState::pressed;
    if (selected_) return SelectionState::selected;
    if (isHighlighted()) return SelectionState::highlighted;
    return SelectionState::normal;
}

void Selectable::Select() {
    if (!isActiveAndEnabled()) return;
    // selected_ is not set here; OnSelect does that.
    world().Subsystem<EventSystem>().SetSelectedGameObject(&gameObject());
}

void Selectable::OnPointerDown(PointerEventData& e) {
    // One pointer owns the press: while touch 1 holds the control, a press by touch 2 is ignored.
    if (e.button != PointerButton::left || pressingPointer_ != NONE) return;
    if (isInteractable() && e.eventSystem) e.eventSystem->SetSelectedGameObject(&gameObject());
    // The press is recorded even when the control is not interactable, so it shows as pressed if
    // it becomes interactable while still held.
    pressingPointer_ = e.pointerId;
    UpdateVisualState(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.pointerId != pressingPointer_) return;
    pressingPointer_ = NONE;
    UpdateVisualState(false);
}

void Selectable::OnPointerEnter(PointerEventData& e) {
    // Each pointer is listed once; the highlight lasts until the last one has left.
    if (std::find(inside_.begin(), inside_.end(), e.pointerId) == inside_.end())
        inside_.push_back(e.pointerId);
    UpdateVisualState(false);
}

void Selectable::OnPointerExit(PointerEventData& e) {
    std::erase(inside_, e.pointerId);
    UpdateVisualState(false);
}

void Selectable::OnSelect(BaseEventData&) {
    selected_ = true;
    UpdateVisualState(false);
}

void Selectable::OnDeselect(BaseEventData&) {
    selected_ = false;
    UpdateVisualState(false);
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    // OnDisable resets the tint, so the state must be applied again even if it equals the one
    // shown before.
    hasShown_ = false;
    UpdateVisualState(true);
}

void Selectable::OnDisable() {
    pressingPointer_ = NONE;
    inside_.clear();
    flashUntil_ = -1;
    // The selection is released before the fade and tint are reset below, because an OnDeselect
    // arriving from it runs UpdateVisualState and could start a new fade.
    if (selected_) {
        if (auto* events = world().FindSubsystem<EventSystem>();
            events && events->currentSelectedGameObject() == &gameObject())
            events->SetSelectedGameObject(nullptr);
        // Lowered here as well, for the cases where there is no event system or another object is
        // already selected.
        selected_ = false;
    }
    // A disabled control shows nothing of its states.
    fadeLength_ = 0;
    if (Graphic* g = targetGraphic.Get()) {
        g->tint = Color::White();
        if (auto* image = dynamic_cast<Image*>(g)) image->overrideSprite.clear();
    }
}

void Selectable::LateUpdate() {
    // No event marks the end of a flash or a change of interactable; this check each frame is what
    // notices them.
    UpdateVisualState(false);
    if (fadeLength_ <= 0) return;
    fadeElapsed_ += world().time().unscaledDeltaTime;
    // With a length of 0.1 and frames of 0.04, t runs 0.4, 0.8, 1: the overshoot is cut, so the
    // fade lands exactly on fadeTo_.
    float t = fadeElapsed_ >= fadeLength_ ? 1 : fadeElapsed_ / fadeLength_;
    if (Graphic* g = targetGraphic.Get()) g->tint = Color::Lerp(fadeFrom_, fadeTo_, t);
    if (t >= 1) fadeLength_ = 0;
}

void Selectable::FlashPressed() {
    // A negative duration counts as zero, and with zero there is no flash, since the state test
    // needs a time strictly before flashUntil_.
    flashUntil_ = world().time().unscaledTime + std::max(colors.fadeDuration, 0.0f);
    UpdateVisualState(false);
}

void Selectable::UpdateVisualState(bool instant) {
    SelectionState state = currentSelectionState();
    if (hasShown_ && state == shown_) return;
    // The first state shown after enabling is applied at once, whatever the caller asked for, so a
    // control never fades in from a leftover tint.
    ApplyTransition(state, instant || !hasShown_);
    shown_ = state;
    hasShown_ = true;
}

void Selectable::ApplyTransition(SelectionState state, bool instant) {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    if (transition == Transition::colorTint) {
        // Indexed by the value of SelectionState, so this array and the sprite one below must keep
        // the enum's order.
        const Color choices[] = {colors.normalColor, colors.highlightedColor, colors.pressedColor,
                                 colors.selectedColor, colors.disabledColor};
        Color c = choices[static_cast<int>(state)];
        float k = colors.colorMultiplier;
        // The multiplier scales alpha too: the default disabledColor with a multiplier of 2
        // becomes opaque white, as 1.56 is clamped to 1 and 0.5 doubles to 1.
        Color target{Mathf::Clamp01(c.r * k), Mathf::Clamp01(c.g * k), Mathf::Clamp01(c.b * k),
                     Mathf::Clamp01(c.a * k)};
        if (instant || colors.fadeDuration <= 0) {
            g->tint = target;
            fadeLength_ = 0;
        } else {
            // Starts from the tint as it is now, so a change in the middle of a fade carries on
            // without a jump.
            fadeFrom_ = g->tint;
            fadeTo_ = target;
            fadeElapsed_ = 0;
            fadeLength_ = colors.fadeDuration;
        }
    } else if (transition == Transition::spriteSwap) {
        // A target graphic that is not an Image has no sprite to swap and is left as it is.
        if (auto* image = dynamic_cast<Image*>(g)) {
            const std::string none;
            const std::string* choices[] = {&none, &spriteState.highlightedSprite,
                                            &spriteState.pressedSprite, &spriteState.selectedSprite,
                                            &spriteState.disabledSprite};
            image->overrideSprite = *choices[static_cast<int>(state)];
        }
    }
}

}  // namespace Engine::UI
