#pragma once
// The body-builder timing game: pose bubbles glide along rails, one after another on a rail
// picked at random; each rail's button pops the oldest bubble that has reached its hit zone.
// A bubble that reaches the end of its rail unpopped is missed and costs a life (at most one
// per cool-down). Every pose resolved with a life left is a right answer; the last life lost,
// a wrong one.
#include <memory>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchSelectable.h"
#include "engine/scene/Instantiate.h"
#include "engine/tween/Tween.h"
#include "game/minigame/PuzzleAnswer.h"
#include "game/minigames/tap/CollisionDetectors.h"

namespace Engine {
class TextLabel;
}

namespace InGame::BodyBuilder {

enum class BBPoseType : int { one = 1, two = 2, three = 3, four = 4, five = 5 };

class BodyBuilderButton;
class BodyBuilderBubble;

struct BBRailInfo {
    Engine::Ref<Engine::Transform> railStart, railEnd;
    // Bends of the rail between its ends, in order; none: a straight rail.
    std::vector<Engine::Ref<Engine::Transform>> railPoints;
    BBPoseType pose = BBPoseType::one;
    Engine::ObjectTemplate bubblePrefab;
    Engine::Ref<BodyBuilderButton> railButton;

    // Start, bends, end: the points a bubble follows, or fewer than two when an end is missing.
    std::vector<Engine::Vec3> Path() const;
};

class BodyBuilderBubble : public Engine::Component {
public:
    Engine::Event<BodyBuilderBubble*> OnBubblePopped, OnBubbleMissed;
    Engine::ActionList<> OnBubblePoppedActions, OnBubbleMissedActions;
    Engine::Ref<Engine::Transform> railStart, railEnd;
    float duration = 0;
    Engine::Tween displacementTween;
    BBPoseType PoseType = BBPoseType::one;
    // Seconds a resolved bubble stays for its pop or miss to be seen when Vanish is called.
    float vanishDelay = 0.4f;

    bool Popped() const { return popped_; }  // resolved: popped or missed
    bool Missed() const { return missed_; }

    void Initialize(Engine::Transform* start, Engine::Transform* end, float speed, BBPoseType poseType);
    // The whole way, bends included (Initialize alone: straight from start to end).
    void SetPath(std::vector<Engine::Vec3> points, float speed);
    void StartDisplacement();
    void OnDisplacementEnd() { MissBubble(); }
    void PopBubble();
    void MissBubble();
    // Leaves the scene after vanishDelay (wired to the pop and miss actions).
    void Vanish();

private:
    bool popped_ = false;
    bool missed_ = false;
    bool started_ = false;
    std::vector<Engine::Vec3> path_;
};

class BodyBuilderButton : public Engine::Component {
public:
    Engine::Event<> OnWrongTimming;
    Engine::Ref<Engine::TouchSelectable> selectable;
    Engine::Ref<CollisionDetector> detector;
    Engine::ActionList<> OnWrongTap, OnRightTap;
    std::vector<Engine::Ref<BodyBuilderBubble>> bubbleQueue;

    bool ButtonActive() const { return active_; }
    void SetButtonActive(bool value) { active_ = value; }

    void OnSubmitted(const Engine::Finger& finger);
    void OnTriggered(std::shared_ptr<TriggeredInfoObject> trigger);
    // A press of the button, as a finger's (the bot and tests use it too).
    void Press();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void RemoveMissed(BodyBuilderBubble* bubble);
    bool active_ = true;
};

class BodyBuilderManager : public PuzzleAnswer {
public:
    std::vector<BBRailInfo> rails;
    std::vector<float> timeIntervals{0.5f, 1.0f};
    float speed = 4;
    int posesCount = 15;
    std::vector<Engine::ActionList<>> lifesActions;
    int livesLeft = 0;
    float lastMistakeTime = 0;
    std::vector<Engine::Ref<BodyBuilderBubble>> bubbles;
    bool playing = true;
    int PosesSpawned = 0, PosesFailed = 0, PosesSucceeded = 0;

    int PosesCount() const { return posesCount; }
    float MistakeCoolDownTime() const { return (timeIntervals.empty() ? 0.0f : timeIntervals.front()) * 0.9f; }
    int RemainingPoses() const { return posesCount - PosesFailed - PosesSucceeded; }

    Engine::Routine PosesRoutine();
    void OnBubblePopped(BodyBuilderBubble* bubble);
    void OnBubbleMissed(BodyBuilderBubble* bubble);
    void OnWrongAction();
    void Lose();
    void Win();
    void DisableButtons();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Unsubscribe(BodyBuilderBubble* bubble);
    void Finish(bool right);
    std::vector<size_t> usable_;  // rails a bubble can follow
};

class BodyBuilderProgress : public Engine::Component {
public:
    Engine::Ref<BodyBuilderManager> manager;
    Engine::Ref<Engine::TextLabel> progressText;

    void UpdateProgress();

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace InGame::BodyBuilder
