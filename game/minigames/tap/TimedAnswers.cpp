/*
 * Judges answers by the moment of a touch or by waiting. The two touch answers subscribe to their
 * selectable in Start, compare a press with a state that the scene sets through the registered
 * operations, and unsubscribe once they are complete or destroyed. The life bar follows a
 * SlapAnswer through its OnProgressed signal and tweens toward what is left. TimerAnswer stores a
 * start time and measures against it in Update until the duration has passed.
 */
#include "game/minigames/tap/TimedAnswers.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Image.h"
#include "game/minigame/BotSolver.h"

namespace InGame {

// ---- timed tap ------------------------------------------------------------------------------

void TimedTapAnswer::Start() {
    // Without a selectable nothing is wired, and listening_ stays false, which turns a later
    // StopListening into a no-op.
    if (Engine::TouchSelectable* s = selectable.Get()) {
        s->OnSelect.Add(this, &TimedTapAnswer::OnSelected);
        listening_ = true;
    }
}

void TimedTapAnswer::StopListening() {
    // Reached both on completion and from OnDestroy; the flag makes the second call do nothing.
    if (!listening_) return;
    listening_ = false;
    if (Engine::TouchSelectable* s = selectable.Get()) s->OnSelect.Remove(this, &TimedTapAnswer::OnSelected);
}

void TimedTapAnswer::OnDestroy() { StopListening(); }

void TimedTapAnswer::OnSelected(const Engine::Finger&) {
    // A press in the shut window is submitted as wrong and leaves the hits collected so far
    // untouched.
    if (!tapReady_) {
        SubmitAnswer(false);
        return;
    }
    // The window is not closed by a hit, so several presses in one open window all count until
    // SetTapReadyOff or SetTapReady(false) is called. With targetHits at 4, the first hit gives a
    // progress of 0.25.
    currentHits += 1;
    SetNormalizedProgress(static_cast<float>(currentHits) / static_cast<float>(targetHits));
    if (currentHits == targetHits) {
        SubmitAnswer(true);
        StopListening();
    }
}

// ---- slap -----------------------------------------------------------------------------------

void SlapAnswer::Start() {
    if (Engine::TouchSelectable* s = selectable.Get()) {
        s->OnSelect.Add(this, &SlapAnswer::OnSelected);
        listening_ = true;
    }
}

void SlapAnswer::StopListening() {
    if (!listening_) return;
    listening_ = false;
    if (Engine::TouchSelectable* s = selectable.Get()) s->OnSelect.Remove(this, &SlapAnswer::OnSelected);
}

void SlapAnswer::OnDestroy() { StopListening(); }

void SlapAnswer::OnSelected(const Engine::Finger&) {
    // The wired actions below can run scene logic that destroys this object, so a reference is
    // kept to find that out before its members are read again.
    Engine::Ref<SlapAnswer> self = this;
    switch (slapReady_) {
        case SlapState::perfect:
            // One perfect slap completes the answer whatever was missing: at 1 hit of 5, the count
            // jumps to 5.
            currentHits = targetHits;
            SetNormalizedProgress(1);
            onPerfect.Invoke();
            break;
        case SlapState::good:
            // A good slap is worth a single hit, so 2 of 4 becomes 3 of 4, a progress of 0.75.
            currentHits += 1;
            SetNormalizedProgress(static_cast<float>(currentHits) / static_cast<float>(targetHits));
            onGood.Invoke();
            break;
        // A bad slap neither adds nor takes away hits, so the earlier good ones still count
        // afterwards.
        case SlapState::bad: SubmitAnswer(false); break;
        default: break;
    }
    // The test of self must come first, since currentHits may only be read while the object lives.
    // The right answer is submitted after onGood or onPerfect has been invoked.
    if (self && currentHits == targetHits) {
        SubmitAnswer(true);
        StopListening();
    }
}

// ---- life bar -------------------------------------------------------------------------------

void SlapEnemyLifeBar::Start() {
    // The bar is changed only from this signal, so until the first progress it shows the fill it
    // has in the scene.
    if (SlapAnswer* a = slapAnswer.Get()) a->OnProgressed.Add(this, &SlapEnemyLifeBar::OnProgressed);
}

void SlapEnemyLifeBar::OnDestroy() {
    if (SlapAnswer* a = slapAnswer.Get()) a->OnProgressed.Remove(this, &SlapEnemyLifeBar::OnProgressed);
}

void SlapEnemyLifeBar::OnProgressed() {
    SlapAnswer* a = slapAnswer.Get();
    Engine::UI::Image* bar = barFill.Get();
    if (!a || !bar) return;
    // Ends the tween of an earlier slap first; otherwise two quick slaps would leave two tweens
    // pulling the same fill toward different values.
    fill_.Kill();
    // The fill is the part still missing: after 1 hit of 4 the progress is 0.25 and the bar runs
    // to 0.75 within 0.3 seconds.
    fill_ = Engine::Tween::FillAmount(*bar, 1 - a->NormalizedProgress(), 0.3f);
}

// ---- timer ----------------------------------------------------------------------------------

float TimerAnswer::ElapsedTime() const { return counting_ ? Engine::Time::time() - startTime : 0; }

void TimerAnswer::Start() {
    // If StartTimer was already called before Start ran, the timer is counting and keeps its
    // earlier start time.
    if (startTimerOnAwake && !counting_) {
        startTime = Engine::Time::time();
        counting_ = true;
    }
}

void TimerAnswer::StartTimer() {
    // A second call while counting changes nothing, unlike RestartTimer. After StopTimer it begins
    // again from zero, because the time already counted is not kept.
    if (counting_) return;
    startTime = Engine::Time::time();
    counting_ = true;
}

// Sets the start to now whether or not the timer is counting, so it also revives one that was
// stopped or has run out.
void TimerAnswer::RestartTimer() {
    startTime = Engine::Time::time();
    counting_ = true;
}

void TimerAnswer::Update() {
    if (!counting_) return;
    float elapsed = Engine::Time::time() - startTime;
    // A timer of no duration is over at once (and never divides by zero).
    SetNormalizedProgress(duration > 0 ? elapsed / duration : 1.0f);
    // The comparison is strict: with a duration of 10, an elapsed time of 4 gives a progress of
    // 0.4, and the answer is submitted on the first update past 10.
    if (elapsed > duration) {
        // Cleared before submitting, so that a restart made in response to the answer is not
        // undone here, and later updates do not submit again.
        counting_ = false;
        SubmitAnswer(true);
    }
}

}  // namespace InGame

