// The timeline player on the virtual clock: stopping, speed, wrap modes, clip callbacks,
// markers and the activation track. Frames last 0.25 s so every time is exact.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineExtensions.h"

using namespace Engine;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Runs a PlayableDirector inside a world that steps 0.25 s at a time and checks its clock, state,
// events and callback order. Timelines are written as JSON, and their "kind" strings create the
// small clip and marker classes registered here. Those classes, the receiver and the fixture's
// stopped handler append to this one shared journal, so a test can compare the order of events
// across them. A test sets the asset, calls Play and then steps the world; the first step
// evaluates the starting time and later steps advance it. The fixture empties the journal before
// each test.
std::vector<std::string> g_journal;

// Two decimals keep journal entries short, but exact ties go to the even digit: 0.125 prints as
// 0.12 and 0.375 as 0.38. The expected strings in the frame table depend on this.
std::string Fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Writes every callback with its local time into the journal.
class RecordingClip : public ClipBehaviour {
public:
    std::string label;
    void OnGraphStart(PlayableDirector&) override { g_journal.push_back(label + ".graphStart"); }
    void OnClipStart(const ClipFrame& f) override { g_journal.push_back(label + ".start " + Fmt(f.localTime)); }
    void ProcessFrame(const ClipFrame& f) override {
        g_journal.push_back(label + ".frame " + Fmt(f.localTime) + " dt " + Fmt(f.frameDuration));
    }
    void OnClipEnd(const ClipFrame& f) override { g_journal.push_back(label + ".end " + Fmt(f.localTime)); }
    void OnGraphStop(PlayableDirector&) override { g_journal.push_back(label + ".graphStop"); }
};
// The string is the "kind" a timeline names to get this clip, and Field fills label from the
// clip's "data" object, so both must match the JSON in the tests.
INKSTORY_CLIP_BEHAVIOUR(RecordingClip, "TestRecordingClip") { s.Field("label", &RecordingClip::label); }

// Holds the timeline still, as a pause-until-next clip does.
class HoldClip : public ClipBehaviour {
public:
    // Setting the speed to zero stops the time but leaves the director playing, so the clip stays
    // under the play head and no stopped event follows.
    void ProcessFrame(const ClipFrame& f) override { f.director.SetSpeed(0); }
};
INKSTORY_CLIP_BEHAVIOUR(HoldClip, "TestHoldClip") {}

// Stops its director from inside the evaluation.
class StopClip : public ClipBehaviour {
public:
    void ProcessFrame(const ClipFrame& f) override {
        // Journalling on both sides of Stop shows what happens during the call and what waits: the
        // state is already stopped on the next line, while OnClipEnd comes only after this method
        // has returned.
        g_journal.push_back("stopper.frame");
        f.director.Stop();
        g_journal.push_back(std::string("stopper.after state ") +
                            (f.director.state() == PlayState::stopped ? "stopped" : "playing"));
    }
    void OnClipEnd(const ClipFrame&) override { g_journal.push_back("stopper.end"); }
};
INKSTORY_CLIP_BEHAVIOUR(StopClip, "TestStopClip") {}

// Reads a scene object through the director's references.
class TargetClip : public ClipBehaviour {
public:
    Ref<GameObject> target;
    void ProcessFrame(const ClipFrame&) override {
        // An empty reference is written as "none" instead of being dereferenced, so a journal
        // without that word proves that no clip ran with an unset target.
        g_journal.push_back("target " + (target ? target->name : std::string("none")));
    }
};
INKSTORY_CLIP_BEHAVIOUR(TargetClip, "TestTargetClip") { s.Field("target", &TargetClip::target); }

class CueMarker : public Marker {
public:
    std::string cue;
};
INKSTORY_MARKER(CueMarker, "TestCue") { s.Field("cue", &CueMarker::cue); }

class Receiver : public Component, public INotificationReceiver {
public:
    std::vector<std::string> got;
    void OnNotify(PlayableDirector& origin, const Marker& marker) override {
        auto* cue = dynamic_cast<const CueMarker*>(&marker);
        got.push_back(cue ? cue->cue : "plain@" + Fmt(marker.time));
        g_journal.push_back("notify " + got.back());
    }
};

class DirectorTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the world exists before the object below is
    // created. Keep it first.
    World world{WorldOptions{true, 0.25}};
    GameObject* object = GameObject::Create("Cutscene");
    PlayableDirector* director = nullptr;
    int stoppedCount = 0;

    void SetUp() override {
        g_journal.clear();
        // The object is inactive while the director is added and set up. Otherwise the director
        // could wake before playOnAwake is cleared, and that flag is on by default.
        object->SetActive(false);
        director = object->AddComponent<PlayableDirector>();
        director->playOnAwake = false;
        // With no wrapping, a play ends by itself at the duration. Tests for hold and loop
        // override this.
        director->wrapMode = DirectorWrapMode::none;
        // Counts stopped events and also journals them, so tests can check both how often the
        // event is raised and that it follows the clip and graph callbacks.
        director->stopped.Add(this, "count", [this](PlayableDirector&) {
            ++stoppedCount;
            g_journal.push_back("stopped");
        });
        object->SetActive(true);
    }

    // A refused document fails the test with the parser's message, but the null asset is still
    // returned and the test goes on, because a fatal assertion cannot be used in a function that
    // returns a value.
    std::shared_ptr<TimelineAsset> Asset(const std::string& text) {
        std::string error;
        auto asset = TimelineAsset::FromJson(Json::parse(text), "test.json", error);
        EXPECT_TRUE(asset) << error;
        return asset;
    }
    void Use(const std::string& text) { director->asset = Asset(text); }
};

TEST_F(DirectorTest, PlayingToTheEndRaisesStoppedOnceAndRewinds) {
    Use(R"({"duration": 1.0})");
    // The time that stopping returns to, checked below once the play has ended.
    director->initialTime = 0;
    director->Play();
    EXPECT_EQ(director->state(), PlayState::playing);
    std::vector<double> times;
    for (int i = 0; i < 4; ++i) {
        world.Step();
        times.push_back(director->time());
    }
    // The first evaluation shows the start; each later frame advances 0.25 s.
    EXPECT_THAT(times, ElementsAre(0.0, 0.25, 0.5, 0.75));
    EXPECT_EQ(stoppedCount, 0);
    // The fifth step brings the time to 1.0, which equals the duration, so the play ends in this
    // step and the time reads 0.0 again.
    world.Step();
    EXPECT_EQ(stoppedCount, 1);
    EXPECT_EQ(director->state(), PlayState::stopped);
    EXPECT_EQ(director->time(), 0.0);
    world.Step(8);
    EXPECT_EQ(stoppedCount, 1);
}

// With no content the duration is 0, so the first evaluation at time 0 is already at the end and a
// single step is enough.
TEST_F(DirectorTest, EmptyTimelineWithoutDurationStopsOnItsFirstEvaluation) {
    Use(R"({"tracks": []})");
    EXPECT_EQ(director->duration(), 0.0);
    director->Play();
    world.Step();
    EXPECT_EQ(stoppedCount, 1);
}

TEST_F(DirectorTest, StopEndsTheClipsAndRaisesStoppedOnlyWhilePlaying) {
    Use(R"({"duration": 2, "tracks": [{"name": "t", "clips": [
        {"kind": "TestRecordingClip", "start": 0, "duration": 2, "data": {"label": "A"}}]}]})");
    director->initialTime = 0.5;
    // Play starts from the current time, so it has to be moved here as well; initialTime is where
    // Stop puts the time back.
    director->SetTime(0.5);
    director->Stop();  // stopped already: nothing to report
    EXPECT_EQ(stoppedCount, 0);
    director->Play();
    // The first step evaluates 0.5 without advancing and the second moves to 0.75.
    world.Step(2);
    EXPECT_DOUBLE_EQ(director->time(), 0.75);
    director->Stop();
    EXPECT_EQ(stoppedCount, 1);
    EXPECT_EQ(director->state(), PlayState::stopped);
    EXPECT_DOUBLE_EQ(director->time(), 0.5);
    director->Stop();
    EXPECT_EQ(stoppedCount, 1);
    // Stop runs the clip's end, then the graph stop, then the stopped event, all before it
    // returns. The end carries the time reached, 0.75, not the rewound 0.5.
    EXPECT_THAT(g_journal, ElementsAre("A.graphStart", "A.start 0.50", "A.frame 0.50 dt 0.25",
                                       "A.frame 0.75 dt 0.25", "A.end 0.75", "A.graphStop", "stopped"));
}

