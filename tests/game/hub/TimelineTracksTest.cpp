// The HUB's story timelines beyond the control track: dialogue typed into a bubble, camera
// switches by priority, and event markers that submit HUB events. Frames last 1/16 s.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/di/DiContainer.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/VirtualCamera.h"
#include "engine/ui/Text.h"
#include "game/hub/DialogueBubble.h"
#include "game/hub/DialogueTrack.h"
#include "game/hub/HUBEventMarker.h"
#include "game/hub/HUBEvents.h"
#include "game/hub/HUBTimelineUIManager.h"
#include "game/hub/VCamManager.h"
#include "game/localization/LocalizationManager.h"
#include "game/ui/ButtonBase.h"
#include "tests/game/hub/CutsceneFixture.h"
#include "tests/support/Construction.h"

using InGame::HUB::HUBEventType;
using ::testing::ElementsAre;
using namespace HubTimelineTests;

namespace {

// 46 letters, the last ones outside ASCII.
const std::string LINE = "The lighthouse keeper lost his lamp. Ay, señor";

using TimelineTracksTest = CutsceneFixture;

// ---- dialogue ---------------------------------------------------------------------------

TEST(DialogueText, PrefixesCountCharactersNotBytes) {
    // Each row takes a prefix that would go wrong if bytes were counted: two characters of "héllo"
    // are three bytes, and three of the Japanese text are nine. A count of 0 gives an empty
    // string, and a count past the end, 10 for "hi", gives the whole text.
    struct Case {
        std::string text;
        size_t count;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{{"hello", 0, ""},
                                           {"hello", 2, "he"},
                                           {"héllo", 2, "hé"},
                                           {"日本語です", 3, "日本語"},
                                           {"مرحبا", 1, "م"},
                                           {"hi", 10, "hi"}}) {
        EXPECT_EQ(Timeline::Utf8Prefix(c.text, c.count), c.expected) << c.text << " / " << c.count;
    }
    // Both strings hold one two-byte letter, so a byte count would give 10 and 47 here.
    EXPECT_EQ(Timeline::Utf8Length("Ay, señor"), 9u);
    EXPECT_EQ(Timeline::Utf8Length(LINE), 46u);
}

// Builds a Spanish localization table and a bubble bound to the director. The tests then play a
// one-clip timeline and compare the label with a prefix of the expected line.
class DialogueTest : public TimelineTracksTest {
protected:
    std::filesystem::path prefsFile =
        std::filesystem::path(::testing::TempDir()) / "dialogue-prefs.sqlite";
    std::unique_ptr<Engine::PreferenceStore> prefs;
    Localization::LocalizationManager* localization = nullptr;
    Engine::UI::Text* label = nullptr;

    void SetUp() override {
        TimelineTracksTest::SetUp();
        // The file has a fixed name in the temp directory, so one left by an earlier test would
        // bring its stored values along.
        std::filesystem::remove(prefsFile);
        prefs = std::make_unique<Engine::PreferenceStore>(prefsFile);
        // Stored before the localization manager is created, so the language is in place whenever
        // the manager reads it.
        prefs->SetInt("language", 34);  // Spanish: the "SP" column
        // The manager gets its preferences and its table after AddComponent, so the construction
        // scope is ended only when both are set.
        TestSupport::Construction building(world);
        auto* g = Engine::GameObject::Create("Localization");
        localization = g->AddComponent<Localization::LocalizationManager>();
        localization->preferences = prefs.get();
        auto table = std::make_shared<Localization::TextAsset>();
        // Tab-separated, with a header row naming the columns. The English cells hold different
        // words, so reading the wrong column shows up as a wrong text and not as a pass.
        table->text = "ID\tEN\tSP\nKEEPER\tnot this one\t" + LINE + "\nSHORT\tno\tHola\n";
        localization->localizationFile = {table};
        building.End();
        // The container is static and would carry this binding into later tests; TearDown removes
        // it before the base fixture is torn down.
        Engine::StaticContext::Container().Bind(localization);

        auto* bubbleObject = Engine::GameObject::Create("Bubble");
        label = Engine::GameObject::Create("Thought")->AddComponent<Engine::UI::Text>();
        auto* bubble = bubbleObject->AddComponent<InGame::HUB::DialogueBubble>();
        bubble->thoughtText = label;
        // The key has to equal the track's "name" in DialogueTimeline, which is how the track
        // finds its bubble.
        director->SetGenericBinding("Dialogue", bubbleObject);
    }
    void TearDown() override {
        Engine::StaticContext::Container().Unbind<Localization::LocalizationManager>();
        TimelineTracksTest::TearDown();
    }
    // What the bubble draws: the line it holds, up to its visible characters.
    std::string Shown() const {
        // A negative visibleCharacters means no limit, so the text is returned whole; casting it
        // to size_t would turn it into a huge count.
        return label->visibleCharacters < 0 ? label->text
                                            : Timeline::Utf8Prefix(label->text, static_cast<size_t>(label->visibleCharacters));
    }
    // One dialogue clip that starts at 1 s, so a test's timeline time is 1 plus the clip's local
    // time. The id is pasted into the JSON unescaped and must hold no quotes or backslashes.
    static std::string DialogueTimeline(const std::string& id, double duration, double clipLength,
                                        float lettersPerSecond = 20) {
        return R"({"duration": )" + std::to_string(duration) +
               R"(, "tracks": [{"name": "Dialogue", "kind": "DialogueTrack", "clips": [{"kind": "DialogueClip", "start": 1, "duration": )" +
               std::to_string(clipLength) + R"(, "data": {"dialogueId": ")" + id +
               R"(", "lettersPerSecond": )" + std::to_string(lettersPerSecond) + "}}]}]}";
    }
};

