/*
 * Runs a game of timed taps. The manager's routine creates a bubble on a random usable rail, hands
 * it the rail's points and lets a linear tween carry it. A detector hit puts the bubble in its
 * button's queue; a press then pops the oldest one, while a tween that finishes first makes it a
 * miss. Either outcome travels back to the manager as an event, which moves the counters that
 * decide between Win and Lose. A bubble resolves just once, and its path and listeners must be in
 * place before StartDisplacement, which can report a miss before it returns.
 */
#include "game/minigames/grid/BodyBuilder.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Ease.h"
#include "game/util/GameRandom.h"

namespace InGame::BodyBuilder {

using namespace Engine;

// Bends whose reference is empty are skipped, so losing one straightens the rail there. A missing
// end gives an empty list, which callers detect by a size below two.
std::vector<Vec3> BBRailInfo::Path() const {
    std::vector<Vec3> points;
    if (!railStart || !railEnd) return points;
    points.push_back(railStart->position());
    for (const auto& bend : railPoints) {
        if (bend) points.push_back(bend->position());
    }
    points.push_back(railEnd->position());
    return points;
}

namespace {

// Sums the straight pieces between neighbouring points; an empty list or a single point gives 0.
float Length(const std::vector<Vec3>& points) {
    float length = 0;
    for (size_t i = 1; i < points.size(); ++i) length += Vec3::Distance(points[i - 1], points[i]);
    return length;
}

}  // namespace

// ---- bubble -------------------------------------------------------------------------------------

void BodyBuilderBubble::Initialize(Transform* start, Transform* end, float speed, BBPoseType poseType) {
    railStart = start;
    railEnd = end;
    PoseType = poseType;
    path_.clear();
    // With either end missing the path stays empty, and StartDisplacement then turns the bubble
    // into a miss.
    if (start && end) path_ = {start->position(), end->position()};
    SetPath(path_, speed);
}

// Replaces the path and works out the duration from its whole length, bends included: 8 units at
// speed 4 take 2 seconds. Call it before StartDisplacement, which hands both values to the tween.
void BodyBuilderBubble::SetPath(std::vector<Vec3> points, float speed) {
    path_ = std::move(points);
    // A speed of zero or less would never arrive: the trip then ends at once.
    duration = speed > 0 ? Length(path_) / speed : 0.0f;
}

void BodyBuilderBubble::StartDisplacement() {
    // A second call would start another tween on the same transform and put the bubble back at the
    // start.
    if (started_) return;
    started_ = true;
    if (path_.size() < 2) {
        Log::Warning("Pose bubble '" + gameObject().name + "' has no rail to follow: it is missed at once");
        MissBubble();
        return;
    }
    transform().SetPosition(path_.front());
    // The bubble already stands on the first point, so the tween gets only the ones after it.
    displacementTween = Tween::Path(transform(), std::vector<Vec3>(path_.begin() + 1, path_.end()), duration)
                            .SetEase(Ease::linear)
                            .OnComplete([this] { OnDisplacementEnd(); });
}

void BodyBuilderBubble::PopBubble() {
    if (popped_) return;
    popped_ = true;
    // Ends the trip here, so the bubble does not glide on while its pop actions play.
    displacementTween.Kill();
    OnBubblePopped.Raise(this);
    OnBubblePoppedActions.Invoke();
}

void BodyBuilderBubble::MissBubble() {
    // Also covers a bubble that Lose missed halfway: its tween is not killed, and when that ends
    // it calls in here again.
    if (popped_) return;
    // Set before the event goes out, because a miss that takes the last life reaches Lose, which
    // walks all the bubbles and must pass over this one.
    popped_ = true;
    missed_ = true;
    OnBubbleMissed.Raise(this);
    OnBubbleMissedActions.Invoke();
}

// Not called by PopBubble or MissBubble themselves; it takes effect through actions wired to it. A
// negative delay counts as zero.
void BodyBuilderBubble::Vanish() { world().Destroy(&gameObject(), std::max(0.0f, vanishDelay)); }

// ---- button -------------------------------------------------------------------------------------

void BodyBuilderButton::Start() {
    if (TouchSelectable* s = selectable.Get()) s->OnSelect.Add(this, &BodyBuilderButton::OnSubmitted);
    else Log::Warning("BodyBuilderButton on '" + gameObject().name + "' has no selectable: it cannot be pressed");
    if (CollisionDetector* d = detector.Get()) d->OnTriggered.Add(this, &BodyBuilderButton::OnTriggered);
    else Log::Warning("BodyBuilderButton on '" + gameObject().name + "' has no detector: no bubble reaches it");
}

// Bubbles still queued hold this button as a listener, so they are released along with the
// selectable and the detector.
void BodyBuilderButton::OnDestroy() {
    if (TouchSelectable* s = selectable.Get()) s->OnSelect.RemoveReceiver(this);
    if (CollisionDetector* d = detector.Get()) d->OnTriggered.RemoveReceiver(this);
    for (const auto& b : bubbleQueue) {
        if (b) b->OnBubbleMissed.RemoveReceiver(this);
    }
}

// Queues a bubble in order of arrival. Objects without a BodyBuilderBubble are ignored, and so is
// a bubble already in the queue, which would otherwise be listened to twice and take up two
// presses.
void BodyBuilderButton::OnTriggered(std::shared_ptr<TriggeredInfoObject> trigger) {
    GameObject* other = trigger ? trigger->other.Get() : nullptr;
    BodyBuilderBubble* bubble = other ? other->GetComponent<BodyBuilderBubble>() : nullptr;
    if (!bubble || std::find(bubbleQueue.begin(), bubbleQueue.end(), bubble) != bubbleQueue.end()) return;
    bubbleQueue.push_back(bubble);
    bubble->OnBubbleMissed.Add(this, &BodyBuilderButton::RemoveMissed);
}

void BodyBuilderButton::RemoveMissed(BodyBuilderBubble* bubble) {
    // Clears out references to destroyed bubbles in the same pass, so that they do not sit at the
    // front of the queue.
    std::erase_if(bubbleQueue, [bubble](const auto& b) { return b.Get() == bubble || !b; });
    if (bubble) bubble->OnBubbleMissed.RemoveReceiver(this);
}

void BodyBuilderButton::OnSubmitted(const Finger&) { Press(); }

// Takes the front of the queue, the bubble that came in first. An empty queue makes the press a
// wrong tap, and an inactive button reacts to nothing, not even with the wrong-tap actions.
void BodyBuilderButton::Press() {
    if (!active_) return;
    if (!bubbleQueue.empty()) {
        BodyBuilderBubble* oldest = bubbleQueue.front().Get();
        bubbleQueue.erase(bubbleQueue.begin());
        if (oldest && !oldest->Popped()) {
            oldest->OnBubbleMissed.RemoveReceiver(this);
            oldest->PopBubble();
            OnRightTap.Invoke();
            return;
        }
    }
    OnWrongTap.Invoke();
    OnWrongTimming.Raise();
}

// ---- manager ------------------------------------------------------------------------------------

void BodyBuilderManager::Start() {
    // There are as many lives as entries in lifesActions: three entries give three lives.
    livesLeft = static_cast<int>(lifesActions.size());
    lastMistakeTime = 0;
    for (size_t i = 0; i < rails.size(); ++i) {
        const BBRailInfo& rail = rails[i];
        const std::string which = "Body builder '" + gameObject().name + "': rail " + std::to_string(i);
        if (rail.Path().size() < 2) {
            Log::Error(which + " has fewer than two points (railStart and railEnd must both be set); no bubble takes it");
            continue;
        }
        if (!rail.bubblePrefab) {
            Log::Error(which + " has no bubblePrefab; no bubble takes it");
            continue;
        }
        if (!rail.railButton) Log::Warning(which + " has no railButton: its bubbles can only be missed");
        // Keeps the index into rails, not a copy, so the routine can pick evenly among the good
        // rails and still name the original one in its errors.
        usable_.push_back(i);
    }
    if (usable_.empty()) {
        // Nothing to play: the minigame stays open (go-back still leaves it) and says why.
        Log::Error("Body builder '" + gameObject().name + "' has no rail to send its bubbles along: nothing spawns");
        playing = false;
        // Leaves before the routine starts, since its first step would set playing back to true.
        return;
    }
    StartRoutine(PosesRoutine());
}

void BodyBuilderManager::OnDestroy() {
    for (const auto& b : bubbles) {
        if (b) Unsubscribe(b.Get());
    }
}

// Sends out up to posesCount bubbles with a random pause after each. Win and Lose stop it through
// playing, which is looked at again after every pause.
Routine BodyBuilderManager::PosesRoutine() {
    playing = true;
    while (playing && PosesSpawned < posesCount && !usable_.empty()) {
        const size_t pick = Utility::GameRandom::Index(usable_.size());
        const BBRailInfo& rail = rails[usable_[pick]];
        const std::vector<Vec3> path = rail.Path();
        GameObject* copy = Instantiate(rail.bubblePrefab, path.front(), Quat::Identity(), &transform());
        BodyBuilderBubble* bubble = copy ? copy->GetComponent<BodyBuilderBubble>() : nullptr;
        if (!bubble) {
            Log::Error("Body builder '" + gameObject().name + "': the bubblePrefab of rail " +
                       std::to_string(usable_[pick]) + " makes no BodyBuilderBubble; the rail is left out");
            if (copy) Destroy(copy);
            // The failed attempt is not counted as a spawned pose. Dropping the rail also keeps
            // the loop from retrying it for ever, as it ends once usable_ is empty.
            usable_.erase(usable_.begin() + static_cast<long>(pick));
            continue;
        }
        bubble->Initialize(rail.railStart.Get(), rail.railEnd.Get(), speed, rail.pose);
        // Initialize has just set a straight line between the ends; this puts the bends back in
        // and recomputes the duration.
        bubble->SetPath(path, speed);
        // Both listeners go on before StartDisplacement, or a miss raised inside that call would
        // go uncounted.
        bubble->OnBubbleMissed.Add(this, &BodyBuilderManager::OnBubbleMissed);
        bubble->OnBubblePopped.Add(this, &BodyBuilderManager::OnBubblePopped);
        bubble->StartDisplacement();
        bubbles.push_back(bubble);
        PosesSpawned += 1;
        const float wait = timeIntervals.empty() ? 0.0f : timeIntervals[Utility::GameRandom::Index(timeIntervals.size())];
        co_await WaitForSeconds(std::max(0.0f, wait));
    }
}

void BodyBuilderManager::Unsubscribe(BodyBuilderBubble* bubble) {
    bubble->OnBubblePopped.RemoveReceiver(this);
    bubble->OnBubbleMissed.RemoveReceiver(this);
}

void BodyBuilderManager::OnBubblePopped(BodyBuilderBubble* bubble) {
    // Raised before the progress is set, so that whatever reads the count on that change sees the
    // new one. With 3 of 15 poses popped the progress is 0.2.
    PosesSucceeded += 1;
    SetNormalizedProgress(posesCount > 0 ? static_cast<float>(PosesSucceeded) / static_cast<float>(posesCount) : 1.0f);
    Unsubscribe(bubble);
    // True once no pose is left, those not yet spawned included: with 15 poses and 2 failed, the
    // 13th pop wins.
    if (posesCount - PosesFailed == PosesSucceeded) Win();
}

void BodyBuilderManager::OnBubbleMissed(BodyBuilderBubble* bubble) {
    PosesFailed += 1;
    Unsubscribe(bubble);
    // Comes before the win check below, so a last pose whose miss takes the last life loses
    // instead of winning.
    OnWrongAction();
    if (RemainingPoses() == 0 && livesLeft > 0) Win();
}

// Takes a life unless the last one went too recently. With the default intervals the cool-down is
// 0.45 seconds: after a life lost at 10.0, a miss at 10.3 is free and one at 10.5 costs again.
// Free misses do not restart the cool-down, and they still count as failed poses.
void BodyBuilderManager::OnWrongAction() {
    const float now = Time::time();
    if (now - lastMistakeTime < MistakeCoolDownTime()) return;
    if (livesLeft == 0) return;
    livesLeft -= 1;
    // Entries run from last to first: with three lives the first mistake invokes entry 2 and the
    // final one entry 0.
    if (static_cast<size_t>(livesLeft) < lifesActions.size()) lifesActions[static_cast<size_t>(livesLeft)].Invoke();
    // livesLeft is already 0 here, which stops the misses that Lose forces from coming back into
    // Lose through this method.
    if (livesLeft == 0) Lose();
    lastMistakeTime = now;
}

void BodyBuilderManager::Lose() {
    SubmitAnswer(false);
    DisableButtons();
    // Missed now, each counted as failed; no life is left for them to cost.
    const std::vector<Ref<BodyBuilderBubble>> spawned = bubbles;
    // Loops over a copy, because each miss runs listeners and wired actions that could change the
    // bubbles list.
    for (const auto& b : spawned) {
        if (BodyBuilderBubble* bubble = b.Get(); bubble && !bubble->Popped()) bubble->MissBubble();
    }
    playing = false;
}

void BodyBuilderManager::Win() {
    SubmitAnswer(true);
    DisableButtons();
    playing = false;
}

void BodyBuilderManager::DisableButtons() {
    for (const auto& rail : rails) {
        if (BodyBuilderButton* b = rail.railButton.Get()) b->SetButtonActive(false);
    }
}

// ---- progress -----------------------------------------------------------------------------------

void BodyBuilderProgress::Start() {
    if (BodyBuilderManager* m = manager.Get()) m->OnProgressed.Add(this, &BodyBuilderProgress::UpdateProgress);
    // Shows the starting count, such as 0/15, without waiting for the first progress event.
    UpdateProgress();
}

void BodyBuilderProgress::OnDestroy() {
    if (BodyBuilderManager* m = manager.Get()) m->OnProgressed.RemoveReceiver(this);
}

void BodyBuilderProgress::UpdateProgress() {
    BodyBuilderManager* m = manager.Get();
    TextLabel* label = progressText.Get();
    if (!m || !label) return;
    label->SetText(std::to_string(m->PosesSucceeded) + "/" + std::to_string(m->PosesCount()));
}

}  // namespace InGame::BodyBuilder

