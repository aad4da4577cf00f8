// Cut scenes that wait for the player: control clips with the HUB's Next and Skip buttons,
// played on a virtual clock of 1/16 s frames so every time below is exact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/timeline/PlayableDirector.h"
#include "game/hub/HUBEvents.h"
#include "game/hub/HUBStoryLevelManager.h"
#include "game/hub/HUBTimelineUIManager.h"
#include "game/hub/TrackControl.h"
#include "game/scenes/GameSceneManager.h"
#include "game/ui/ButtonBase.h"
#include "tests/game/hub/CutsceneFixture.h"
#include "tests/support/Construction.h"

using Timeline::TrackAction;
using UI::HUBTimelineUIManager;
using namespace HubTimelineTests;

namespace {

// Puts each clip on a track of its own, named "Control" plus its index, so clips may overlap in
// time and Play can bind the tracks by name. The comma goes before every track but the first; an
// empty list gives an empty array.
std::string ControlTimeline(double duration, const std::vector<std::string>& clips) {
    std::string tracks;
    for (size_t i = 0; i < clips.size(); ++i) {
        tracks += (i ? "," : "") + std::string("{\"name\": \"Control") + std::to_string(i) +
                  "\", \"kind\": \"ControlTrack\", \"clips\": [" + clips[i] + "]}";
    }
    return "{\"duration\": " + std::to_string(duration) + ", \"tracks\": [" + tracks + "]}";
}

// The action is pasted in without escaping, so it must be a plain name. std::to_string keeps six
// decimals, which is exact for multiples of 1/16 s such as 0.0625.
std::string Clip(double start, double duration, const char* action) {
    return "{\"kind\": \"TrackControlClip\", \"start\": " + std::to_string(start) +
           ", \"duration\": " + std::to_string(duration) + ", \"data\": {\"trackAction\": \"" +
           action + "\"}}";
}

// A HUB scene in miniature: the timeline UI with its two buttons and one cut scene whose
// control tracks are bound to its own director.
class TimelineControlTest : public CutsceneFixture {
protected:
    HUBTimelineUIManager* ui = nullptr;
    UI::ActionButton* next = nullptr;
    UI::ActionButton* skip = nullptr;

    void SetUp() override {
        // The base fixture comes first, since it makes the director that Play binds and loads.
        CutsceneFixture::SetUp();
        TestSupport::Construction buildCanvas(world);
        auto* canvas = Engine::GameObject::Create("TimelineUI");
        next = Engine::GameObject::Create("Next")->AddComponent<UI::ActionButton>();
        skip = Engine::GameObject::Create("Skip")->AddComponent<UI::ActionButton>();
        next->transform().SetParent(&canvas->transform());
        skip->transform().SetParent(&canvas->transform());
        ui = canvas->AddComponent<HUBTimelineUIManager>();
        ui->nextButton = next;
        ui->skipButton = skip;
        buildCanvas.End();
        // Both buttons start hidden, so a test that finds one shown knows that a clip asked for
        // it.
        ui->SetHiddenState();
        world.Step();  // Start: the UI subscribes to its buttons
    }

