#pragma once
// The Next and Skip buttons of the HUB's cut scenes. Control clips on a story timeline show
// the button they wait for and listen to its event; the manager only relays the presses.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace UI {
class ActionButton;

class HUBTimelineUIManager : public Engine::Component {
public:
    Engine::Ref<ActionButton> nextButton, skipButton;

    // Raised when the matching button is submitted. Listeners may unsubscribe, stop their
    // timeline or press again from inside the raise.
    Engine::Event<> OnNextSubmitted;
    Engine::Event<> OnSkipSubmitted;

    // The live manager of the HUB scene, or null: set when it wakes, cleared when destroyed.
    static HUBTimelineUIManager* Instance();

    void SetNextState();    // Next shown, Skip hidden
    void SetSkipState();    // Skip shown, Next hidden
    void SetHiddenState();  // both hidden

    // The button a cut scene waits on: shown and listened to by a control clip; null when
    // there is none. Bots and tools press it with Submit(), as a tap would.
    ActionButton* WaitingButton() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void NextButtonSubmitted(ActionButton* button);
    void SkipButtonSubmitted(ActionButton* button);
    void Show(ActionButton* button, bool shown);

    // The buttons Start subscribed to, so OnDestroy releases exactly those.
    Engine::Ref<ActionButton> subscribedNext_, subscribedSkip_;
};

}  // namespace UI