using namespace InGame::BodyBuilder;

INKSTORY_ENUM(BBPoseType, "BBPoseType", {"one", BBPoseType::one}, {"two", BBPoseType::two},
              {"three", BBPoseType::three}, {"four", BBPoseType::four}, {"five", BBPoseType::five});

INKSTORY_STRUCT(BBRailInfo, "BBRailInfo") {
    s.Field("railStart", &BBRailInfo::railStart)
        .Field("railEnd", &BBRailInfo::railEnd)
        .Field("railPoints", &BBRailInfo::railPoints)
        .Field("pose", &BBRailInfo::pose)
        .Field("bubblePrefab", &BBRailInfo::bubblePrefab)
        .Field("railButton", &BBRailInfo::railButton);
}

// The rail ends, pose and duration are not listed, as Initialize and SetPath fill them in for each
// spawned bubble.
INKSTORY_COMPONENT(BodyBuilderBubble, "BodyBuilderBubble") {
    type.Field("OnBubblePoppedActions", &BodyBuilderBubble::OnBubblePoppedActions)
        .Field("OnBubbleMissedActions", &BodyBuilderBubble::OnBubbleMissedActions)
        .Field("vanishDelay", &BodyBuilderBubble::vanishDelay)
        .Operation("StartDisplacement", &BodyBuilderBubble::StartDisplacement)
        .Operation("PopBubble", &BodyBuilderBubble::PopBubble)
        .Operation("MissBubble", &BodyBuilderBubble::MissBubble)
        .Operation("Vanish", &BodyBuilderBubble::Vanish);
}

