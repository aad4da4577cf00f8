// Reading timeline assets: the file format, its errors, content paths and the scene-file
// registration of the director.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Registry.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineExtensions.h"
#include "tests/engine/support/TempAssets.h"

using namespace Engine;
using ::testing::HasSubstr;

namespace {

// Parses timeline documents and checks the resulting tracks, clips, markers and durations, then
// reaches the director through the component registry as a scene file would. A document that
// cannot be used gives a null asset and fills the error string, while lesser problems go to the
// log and leave a usable asset. Tests of the second sort create a LogCapture before parsing so
// that it sees the messages. The classes registered here give the documents one known marker kind
// and one known clip kind. Two tests also play an asset to show that what was read can run.
class NoteMarker : public Marker {
public:
    int level = 0;
};
INKSTORY_MARKER(NoteMarker, "TestNote") { s.Field("level", &NoteMarker::level); }

// Overrides nothing; the tests only need a clip kind that the registry knows.
class QuietClip : public ClipBehaviour {};
INKSTORY_CLIP_BEHAVIOUR(QuietClip, "TestQuietClip") {}

// The fixed name "cut.json" is the one that error and log messages quote, and the tests search for
// it.
std::shared_ptr<TimelineAsset> Parse(const std::string& text, std::string& error) {
    return TimelineAsset::FromJson(Json::parse(text), "cut.json", error);
}

TEST(TimelineAssetTest, ATimelineThatWouldNeverEndIsReportedOnceAtLoad) {
    struct Case {
        const char* name;
        const char* json;
        bool warned;
    };
    // The second and third rows write no duration, so it comes from their content: 1e308 + 1e308
    // overflows a double to infinity, and the marker gives 7200 s. Such documents still load; they
    // only cause a warning.
    const Case cases[] = {
        {"written duration", R"({"duration": 1e308})", true},
        {"clip past every clock", R"({"tracks": [{"name": "Door", "kind": "activation",
             "clips": [{"start": 1e308, "duration": 1e308}]}]})", true},
        {"marker two hours in", R"({"markers": [{"time": 7200}]})", true},
        {"an ordinary cut scene", R"({"duration": 12.5})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row keeps the warning count from including earlier rows.
        LogCapture log;
        // Keeps the expected warnings off the console. The previous setting is put back before the
        // fatal assertion below, which could otherwise leave the test with the console still off.
        bool console = Log::SetConsoleEnabled(false);
        std::string error;
        auto asset = Parse(c.json, error);
        Log::SetConsoleEnabled(console);
        ASSERT_TRUE(asset) << error;
        EXPECT_EQ(log.Count(LogLevel::warning), c.warned ? 1u : 0u) << log.Dump();
        EXPECT_EQ(log.Contains(LogLevel::warning, "timeline 'cut.json', the document lasts"), c.warned) << log.Dump();
    }
}

TEST(TimelineAssetTest, ReadsTracksClipsAndMarkersInTimeOrder) {
    std::string error;
    auto asset = Parse(R"({"tracks": [
        {"name": "Door", "kind": "activation", "clips": [{"start": 2, "duration": 1.5}, {"start": 0.5, "duration": 1}]},
        {"name": "Events", "markers": [{"time": 3, "kind": "TestNote", "data": {"level": 7}, "emitOnce": true},
                                      {"time": 1, "retroactive": true}]}],
        "markers": [{"time": 4.25}]})",
                       error);
    ASSERT_TRUE(asset) << error;
    EXPECT_DOUBLE_EQ(asset->duration, 4.25);  // no duration written: the latest clip end or marker
    ASSERT_EQ(asset->tracks.size(), 2u);
    const TimelineTrack& door = asset->tracks[0];
    EXPECT_EQ(door.kind, "activation");
    ASSERT_EQ(door.clips.size(), 2u);
    // The clip at 0.5 is written second but comes first, because clips are sorted by start. The
    // other one then ends at 2 + 1.5 = 3.5.
    EXPECT_EQ(door.clips[0].start, 0.5);
    EXPECT_EQ(door.clips[1].end(), 3.5);
    const TimelineTrack* events = asset->FindTrack("Events");
    ASSERT_TRUE(events);
    ASSERT_EQ(events->markers.size(), 2u);
    // Markers are sorted as well, so the one written first, at 3 s, is found at index 1.
    EXPECT_EQ(events->markers[0]->time, 1.0);
    EXPECT_TRUE(events->markers[0]->retroactive);
    auto* note = dynamic_cast<const NoteMarker*>(events->markers[1].get());
    ASSERT_TRUE(note);
    EXPECT_EQ(note->level, 7);
    EXPECT_TRUE(note->emitOnce);
    EXPECT_EQ(note->kind, "TestNote");
}

