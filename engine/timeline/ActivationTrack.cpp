/*
 * Switches the bound object on while its track has an active clip and off otherwise. The start of
 * a play records the object and whether it was active, each evaluation compares the wanted state
 * with the current one, and the stop applies postPlaybackState to the recorded object.
 */
#include "engine/timeline/ActivationTrack.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/timeline/PlayableDirector.h"

namespace Engine {

INKSTORY_ENUM(PostPlaybackState, "PostPlaybackState", {"leaveAsIs", PostPlaybackState::leaveAsIs},
              {"active", PostPlaybackState::active}, {"inactive", PostPlaybackState::inactive},
              {"revert", PostPlaybackState::revert});

INKSTORY_TRACK_BEHAVIOUR(ActivationTrack, "activation") {
    s.Field("postPlaybackState", &ActivationTrack::postPlaybackState);
}

void ActivationTrack::OnGraphStart(const TrackFrame& frame) {
    GameObject* g = frame.BindingAs<GameObject>();
    if (!g) {
        const TimelineAsset* asset = frame.director.asset.get();
        Log::Warning("The activation track '" + frame.track.name + "' of timeline '" +
                     (asset ? asset->path : std::string()) + "' on '" + frame.director.gameObject().name +
                     "' has no bound object; bind one under the track's name.");
        return;
    }
    target_ = g;
    wasActive_ = g->activeSelf();
}

void ActivationTrack::ProcessFrame(const TrackFrame& frame) {
    GameObject* g = frame.BindingAs<GameObject>();
    if (!g) return;
    if (g != target_.Get()) {
        // Bound after the play began: remember what to revert to from now on.
        target_ = g;
        // Has to be read before SetActive below, or revert would restore the track's own change.
        // The object bound earlier is left as it is.
        wasActive_ = g->activeSelf();
    }
    bool want = !frame.activeClips.empty();
    if (g->activeSelf() != want) g->SetActive(want);
}

void ActivationTrack::OnGraphStop(const TrackFrame& frame) {
    // Uses the recorded object, not the frame's binding, so one that was unbound during the play
    // is still handled.
    GameObject* g = target_.Get();
    if (!g) return;
    switch (postPlaybackState) {
        case PostPlaybackState::leaveAsIs: break;
        case PostPlaybackState::active: g->SetActive(true); break;
        case PostPlaybackState::inactive: g->SetActive(false); break;
        case PostPlaybackState::revert: g->SetActive(wasActive_); break;
    }
}

}  // namespace Engine