TEST_F(DialogueTest, TheLineIsTypedAtTwentyLettersPerSecondOfClipTime) {
    // The clip runs from 1 s to 4 s, which leaves one second of timeline after it.
    Play(DialogueTimeline("KEEPER", 5, 3));
    // Letters = ceil(20 * local time): 1/16 s of clip shows 2 (1.25 rounded up).
    struct Step {
        double clipTime;
        size_t letters;
    };
    // The times are multiples of 1/16 s, which a double holds exactly, so rounding up cannot add a
    // stray letter: 20 * 0.25 is 5 and 20 * 2.25 is 45. At 2.3125 s the rate asks for 47 letters,
    // but the line has 46. The last step, 2.9375 s, is the final frame inside the clip.
    for (const Step& s : std::vector<Step>{
             {0, 0}, {FRAME, 2}, {0.25, 5}, {1.0, 20}, {2.25, 45}, {2.3125, 46}, {2.9375, 46}}) {
        ASSERT_TRUE(PlayUntil(1 + s.clipTime));
        EXPECT_EQ(Shown(), Timeline::Utf8Prefix(LINE, s.letters))
            << "at " << s.clipTime << " s of clip time";
        EXPECT_EQ(label->text, LINE) << "the whole line is laid out from the first letter";
    }
    // Goes from 3.9375 s to 4.9375 s: past the clip's end at 4 s, but short of the timeline's end
    // at 5 s.
    world.StepSeconds(1);
    EXPECT_EQ(Shown(), LINE) << "the full line stays when the clip is over";
}

TEST_F(DialogueTest, ALineLongerThanItsClipIsShownWholeOnceTheClipIsPassed) {
    // 46 letters at 20 a second want 2.3 s; the clip lasts 1 s.
    Play(DialogueTimeline("KEEPER", 5, 1));
    // Half a second into the clip: 20 * 0.5 = 10 letters.
    ASSERT_TRUE(PlayUntil(1.5));
    EXPECT_EQ(Shown(), Timeline::Utf8Prefix(LINE, 10)) << "typed as usual inside the clip";
    // The clip ended at 2 s, when the rate had allowed 20 letters at most. The other 26 can only
    // come from completing the line as the clip is passed.
    ASSERT_TRUE(PlayUntil(2.5));
    EXPECT_EQ(Shown(), LINE);
}

TEST_F(DialogueTest, AStopInsideTheClipKeepsWhatWasTyped) {
    Play(DialogueTimeline("KEEPER", 5, 3));
    ASSERT_TRUE(PlayUntil(1.5));
    // Stopping must not count as passing the clip, which would complete the line. The extra step
    // gives a late change the chance to show.
    director->Stop();
    world.Step();
    EXPECT_EQ(Shown(), Timeline::Utf8Prefix(LINE, 10));
}

