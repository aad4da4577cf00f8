/*
 * Subscribes to a detector's signals and turns what they report into right or wrong answers. An
 * entering object is filtered by layer and then looked up among validTargets. A match either
 * answers at once or is kept in currentValidTrigger while Update measures how long it stays, and
 * its exit signal drops it again. The logic is a template over the detector type, so the 2D and 3D
 * answers share it.
 */
#pragma once
// Answers judged by what enters a detector zone: a listed target answers right (at once, or
// after staying inside for a set time), any other object on the judged layers answers wrong.
// Optionally plain collisions with the detector's object are judged the same way.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/minigame/PuzzleAnswer.h"
#include "game/minigames/tap/CollisionDetectors.h"

namespace InGame {

namespace detail {

template <class Detector>
class TriggerPuzzleAnswerCore : public PuzzleAnswer {
public:
    using TriggerInfo = typename Detector::TriggerInfo;
    using CollisionInfo = typename Detector::CollisionInfo;

    Engine::Ref<Detector> detector;
    std::vector<Engine::Ref<Engine::GameObject>> validTargets;
    bool mantainedTrigger = false;
    float mantainDuration = 0;
    // Objects outside this mask are ignored altogether; they do not count as wrong.
    uint32_t targetsLayers = 0;
    bool disableOnCompleted = true;
    bool alsoDetectCollisions = false;
    std::shared_ptr<TriggerInfo> currentValidTrigger;
    // Holds the clock time at which the valid target entered, not a length of time; UpdateProgress
    // subtracts it from the current time.
    float timeSinceTriggered = 0;

    void OnTriggerDetected(std::shared_ptr<TriggerInfo> trigger) {
        // While a valid target is held, other entries are not judged, not even wrong ones. Without
        // mantainedTrigger the pointer is never reset, so entries after the first valid one are
        // ignored for good.
        if (currentValidTrigger) return;
        const Engine::GameObject* other = trigger->other.Get();
        if (!other || !LayerUtility::IsInLayerMask(*other, targetsLayers)) return;
        if (IsValid(*other)) OnValidTrigger(trigger);
        else SubmitAnswer(false);
    }

    void OnCollisionDetected(std::shared_ptr<CollisionInfo> collision) {
        const Engine::GameObject* other = collision->other.Get();
        if (!other || !LayerUtility::IsInLayerMask(*other, targetsLayers)) return;
        if (!mantainedTrigger) {
            SubmitAnswer(IsValid(*other));
            return;
        }
        Engine::Log::Error("TODO: Mantained trigger not implemented for collisions, triggeredPuzzleAnswer");
        SubmitAnswer(false);
    }

    void OnValidTrigger(std::shared_ptr<TriggerInfo> trigger) {
        // Keeping the shared pointer keeps the trigger info alive, so OnDestroy can still
        // unsubscribe from its exit signal.
        currentValidTrigger = trigger;
        timeSinceTriggered = Engine::Time::time();
        if (!mantainedTrigger) {
            SubmitAnswer(true);
            return;
        }
        trigger->OnTriggerExited.Add(this, &TriggerPuzzleAnswerCore::OnValidTriggerExit);
    }

    // Leaving early discards the stay: the next valid entry takes a new start time and has to last
    // the full duration.
    void OnValidTriggerExit(std::shared_ptr<TriggerInfo> trigger) { currentValidTrigger.reset(); }

    void UpdateProgress() {
        // The Completed test keeps a target that stays inside from submitting again on later
        // updates.
        if (!currentValidTrigger || Completed()) return;
        // With a mantainDuration of 2 and an entry at 10.0, the progress at 10.5 is 0.25.
        SetNormalizedProgress((Engine::Time::time() - timeSinceTriggered) / mantainDuration);
        if (NormalizedProgress() == 1.0f) SubmitAnswer(true);
    }

    void CompleteAnswer() { SubmitAnswer(true); }

    void PlayRightActions() override {
        PuzzleAnswer::PlayRightActions();
        // After the right answer the detector's later triggers no longer reach this object, unless
        // disableOnCompleted is off.
        if (disableOnCompleted && detector) detector->OnTriggered.Remove(this, &TriggerPuzzleAnswerCore::OnTriggerDetected);
    }

protected:
    void Start() override {
        if (!detector) {
            Engine::Log::Error(TypeName() + " on '" + gameObject().name + "' has no detector; it judges nothing");
            return;
        }
        detector->OnTriggered.Add(this, &TriggerPuzzleAnswerCore::OnTriggerDetected);
        if (alsoDetectCollisions) detector->OnCollided.Add(this, &TriggerPuzzleAnswerCore::OnCollisionDetected);
    }
    void Update() override {
        if (mantainedTrigger) UpdateProgress();
    }
    void OnDestroy() override {
        if (Detector* d = detector.Get()) {
            // Removal goes by receiver, so it need not know which handlers were added or already
            // taken off.
            d->OnTriggered.RemoveReceiver(this);
            d->OnCollided.RemoveReceiver(this);
        }
        if (currentValidTrigger) currentValidTrigger->OnTriggerExited.RemoveReceiver(this);
    }

private:
    bool IsValid(const Engine::GameObject& other) const {
        // Compares addresses, so only the listed scene objects themselves match, not copies of
        // them or objects of the same name.
        return std::any_of(validTargets.begin(), validTargets.end(), [&](const auto& t) { return t.Get() == &other; });
    }
};

}  // namespace detail

class TriggerPuzzleAnswer : public detail::TriggerPuzzleAnswerCore<CollisionDetector> {};
class TriggerPuzzleAnswer2D : public detail::TriggerPuzzleAnswerCore<CollisionDetector2D> {};

}  // namespace InGame
