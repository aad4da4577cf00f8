/*
 * Stands between the two cut scene buttons and whoever waits for them. A static reference lets
 * clips reach the live manager without scene wiring; they choose which button is visible and
 * subscribe to the manager's events, which are raised when a button is submitted. Showing a button
 * and listening for it are separate steps, and WaitingButton reports a button only when both hold.
 */
#include "game/hub/HUBTimelineUIManager.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Registry.h"
#include "game/ui/ButtonBase.h"

namespace UI {
namespace {
// Kept inside a function so the reference is constructed on first use, whatever the order in which
// other statics are initialised.
Engine::Ref<HUBTimelineUIManager>& Registered() {
    static Engine::Ref<HUBTimelineUIManager> instance;
    return instance;
}
}  // namespace

HUBTimelineUIManager* HUBTimelineUIManager::Instance() {
    return Registered().Get();
}

void HUBTimelineUIManager::Awake() {
    // The latest manager to wake takes over from an earlier one.
    Registered() = this;
}

void HUBTimelineUIManager::Start() {
    if (auto* next = nextButton.Get()) {
        next->OnButtonSubmitted.Add(this, &HUBTimelineUIManager::NextButtonSubmitted);
        subscribedNext_ = next;
    }
    if (auto* skip = skipButton.Get()) {
        skip->OnButtonSubmitted.Add(this, &HUBTimelineUIManager::SkipButtonSubmitted);
        subscribedSkip_ = skip;
    }
}

void HUBTimelineUIManager::OnDestroy() {
    if (auto* next = subscribedNext_.Get())
        next->OnButtonSubmitted.Remove(this, &HUBTimelineUIManager::NextButtonSubmitted);
    if (auto* skip = subscribedSkip_.Get())
        skip->OnButtonSubmitted.Remove(this, &HUBTimelineUIManager::SkipButtonSubmitted);
    // Clear the reference only if it is still this one: when a newer manager woke before the old
    // one was destroyed, the newer must stay registered.
    if (Registered().Get() == this) Registered() = nullptr;
}

void HUBTimelineUIManager::NextButtonSubmitted(ActionButton*) {
    OnNextSubmitted.Raise();
}
void HUBTimelineUIManager::SkipButtonSubmitted(ActionButton*) {
    OnSkipSubmitted.Raise();
}

void HUBTimelineUIManager::Show(ActionButton* button, bool shown) {
    if (button) button->gameObject().SetActive(shown);
}

void HUBTimelineUIManager::SetNextState() {
    Show(skipButton.Get(), false);
    Show(nextButton.Get(), true);
}

void HUBTimelineUIManager::SetSkipState() {
    Show(skipButton.Get(), true);
    Show(nextButton.Get(), false);
}

void HUBTimelineUIManager::SetHiddenState() {
    Show(skipButton.Get(), false);
    Show(nextButton.Get(), false);
}

ActionButton* HUBTimelineUIManager::WaitingButton() const {
    ActionButton* next = nextButton.Get();
    // Next is tried first, so it wins if both qualify. An inactive parent also rules a button out.
    if (next && next->gameObject().activeInHierarchy() && !OnNextSubmitted.Empty()) return next;
    ActionButton* skip = skipButton.Get();
    if (skip && skip->gameObject().activeInHierarchy() && !OnSkipSubmitted.Empty()) return skip;
    return nullptr;
}

}  // namespace UI

// The state operations only switch visibility; a button shown through them has no listener until
// something subscribes.
INKSTORY_COMPONENT(UI::HUBTimelineUIManager, "HUBTimelineUIManager") {
    type.Field("nextButton", &UI::HUBTimelineUIManager::nextButton)
        .Field("skipButton", &UI::HUBTimelineUIManager::skipButton)
        .Operation("SetNextState", &UI::HUBTimelineUIManager::SetNextState)
        .Operation("SetSkipState", &UI::HUBTimelineUIManager::SetSkipState)
        .Operation("SetHiddenState", &UI::HUBTimelineUIManager::SetHiddenState);
}
