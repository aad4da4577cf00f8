#pragma once
// The control track of the HUB's story timelines ("ControlTrack", clips "TrackControlClip"):
// its clips make a cut scene wait for the player. The track is bound to the director that
// plays the timeline.
//
//   loopUntilNext   the clip's section loops until Next, then the playhead jumps to its end
//   pauseUntilNext  the timeline holds still on the clip's first frame until Next
//   skipToEnd       Skip jumps to the clip's end; the rest of the timeline still plays
//   stopWhenSkip    Skip stops the timeline (its stopped notification ends the story stage)
//
// The clip's end is taken one frame early, measured from the frame the clip was first
// processed in; a skip clip withdraws its button 0.5 s before that end.
#include <memory>

#include "engine/core/Object.h"
#include "engine/timeline/TimelineExtensions.h"

namespace Engine {
class PlayableDirector;
}
namespace UI {
class HUBTimelineUIManager;
}

namespace Timeline {

enum class TrackAction : int {
    loopUntilNext = 0,
    pauseUntilNext = 1,
    skipToEnd = 2,
    stopWhenSkip = 3
};

class TrackControlBehaviour : public Engine::ClipBehaviour {
public:
    TrackAction trackAction = TrackAction::loopUntilNext;

    bool initialized = false;
    Engine::Ref<Engine::PlayableDirector> director;
    bool ready = false;  // Next was pressed for this clip
    float clipStartTime = 0, clipEndTime = 0;
    double startSpeed = 1.0;  // the director's speed before this clip paused it

    ~TrackControlBehaviour() override;

    static UI::HUBTimelineUIManager* uiManager();

    void ProcessFrame(const Engine::ClipFrame& frame) override;
    void OnGraphStop(Engine::PlayableDirector& director) override;

    void Initialize(Engine::PlayableDirector& director, const Engine::ClipFrame& frame);
    void OnNextSubmitted();
    void OnSkipSubmitted();
    void ProccessLoopFrame();
    void ProccessPauseFrame();
    void ProccessSkipFrame();
    void ProccessStopFrame();

private:
    void SubscribeNext(UI::HUBTimelineUIManager& ui);
    void SubscribeSkip(UI::HUBTimelineUIManager& ui);
    void UnsubscribeNext();
    void UnsubscribeSkip();
    void WithdrawSkipNearTheEnd();

    double time_ = 0;       // the director's time in the frame being processed
    double deltaTime_ = 0;  // that frame's duration
    bool warnedUnbound_ = false;
    // The managers subscribed to, released when the play ends even if another manager has
    // become the instance since.
    Engine::Ref<UI::HUBTimelineUIManager> nextSource_, skipSource_;
    // Read by the subscriptions: a raise that began before this behaviour went away (a Skip
    // that stopped the timeline under a second listening clip) must not reach it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Timeline