TEST_F(DirectorTest, SpeedZeroHoldsTheTimeAndAPlayRestartsAtSpeedOne) {
    Use(R"({"duration": 2})");
    director->Play();
    world.Step(3);
    EXPECT_DOUBLE_EQ(director->time(), 0.5);
    director->SetSpeed(0);
    world.Step(20);
    EXPECT_DOUBLE_EQ(director->time(), 0.5);
    EXPECT_EQ(director->state(), PlayState::playing);
    EXPECT_EQ(stoppedCount, 0);
    // One frame at double speed adds 0.25 * 2 = 0.5, from 0.5 to 1.0. The twenty held frames are
    // not made up for.
    director->SetSpeed(2);
    world.Step();
    EXPECT_DOUBLE_EQ(director->time(), 1.0);
    // A negative speed is clamped to zero, so the timeline cannot be run backwards this way.
    director->SetSpeed(-3);
    EXPECT_EQ(director->speed(), 0.0);
    director->Stop();
    // A play begun after a stop resets the speed to one; the zero left by the line above would
    // otherwise freeze it.
    director->Play();
    EXPECT_EQ(director->speed(), 1.0);
}

TEST_F(DirectorTest, AHoldClipFreezesTheTimelineOnItsFirstFrame) {
    Use(R"({"duration": 3, "tracks": [{"name": "control", "clips": [
        {"kind": "TestHoldClip", "start": 1, "duration": 1}]}]})");
    director->Play();
    // Twenty steps would reach 4.75 s and pass the duration of 3. The fifth step lands on 1.0,
    // where the clip sets the speed to zero, so the time stays there.
    world.Step(20);
    EXPECT_DOUBLE_EQ(director->time(), 1.0);
    EXPECT_EQ(director->speed(), 0.0);
    EXPECT_EQ(stoppedCount, 0);
}

TEST_F(DirectorTest, PauseHoldsTimeAndResumeContinues) {
    Use(R"({"duration": 2})");
    int pausedCount = 0, playedCount = 0;
    director->paused.Add(this, "p", [&](PlayableDirector&) { ++pausedCount; });
    director->played.Add(this, "q", [&](PlayableDirector&) { ++playedCount; });
    director->Play();
    world.Step(2);
    director->Pause();
    EXPECT_EQ(director->state(), PlayState::paused);
    world.Step(5);
    // Two steps gave 0.25, and the five paused frames add nothing. The step after Resume goes
    // straight to 0.5, so resuming does not repeat the unadvanced first evaluation.
    EXPECT_DOUBLE_EQ(director->time(), 0.25);
    director->Resume();
    world.Step();
    EXPECT_DOUBLE_EQ(director->time(), 0.5);
    director->Pause();
    director->Play();  // continues a paused play, does not restart it
    world.Step();
    EXPECT_DOUBLE_EQ(director->time(), 0.75);
    EXPECT_EQ(pausedCount, 2);
    // The played event is raised by the first Play, by Resume and by the Play that continues a
    // pause.
    EXPECT_EQ(playedCount, 3);
}

