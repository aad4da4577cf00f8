/*
 * Forwards HUB event markers passed by a timeline to the injected events submitter, turning each
 * marker's event type into a submission.
 */
#include "game/hub/HUBEventMarker.h"

#include "engine/scene/Registry.h"
#include "engine/timeline/TimelineExtensions.h"

namespace Timeline {

void HUBEventReceiver::OnNotify(Engine::PlayableDirector&, const Engine::Marker& marker) {
    // The director's other markers arrive here too; the cast gives null for them and they are
    // ignored.
    const auto* hubEvent = dynamic_cast<const HUBEventMarker*>(&marker);
    if (!hubEvent || !eventsSubmitter) return;
    eventsSubmitter->SubmitHUBEvent(InGame::HUB::HUBEventSubmissionInfo(hubEvent->EventType()));
}

INKSTORY_MARKER(HUBEventMarker, "HUBEventMarker") {
    s.Field("eventType", &HUBEventMarker::eventType);
}

}  // namespace Timeline

INKSTORY_COMPONENT(Timeline::HUBEventReceiver, "HUBEventReceiver") {
    type.Inject("eventsSubmitter", &Timeline::HUBEventReceiver::eventsSubmitter);
}