TEST(TimelineAssetTest, AWrittenDurationWinsOverTheContent) {
    std::string error;
    auto asset = Parse(R"({"duration": 1.5, "tracks": [{"name": "a", "clips": [{"start": 0, "duration": 9}]}]})", error);
    ASSERT_TRUE(asset) << error;
    // The clip runs to 9 s, but a written duration is not extended to cover it.
    EXPECT_EQ(asset->duration, 1.5);
}

struct BadDocument {
    const char* text;
    // A fragment of the expected error, enough to pin the place and the reason without fixing the
    // whole sentence.
    const char* message;
};

// One fault per document, each refusing the whole asset. A track is named in the message when it
// has a usable name and otherwise given by its index, as in "track 0".
TEST(TimelineAssetTest, BadDocumentsAreRefusedWithWhereAndWhy) {
    // clang-format off
    const BadDocument cases[] = {
        {R"([1, 2])", "must be a JSON object"},
        {R"({"duration": -1})", "'duration' must be a number of seconds"},
        {R"({"duration": "long"})", "'duration' must be a number of seconds"},
        {R"({"tracks": {}})", "'tracks' must be a list"},
        {R"({"tracks": [{"name": "a", "clips": [{"duration": 1}]}]})", "track 'a' clip 0: 'start' is missing"},
        {R"({"tracks": [{"name": "a", "clips": [{"start": 0, "duration": -2}]}]})", "'duration' must be a number"},
        {R"({"tracks": [{"name": 5}]})", "track 0: 'name' must be a string"},
        {R"({"tracks": [{"clips": [{"start": 0, "duration": 1, "kind": 3}]}]})", "'kind' must be a string"},
        {R"({"markers": [{"kind": "x"}]})", "marker 0: 'time' is missing"},
        {R"({"markers": [{"time": 1, "retroactive": "yes"}]})", "'retroactive' must be true or false"},
        {R"({"tracks": [{"name": "m", "markers": 4}]})", "'markers' must be a list"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Declared inside the loop so that a message from an earlier row cannot satisfy a later
        // one.
        std::string error;
        EXPECT_FALSE(Parse(c.text, error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.message)) << c.text;
        EXPECT_THAT(error, HasSubstr("timeline 'cut.json'")) << c.text;
    }
}

TEST(TimelineAssetTest, UnknownKindsAndMembersAreLoggedAndLeftInert) {
    LogCapture log;
    std::string error;
    // Since "durration" is not a known member, it is ignored with a warning and the duration comes
    // from the content: the second clip ends at 2.
    auto asset = Parse(R"({"durration": 2, "tracks": [{"name": "t", "clips": [
        {"kind": "NoSuchClip", "start": 0, "duration": 1}, {"kind": "TestQuietClip", "start": 1, "duration": 1}]}],
        "markers": [{"time": 0.5, "kind": "NoSuchMarker"}, {"time": 0.7, "kind": "TestNote", "data": {"level": "high"}}]})",
                       error);
    ASSERT_TRUE(asset) << error;
    // A clip of an unknown kind stays in the track and is only flagged, so the indexes of its
    // neighbours do not shift.
    EXPECT_FALSE(asset->tracks[0].clips[0].known);
    EXPECT_TRUE(asset->tracks[0].clips[1].known);
    EXPECT_TRUE(log.Contains(LogLevel::warning, "unknown member 'durration'")) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::warning, "no clip kind 'NoSuchClip' is registered")) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::warning, "TestQuietClip")) << "the known kinds are listed\n" << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::warning, "no marker kind 'NoSuchMarker'")) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::error, "expected an integer")) << log.Dump();
    ASSERT_EQ(asset->markers.size(), 2u);
    // Data that does not fit the field costs the marker its type: it is kept as a marker that is
    // not a NoteMarker, though it still carries the kind it was written with.
    EXPECT_EQ(dynamic_cast<const NoteMarker*>(asset->markers[1].get()), nullptr);
    EXPECT_EQ(asset->markers[1]->kind, "TestNote");

    // Playing it is harmless.
    World world{WorldOptions{true, 0.25}};
    auto* d = GameObject::Create("D")->AddComponent<PlayableDirector>();
    d->wrapMode = DirectorWrapMode::none;
    d->Play(asset);
    // The derived duration of 2 s is reached on the ninth step, so ten are enough for the play to
    // end.
    world.Step(10);
    EXPECT_EQ(d->state(), PlayState::stopped);
}

