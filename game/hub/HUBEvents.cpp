/*
 * Broadcasts submitted HUB events to the subscribers of `onHUBEventRaised_`, then confirms to the
 * submitter through its optional callback.
 */
#include "game/hub/HUBEvents.h"

#include "engine/scene/Registry.h"

namespace InGame::HUB::Detail {

void HUBEventsManager::SubmitHUBEvent(const HUBEventSubmissionInfo& submissionInfo) {
    if (!onHUBEventRaised_.Empty()) {
        HUBEventInfo info(submissionInfo.EventType);  // a fresh record for every delivery
        onHUBEventRaised_.Raise(info);
    }
    // Runs after the raise, so synchronous subscribers have finished by then; it reports true even
    // when nobody was subscribed.
    if (submissionInfo.OnEventSubmitted) submissionInfo.OnEventSubmitted(true);
}

// Takes a plain int for the operation registered below; the cast does not check the range, so pass
// an enumerator's value.
void HUBEventsManager::SubmitHUBEventType(int eventType) {
    SubmitHUBEvent(HUBEventSubmissionInfo(static_cast<HUBEventType>(eventType)));
}

}  // namespace InGame::HUB::Detail

using namespace InGame::HUB;

INKSTORY_ENUM(HUBEventType, "HUBEventType", {"sceneStart", HUBEventType::sceneStart},
              {"sceneEnd", HUBEventType::sceneEnd}, {"minigameCompleted", HUBEventType::minigameCompleted});

INKSTORY_COMPONENT(HUBEventsManager, "HUBEventsManager") {
    type.Operation("SubmitHUBEvent", &HUBEventsManager::SubmitHUBEventType);
}
