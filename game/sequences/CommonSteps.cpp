/*
 * Small sequence steps that do one thing in ExcecuteStep and then call EndStep, which hands
 * control back to the Sequencer. Only the delay spreads over time, through a routine; the others
 * end before ExcecuteStep returns, so the next step starts in the same call. Without their manager
 * or submitter, the progress and minigame steps log an error and still end, so the sequence plays
 * on.
 */
#include "game/sequences/CommonSteps.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Vibration.h"
#include "engine/scene/Registry.h"
#include "game/hub/HUBEvents.h"
#include "game/scenes/GameSceneManager.h"
#include "game/story/ProgressionManager.h"

namespace Halvorn {

void HapticFeedbackManager::Vibrate() { Engine::Vibration::Vibrate(); }

}  // namespace Halvorn

namespace Halvorn::Sequences::Detail {

// Returns with the step still open; the routine ends it later.
void DelayStep::ExcecuteStep() { StartRoutine(Wait()); }

Engine::Routine DelayStep::Wait() {
    co_await Engine::WaitForSeconds(delay);
    EndStep();
}

// The lists run in the order enable, disable, toggle, and a later one sees what an earlier one
// did: an object in both the first and the second ends up inactive.
void ToggleObjectsStep::ExcecuteStep() {
    auto each = [&](const std::vector<Engine::Ref<Engine::GameObject>>& list, auto&& action) {
        for (const auto& ref : list) {
            Engine::GameObject* g = ref.Get();
            if (!g) {
                Engine::Scene* active = world().ActiveScene();
                Engine::Log::Error("Object in sequencer not assigned in Scene: " + (active ? active->name() : std::string()));
                // One unassigned entry is reported and passed over; the rest of the list is still
                // handled.
                continue;
            }
            action(*g);
        }
    };
    each(objectsToEnable, [](Engine::GameObject& g) { g.SetActive(true); });
    each(objectsToDisable, [](Engine::GameObject& g) { g.SetActive(false); });
    // Tests the hierarchy, not the object's own flag: an active object under an inactive parent
    // reads as false and is set active again.
    each(objectsToToggle, [](Engine::GameObject& g) { g.SetActive(!g.activeInHierarchy()); });
    EndStep();
}

void ActionListStep::ExcecuteStep() {
    // The wired actions are called before the step ends, so the next step finds their immediate
    // effects in place.
    actions.Invoke();
    EndStep();
}

void HapticFeedbackStep::ExcecuteStep() {
    Engine::Vibration::Vibrate();
    EndStep();
}

void AdvanceProgressStep::ExcecuteStep() {
    if (progressionManager) {
        // Advance first: PrepareCurrentHUB has to find the new level as the current one.
        progressionManager->AdvanceLevelProgress();
        if (sceneManager) sceneManager->PrepareCurrentHUB();
    } else {
        Engine::Log::Error("AdvanceProgressStep on '" + gameObject().name + "' has no progression manager.");
    }
    EndStep();
}

void CompleteMinigameStep::ExcecuteStep() {
    if (hubEventsSubmitter) {
        hubEventsSubmitter->SubmitHUBEvent(
            InGame::HUB::HUBEventSubmissionInfo(InGame::HUB::HUBEventType::minigameCompleted));
    } else {
        Engine::Log::Error("No Event Submitter injected");
    }
    EndStep();
}

}  // namespace Halvorn::Sequences::Detail

using namespace Halvorn::Sequences::Detail;

INKSTORY_COMPONENT(Halvorn::HapticFeedbackManager, "HapticFeedbackManager") {
    type.Operation("Vibrate", &Halvorn::HapticFeedbackManager::Vibrate);
}
INKSTORY_COMPONENT(DelayStep, "DelayStep") { type.Base<SequenceStep>().Field("delay", &DelayStep::delay); }
INKSTORY_COMPONENT(ToggleObjectsStep, "ToggleObjectsStep") {
    type.Base<SequenceStep>()
        .Field("objectsToEnable", &ToggleObjectsStep::objectsToEnable)
        .Field("objectsToDisable", &ToggleObjectsStep::objectsToDisable)
        .Field("objectsToToggle", &ToggleObjectsStep::objectsToToggle);
}
INKSTORY_COMPONENT(ActionListStep, "ActionListStep") {
    type.Base<SequenceStep>().Field("actions", &ActionListStep::actions);
}
INKSTORY_COMPONENT(HapticFeedbackStep, "HapticFeedbackStep") {
    type.Base<SequenceStep>().Inject("hapticManager", &HapticFeedbackStep::hapticManager);
}
INKSTORY_COMPONENT(AdvanceProgressStep, "AdvanceProgressStep") {
    type.Base<SequenceStep>()
        .Inject("progressionManager", &AdvanceProgressStep::progressionManager)
        .InjectOptional("sceneManager", &AdvanceProgressStep::sceneManager);
}
INKSTORY_COMPONENT(CompleteMinigameStep, "CompleteMinigameStep") {
    type.Base<SequenceStep>().InjectOptional("hubEventsSubmitter", &CompleteMinigameStep::hubEventsSubmitter);
}