using TimelineFileTest = EngineTest::TempAssetsTest;

TEST_F(TimelineFileTest, LoadsByContentPathAndReportsMissingOrBrokenFiles) {
    WriteText("timelines/fade.json", R"({"duration": 0.75})");
    // Cut off after the colon, so the text fails as JSON before any timeline rule is applied.
    WriteText("timelines/broken.json", R"({"duration": )");
    std::string error;
    auto asset = TimelineAsset::Load("timelines/fade.json", error);
    ASSERT_TRUE(asset) << error;
    EXPECT_EQ(asset->duration, 0.75);
    // The asset remembers the content path it was loaded by, not a location in the temporary
    // folder.
    EXPECT_EQ(asset->path, "timelines/fade.json");

    EXPECT_FALSE(TimelineAsset::Load("timelines/absent.json", error));
    EXPECT_THAT(error, HasSubstr("absent"));
    EXPECT_FALSE(TimelineAsset::Load("timelines/broken.json", error));
    EXPECT_THAT(error, HasSubstr("timeline 'timelines/broken.json' is not valid JSON"));
}

TEST_F(TimelineFileTest, TheDirectorIsRegisteredWithItsFieldsAndOperations) {
    WriteText("timelines/cover.json", R"({"duration": 0.5})");
    const ComponentType* type = ComponentRegistry::Instance().Find("PlayableDirector");
    ASSERT_TRUE(type);
    // These names are what scene files use, so renaming a field or operation in the registration
    // fails here.
    for (const char* field : {"asset", "playOnAwake", "wrapMode", "timeUpdateMode", "initialTime", "bindings",
                              "references"}) {
        EXPECT_TRUE(type->FindField(field)) << field;
    }
    for (const char* op : {"Play", "Stop", "Pause", "Resume", "SetTime", "SetSpeed"}) {
        EXPECT_TRUE(type->FindOperation(op)) << op;
    }

    World world{WorldOptions{true, 0.25}};
    GameObject* g = GameObject::Create("Fade");
    // Inactive until the fields have been read, so that waking sees playOnAwake already false.
    g->SetActive(false);
    Component* c = g->AddComponent(type->create());
    auto* d = dynamic_cast<PlayableDirector*>(c);
    ASSERT_TRUE(d);
    PlainReadContext ctx;
    // Reading the field loads the file that the string names, so the asset is ready as soon as
    // this returns.
    ASSERT_TRUE(type->FindField("asset")->read(*c, Json("timelines/cover.json"), ctx)) << ctx.errors.size();
    ASSERT_TRUE(type->FindField("wrapMode")->read(*c, Json("none"), ctx));
    ASSERT_TRUE(type->FindField("playOnAwake")->read(*c, Json(false), ctx));
    // An unknown mode name is refused and leaves the earlier value, none, in place, as checked
    // below.
    EXPECT_FALSE(type->FindField("wrapMode")->read(*c, Json("bounce"), ctx));
    ASSERT_TRUE(d->asset);
    EXPECT_EQ(d->asset->duration, 0.5);
    EXPECT_EQ(d->wrapMode, DirectorWrapMode::none);
    PlainWriteContext out;
    // Writing gives back the path rather than the content, so the field survives a read and a
    // write unchanged.
    EXPECT_EQ(type->FindField("asset")->write(*c, out), Json("timelines/cover.json"));

    g->SetActive(true);
    EXPECT_EQ(d->state(), PlayState::stopped);
    type->FindOperation("Play")->invoke(*c, Json(), ctx);
    EXPECT_EQ(d->state(), PlayState::playing);
    type->FindOperation("SetTime")->invoke(*c, Json(0.25), ctx);
    EXPECT_EQ(d->time(), 0.25);
    // The first step evaluates 0.25 and the second reaches the duration of 0.5, which ends the
    // play.
    world.Step(2);
    EXPECT_EQ(d->state(), PlayState::stopped);
}

}  // namespace
