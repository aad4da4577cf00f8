#pragma once
// The base of every button of the game: a click or a submit runs the button's own action,
// then its click sound.
#include <memory>

#include "engine/core/ActionList.h"
#include "engine/core/Event.h"
#include "engine/input/PointerEvents.h"
#include "engine/ui/Selectable.h"

namespace Audio {
class AudioManager;
}
namespace Engine {
class AudioClip;
}

namespace UI {

enum class ButtonAudioOptions : int { none = -2, custom = -1, clip0 = 0, clip1 = 1, clip2 = 2, clip3 = 3, clip4 = 4 };

class ButtonBase : public Engine::UI::Selectable, public Engine::IPointerClickHandler, public Engine::ISubmitHandler {
public:
    Audio::AudioManager* audioManager = nullptr;  // injected
    ButtonAudioOptions sfxToPlay = ButtonAudioOptions::none;
    std::shared_ptr<Engine::AudioClip> customClip;

    // Both run Submit() while the control's own interactable flag is set.
    void OnSubmit(Engine::BaseEventData& eventData) override;
    void OnPointerClick(Engine::PointerEventData& eventData) override;
    // The common click path: the action, then the sound.
    void Submit();

protected:
    // The concrete button's action.
    virtual void OnSubmit() = 0;

private:
    void PlayClickSound();
};

class ActionButton : public ButtonBase {
public:
    Engine::Event<ActionButton*> OnButtonSubmitted;
    Engine::ActionList<> OnSubmitted;
    using ButtonBase::OnSubmit;

protected:
    void OnSubmit() override;
};

}  // namespace UI