INKSTORY_COMPONENT(BodyBuilderButton, "BodyBuilderButton") {
    type.Field("selectable", &BodyBuilderButton::selectable)
        .Field("detector", &BodyBuilderButton::detector)
        .Field("OnWrongTap", &BodyBuilderButton::OnWrongTap)
        .Field("OnRightTap", &BodyBuilderButton::OnRightTap)
        .Operation("Press", &BodyBuilderButton::Press);
}

// Lists the level's settings but not the running counters: Start derives livesLeft from
// lifesActions, and the pose counts begin at zero.
INKSTORY_COMPONENT(BodyBuilderManager, "BodyBuilderManager") {
    type.Base<InGame::PuzzleAnswer>()
        .Field("rails", &BodyBuilderManager::rails)
        .Field("timeIntervals", &BodyBuilderManager::timeIntervals)
        .Field("speed", &BodyBuilderManager::speed)
        .Field("posesCount", &BodyBuilderManager::posesCount)
        .Field("lifesActions", &BodyBuilderManager::lifesActions)
        .Operation("Win", &BodyBuilderManager::Win)
        .Operation("Lose", &BodyBuilderManager::Lose)
        .Operation("DisableButtons", &BodyBuilderManager::DisableButtons);
}

INKSTORY_COMPONENT(BodyBuilderProgress, "BodyBuilderProgress") {
    type.Field("manager", &BodyBuilderProgress::manager)
        .Field("progressText", &BodyBuilderProgress::progressText)
        .Operation("UpdateProgress", &BodyBuilderProgress::UpdateProgress);
}