    // Hides the base fixture's Play and calls it after binding. Tracks "Control0" to "Control"
    // plus tracks - 1 get the director that plays them, so a clip acts on its own timeline; tracks
    // has to equal the number of clips given to ControlTimeline.
    void Play(const std::string& json, int tracks = 1) {
        for (int i = 0; i < tracks; ++i)
            director->SetGenericBinding("Control" + std::to_string(i), director);
        CutsceneFixture::Play(json);
    }
    bool Shown(UI::ActionButton* b) const { return b->gameObject().activeSelf(); }
};

TEST_F(TimelineControlTest, PauseUntilNextHoldsTheTimelineUntilNextThenResumesAtItsSpeed) {
    Play(ControlTimeline(3, {Clip(1, 1, "pauseUntilNext")}));
    // A speed other than 1 tells restoring the old speed apart from simply setting it to normal.
    // Each frame now moves the timeline by 1/32 s.
    director->SetSpeed(0.5);  // the speed the cut scene has when the clip begins
    ASSERT_TRUE(PlayUntil(1.0));
    world.Step();  // the clip's first frame stops the clock
    world.StepSeconds(5);
    EXPECT_DOUBLE_EQ(director->time(), 1.0);
    EXPECT_TRUE(Shown(next));
    EXPECT_FALSE(Shown(skip));
    EXPECT_EQ(ui->WaitingButton(), next);
    EXPECT_EQ(stoppedCount, 0);

    next->Submit();
    // Checked without a step in between: the press itself restores the speed, hides the button and
    // removes the listener.
    EXPECT_DOUBLE_EQ(director->speed(), 0.5);
    EXPECT_FALSE(Shown(next));
    EXPECT_EQ(ui->WaitingButton(), nullptr);
    EXPECT_TRUE(ui->OnNextSubmitted.Empty());
    world.Step(4);
    // Four frames of 1/16 s at half speed add 0.125, so the time is 1.125.
    EXPECT_DOUBLE_EQ(director->time(), 1.0 + 4 * 0.5 * FRAME);
    // The remaining 1.875 s of timeline take 3.75 s at half speed, so 5 s reach the end.
    world.StepSeconds(5);
    EXPECT_EQ(stoppedCount, 1) << "the rest of the timeline plays to its end";
}

// A 4 s loop section from 1 s: the clip's end is taken one frame early (4.9375 s) and the
// section restarts once fewer than five frames are left.
struct LoopCase {
    const char* name;
    // A director time that falls on a frame, so PlayUntil can stop on it exactly.
    double pressAt;
    double expectedAfter;  // director time two frames after the press
};

// Adds the parameter to the same fixture, so only the press cases run once per LoopCase and the
// other tests run once.
class LoopUntilNextTest : public TimelineControlTest,
                          public ::testing::WithParamInterface<LoopCase> {};

TEST_F(TimelineControlTest, LoopUntilNextRepeatsItsSectionUntilNext) {
    Play(ControlTimeline(6, {Clip(1, 4, "loopUntilNext")}));
    ASSERT_TRUE(PlayUntil(1.0));
    double latest = 0;
    int restarts = 0;
    for (int i = 0; i < 400; ++i) {  // 25 s of play
        double before = director->time();
        world.Step();
        latest = std::max(latest, director->time());
        // Time moves forward unless the section restarts, so a step back counts as one restart. A
        // pass from 1 to 4.6875 takes 59 frames, so 400 frames give about six; the check below
        // asks for five.
        if (director->time() < before) ++restarts;
    }
    EXPECT_TRUE(director->isPlaying());
    // The frame at 4.6875, five frames before the clip's end, sends the playhead back.
    EXPECT_DOUBLE_EQ(latest, 4.625);
    EXPECT_GE(restarts, 5);
    EXPECT_EQ(ui->WaitingButton(), next);
}

TEST_P(LoopUntilNextTest, NextEndsTheLoop) {
    const LoopCase& c = GetParam();
    Play(ControlTimeline(6, {Clip(1, 4, "loopUntilNext")}));
    ASSERT_TRUE(PlayUntil(c.pressAt));
    // PlayUntil accepts any time at or past its target; the expected values only hold if the press
    // falls exactly on pressAt.
    ASSERT_DOUBLE_EQ(director->time(), c.pressAt);
    next->Submit();
    EXPECT_FALSE(Shown(next));
    world.Step(2);
    // Pressed at 1.9375, the playhead goes to 5 less one frame, 4.9375. Pressed at 4.5, less than
    // half a second before that point, it just runs on for two frames: 4.5 + 2 * 0.0625 = 4.625.
    EXPECT_DOUBLE_EQ(director->time(), c.expectedAfter);
    world.StepSeconds(4);
    EXPECT_EQ(stoppedCount, 1) << "no more restarts: the timeline plays out";
}

// The case names become part of the test names, so they must be unique and may not contain spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Presses, LoopUntilNextTest,
    ::testing::Values(LoopCase{"ThreeSecondsBeforeTheEndJumpsToTheEnd", 1.9375, 4.9375},
                      LoopCase{"InTheLastHalfSecondJustStopsLooping", 4.5, 4.625}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimelineControlTest, SkipOnStopWhenSkipEndsTheTimelineAtOnce) {
    Play(ControlTimeline(5, {Clip(1, 2, "stopWhenSkip")}));
    ASSERT_TRUE(PlayUntil(1.5));
    EXPECT_TRUE(Shown(skip));
    EXPECT_FALSE(Shown(next));
    EXPECT_EQ(ui->WaitingButton(), skip);
    // The director stops inside this call, so the checks below need no step. The second press
    // finds no listener and cannot raise a second notification.
    skip->Submit();
    EXPECT_EQ(stoppedCount, 1) << "stopped notification raised inside the press";
    EXPECT_EQ(director->state(), Engine::PlayState::stopped);
    EXPECT_FALSE(Shown(skip));
    EXPECT_TRUE(ui->OnSkipSubmitted.Empty());
    skip->Submit();
    EXPECT_EQ(stoppedCount, 1);
}

TEST_F(TimelineControlTest, SkipOnSkipToEndJumpsToTheClipEndAndTheRestStillPlays) {
    Play(ControlTimeline(5, {Clip(1, 2, "skipToEnd")}));
    ASSERT_TRUE(PlayUntil(1.5));
    skip->Submit();
    EXPECT_FALSE(Shown(skip));
    EXPECT_EQ(stoppedCount, 0);
    // Unlike stopWhenSkip, the press only moves the playhead: after one frame it stands at 1 + 2 -
    // 0.0625 = 2.9375, and the timeline goes on from there.
    world.Step();
    EXPECT_DOUBLE_EQ(director->time(), 2.9375) << "the clip's end, one frame early";
    EXPECT_TRUE(PlayUntil(4.0));
    world.StepSeconds(2);
    EXPECT_EQ(stoppedCount, 1);
}

TEST_F(TimelineControlTest, SkipIsWithdrawnHalfASecondBeforeTheClipEnds) {
    for (const char* action : {"skipToEnd", "stopWhenSkip"}) {
        SCOPED_TRACE(action);
        // Both actions run on the same director, so the count has to start again for each.
        stoppedCount = 0;
        Play(ControlTimeline(4, {Clip(1, 2, action)}));
        ASSERT_TRUE(PlayUntil(2.4375));  // clip end 2.9375 less 0.5: still on offer
        EXPECT_TRUE(Shown(skip));
        world.Step();  // 2.5
        EXPECT_FALSE(Shown(skip));
        EXPECT_TRUE(ui->OnSkipSubmitted.Empty());
        skip->Submit();  // too late: nobody listens
        // From 2.5 only 1.5 s of the 4 s timeline are left. Had the late press still worked,
        // stopWhenSkip would also end with one notification, which is why the empty listener list
        // is checked before it.
        world.StepSeconds(3);
        EXPECT_EQ(stoppedCount, 1);
        EXPECT_DOUBLE_EQ(director->time(), 0) << "played to its end and rewound";
    }
}

TEST_F(TimelineControlTest, WithoutTheTimelineUILoopsAndPausesNeverEndButSkipsPlayThrough) {
    // Takes the UI away before any clip plays, so Instance() gives null and no press can ever
    // arrive.
    world.Destroy(&ui->gameObject());
    world.Step();
    ASSERT_EQ(HUBTimelineUIManager::Instance(), nullptr);

    Play(ControlTimeline(6, {Clip(1, 4, "loopUntilNext")}));
    world.StepSeconds(30);
    EXPECT_TRUE(director->isPlaying());
    // The clip ends at 5; staying below that after 30 s means the section still repeats.
    EXPECT_LT(director->time(), 5.0);
    director->Stop();

    Play(ControlTimeline(3, {Clip(1, 1, "pauseUntilNext")}));
    world.StepSeconds(30);
    EXPECT_TRUE(director->isPlaying());
    // The pause stopped the clock on the clip's first frame and nothing starts it again.
    EXPECT_DOUBLE_EQ(director->time(), 1.0);
    director->Stop();

    // Drops whatever the two Stop calls above have added, so the 2 below counts just the two skip
    // timelines, each 4 s long and given 5 s.
    stoppedCount = 0;
    Play(ControlTimeline(4, {Clip(1, 1, "skipToEnd")}));
    world.StepSeconds(5);
    Play(ControlTimeline(4, {Clip(1, 1, "stopWhenSkip")}));
    world.StepSeconds(5);
    EXPECT_EQ(stoppedCount, 2);
}

TEST_F(TimelineControlTest, OnePressReachesEveryClipThatListens) {
    // Both clips begin at 1 s on separate tracks, so both are listening while the pause holds the
    // clock there.
    Play(ControlTimeline(6, {Clip(1, 1, "pauseUntilNext"), Clip(1, 4, "loopUntilNext")}), 2);
    ASSERT_TRUE(PlayUntil(1.0));
    world.Step(3);
    EXPECT_EQ(ui->OnNextSubmitted.Count(), 2u);
    next->Submit();
    EXPECT_TRUE(ui->OnNextSubmitted.Empty());
    // The pause clip acts within the press, while the loop clip's jump shows in the frames after
    // it: 5 - 0.0625 = 4.9375.
    EXPECT_DOUBLE_EQ(director->speed(), 1.0) << "the pause clip resumed";
    world.Step();
    world.Step();
    EXPECT_DOUBLE_EQ(director->time(), 4.9375) << "the loop clip jumped to its end";
}

TEST_F(TimelineControlTest, OneSkipThatStopsTheTimelineUnderTwoListeningClips) {
    // The first clip's stop ends the play and its behaviours while the press is still being
    // delivered; the second must not be reached after it is gone.
    Play(ControlTimeline(5, {Clip(1, 2, "stopWhenSkip"), Clip(1, 2, "stopWhenSkip")}), 2);
    ASSERT_TRUE(PlayUntil(1.5));
    ASSERT_EQ(ui->OnSkipSubmitted.Count(), 2u);
    skip->Submit();
    // Exactly one notification: the clip reached first stops the director and the other adds
    // nothing.
    EXPECT_EQ(stoppedCount, 1);
    EXPECT_TRUE(ui->OnSkipSubmitted.Empty());
    EXPECT_FALSE(Shown(skip));
}

TEST_F(TimelineControlTest, ATimelineThatGoesAwayReleasesItsButtons) {
    Play(ControlTimeline(3, {Clip(1, 1, "pauseUntilNext")}));
    ASSERT_TRUE(PlayUntil(1.0));
    world.Step();
    ASSERT_FALSE(ui->OnNextSubmitted.Empty());
    // The UI outlives the director here, so the clip has to take its listener off as it goes; one
    // left behind would be called by the press below.
    world.Destroy(&director->gameObject());
    world.Step();
    EXPECT_TRUE(ui->OnNextSubmitted.Empty());
    next->Submit();  // nothing left to resume
}

TEST_F(TimelineControlTest, AControlTrackNotBoundToADirectorSaysSoOnceAndDoesNothing) {
    Engine::LogCapture capture;
    Play(ControlTimeline(3, {Clip(1, 1, "pauseUntilNext")}));
    // Replaces the binding Play has just made with an object that is not a director, before the
    // first step and so well before the clip begins at 1 s.
    director->SetGenericBinding("Control0", &ui->gameObject());
    // A working pause would hold at 1 s. Here the 3 s timeline plays out, and the clip's many
    // frames still log only one error.
    world.StepSeconds(4);
    EXPECT_EQ(stoppedCount, 1);
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::error, "is not bound to a PlayableDirector"))
        << capture.Dump();
    EXPECT_EQ(capture.Count(Engine::LogLevel::error), 1u) << capture.Dump();
    EXPECT_FALSE(Shown(next));
}

