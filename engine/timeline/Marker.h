#pragma once
// Markers: points in time on a timeline that notify receivers when the playhead passes them.
//
// A marker on a track notifies the receivers on the track's bound object (the object itself
// when the binding is a component's); a marker of a track without a binding, or of the
// timeline itself, notifies the receivers on the director's object. Receivers are the
// components of that object that implement INotificationReceiver, in component order.
//
// Firing rules, per play (Play() from stopped to the stop):
// - In continuous play a marker fires in the evaluation whose time range reaches it; a marker
//   at the start time fires in the first evaluation.
// - After a jump (setting the time, or a play that starts later than 0) markers the playhead
//   skipped do not fire, unless `retroactive`: then they fire in the evaluation after the jump,
//   in time order, before the markers at the new time.
// - Looping past the end, or jumping backwards, rearms the markers the playhead goes back over,
//   except the `emitOnce` ones: those fire at most once per play.
#include <string>

#include "engine/core/Json.h"

namespace Engine {

class PlayableDirector;

// The plain form of every marker. Registered kinds (TimelineExtensions.h) derive from it and
// add the fields they read from "data"; receivers tell them apart with dynamic_cast.
class Marker {
public:
    virtual ~Marker() = default;

    std::string kind;
    double time = 0;
    bool retroactive = false;
    bool emitOnce = false;
    Json data;  // as written in the file, also for registered kinds
};

class INotificationReceiver {
public:
    virtual ~INotificationReceiver() = default;
    // `origin` is the director that passed the marker. The marker belongs to the asset, which
    // outlives the call; do not keep the reference beyond the asset's life.
    virtual void OnNotify(PlayableDirector& origin, const Marker& marker) = 0;
};

}  // namespace Engine