TEST_F(DialogueTest, ScrubbingBackShortensTheText) {
    Play(DialogueTimeline("KEEPER", 5, 3));
    ASSERT_TRUE(PlayUntil(3.0));
    // Two seconds into the clip at 20 letters a second.
    ASSERT_EQ(Shown(), Timeline::Utf8Prefix(LINE, 40));
    // The next step has to show the time set here, not one frame later: 1.5 s gives 10 letters,
    // while 1.5625 s would give 12.
    director->SetTime(1.5);
    world.Step();
    EXPECT_EQ(Shown(), Timeline::Utf8Prefix(LINE, 10));
}

TEST_F(DialogueTest, AClipOfFourHundredthsShowsOneLetter) {
    // A timeline holding at its end keeps processing the clip at its full local time.
    director->wrapMode = Engine::DirectorWrapMode::hold;
    // The whole timeline is shorter than one 1/16 s frame, so the first step already overshoots
    // it. At 20 letters a second, 0.04 s is 0.8 of a letter, which rounds up to 1.
    Play(R"({"duration": 0.04, "tracks": [{"name": "Dialogue", "kind": "DialogueTrack", "clips": [
            {"kind": "DialogueClip", "start": 0, "duration": 0.04, "data": {"dialogueId": "SHORT"}}]}]})");
    world.Step(3);
    EXPECT_EQ(Shown(), "H");
}

TEST_F(DialogueTest, AMissingIdTypesTheMissingTextMessage) {
    // Capturing starts before Play because the error can be logged as soon as the clip looks up
    // its line.
    Engine::LogCapture capture;
    // At 100 letters a second the long message is complete well before 8 s, while the clip, which
    // ends at 9 s, is still running. The text is therefore typed out and not completed by the
    // clip's end.
    Play(DialogueTimeline("NO_SUCH_LINE", 10, 8, 100));
    ASSERT_TRUE(PlayUntil(8.0));
    EXPECT_EQ(Shown(),
              "Missing localization for text with id: NO_SUCH_LINE , current language: Spanish");
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::error, "NO_SUCH_LINE")) << capture.Dump();
}

TEST_F(DialogueTest, TheLineIsLookedUpOncePerPlay) {
    Play(DialogueTimeline("SHORT", 5, 3));
    // Half a second allows 10 letters, more than "Hola" has, so from here on a changed text can
    // only mean a new lookup.
    ASSERT_TRUE(PlayUntil(1.5));
    ASSERT_EQ(Shown(), "Hola");
    localization->SetLanguage(Engine::SystemLanguage::English);
    world.Step();
    EXPECT_EQ(Shown(), "Hola") << "the line of this play is kept";
    // Ends the first play, so that the next one starts afresh and reads the English column, "no".
    director->Stop();
    Play(DialogueTimeline("SHORT", 5, 3));
    ASSERT_TRUE(PlayUntil(1.5));
    EXPECT_EQ(Shown(), "no") << "a new play looks it up again";
}

// ---- cameras ----------------------------------------------------------------------------

class CameraTest : public TimelineTracksTest {
protected:
    Timeline::VCamManager* manager = nullptr;
    // a and b are the cameras the manager should list. hidden sits under the manager but is
    // inactive, and outside is active but has no parent; neither may be listed.
    Engine::VirtualCamera *a = nullptr, *b = nullptr, *hidden = nullptr, *outside = nullptr;
    Engine::CameraBrain* brain = nullptr;

    Engine::VirtualCamera* Camera(const char* name, Engine::GameObject* parent,
                                  bool active = true) {
        auto* g = Engine::GameObject::Create(name);
        if (parent) g->transform().SetParent(&parent->transform());
        // Deactivated before the component is added, so the hidden camera is never active with a
        // VirtualCamera on it.
        g->SetActive(active);
        return g->AddComponent<Engine::VirtualCamera>();
    }
    void SetUp() override {
        TimelineTracksTest::SetUp();
        auto* rig = Engine::GameObject::Create("Cameras");
        manager = rig->AddComponent<Timeline::VCamManager>();
        a = Camera("CamA", rig);
        b = Camera("CamB", rig);
        hidden = Camera("CamHidden", rig, false);
        outside = Camera("CamOutside", nullptr);
        // Between the idle priority 0 and the live priority 5. It loses to a listed camera that is
        // switched on and wins when both listed ones are idle.
        outside->priority = 1;
        brain = Engine::GameObject::Create("MainCamera")->AddComponent<Engine::CameraBrain>();
        // With no blend time a switch is a cut, so the tests can ask for the live camera straight
        // after a step.
        brain->defaultBlend = 0;
        director->SetGenericBinding("Cameras", rig);
        // The clips name their target by these keys in "targetVCam"; the director turns a key into
        // the object.
        director->SetReferenceValue("A", &a->gameObject());
        director->SetReferenceValue("B", &b->gameObject());
        director->SetReferenceValue("Outside", &outside->gameObject());
        world.Step();  // the manager finds its cameras when it starts
    }
};