using namespace InGame;

INKSTORY_ENUM(SlapState, "SlapState", {"bad", SlapState::bad}, {"good", SlapState::good}, {"perfect", SlapState::perfect});

INKSTORY_COMPONENT(TimedTapAnswer, "TimedTapAnswer") {
    type.Base<PuzzleAnswer>()
        .Field("selectable", &TimedTapAnswer::selectable)
        .Field("targetHits", &TimedTapAnswer::targetHits)
        .Field("currentHits", &TimedTapAnswer::currentHits)
        .Operation("SetTapReadyOn", &TimedTapAnswer::SetTapReadyOn)
        .Operation("SetTapReadyOff", &TimedTapAnswer::SetTapReadyOff)
        .Operation("SetTapReady", &TimedTapAnswer::SetTapReady);
}

INKSTORY_COMPONENT(SlapAnswer, "SlapAnswer") {
    type.Base<PuzzleAnswer>()
        .Field("selectable", &SlapAnswer::selectable)
        .Field("targetHits", &SlapAnswer::targetHits)
        .Field("currentHits", &SlapAnswer::currentHits)
        .Field("onGood", &SlapAnswer::onGood)
        .Field("onPerfect", &SlapAnswer::onPerfect)
        .Operation("SetTapGood", &SlapAnswer::SetTapGood)
        .Operation("SetTapPerfect", &SlapAnswer::SetTapPerfect)
        .Operation("SetTapBad", &SlapAnswer::SetTapBad)
        .Operation("SetTapState", &SlapAnswer::SetTapState);
}

INKSTORY_COMPONENT(SlapEnemyLifeBar, "SlapEnemyLifeBar") {
    type.Field("slapAnswer", &SlapEnemyLifeBar::slapAnswer).Field("barFill", &SlapEnemyLifeBar::barFill);
}

INKSTORY_COMPONENT(TimerAnswer, "TimerAnswer") {
    type.Base<PuzzleAnswer>()
        .Field("duration", &TimerAnswer::duration)
        .Field("startTimerOnAwake", &TimerAnswer::startTimerOnAwake)
        .Operation("StartTimer", &TimerAnswer::StartTimer)
        .Operation("RestartTimer", &TimerAnswer::RestartTimer)
        .Operation("StopTimer", &TimerAnswer::StopTimer);
}

// The bot presses while the window is open, and errs by pressing while it is shut.
INKSTORY_BOT_SOLVER(TimedTapAnswer) {
    solver
        .Solve([](TimedTapAnswer& answer, BotHand& hand) {
            Engine::TouchSelectable* s = answer.selectable.Get();
            // Returns false without touching anything while the window is shut or the target is
            // missing or hidden.
            if (!answer.TapReady() || !s || !s->gameObject().activeInHierarchy()) return false;
            hand.Tap(TouchPoint(*s), "'" + s->gameObject().name + "' in time");
            return true;
        })
        .MistakeWhenItComes([](TimedTapAnswer& answer, BotHand& hand) {
            Engine::TouchSelectable* s = answer.selectable.Get();
            // The same checks with the window test reversed: the mistake needs a shut window,
            // since a press in an open one would count as a hit.
            if (answer.TapReady() || !s || !s->gameObject().activeInHierarchy()) return false;
            hand.Tap(TouchPoint(*s), "'" + s->gameObject().name + "' too early");
            return true;
        });
}

// The bot slaps in a good or perfect moment, and errs by slapping in a bad one.
INKSTORY_BOT_SOLVER(SlapAnswer) {
    solver
        .Solve([](SlapAnswer& answer, BotHand& hand) {
            Engine::TouchSelectable* s = answer.selectable.Get();
            // Good and perfect both pass here, so the bot may finish with one perfect slap or
            // gather good ones.
            if (answer.SlapReady() == SlapState::bad || !s || !s->gameObject().activeInHierarchy()) return false;
            hand.Tap(TouchPoint(*s), "'" + s->gameObject().name + "' (slap)");
            return true;
        })
        .MistakeWhenItComes([](SlapAnswer& answer, BotHand& hand) {
            Engine::TouchSelectable* s = answer.selectable.Get();
            if (answer.SlapReady() != SlapState::bad || !s || !s->gameObject().activeInHierarchy()) return false;
            hand.Tap(TouchPoint(*s), "'" + s->gameObject().name + "' (slap out of time)");
            return true;
        });
}

// A timer is waited out: the bot keeps its hands still.
INKSTORY_BOT_SOLVER(TimerAnswer) {
    // Returning false reports that no touch was made; the answer completes through its own Update.
    solver.Solve([](TimerAnswer&, BotHand&) { return false; });
}