TEST_F(DirectorTest, HoldStaysOnTheLastFrameWithItsClipsActive) {
    Use(R"({"duration": 1, "tracks": [{"name": "t", "clips": [
        {"kind": "TestRecordingClip", "start": 0.5, "duration": 0.5, "data": {"label": "A"}}]}]})");
    director->wrapMode = DirectorWrapMode::hold;
    director->Play();
    // The fifth step reaches 1.0 and the other three stay there.
    world.Step(8);
    EXPECT_DOUBLE_EQ(director->time(), 1.0);
    EXPECT_EQ(director->state(), PlayState::playing);
    EXPECT_EQ(stoppedCount, 0);
    EXPECT_EQ(g_journal.back(), "A.frame 0.50 dt 0.25");
    // A clip's end is normally exclusive, but one that ends exactly at the duration stays active
    // while the timeline holds: its local time is 1.0 - 0.5 = 0.50 and no end is reported.
    EXPECT_EQ(std::count(g_journal.begin(), g_journal.end(), "A.end 0.50"), 0);
}

TEST_F(DirectorTest, LoopWrapsAndRestartsClipsEachCycleButEmitOnceMarkersFireOnce) {
    Use(R"({"duration": 1, "tracks": [{"name": "t", "clips": [
        {"kind": "TestRecordingClip", "start": 0.25, "duration": 0.5, "data": {"label": "A"}}]}],
        "markers": [{"time": 0.5, "kind": "TestCue", "data": {"cue": "every"}},
                    {"time": 0.6, "kind": "TestCue", "data": {"cue": "once"}, "emitOnce": true}]})");
    director->wrapMode = DirectorWrapMode::loop;
    auto* receiver = object->AddComponent<Receiver>();
    director->Play();
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        world.Step();
        times.push_back(director->time());
    }
    // Reaching 1.0 wraps to 0.0 in the same step, so the value 1.0 is never shown and a cycle
    // takes four frames.
    EXPECT_THAT(times, ElementsAre(0.0, 0.25, 0.5, 0.75, 0.0, 0.25, 0.5, 0.75, 0.0));
    // The ninth step has only begun the third cycle, so "every" has fired in two cycles. The
    // marker at 0.6 fired in the frame that reached 0.75 and stays spent after the wrap.
    EXPECT_THAT(receiver->got, ElementsAre("every", "once", "every"));
    world.Step(3);  // the third cycle passes both markers again
    EXPECT_THAT(receiver->got, ElementsAre("every", "once", "every", "every"));
    // Each of the three cycles starts the clip at 0.25 and ends it at 0.75, which is local time
    // 0.50.
    EXPECT_EQ(std::count(g_journal.begin(), g_journal.end(), "A.start 0.00"), 3);
    EXPECT_EQ(std::count(g_journal.begin(), g_journal.end(), "A.end 0.50"), 3);
    EXPECT_EQ(stoppedCount, 0);
}

TEST_F(DirectorTest, JumpingForwardFiresRetroactiveMarkersOnly) {
    Use(R"({"duration": 2, "markers": [
        {"time": 0.2, "retroactive": true}, {"time": 0.4}, {"time": 0.6, "retroactive": true},
        {"time": 0.8, "retroactive": true, "emitOnce": true}, {"time": 1.5}]})");
    auto* receiver = object->AddComponent<Receiver>();
    director->Play();
    world.Step();
    EXPECT_TRUE(receiver->got.empty());
    // The next step evaluates exactly 1.0, with no frame time added. Of the four markers jumped
    // over, the one at 0.4 is skipped because it is not retroactive.
    director->SetTime(1.0);
    world.Step();
    EXPECT_DOUBLE_EQ(director->time(), 1.0);
    EXPECT_THAT(receiver->got, ElementsAre("plain@0.20", "plain@0.60", "plain@0.80"));
    // Back over them: the ordinary ones are armed again, the emit-once one is spent.
    director->SetTime(0.1);
    world.Step(5);  // 0.1 .. 1.1
    EXPECT_THAT(receiver->got, ElementsAre("plain@0.20", "plain@0.60", "plain@0.80", "plain@0.20",
                                           "plain@0.40", "plain@0.60"));
}

