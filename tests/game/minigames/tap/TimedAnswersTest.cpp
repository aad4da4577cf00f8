// The tap answers against time: slap windows, timed taps, the life bar and the timer, fed by
// the selectable's own notification and the virtual clock.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/minigames/tap/TimedAnswers.h"

using namespace InGame;

namespace {

class TimedAnswersTest : public ::testing::Test {
protected:
    Engine::World world;
    // The one selectable that the slap and tap answers of a test listen to.
    Engine::TouchSelectable* enemy = nullptr;
    int right = 0, wrong = 0, progressed = 0;

    void SetUp() override { enemy = Engine::GameObject::Create("Enemy")->AddComponent<Engine::TouchSelectable>(); }
    template <class A>
    A* Make(int targetHits) {
        // The fields are filled in after the component is added, which is in time because the
        // answer subscribes in Start, at the next world step.
        auto* a = Engine::GameObject::Create("Answer")->AddComponent<A>();
        a->selectable = enemy;
        a->targetHits = targetHits;
        Watch(*a);
        return a;
    }
    void Watch(PuzzleAnswer& a) {
        // Sorts submissions by whether the answer was complete at that moment, so a submission
        // made short of the target counts as wrong.
        a.OnAnswerSubmitted.Add(this, "submitted", [this](PuzzleAnswer* p) { (p->Completed() ? right : wrong) += 1; });
        a.OnProgressed.Add(this, "progressed", [this] { ++progressed; });
    }
    // Raises the notification directly, without a touch or a frame, so its effects can be checked
    // on the next line.
    void Press() { enemy->OnSelect.Raise(Engine::Finger{}); }
};

TEST_F(TimedAnswersTest, SlapsCountByTheWindowTheSceneSets) {
    // One row per slap sequence: the presses in order, the target, then the counters and progress
    // expected at the end.
    struct Case {
        const char* name;
        std::vector<SlapState> presses;
        int targetHits;
        int hits, rights, wrongs, goods, perfects;
        float progress;
    };
    // A perfect slap fills the hits up to the target in one go, so a target of 5 gives 5 hits. A
    // bad slap in between takes nothing away: good, bad, good with a target of 2 ends at 2 hits,
    // one right and one wrong. Good slaps short of the target submit nothing, or they would show
    // up among the wrongs.
    const std::vector<Case> cases = {
        {"a perfect slap completes at once", {SlapState::perfect}, 5, 5, 1, 0, 0, 1, 1.0f},
        {"a bad slap is wrong and changes nothing", {SlapState::bad}, 3, 0, 0, 1, 0, 0, 0.0f},
        {"good slaps add up to the target", {SlapState::good, SlapState::bad, SlapState::good}, 2, 2, 1, 1, 2, 0, 1.0f},
        {"presses after completion do nothing", {SlapState::good, SlapState::good, SlapState::bad}, 1, 1, 1, 0, 1, 0, 1.0f},
        {"a good slap moves the progress", {SlapState::good}, 4, 1, 0, 0, 1, 0, 0.25f},
    };
    for (const Case& c : cases) {
        // The fixture's counters run on between rows and have to start from zero for each.
        right = wrong = 0;
        auto* slap = Make<SlapAnswer>(c.targetHits);
        int goods = 0, perfects = 0;
        slap->onGood.AddListener(this, "good", [&] { ++goods; });
        slap->onPerfect.AddListener(this, "perfect", [&] { ++perfects; });
        world.Step();  // Start subscribes
        for (SlapState s : c.presses) {
            // The window is set before the press, since the press is judged by the state in force
            // when it arrives.
            slap->SetTapState(s);
            Press();
        }
        EXPECT_EQ(slap->currentHits, c.hits) << c.name;
        EXPECT_EQ(right, c.rights) << c.name;
        EXPECT_EQ(wrong, c.wrongs) << c.name;
        EXPECT_EQ(goods, c.goods) << c.name;
        EXPECT_EQ(perfects, c.perfects) << c.name;
        EXPECT_FLOAT_EQ(slap->NormalizedProgress(), c.progress) << c.name;
        // The rows share one enemy, so an answer left alive would go on hearing the next row's
        // presses and could add to its counts.
        world.DestroyImmediate(&slap->gameObject());
    }
}

TEST_F(TimedAnswersTest, TimedTapsHitOnlyWhileTheWindowIsOpen) {
    auto* tap = Make<TimedTapAnswer>(2);
    world.Step();
    EXPECT_FALSE(tap->TapReady());
    // The window starts closed, so this press submits a wrong answer and leaves the hits at 0.
    Press();
    EXPECT_EQ(wrong, 1);
    EXPECT_EQ(tap->currentHits, 0);
    tap->SetTapReadyOn();
    Press();
    EXPECT_FLOAT_EQ(tap->NormalizedProgress(), 0.5f);
    // Closing the window keeps the hit already made: the press below is wrong, yet one more hit
    // completes the target of 2.
    tap->SetTapReady(false);
    Press();
    EXPECT_EQ(wrong, 2);
    tap->SetTapReady(true);
    Press();
    EXPECT_EQ(right, 1);
    EXPECT_EQ(tap->CurrentProgress(), 2);
    Press();  // no longer listening
    EXPECT_EQ(right, 1);
    EXPECT_EQ(wrong, 2);
}

TEST_F(TimedAnswersTest, TheLifeBarDrainsAsSlapsLand) {
    auto* slap = Make<SlapAnswer>(4);
    auto* bar = Engine::GameObject::Create("Bar")->AddComponent<Engine::UI::Image>();
    auto* life = bar->gameObject().AddComponent<SlapEnemyLifeBar>();
    life->slapAnswer = slap;
    life->barFill = bar;
    world.Step();
    slap->SetTapGood();
    Press();
    // Outlasts the 0.3 s tween. One good hit of 4 is a progress of 0.25, so the bar rests at 1 -
    // 0.25 = 0.75.
    world.StepSeconds(0.35);
    EXPECT_NEAR(bar->fillAmount, 0.75f, 1e-4);
    slap->SetTapPerfect();
    // The perfect slap completes the answer, so the bar now heads from 0.75 to 0.
    Press();
    world.StepSeconds(0.1);
    EXPECT_GT(bar->fillAmount, 0.0f);  // tweened over 0.3 s, not cut
    EXPECT_LT(bar->fillAmount, 0.75f);
    world.StepSeconds(0.3);
    EXPECT_NEAR(bar->fillAmount, 0.0f, 1e-4);
}

TEST_F(TimedAnswersTest, TheTimerCompletesInTheFirstFrameAfterItsDurationAndStops) {
    auto* timer = Engine::GameObject::Create("Timer")->AddComponent<TimerAnswer>();
    Watch(*timer);
    timer->duration = 1;
    world.Step();  // starts on awake
    EXPECT_TRUE(timer->IsCounting());
    // The first step started the count, so 59 more frames make 59/60 of the duration, one frame
    // short of completion.
    world.Step(59);
    EXPECT_EQ(right, 0);
    EXPECT_NEAR(timer->NormalizedProgress(), 59.0f / 60, 1e-3);
    world.Step(2);  // past the second
    EXPECT_EQ(right, 1);
    EXPECT_FLOAT_EQ(timer->NormalizedProgress(), 1.0f);
    EXPECT_FALSE(timer->IsCounting());
    // Completion clears the elapsed time, while the normalized progress stays at 1.
    EXPECT_EQ(timer->ElapsedTime(), 0);
    // A further second and a half shows that the timer does not start over by itself.
    world.Step(90);
    EXPECT_EQ(right, 1);

    timer->StartTimer();
    world.Step(30);
    timer->StartTimer();  // already counting: keeps its start
    world.Step(28);
    EXPECT_EQ(right, 1);
    // 30 + 28 + 4 = 62 frames since the first start, just past the second. Had the second
    // StartTimer begun anew, 32 frames would have been counted and nothing submitted.
    world.Step(4);
    EXPECT_EQ(right, 2);

    timer->RestartTimer();
    world.Step(30);
    timer->StopTimer();
    // Stopping halfway freezes the progress where it is, unlike completion, and submits nothing.
    float kept = timer->NormalizedProgress();
    world.Step(90);
    EXPECT_EQ(right, 2);
    EXPECT_FLOAT_EQ(timer->NormalizedProgress(), kept);

    auto* idle = Engine::GameObject::Create("Idle")->AddComponent<TimerAnswer>();
    idle->startTimerOnAwake = false;
    // With no duration the progress cannot be worked out as elapsed over duration, which would be
    // 0/0.
    idle->duration = 0;
    world.Step(3);
    EXPECT_FALSE(idle->IsCounting());
    idle->StartTimer();
    world.Step(2);
    EXPECT_FLOAT_EQ(idle->NormalizedProgress(), 1.0f);  // no duration: done, never NaN
    EXPECT_TRUE(idle->Completed());
}

}  // namespace