TEST_F(CameraTest, EachClipMakesItsCameraLive) {
    ASSERT_EQ(manager->vCams.size(), 2u) << "only the active cameras under the manager";
    Play(
        R"({"duration": 4, "tracks": [{"name": "Cameras", "kind": "CamerasControllerTrack", "clips": [
            {"kind": "VCamManagerClip", "start": 0, "duration": 1, "data": {"targetVCam": "A"}},
            {"kind": "VCamManagerClip", "start": 1, "duration": 1, "data": {"targetVCam": "B"}},
            {"kind": "VCamManagerClip", "start": 2, "duration": 1, "data": {"targetVCam": "Outside"}}]}]})");
    // Each check falls in the middle of a one-second clip, away from the frames where one clip
    // hands over to the next.
    ASSERT_TRUE(PlayUntil(0.5));
    EXPECT_EQ(a->priority, 5);
    EXPECT_EQ(b->priority, 0);
    EXPECT_EQ(brain->activeVirtualCamera(), a);
    ASSERT_TRUE(PlayUntil(1.5));
    EXPECT_EQ(a->priority, 0);
    EXPECT_EQ(b->priority, 5);
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    ASSERT_TRUE(PlayUntil(2.5));
    EXPECT_EQ(a->priority, 0) << "a target not under the manager leaves every listed camera idle";
    EXPECT_EQ(b->priority, 0);
    EXPECT_EQ(outside->priority, 1);
    EXPECT_EQ(hidden->priority, 10) << "not listed, not touched";
    // The hidden camera has the highest number, 10, but its object is inactive, so the brain picks
    // outside with its 1.
    EXPECT_EQ(brain->activeVirtualCamera(), outside);
}

TEST_F(CameraTest, AnEmptyListIsFilledOnTheFirstSwitch) {
    // Puts the manager back to the state before it has found its cameras. SetVCam must then search
    // again and still leave out hidden and outside.
    manager->vCams.clear();
    manager->SetVCam(b);
    EXPECT_EQ(manager->vCams.size(), 2u);
    EXPECT_EQ(b->priority, 5);
    EXPECT_EQ(a->priority, 0);
}

// ---- event markers ----------------------------------------------------------------------

class MarkerTest : public TimelineTracksTest {
protected:
    InGame::HUB::HUBEventsManager* events = nullptr;
    // Events in the order they were raised, recorded by the listener added in SetUp.
    std::vector<HUBEventType> submitted;

    void SetUp() override {
        TimelineTracksTest::SetUp();
        events =
            Engine::GameObject::Create("Events")->AddComponent<InGame::HUB::HUBEventsManager>();
        events->OnHUBEventRaised().Add(
            this, "record",
            [this](const InGame::HUB::HUBEventInfo& info) { submitted.push_back(info.EventType); });
        // The receiver sits on the director's own object, where the last test looks it up again.
        auto* receiver = director->gameObject().AddComponent<Timeline::HUBEventReceiver>();
        receiver->eventsSubmitter = events;
    }
    // "retroactive" and "emitOnce" stand beside "data", not inside it: they tell the timeline when
    // to fire, while "data" belongs to the event.
    static std::string Marker(double time, const char* type, bool retroactive = false,
                              bool emitOnce = false) {
        return R"({"kind": "HUBEventMarker", "time": )" + std::to_string(time) +
               R"(, "data": {"eventType": ")" + type + R"("}, "retroactive": )" +
               (retroactive ? "true" : "false") + R"(, "emitOnce": )" +
               (emitOnce ? "true" : "false") + "}";
    }
    // Three markers and a marker of another kind, which the receiver ignores.
    static std::string ThreeMarkers(const std::string& extraTracks = "") {
        // extraTracks is pasted in front of the Events track, so a non-empty value has to end with
        // a comma.
        return R"({"duration": 4, "tracks": [)" + extraTracks +
               R"({"name": "Events", "kind": "HUBEventsTrack", "markers": [)" +
               Marker(0.5, "sceneStart") + "," + Marker(2.0, "minigameCompleted", true) + "," +
               Marker(2.5, "sceneEnd") + R"(, {"kind": "", "time": 1.0}]}]})";
    }
};

