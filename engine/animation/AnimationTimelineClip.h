#pragma once
// Animation clips on timelines. SampleAnimationClip writes a clip's pose at one time straight
// into an object and its children, without an animator: no rest values, no blending, no events.
// The "animation" timeline clip kind does that every evaluation while the playhead is inside
// it, at the clip's local time (wrapped for a looping animation, held at its end otherwise),
// so a cut scene can fade, grow or move what its track is bound to:
//   {"name": "Panel", "kind": "animation", "clips": [{"kind": "animation", "start": 0,
//    "duration": 0.4, "data": {"clip": "animations/fade_cover.anim.json"}}]}
// When the playhead leaves the clip (or the play ends inside it) the clip's last pose is
// written and stays, so a frame that jumps past the end still finishes the fade.
#include <memory>
#include <string>

#include "engine/animation/AnimationClip.h"
#include "engine/timeline/TimelineExtensions.h"

namespace Engine {

class GameObject;

// Returns how many curves found nothing to write (a missing child or component).
int SampleAnimationClip(const AnimationClip& clip, GameObject& root, float time);

class AnimationTimelineClip : public ClipBehaviour {
public:
    std::shared_ptr<AnimationClip> clip;

    void ProcessFrame(const ClipFrame& frame) override;
    void OnClipEnd(const ClipFrame& frame) override;

private:
    void Write(const ClipFrame& frame, double localTime);
    bool warned_ = false;
};

}  // namespace Engine
