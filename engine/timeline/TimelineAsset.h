#pragma once
// A timeline asset: designer data read from a JSON file in the content folder. It is shared by
// every director that plays it and never changes after loading; all per-play state lives in the
// director.
//
//   {
//     "duration": 4.0,                       // optional: the latest clip end or marker time
//     "tracks": [
//       {"name": "Door", "kind": "activation", "clips": [{"start": 0.5, "duration": 2}]},
//       {"name": "Director", "kind": "ControlTrack",
//        "clips": [{"kind": "TrackControlClip", "start": 1, "duration": 2,
//                   "data": {"trackAction": "pauseUntilNext"}}],
//        "markers": [{"time": 3, "kind": "HUBEventMarker", "data": {"eventType": "..."},
//                     "retroactive": true, "emitOnce": false}]}
//     ],
//     "markers": []                           // the timeline's own markers
//   }
//
// A track's "name" is what the director binds to a scene object. A clip's "kind" picks the
// registered clip behaviour (TimelineExtensions.h); a clip without a kind is a plain span that
// only its track reads (the activation track's clips).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/timeline/Marker.h"

namespace Engine {

struct TimelineClip {
    std::string name;  // for messages: the "name" in the file, else the kind, else "clip N"
    std::string kind;
    double start = 0;
    double duration = 0;
    Json data;  // the kind's settings, read by its behaviour when a play begins
    bool known = true;  // false when the kind was not registered at load (the clip does nothing)

    double end() const { return start + duration; }
};

struct TimelineTrack {
    std::string name;
    std::string kind;
    bool muted = false;  // a muted track is not evaluated at all
    Json data;           // settings of the track's own behaviour, if its kind registered one
    std::vector<TimelineClip> clips;  // in start order
    std::vector<std::shared_ptr<const Marker>> markers;
};

class TimelineAsset {
public:
    // Loading warns about a timeline longer than this: played to its end, it never ends.
    static constexpr double LONGEST_PLAUSIBLE_SECONDS = 3600;

    // Where it came from, for messages ("timelines/intro.json"; empty when built in code).
    std::string path;
    double duration = 0;
    std::vector<TimelineTrack> tracks;
    // Markers of the timeline itself; they notify the receivers on the director's object.
    std::vector<std::shared_ptr<const Marker>> markers;

    // Null with `error` set when the document is not a valid timeline. Unknown clip and marker
    // kinds are not errors: each is logged once and the item is kept without behaviour.
    static std::shared_ptr<TimelineAsset> FromJson(const Json& document, std::string path,
                                                   std::string& error);
    // Reads a file of the packaged assets folder. Scene files name a timeline the same way
    // (a field of type std::shared_ptr<TimelineAsset> holds the content path).
    static std::shared_ptr<TimelineAsset> Load(const std::string& contentPath, std::string& error);

    const TimelineTrack* FindTrack(std::string_view name) const;
};

}  // namespace Engine
