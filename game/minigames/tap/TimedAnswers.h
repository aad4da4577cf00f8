#pragma once
// Tap answers against time: a tap window the scene opens and closes, a slap window with good
// and perfect moments, the life bar that mirrors the slaps, and a timer that is waited out.
#include "engine/core/ActionList.h"
#include "engine/core/Object.h"
#include "engine/input/TouchSelectable.h"
#include "engine/tween/Tween.h"
#include "game/minigame/PuzzleAnswer.h"

namespace Engine::UI {
class Image;
}

namespace InGame {

// A press while the window is open is a hit; a press while it is shut is a wrong answer.
class TimedTapAnswer : public PuzzleAnswer {
public:
    Engine::Ref<Engine::TouchSelectable> selectable;
    int targetHits = 1;
    int currentHits = 0;

    bool TapReady() const { return tapReady_; }
    void SetTapReadyOn() { tapReady_ = true; }
    void SetTapReadyOff() { tapReady_ = false; }
    void SetTapReady(bool on) { tapReady_ = on; }
    int CurrentProgress() const { return currentHits; }
    int TargetProgress() const { return targetHits; }

    void OnSelected(const Engine::Finger& finger);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void StopListening();
    bool tapReady_ = false;
    bool listening_ = false;
};

enum class SlapState : int { bad = 0, good = 1, perfect = 2 };

class SlapAnswer : public PuzzleAnswer {
public:
    Engine::Ref<Engine::TouchSelectable> selectable;
    int targetHits = 1;
    int currentHits = 0;
    Engine::ActionList<> onGood, onPerfect;

    SlapState SlapReady() const { return slapReady_; }
    void SetTapGood() { slapReady_ = SlapState::good; }
    void SetTapPerfect() { slapReady_ = SlapState::perfect; }
    void SetTapBad() { slapReady_ = SlapState::bad; }
    void SetTapState(SlapState state) { slapReady_ = state; }
    int CurrentProgress() const { return currentHits; }
    int TargetProgress() const { return targetHits; }

    void OnSelected(const Engine::Finger& finger);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void StopListening();
    SlapState slapReady_ = SlapState::bad;
    bool listening_ = false;
};

// The enemy's life: full at the start, drained as the slaps land.
class SlapEnemyLifeBar : public Engine::Component {
public:
    Engine::Ref<SlapAnswer> slapAnswer;
    Engine::Ref<Engine::UI::Image> barFill;

    void OnProgressed();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Tween fill_;
};

class TimerAnswer : public PuzzleAnswer {
public:
    float duration = 10;
    bool startTimerOnAwake = true;
    float startTime = 0;

    bool IsCounting() const { return counting_; }
    float ElapsedTime() const;
    float TargetTime() const { return duration; }

    void StartTimer();
    void RestartTimer();
    void StopTimer() { counting_ = false; }

protected:
    void Start() override;
    void Update() override;

private:
    bool counting_ = false;
};

}  // namespace InGame
