/*
 * Lets clips on a timeline steer the director that plays it, according to the player's button
 * presses. The first processed frame fixes the clip's time window, saves the speed, subscribes to
 * Next or Skip and shows that button; each frame then applies the clip's action. A Next press sets
 * a flag and, for a pause, restores the speed, while a Skip press acts on the director at once.
 * Subscriptions are released on the press, near the end of a skip clip, when the graph stops, or
 * at destruction, whichever comes first.
 */
#include "game/hub/TrackControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/timeline/PlayableDirector.h"
#include "game/hub/HUBTimelineUIManager.h"

namespace Timeline {
namespace {
constexpr std::string_view NEXT_SUBSCRIPTION = "TrackControlBehaviour.OnNextSubmitted";
constexpr std::string_view SKIP_SUBSCRIPTION = "TrackControlBehaviour.OnSkipSubmitted";
// How long before its end a skip clip stops offering Skip, and how far from the end a Next
// still jumps there instead of letting the loop run out.
constexpr double END_MARGIN = 0.5;
// Counted in frames, so the lead grows with the frame duration: at 0.02 s per frame it is 0.1 s.
constexpr double LOOP_LEAD_FRAMES = 5;
// Zero speed holds the playhead without stopping the play, so no stopped notification ends the
// story stage.
constexpr double HOLD_SPEED = 0;
}  // namespace

TrackControlBehaviour::~TrackControlBehaviour() {
    UnsubscribeNext();
    UnsubscribeSkip();
}

// Looked up at each use instead of being kept, so the buttons are switched on the manager that is
// live now; unsubscribing uses the stored source instead.
UI::HUBTimelineUIManager* TrackControlBehaviour::uiManager() {
    return UI::HUBTimelineUIManager::Instance();
}

void TrackControlBehaviour::ProcessFrame(const Engine::ClipFrame& frame) {
    auto* bound = frame.BindingAs<Engine::PlayableDirector>();
    if (!bound) {
        // Without its director the clip has nothing to loop, pause or stop.
        if (!warnedUnbound_) {
            warnedUnbound_ = true;
            Engine::Log::Error(
                "The control track '" + frame.track.name + "' on '" +
                frame.director.gameObject().name +
                "' is not bound to a PlayableDirector; its clip '" + frame.clip.name +
                "' does nothing. Bind the track to the director that plays the timeline.");
        }
        return;
    }
    time_ = bound->time();
    deltaTime_ = frame.frameDuration;
    // Must run before the action: a pause clip sets the speed to zero below, and the speed to
    // restore has to be read before that.
    Initialize(*bound, frame);
    switch (trackAction) {
        case TrackAction::loopUntilNext:
            ProccessLoopFrame();
            break;
        case TrackAction::pauseUntilNext:
            ProccessPauseFrame();
            break;
        case TrackAction::skipToEnd:
            ProccessSkipFrame();
            break;
        case TrackAction::stopWhenSkip:
            ProccessStopFrame();
            break;
    }
}

void TrackControlBehaviour::OnGraphStop(Engine::PlayableDirector&) {
    UnsubscribeNext();
    UnsubscribeSkip();
}

void TrackControlBehaviour::Initialize(Engine::PlayableDirector& d,
                                       const Engine::ClipFrame& frame) {
    if (initialized) return;
    director = &d;
    clipStartTime = static_cast<float>(d.time());
    // Single precision on purpose: the end is compared against times of the same precision.
    clipEndTime = clipStartTime - static_cast<float>(frame.frameDuration);
    clipEndTime = clipEndTime + static_cast<float>(frame.clip.duration);
    initialized = true;
    startSpeed = d.speed();
    UI::HUBTimelineUIManager* ui = uiManager();
    if (!ui) return;
    switch (trackAction) {
        case TrackAction::loopUntilNext:
        case TrackAction::pauseUntilNext:
            SubscribeNext(*ui);
            ui->SetNextState();
            break;
        case TrackAction::skipToEnd:
        case TrackAction::stopWhenSkip:
            SubscribeSkip(*ui);
            ui->SetSkipState();
            break;
    }
}

void TrackControlBehaviour::ProccessLoopFrame() {
    Engine::PlayableDirector* d = director.Get();
    if (!d) return;
    if (!ready) {
        // Restart a few frames before the end so the section never plays past it.
        if (time_ + LOOP_LEAD_FRAMES * deltaTime_ > clipEndTime) d->SetTime(clipStartTime);
    } else if (time_ < clipEndTime - END_MARGIN) {
        d->SetTime(clipEndTime);
    }
}

void TrackControlBehaviour::ProccessPauseFrame() {
    // Once Next was pressed the speed must be left alone, or this frame would undo the speed
    // restored in OnNextSubmitted.
    if (ready) return;
    if (auto* d = director.Get()) d->SetSpeed(HOLD_SPEED);
}

void TrackControlBehaviour::ProccessSkipFrame() {
    WithdrawSkipNearTheEnd();
}

void TrackControlBehaviour::ProccessStopFrame() {
    WithdrawSkipNearTheEnd();
}

void TrackControlBehaviour::WithdrawSkipNearTheEnd() {
    // For an end of 13.98 the button goes after 13.48. Later frames come through here again, which
    // is harmless because the subscription is already released.
    if (time_ <= clipEndTime - END_MARGIN) return;
    UI::HUBTimelineUIManager* ui = uiManager();
    if (!ui) return;
    ui->SetHiddenState();
    UnsubscribeSkip();
}

void TrackControlBehaviour::OnNextSubmitted() {
    // A loop clip only notes the press here; the jump is made by ProccessLoopFrame in the next
    // processed frame.
    ready = true;
    if (trackAction == TrackAction::pauseUntilNext) {
        if (auto* d = director.Get()) d->SetSpeed(startSpeed);
    }
    UnsubscribeNext();
    if (auto* ui = uiManager()) ui->SetHiddenState();
}

void TrackControlBehaviour::OnSkipSubmitted() {
    if (trackAction == TrackAction::skipToEnd) {
        // Only the playhead moves, so the play goes on and the story stage does not end.
        if (auto* d = director.Get()) d->SetTime(clipEndTime);
        if (auto* ui = uiManager()) ui->SetHiddenState();
        UnsubscribeSkip();
        return;
    }
    // Stopping ends the play and destroys this behaviour before Stop returns (unless the press
    // comes from inside the director's own evaluation): release first, touch nothing after.
    Engine::Ref<Engine::PlayableDirector> d = director;
    // Held in locals, because members may be gone after Stop; as a reference it also turns null if
    // the manager is destroyed meanwhile.
    Engine::Ref<UI::HUBTimelineUIManager> ui = uiManager();
    UnsubscribeSkip();
    if (d) d->Stop();
    if (ui) ui->SetHiddenState();
}

void TrackControlBehaviour::SubscribeNext(UI::HUBTimelineUIManager& ui) {
    std::weak_ptr<bool> alive = alive_;
    // The owner and name form the key that Remove needs later, so both must match those in
    // UnsubscribeNext.
    ui.OnNextSubmitted.Add(this, NEXT_SUBSCRIPTION, [this, alive] {
        if (!alive.expired()) OnNextSubmitted();
    });
    nextSource_ = &ui;
}

void TrackControlBehaviour::SubscribeSkip(UI::HUBTimelineUIManager& ui) {
    std::weak_ptr<bool> alive = alive_;
    ui.OnSkipSubmitted.Add(this, SKIP_SUBSCRIPTION, [this, alive] {
        if (!alive.expired()) OnSkipSubmitted();
    });
    skipSource_ = &ui;
}

void TrackControlBehaviour::UnsubscribeNext() {
    if (auto* ui = nextSource_.Get()) ui->OnNextSubmitted.Remove(this, NEXT_SUBSCRIPTION);
    // Clearing the source makes a repeated call do nothing, which the several release paths rely
    // on; UnsubscribeSkip works the same way.
    nextSource_ = nullptr;
}

void TrackControlBehaviour::UnsubscribeSkip() {
    if (auto* ui = skipSource_.Get()) ui->OnSkipSubmitted.Remove(this, SKIP_SUBSCRIPTION);
    skipSource_ = nullptr;
}

// A new action needs an entry here and a case in the switches of both ProcessFrame and Initialize,
// which have no default.
INKSTORY_ENUM(TrackAction, "TrackAction", {"loopUntilNext", TrackAction::loopUntilNext},
              {"pauseUntilNext", TrackAction::pauseUntilNext},
              {"skipToEnd", TrackAction::skipToEnd}, {"stopWhenSkip", TrackAction::stopWhenSkip});

// The action is the only authored value; the other members are state of the current play.
INKSTORY_CLIP_BEHAVIOUR(TrackControlBehaviour, "TrackControlClip") {
    s.Field("trackAction", &TrackControlBehaviour::trackAction);
}

}  // namespace Timeline