TEST_F(DirectorTest, StartingLaterFiresEarlierRetroactiveMarkersInTheFirstEvaluation) {
    Use(R"({"duration": 2, "markers": [{"time": 0.2, "retroactive": true}, {"time": 0.4},
                                       {"time": 1.0}, {"time": 1.25}]})");
    auto* receiver = object->AddComponent<Receiver>();
    director->SetTime(1.0);
    director->Play();
    world.Step();
    // Starting at 1.0 passes over 0.2 and 0.4, and only the retroactive one is made up for. A
    // marker exactly at the starting time fires in the first evaluation.
    EXPECT_THAT(receiver->got, ElementsAre("plain@0.20", "plain@1.00"));
    world.Step();
    EXPECT_THAT(receiver->got, ElementsAre("plain@0.20", "plain@1.00", "plain@1.25"));
}

// One row per frame: the time scale of that frame, the director time it should show, and the
// callbacks it should raise. Clips: A [0.25, 0.75) and B [0.5, 1.25) on one track, C [0, 0.5)
// on a second track.
struct FrameRow {
    float timeScale;
    double time;
    // The whole ordered list for the frame; an empty list requires that no callback was raised.
    std::vector<std::string> events;
};

TEST_F(DirectorTest, ClipCallbacksFollowTheTableOfFrames) {
    // B is written before A on purpose: callbacks within a track follow the start times, while the
    // tracks keep their written order.
    Use(R"({"duration": 2, "tracks": [
        {"name": "one", "clips": [
            {"kind": "TestRecordingClip", "start": 0.5, "duration": 0.75, "data": {"label": "B"}},
            {"kind": "TestRecordingClip", "start": 0.25, "duration": 0.5, "data": {"label": "A"}}]},
        {"name": "two", "clips": [
            {"kind": "TestRecordingClip", "start": 0, "duration": 0.5, "data": {"label": "C"}}]}]})");
    // clang-format off
    const std::vector<FrameRow> table = {
        {1.0f, 0.0,   {"C.start 0.00", "C.frame 0.00 dt 0.25"}},
        {1.0f, 0.25,  {"A.start 0.00", "A.frame 0.00 dt 0.25", "C.frame 0.25 dt 0.25"}},
        {0.5f, 0.375, {"A.frame 0.12 dt 0.12", "C.frame 0.38 dt 0.12"}},
        {0.5f, 0.5,   {"A.frame 0.25 dt 0.12", "B.start 0.00", "B.frame 0.00 dt 0.12", "C.end 0.50"}},
        {2.0f, 1.0,   {"A.end 0.50", "B.frame 0.50 dt 0.50"}},
        {0.0f, 1.0,   {"B.frame 0.50 dt 0.00"}},
        {1.0f, 1.25,  {"B.end 0.75"}},
        {1.0f, 1.5,   {}},
    };
    // clang-format on
    director->Play();
    // Graph starts are raised inside Play, before the world has stepped, and for every clip
    // whether or not it is active yet.
    EXPECT_THAT(g_journal, ElementsAre("A.graphStart", "B.graphStart", "C.graphStart"));
    for (size_t i = 0; i < table.size(); ++i) {
        // Cleared per row, so each comparison sees only the callbacks of its own frame.
        g_journal.clear();
        // The scale applies to the step that follows: at 0.5 a frame lasts 0.125 s and moves 0.25
        // to 0.375, and at 2 it moves 0.5 to 1.0. That long frame passes A's end at 0.75, and A's
        // end still reports its full length, 0.50, rather than the overshoot.
        world.time().timeScale = table[i].timeScale;
        world.Step();
        EXPECT_DOUBLE_EQ(director->time(), table[i].time) << "frame " << i;
        EXPECT_THAT(g_journal, ElementsAreArray(table[i].events)) << "frame " << i;
    }
}

TEST_F(DirectorTest, GameTimeStopsWithTheTimeScaleUnlessTheDirectorUsesRealTime) {
    Use(R"({"duration": 5})");
    world.time().timeScale = 0;
    director->Play();
    world.Step(4);
    EXPECT_EQ(director->time(), 0.0);
    director->timeUpdateMode = DirectorUpdateMode::unscaledGameTime;
    // The first evaluation was used up while the scale was zero, so both of these steps advance
    // and the time reaches 0.5.
    world.Step(2);
    EXPECT_DOUBLE_EQ(director->time(), 0.5);
}

