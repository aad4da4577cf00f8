#pragma once
// Event markers of the HUB's story timelines (marker kind "HUBEventMarker", on a track of kind
// "HUBEventsTrack" left unbound): when the director passes one, the HUBEventReceiver on the
// director's object submits the marker's HUB event. `retroactive` and `emitOnce` are the
// marker's own options: fire after a jump past it, and at most once per play.
#include "engine/core/Component.h"
#include "engine/timeline/Marker.h"
#include "game/hub/HUBEvents.h"

namespace Timeline {

class HUBEventMarker : public Engine::Marker {
public:
    InGame::HUB::HUBEventType eventType = InGame::HUB::HUBEventType::sceneStart;

    InGame::HUB::HUBEventType EventType() const { return eventType; }
};

class HUBEventReceiver : public Engine::Component, public Engine::INotificationReceiver {
public:
    InGame::HUB::IHUBEventsSubmitter* eventsSubmitter = nullptr;  // injected

    // Every notification of the director on this object; only HUB event markers submit.
    void OnNotify(Engine::PlayableDirector& origin, const Engine::Marker& marker) override;
};

}  // namespace Timeline
