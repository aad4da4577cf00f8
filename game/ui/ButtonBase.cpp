/*
 * Routes clicks and submit events into one path that runs a button's action and then its sound.
 * The interactable flag is checked only in the two event handlers, so a direct call to Submit
 * works on a disabled button as well. Subclasses supply the action by overriding the OnSubmit
 * without parameters.
 */
#include "game/ui/ButtonBase.h"

#include "engine/audio/AudioClip.h"
#include "engine/scene/Registry.h"
#include "game/audio/AudioManager.h"

namespace UI {

void ButtonBase::OnSubmit(Engine::BaseEventData&) {
    if (interactable) Submit();
}

void ButtonBase::OnPointerClick(Engine::PointerEventData&) {
    if (interactable) Submit();
}

void ButtonBase::Submit() {
    OnSubmit();
    // Reads members after the action has run, so an action must not delete its button on the spot.
    PlayClickSound();
}

void ButtonBase::PlayClickSound() {
    if (!audioManager) return;
    // Values 0 to 4 are passed on as clip numbers, -1 plays customClip, and none (-2) matches
    // neither branch and stays silent.
    int option = static_cast<int>(sfxToPlay);
    if (option >= 0 && option <= 4) {
        audioManager->PlayButtonClip(option);
    } else if (sfxToPlay == ButtonAudioOptions::custom) {
        audioManager->PlayCustomSFX(customClip);
    }
}

// Actions wired in the scene run before the listeners registered in code.
void ActionButton::OnSubmit() {
    OnSubmitted.Invoke();
    OnButtonSubmitted.Raise(this);
}

}  // namespace UI

using namespace UI;

INKSTORY_ENUM(ButtonAudioOptions, "ButtonAudioOptions", {"none", ButtonAudioOptions::none},
              {"custom", ButtonAudioOptions::custom}, {"clip0", ButtonAudioOptions::clip0},
              {"clip1", ButtonAudioOptions::clip1}, {"clip2", ButtonAudioOptions::clip2},
              {"clip3", ButtonAudioOptions::clip3}, {"clip4", ButtonAudioOptions::clip4});

INKSTORY_COMPONENT(ButtonBase, "ButtonBase") {
    type.Base<Engine::UI::Selectable>()
        .Field("sfxToPlay", &ButtonBase::sfxToPlay)
        .Field("customClip", &ButtonBase::customClip)
        .Inject("audioManager", &ButtonBase::audioManager)
        .Operation("Submit", &ButtonBase::Submit);
}

INKSTORY_COMPONENT(ActionButton, "ActionButton") {
    type.Base<ButtonBase>().Field("OnSubmitted", &ActionButton::OnSubmitted);
}