TEST_F(DirectorTest, ADisabledDirectorKeepsItsPlayButDoesNotAdvance) {
    Use(R"({"duration": 5})");
    director->Play();
    world.Step(2);
    director->SetEnabled(false);
    world.Step(4);
    EXPECT_DOUBLE_EQ(director->time(), 0.25);
    EXPECT_EQ(director->state(), PlayState::playing);
    director->SetEnabled(true);
    // Continues from 0.25 to 0.5; the four frames spent disabled are not caught up.
    world.Step();
    EXPECT_DOUBLE_EQ(director->time(), 0.5);
}

TEST_F(DirectorTest, StopFromInsideAClipEndsTheEvaluationAndReportsOnce) {
    Use(R"({"duration": 2, "tracks": [{"name": "t", "clips": [
        {"kind": "TestStopClip", "start": 0.5, "duration": 1},
        {"kind": "TestRecordingClip", "start": 0.5, "duration": 1, "data": {"label": "late"}}]}],
        "markers": [{"time": 0.5}]})");
    auto* receiver = object->AddComponent<Receiver>();
    director->Play();
    world.Step(3);
    // The third step reaches 0.5, where both clips and the marker are due. The stop cuts the
    // evaluation short: "late" gets no start, frame or end, only its paired graph calls, and the
    // marker stays silent. The stopped event comes last.
    EXPECT_THAT(g_journal, ElementsAre("late.graphStart", "stopper.frame", "stopper.after state stopped",
                                       "stopper.end", "late.graphStop", "stopped"));
    EXPECT_TRUE(receiver->got.empty());
    EXPECT_EQ(stoppedCount, 1);
}

TEST_F(DirectorTest, StoppedHandlerMayPlayAgain) {
    Use(R"({"duration": 0.5})");
    int plays = 0;
    director->stopped.Add(this, "again", [&](PlayableDirector& d) {
        // Play is called while the stopped event is still being raised. The first two stops start
        // another run and the third does not; each run takes three evaluations (0, 0.25, 0.5), so
        // twelve steps leave room to spare.
        if (++plays < 3) d.Play();
    });
    director->Play();
    world.Step(12);
    EXPECT_EQ(stoppedCount, 3);
    EXPECT_EQ(director->state(), PlayState::stopped);
}

TEST_F(DirectorTest, MarkersNotifyTheBoundObjectOrTheDirectorsOwn) {
    Use(R"({"duration": 1, "tracks": [
        {"name": "bound", "markers": [{"time": 0.25, "kind": "TestCue", "data": {"cue": "to bound"}}]},
        {"name": "unbound", "markers": [{"time": 0.25, "kind": "TestCue", "data": {"cue": "to own"}}]}],
        "markers": [{"time": 0, "kind": "TestCue", "data": {"cue": "root"}}]})");
    auto* own = object->AddComponent<Receiver>();
    GameObject* other = GameObject::Create("Other");
    auto* bound = other->AddComponent<Receiver>();
    // The binding is looked up by track name. The track named "unbound" has none, so its markers
    // go to the director's own object, as the root markers do.
    director->SetGenericBinding("bound", other);
    director->Play();
    world.Step(2);
    EXPECT_THAT(own->got, ElementsAre("root", "to own"));
    EXPECT_THAT(bound->got, ElementsAre("to bound"));
}