TEST_F(MarkerTest, PassingAMarkerSubmitsItsEvent) {
    Play(ThreeMarkers());
    // Outlasts the 4 s timeline, so it ends by itself and the stop is counted once.
    world.StepSeconds(5);
    EXPECT_THAT(submitted, ElementsAre(HUBEventType::sceneStart, HUBEventType::minigameCompleted,
                                       HUBEventType::sceneEnd));
    EXPECT_EQ(stoppedCount, 1);
}

TEST_F(MarkerTest, ASkipThatJumpsPastMarkersFiresOnlyTheRetroactiveOnes) {
    TestSupport::Construction buildCanvas(world);
    auto* canvas = Engine::GameObject::Create("TimelineUI");
    auto* skip = Engine::GameObject::Create("Skip")->AddComponent<UI::ActionButton>();
    auto* ui = canvas->AddComponent<UI::HUBTimelineUIManager>();
    ui->skipButton = skip;
    buildCanvas.End();
    director->SetGenericBinding("Control", director);
    // The skippable clip covers 1 s to 3 s, with the markers at 2.0 s and 2.5 s inside it.
    Play(ThreeMarkers(R"({"name": "Control", "kind": "ControlTrack", "clips": [
        {"kind": "TrackControlClip", "start": 1, "duration": 2, "data": {"trackAction": "skipToEnd"}}]},)"));
    ASSERT_TRUE(PlayUntil(1.5));
    ASSERT_THAT(submitted, ElementsAre(HUBEventType::sceneStart));
    skip->Submit();  // to the clip's end, 2.9375: past both later markers
    world.Step();
    EXPECT_THAT(submitted, ElementsAre(HUBEventType::sceneStart, HUBEventType::minigameCompleted));
    // Plays on past the end at 4 s to show that the sceneEnd that was jumped over is not submitted
    // late.
    world.StepSeconds(2);
    EXPECT_THAT(submitted, ElementsAre(HUBEventType::sceneStart, HUBEventType::minigameCompleted));
}

TEST_F(MarkerTest, AMarkerInALoopingSectionFiresOncePerPassOrOnceWithEmitOnce) {
    // Without a timeline UI the loop clip never ends: the section 1 s to 3 s repeats.
    for (bool emitOnce : {false, true}) {
        SCOPED_TRACE(emitOnce ? "emitOnce" : "every pass");
        submitted.clear();
        // The previous round's loop is still running and would otherwise go on into this one.
        director->Stop();
        director->SetGenericBinding("Control", director);
        Play(R"({"duration": 4, "tracks": [{"name": "Control", "kind": "ControlTrack", "clips": [
                {"kind": "TrackControlClip", "start": 1, "duration": 2, "data": {"trackAction": "loopUntilNext"}}]},
                {"name": "Events", "kind": "HUBEventsTrack", "markers": [)" +
             Marker(2.0, "sceneStart", false, emitOnce) + "]}]}");
        int passes = 0;
        for (int i = 0; i < 320; ++i) {  // 20 s
            double before = director->time();
            world.Step();
            // A pass is a step that crosses the marker's time going forward. The jump back from 3
            // s to 1 s lands below 2 s and is not counted. The small tolerance keeps a time that
            // is a rounding error short of 2 s from being counted in the wrong step.
            if (before < 2.0 - 1e-9 && director->time() >= 2.0 - 1e-9) ++passes;
        }
        // The loop is two seconds long, so 20 s allow about ten passes. The low bound only makes
        // sure the section really repeated; otherwise both rounds could expect the same count.
        ASSERT_GE(passes, 5);
        EXPECT_EQ(submitted.size(), emitOnce ? 1u : static_cast<size_t>(passes));
    }
}

TEST_F(MarkerTest, WithoutASubmitterMarkersAreIgnored) {
    // The recorder stays attached to the events manager, so an event that got through would still
    // be seen. The timeline must also run to its end as usual.
    director->gameObject().GetComponent<Timeline::HUBEventReceiver>()->eventsSubmitter = nullptr;
    Play(ThreeMarkers());
    world.StepSeconds(5);
    EXPECT_TRUE(submitted.empty());
    EXPECT_EQ(stoppedCount, 1);
}

}  // namespace
