#pragma once
// The built-in "activation" track: its bound object is active while the playhead is inside one
// of the track's clips and inactive elsewhere. When the play ends, `postPlaybackState` decides
// what the object is left as (the default leaves it as the last evaluation had it).
//   {"name": "Door", "kind": "activation", "data": {"postPlaybackState": "revert"},
//    "clips": [{"start": 1, "duration": 2}]}
#include "engine/core/Object.h"
#include "engine/timeline/TimelineExtensions.h"

namespace Engine {

enum class PostPlaybackState { leaveAsIs, active, inactive, revert };

class ActivationTrack : public TrackBehaviour {
public:
    PostPlaybackState postPlaybackState = PostPlaybackState::leaveAsIs;

    void OnGraphStart(const TrackFrame& frame) override;
    void ProcessFrame(const TrackFrame& frame) override;
    void OnGraphStop(const TrackFrame& frame) override;

private:
    Ref<GameObject> target_;
    bool wasActive_ = false;
};

}  // namespace Engine