TEST_F(DirectorTest, ActivationTrackShowsItsObjectDuringClipsAndRevertsAtTheEnd) {
    Use(R"({"duration": 1.5, "tracks": [{"name": "Door", "kind": "activation",
        "data": {"postPlaybackState": "revert"},
        "clips": [{"start": 0.25, "duration": 0.5}, {"start": 1.0, "duration": 0.25}]}]})");
    GameObject* door = GameObject::Create("Door");
    director->SetGenericBinding("Door", door);
    director->Play();
    std::vector<bool> active;
    for (int i = 0; i < 6; ++i) {
        world.Step();
        active.push_back(door->activeSelf());
    }
    // The steps show 0, 0.25, 0.5, 0.75, 1.0 and 1.25. The door is off outside the clips,
    // including at their exclusive ends 0.75 and 1.25, and it is already off at time 0.
    EXPECT_THAT(active, ElementsAre(false, true, true, false, true, false));
    EXPECT_EQ(stoppedCount, 0);
    world.Step();
    EXPECT_EQ(stoppedCount, 1);
    EXPECT_TRUE(door->activeSelf());  // reverted to what it was when the play began
}

TEST_F(DirectorTest, ClipDataReferencesResolveThroughTheDirectorsReferences) {
    // A reference may be written as a plain name or as an object with "ref"; one of each is used
    // here.
    Use(R"({"duration": 1, "tracks": [{"name": "cams", "clips": [
        {"kind": "TestTargetClip", "start": 0, "duration": 1, "data": {"target": "CamA"}},
        {"kind": "TestTargetClip", "start": 0, "duration": 1, "data": {"target": {"ref": "Missing"}}}]}]})");
    director->SetReferenceValue("CamA", GameObject::Create("Camera A"));
    // Has to exist before Play and the step, so that the reference error is captured whichever of
    // them logs it.
    LogCapture log;
    director->Play();
    world.Step();
    // There is no "target none" entry, so the clip whose reference failed is not processed at all,
    // while its neighbour on the track still runs.
    EXPECT_THAT(g_journal, ElementsAre("target Camera A"));
    EXPECT_TRUE(log.Contains(LogLevel::error, "the director has no reference named 'Missing'")) << log.Dump();
    EXPECT_TRUE(log.Contains("TestTargetClip")) << log.Dump();
}

TEST_F(DirectorTest, DestroyingAPlayingDirectorEndsItsClipsWithoutStopped) {
    Use(R"({"duration": 2, "tracks": [{"name": "t", "clips": [
        {"kind": "TestRecordingClip", "start": 0, "duration": 2, "data": {"label": "A"}}]}]})");
    director->Play();
    world.Step();
    g_journal.clear();
    Destroy(object);
    world.Step();
    // The frame still evaluates; the play ends when the object goes at the end of the frame.
    EXPECT_THAT(g_journal, ElementsAre("A.frame 0.25 dt 0.25", "A.end 0.25", "A.graphStop"));
    // The director is gone by now, so only the fixture's own counter and the journal may be read.
    EXPECT_EQ(stoppedCount, 0);
}

// Without an asset, Play logs a warning and leaves the state stopped.
TEST_F(DirectorTest, PlayWithoutAnAssetSaysSo) {
    LogCapture log;
    director->Play();
    EXPECT_EQ(director->state(), PlayState::stopped);
    EXPECT_TRUE(log.Contains(LogLevel::warning, "has no timeline asset")) << log.Dump();
}

TEST_F(DirectorTest, PlayOnAwakeStartsWhenTheObjectWakes) {
    GameObject* g = GameObject::Create("Auto");
    // Kept inactive until the asset and wrap mode are set, because waking starts the play.
    // playOnAwake is left at its default.
    g->SetActive(false);
    auto* d = g->AddComponent<PlayableDirector>();
    d->asset = Asset(R"({"duration": 0.5})");
    d->wrapMode = DirectorWrapMode::none;
    int stops = 0;
    d->stopped.Add(this, "s", [&](PlayableDirector&) { ++stops; });
    EXPECT_EQ(d->state(), PlayState::stopped);
    g->SetActive(true);
    // The play starts within SetActive itself, before any step. The three steps then evaluate 0,
    // 0.25 and 0.5, and the last one stops it.
    EXPECT_EQ(d->state(), PlayState::playing);
    world.Step(3);
    EXPECT_EQ(stops, 1);
}

}  // namespace
