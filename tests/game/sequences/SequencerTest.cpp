/*
 * Runs sequences of steps and checks the order in which they start, wait and finish. A Sequencer
 * starts a step and moves on when that step calls EndStep, which may happen within the same call
 * or frames later; after the last step it raises its finished event. The tests write step names
 * and "finished" into one shared log, so its contents show the order directly. Steps that wait
 * need the world to be stepped, while instant ones run to the end inside StartSequence. The later
 * tests cover the ready-made steps and a sequencer that is started by game events.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Vibration.h"
#include "game/hub/HUBEvents.h"
#include "game/minigame/MiniGameManager.h"
#include "engine/ui/CanvasGroup.h"
#include "game/sequences/CanvasGroupStep.h"
#include "game/sequences/CommonSteps.h"

using namespace Halvorn::Sequences::Detail;
using ::testing::ElementsAre;

namespace {

// A step that ends at once or when told, writing its name into the log when it starts.
class MarkStep : public SequenceStep {
public:
    // Belongs to the test and must be set before the step runs, as it is used without a check.
    std::vector<std::string>* log = nullptr;
    bool instant = true;
    void ExcecuteStep() override {
        log->push_back(gameObject().name);
        // Ending from inside the start call makes the sequencer go on to the next step before this
        // call returns.
        if (instant) EndStep();
    }
};

class SequencerTest : public ::testing::Test {
protected:
    Engine::World world;
    std::vector<std::string> log;
    // Created in the member initializer, which works because world is declared above it and so
    // already exists.
    Sequencer* sequencer = Engine::GameObject::Create("Sequencer")->AddComponent<Sequencer>();

    template <class Step = MarkStep>
    Step* Add(const std::string& name) {
        auto* step = Engine::GameObject::Create(name)->AddComponent<Step>();
        // DelayStep and the other real steps have no log member, so the assignment is compiled for
        // MarkStep alone.
        if constexpr (std::is_same_v<Step, MarkStep>) step->log = &log;
        sequencer->steps.push_back(step);
        return step;
    }
    void WatchFinish() {
        // Writes to the same log as the steps, so an early or repeated finish shows up in the
        // order.
        sequencer->OnSecuenceFinished.Add(this, "finished", [this] { log.push_back("finished"); });
    }
};

TEST_F(SequencerTest, InstantStepsFinishBeforeStartReturns) {
    Add("one");
    Add("two");
    WatchFinish();
    sequencer->StartSequence();
    // No world step has run, so the steps and the finish all happened inside StartSequence.
    EXPECT_THAT(log, ElementsAre("one", "two", "finished"));
}

TEST_F(SequencerTest, EmptySequenceFinishesAtOnce) {
    WatchFinish();
    sequencer->StartSequence();
    EXPECT_THAT(log, ElementsAre("finished"));
}

TEST_F(SequencerTest, WaitingStepHoldsTheSequenceUntilItEnds) {
    auto* wait = Add("wait");
    wait->instant = false;
    Add("after");
    WatchFinish();
    sequencer->StartSequence();
    EXPECT_THAT(log, ElementsAre("wait"));
    // Ends the step from outside, as a real step does when its work is done; the rest of the
    // sequence runs within this call.
    wait->EndStep();
    EXPECT_THAT(log, ElementsAre("wait", "after", "finished"));
}

TEST_F(SequencerTest, ZeroDelayEndsOneFrameLater) {
    Add<DelayStep>("delay")->delay = 0;
    WatchFinish();
    sequencer->StartSequence();
    // Even a delay of 0 does not end inside StartSequence, so a step after it starts a frame later
    // at the earliest.
    EXPECT_TRUE(log.empty());
    world.Step();
    EXPECT_THAT(log, ElementsAre("finished"));
}

TEST_F(SequencerTest, DelayWaitsScaledTime) {
    Add<DelayStep>("delay")->delay = 0.5f;
    WatchFinish();
    sequencer->StartSequence();
    world.StepSeconds(0.45);
    EXPECT_TRUE(log.empty());
    // 0.45 s is short of the 0.5 s delay and 0.55 s in total is past it, which leaves some frames
    // of slack on both sides.
    world.StepSeconds(0.1);
    EXPECT_THAT(log, ElementsAre("finished"));
}

TEST_F(SequencerTest, AnEndlessWaitIsReportedOnceWhenTheStepLoads) {
    struct Case {
        const char* name;
        float seconds;
        bool warned;
    };
    // The limit lies between an hour, which passes without a warning, and two hours, which is
    // reported. Not a number needs a row of its own, since it compares false with any limit.
    const Case cases[] = {
        {"1e308 (no float holds it)", static_cast<float>(1e308), true},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), true},
        {"two hours", 7200, true},
        {"an hour", 3600, false},
        {"half a second", 0.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::LogCapture capture;
        // Returns the earlier setting, which is put back below so that other tests keep their
        // console output.
        bool console = Engine::Log::SetConsoleEnabled(false);
        // As a scene file loads them: fields set first, then the object wakes.
        auto* delayObject = Engine::GameObject::Create("Wait");
        // An inactive object does not wake when the component is added, so the check on waking
        // sees the value set here and not the default.
        delayObject->SetActive(false);
        delayObject->AddComponent<DelayStep>()->delay = c.seconds;
        auto* fadeObject = Engine::GameObject::Create("Fade");
        fadeObject->SetActive(false);
        fadeObject->AddComponent<CanvasGroupStep>()->duration = c.seconds;
        delayObject->SetActive(true);
        fadeObject->SetActive(true);
        Engine::Log::SetConsoleEnabled(console);
        // One warning comes from the delay and one from the fade, which together make 2.
        EXPECT_EQ(capture.Count(Engine::LogLevel::warning), c.warned ? 2u : 0u) << capture.Dump();
        EXPECT_EQ(capture.Contains(Engine::LogLevel::warning, "DelayStep on 'Wait' has a delay of"), c.warned);
        EXPECT_EQ(capture.Contains(Engine::LogLevel::warning, "CanvasGroupStep on 'Fade' has a duration of"), c.warned);
        if (c.warned) EXPECT_TRUE(capture.Contains("its sequence would wait for ever")) << capture.Dump();
    }
}

TEST_F(SequencerTest, ToggleEnablesDisablesThenToggles) {
    auto* toggle = Add<ToggleObjectsStep>("toggle");
    auto* both = Engine::GameObject::Create("Both");
    both->SetActive(false);
    auto* off = Engine::GameObject::Create("Off");
    // The empty entry is logged as an error and passed over; the lists after it are still worked
    // through and the sequence finishes.
    toggle->objectsToEnable = {both, nullptr};
    toggle->objectsToDisable = {off};
    toggle->objectsToToggle = {both};
    Engine::LogCapture capture;
    bool console = Engine::Log::SetConsoleEnabled(false);
    WatchFinish();
    sequencer->StartSequence();
    Engine::Log::SetConsoleEnabled(console);
    EXPECT_FALSE(both->activeSelf()) << "enabled, then toggled back off";
    EXPECT_FALSE(off->activeSelf());
    EXPECT_THAT(log, ElementsAre("finished"));
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::error, "Object in sequencer not assigned in Scene: Untitled"))
        << capture.Dump();
}

TEST_F(SequencerTest, CompleteMinigameWithoutHubSaysSoAndGoesOn) {
    // Its hubEventsSubmitter is left unset, which the step reports before ending normally.
    Add<CompleteMinigameStep>("complete");
    Add("after");
    Engine::LogCapture capture;
    bool console = Engine::Log::SetConsoleEnabled(false);
    sequencer->StartSequence();
    Engine::Log::SetConsoleEnabled(console);
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::error, "No Event Submitter injected"));
    EXPECT_THAT(log, ElementsAre("after"));
}

TEST_F(SequencerTest, CompleteMinigameSubmitsToTheHub) {
    auto* hub = Engine::GameObject::Create("Hub")->AddComponent<InGame::HUB::HUBEventsManager>();
    std::vector<InGame::HUB::HUBEventType> heard;
    hub->OnHUBEventRaised().Add(&heard, "h", [&](const InGame::HUB::HUBEventInfo& i) { heard.push_back(i.EventType); });
    Add<CompleteMinigameStep>("complete")->hubEventsSubmitter = hub;
    sequencer->StartSequence();
    // The event is heard without a world step, so the step submits it while the sequence starts.
    EXPECT_EQ(heard, std::vector{InGame::HUB::HUBEventType::minigameCompleted});
}

TEST_F(SequencerTest, HapticStepVibrates) {
    Add<HapticFeedbackStep>("haptic");
    // The count is shared by the whole process, so the test compares it with the value from
    // before.
    int before = Engine::Vibration::Count();
    sequencer->StartSequence();
    EXPECT_EQ(Engine::Vibration::Count(), before + 1);
}

TEST_F(SequencerTest, GoBackSequenceRunsAgainOnEveryRaise) {
    auto* manager = Engine::GameObject::Create("Manager")->AddComponent<InGame::MiniGameManager>();
    auto* g = Engine::GameObject::Create("GoBack");
    auto* seq = g->AddComponent<MiniGameSequencer>();
    seq->gameManager = manager;
    seq->sequenceType = GameSequenceType::goBack;
    auto* step = Engine::GameObject::Create("step")->AddComponent<MarkStep>();
    step->log = &log;
    seq->steps = {step};
    // Lets the sequencer subscribe to the manager; a go-back raised earlier would not be heard.
    world.Step();
    manager->ForceGoBack();
    manager->ForceGoBack();
    // A win is a different event, so a sequence of type goBack stays still and the log holds just
    // the two runs.
    manager->Win();
    EXPECT_THAT(log, ElementsAre("step", "step"));
}

TEST_F(SequencerTest, MissingStepIsSkippedWithALogLine) {
    Add("one");
    sequencer->steps.push_back(nullptr);
    Add("three");
    Engine::LogCapture capture;
    bool console = Engine::Log::SetConsoleEnabled(false);
    sequencer->StartSequence();
    Engine::Log::SetConsoleEnabled(console);
    EXPECT_THAT(log, ElementsAre("one", "three"));
    // Positions count from 0, so the gap between "one" and "three" is reported as 1.
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::error, "no step at position 1"));
}

TEST_F(SequencerTest, CanvasGroupStepEndsWhenTheFadeCompletes) {
    auto* group = Engine::GameObject::Create("Panel")->AddComponent<Engine::UI::CanvasGroup>();
    group->alpha = 0;
    auto* fade = Add<CanvasGroupStep>("fade");
    fade->canvasGroup = group;
    fade->targetAlpha = 1;
    fade->duration = 0.5f;
    WatchFinish();
    sequencer->StartSequence();
    world.StepSeconds(0.25);
    EXPECT_TRUE(log.empty());
    // Half of the 0.5 s has passed, so the fade from 0 to 1 is near its middle; the tolerance
    // allows for a frame or so either way.
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    world.StepSeconds(0.3);
    EXPECT_THAT(log, ElementsAre("finished"));
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

}  // namespace
