/*
 * Turns touches on target objects into taps and counts them toward a right answer. A
 * TappableObject stamps the time of a press and, if the release follows soon enough, runs its own
 * actions and raises OnTapped. TappedAnswer subscribes in Start to one touch signal of its
 * targets, chosen by tapOption, and its handlers all lead to Progress, which submits once
 * targetTaps is reached. The bot solvers at the end play both answers by touch.
 */
#include "game/minigames/tap/TapAnswers.h"

#include "game/minigame/BotSolver.h"

#include "engine/core/Time.h"
#include "engine/scene/Registry.h"

namespace InGame {

void TappableObject::Awake() {
    OnSelect.Add(this, &TappableObject::OnSelected);
    OnDeselect.Add(this, &TappableObject::OnDeselected);
}

void TappableObject::OnSelected(const Engine::Finger&) { selectTime = Engine::Time::time(); }

void TappableObject::OnDeselected() {
    // With the default threshold of 1, a press at 5.0 released at 5.8 is a tap, while a release at
    // 6.2 does nothing. The limit itself still counts.
    if (Engine::Time::time() - selectTime <= tapTimeThershold) Tap();
}

void TappableObject::Tap() {
    OnTapActions.Invoke();
    OnTapped.Raise(this);
}

void TappedAnswer::Start() {
    for (const auto& ref : tappableObjects) {
        TappableObject* t = ref.Get();
        if (!t) continue;
        // One signal is wired per target, so a short touch counts once; wiring all three would
        // count it three times.
        switch (tapOption) {
            case TappedAnswerOption::onPress: t->OnSelect.Add(this, &TappedAnswer::OnSelected); break;
            case TappedAnswerOption::onRelease: t->OnDeselect.Add(this, &TappedAnswer::OnDeselected); break;
            case TappedAnswerOption::onTap: t->OnTapped.Add(this, &TappedAnswer::OnTapped); break;
        }
    }
}

// Removes all three handlers whatever tapOption says, so a change of the option after Start leaves
// none behind.
void TappedAnswer::OnDestroy() {
    for (const auto& ref : tappableObjects) {
        if (TappableObject* t = ref.Get()) {
            t->OnSelect.Remove(this, &TappedAnswer::OnSelected);
            t->OnDeselect.Remove(this, &TappedAnswer::OnDeselected);
            t->OnTapped.Remove(this, &TappedAnswer::OnTapped);
        }
    }
}

void TappedAnswer::Progress() {
    tapCount += 1;
    // With targetTaps at 4 the taps give 0.25, 0.5, 0.75 and 1. Without the casts, integer
    // division would stay at 0 until the last tap.
    SetNormalizedProgress(static_cast<float>(tapCount) / static_cast<float>(targetTaps));
    if (NormalizedProgress() == 1.0f) SubmitAnswer(true);
}

}  // namespace InGame

using namespace InGame;

INKSTORY_ENUM(TappedAnswerOption, "TappedAnswerOption", {"onPress", TappedAnswerOption::onPress},
              {"onRelease", TappedAnswerOption::onRelease}, {"onTap", TappedAnswerOption::onTap});

INKSTORY_COMPONENT(TappableObject, "TappableObject") {
    type.Base<Engine::TouchSelectable>()
        .Field("tapTimeThershold", &TappableObject::tapTimeThershold)
        .Field("OnTapActions", &TappableObject::OnTapActions)
        .Operation("Tap", &TappableObject::Tap);
}

INKSTORY_COMPONENT(TappedAnswer, "TappedAnswer") {
    type.Base<PuzzleAnswer>()
        .Field("tappableObjects", &TappedAnswer::tappableObjects)
        .Field("tapOption", &TappedAnswer::tapOption)
        .Field("targetTaps", &TappedAnswer::targetTaps);
}

INKSTORY_COMPONENT(ButtonAnswer, "ButtonAnswer") {
    type.Base<PuzzleAnswer>().Operation("SelectOption", &ButtonAnswer::SelectOption);
}

// The bot taps a tap answer's first target in sight; a count of taps has no wrong one.
INKSTORY_BOT_SOLVER(TappedAnswer) {
    solver.Solve([](TappedAnswer& answer, BotHand& hand) {
        for (const auto& t : answer.tappableObjects) {
            // Skips empty references and hidden targets; when none is left, the solver returns
            // false without a tap.
            if (!t || !t->gameObject().activeInHierarchy()) continue;
            hand.Tap(TouchPoint(*t), "'" + t->gameObject().name + "'");
            return true;
        }
        return false;
    });
}

// A button answer is its own object: the bot touches it.
INKSTORY_BOT_SOLVER(ButtonAnswer) {
    solver.Solve([](ButtonAnswer& answer, BotHand& hand) {
        if (!answer.gameObject().activeInHierarchy()) return false;
        hand.Tap(TouchPoint(answer), "'" + answer.gameObject().name + "'");
        return true;
    });
}