TEST_F(TimelineControlTest, TheUIRelaysPressesAndKnowsItsInstance) {
    EXPECT_EQ(HUBTimelineUIManager::Instance(), ui);
    int nexts = 0, skips = 0;
    ui->OnNextSubmitted.Add(this, "n", [&] { ++nexts; });
    ui->OnSkipSubmitted.Add(this, "s", [&] { ++skips; });
    next->Submit();
    skip->Submit();
    // Unequal counts, one Next and two Skips, would reveal presses relayed to the wrong event.
    skip->Submit();
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(skips, 2);
    // Each state shows its own button and hides the other, so they can follow one another without
    // a hidden state between them.
    ui->SetSkipState();
    EXPECT_TRUE(Shown(skip));
    EXPECT_FALSE(Shown(next));
    ui->SetNextState();
    EXPECT_FALSE(Shown(skip));
    EXPECT_TRUE(Shown(next));
    world.Destroy(&ui->gameObject());
    world.Step();
    EXPECT_EQ(HUBTimelineUIManager::Instance(), nullptr);
}

// The HUB level flow over real cut scenes: Skip on the intro's stop clip starts the next
// stage from inside the press, and that stage's pause clip then waits for Next.
TEST_F(TimelineControlTest, SkippingTheIntroPlaysThePreWinCutSceneWhichWaitsForNext) {
    auto* events =
        Engine::GameObject::Create("Events")->AddComponent<InGame::HUB::HUBEventsManager>();
    auto* scenes =
        Engine::GameObject::Create("Scenes")->AddComponent<SceneLoading::GameSceneManager>();
    TestSupport::Construction buildPreWinObject(world);
    auto* preWinObject = Engine::GameObject::Create("PreWin");
    auto* preWin = preWinObject->AddComponent<Engine::PlayableDirector>();
    preWin->playOnAwake = false;
    preWin->wrapMode = Engine::DirectorWrapMode::none;
    std::string error;
    preWin->asset = Engine::TimelineAsset::FromJson(
        Engine::Json::parse(ControlTimeline(2, {Clip(0.5, 1, "pauseUntilNext")})), "prewin.json",
        error);
    // Bindings belong to the director they are set on, so the name "Control0" can serve in both
    // timelines, each bound to its own player.
    preWin->SetGenericBinding("Control0", preWin);
    buildPreWinObject.End();

    Play(ControlTimeline(5, {Clip(1, 3, "stopWhenSkip")}));
    // Play was used only to load the asset and bind its track; the level must find the intro
    // stopped so that it starts it itself.
    director->Stop();  // the level starts it
    stoppedCount = 0;
    auto* level =
        Engine::GameObject::Create("Level")->AddComponent<InGame::HUB::HUBStoryLevelManager>();
    level->intro = director;
    level->preWin = preWin;
    level->eventRaiser = events;
    level->sceneManager = scenes;
    int finished = 0;
    level->OnLevelFinished.Add(this, "f", [&](InGame::HUB::HUBStoryLevelManager*) { ++finished; });
    Data::ChapterLevelData data;
    data.stages = {Data::LevelStage::intro, Data::LevelStage::preWin};
    level->SetUpStoryLevelManager(data);
    level->ExcecuteNext();

    // PlayUntil follows the fixture's director, which is the intro; 2 s lies inside its clip from
    // 1 to 4 s.
    ASSERT_TRUE(PlayUntil(2.0));
    ASSERT_EQ(ui->WaitingButton(), skip);
    skip->Submit();
    // Read straight after the press: stopping the intro raises its notification, on which the
    // level starts the next stage, all before Submit returns.
    EXPECT_EQ(level->CurrentStageName(), "preWin");
    EXPECT_TRUE(preWin->isPlaying());
    // The second cut scene reaches its clip at 0.5 s and waits there for the rest of the 3 s, so
    // the level cannot finish yet.
    world.StepSeconds(3);
    EXPECT_EQ(ui->WaitingButton(), next);
    EXPECT_DOUBLE_EQ(preWin->time(), 0.5);
    EXPECT_EQ(finished, 0);
    ui->WaitingButton()->Submit();
    // After Next, 1.5 s of the 2 s cut scene remain; its end finishes the level, as preWin is the
    // last stage.
    world.StepSeconds(2);
    EXPECT_EQ(finished, 1);
}

}  // namespace
