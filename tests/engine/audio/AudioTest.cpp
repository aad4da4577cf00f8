// Audio players on the virtual clock, the mixer's decibel parameters, the mixing function and
// clip files. Frames last 0.25 s; synthetic clips run at 8000 Hz so positions stay exact.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Mixing.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Registry.h"
#include "tests/engine/support/TempAssets.h"

using namespace Engine;
using ::testing::HasSubstr;

namespace {

constexpr int RATE = 8000;

// A constant clip makes the expected output simply the value times the gain, wherever the position
// stands. The cast drops a fraction of a frame, so lengths are chosen to give whole ones: 1.0 s at
// 8000 Hz is 8000 frames.
std::shared_ptr<AudioClip> Constant(float value, double seconds, int rate = RATE, int channels = 1) {
    auto frames = static_cast<size_t>(seconds * rate);
    return AudioClip::FromSamples("constant", channels, rate, std::vector<float>(frames * channels, value));
}

// Music hangs under Master, so its gain includes Master's. SFX starts at -6 dB, the value its
// parameter goes back to when cleared.
const char* MIXER = R"({"groups": [
    {"name": "Master", "exposed": "MasterVolume"},
    {"name": "Music", "parent": "Master", "exposed": "MusicVolume"},
    {"name": "SFX", "exposed": "SFXVolume", "volume": -6}]})";

// Gives a new mixer per call, so a parameter set in one case can't reach the next. The check is
// EXPECT because ASSERT can't be used in a function that returns a value; after a failure the
// caller gets null.
std::shared_ptr<AudioMixer> MakeMixer() {
    std::string error;
    auto mixer = AudioMixer::FromJson(Json::parse(MIXER), "main", error);
    EXPECT_TRUE(mixer) << error;
    return mixer;
}

class AudioSourceTest : public ::testing::Test {
protected:
    // Declared before the object: members are built in order, and GameObject::Create takes no
    // world argument, so the world has to exist first.
    World world{WorldOptions{true, 0.25}};
    GameObject* object = GameObject::Create("Speaker");
    AudioSource* source = nullptr;

    void SetUp() override {
        // The object stays inactive until the source is set up, so play on awake is already off
        // when the source is first enabled.
        object->SetActive(false);
        source = object->AddComponent<AudioSource>();
        source->SetPlayOnAwake(false);
        source->SetClip(Constant(0.5f, 1.0));
        object->SetActive(true);
    }
};

TEST_F(AudioSourceTest, IsPlayingEndsOnceTheClipsLengthHasPlayed) {
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Three frames are 0.75 s of the 1 s clip. The fourth reaches the length, which ends playback
    // and puts the time back to 0 instead of leaving it at the end.
    world.Step(3);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.75f);
    world.Step();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, PlaybackRunsOnRealTimeWhateverTheTimeScale) {
    // A zero scale would hold anything that runs on scaled time, yet two frames still add 2 * 0.25
    // = 0.5 s.
    world.time().timeScale = 0;
    source->Play();
    world.Step(2);
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
}

TEST_F(AudioSourceTest, ALoopingSourceKeepsPlayingAndWraps) {
    source->SetLoop(true);
    source->Play();
    world.Step(10);  // 2.5 s of a 1 s clip
    EXPECT_TRUE(source->isPlaying());
    // 2.5 s wraps twice round the 1 s clip and leaves 0.5 s.
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
    // Turning the loop off lets the current pass finish: 0.5 s are left, which is exactly the two
    // frames stepped next.
    source->SetLoop(false);
    world.Step(2);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsTheTimeUntilUnPause) {
    source->Play();
    world.Step();
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // Eight frames are 2 s, twice the clip's length, so a pause that let the time run on would
    // show.
    world.Step(8);
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    // Playback goes on from the held 0.25 s: two frames bring it to 0.75 s, and one more reaches
    // the end.
    world.Step(2);
    EXPECT_FLOAT_EQ(source->time(), 0.75f);
    world.Step();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, StopPlayAndANewClipRestartFromTheBeginning) {
    source->Play();
    world.Step(2);
    // Play on a source that is already playing starts it over from 0; it is not ignored.
    source->Play();
    EXPECT_EQ(source->time(), 0.0f);
    world.Step();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    source->Play();
    world.Step();
    // A new clip stops playback, so a caller has to call Play again to hear it.
    source->SetClip(Constant(0.1f, 2.0));
    EXPECT_FALSE(source->isPlaying());
    // The time can be set while the source is stopped. A value past the end is held at the clip's
    // length, here 9 s becoming 2 s.
    source->SetTime(1.5f);
    EXPECT_FLOAT_EQ(source->time(), 1.5f);
    source->SetTime(9.0f);
    EXPECT_FLOAT_EQ(source->time(), 2.0f);
}

TEST_F(AudioSourceTest, ADisabledSourceRefusesToPlayAndEnablingReplaysOnAwakeOnes) {
    source->Play();
    // Deactivating the object stops its source at once, without a step.
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    LogCapture log;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::warning, "cannot play while it is disabled")) << log.Dump();
    // The flag takes effect when the source is enabled, so activating the object starts playback
    // although the Play before it was refused.
    source->SetPlayOnAwake(true);
    object->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, TheMixingBackendRendersEachFramesShareThroughItsSink) {
    std::vector<float> heard;
    size_t calls = 0;
    // The sink gets one call per world step, with 0.25 s * 8000 = 2000 frames of interleaved
    // stereo, or 4000 floats. Gathering them in one vector lets the checks below look across
    // buffer edges.
    AudioSystem::Of(world).SetBackend(std::make_unique<MixingAudioBackend>(RATE, 2, [&](std::span<const float> f) {
        ++calls;
        heard.insert(heard.end(), f.begin(), f.end());
    }));
    source->SetVolume(0.5f);
    source->Play();
    world.Step(5);
    EXPECT_EQ(calls, 5u);
    ASSERT_EQ(heard.size(), 5u * 2000 * 2);
    // The clip's 0.5 times the volume's 0.5. Volume was set before Play, so the first sample is
    // already at that level.
    EXPECT_FLOAT_EQ(heard[0], 0.25f);
    EXPECT_FLOAT_EQ(heard[2 * 7999 + 1], 0.25f);  // the clip's last frame, right channel
    // Frame 8000 is the first one of the fifth step. The clip ended with the fourth, but the sink
    // still gets a full buffer, filled with zeros.
    EXPECT_EQ(heard[2 * 8000], 0.0f);             // then silence
    EXPECT_FALSE(source->isPlaying());
}

// One row per routing: what the source and mixer are set to, and the sample it should give.
struct GainCase {
    const char* name;
    float volume;
    bool mute;
    const char* group;  // nullptr: not routed
    // With nullptr the mixer keeps the levels from its file, which is how the SFX row gets its -6
    // dB.
    const char* parameter;
    float decibels;
    // The clip's 0.5 times the source's volume times the gains of the group and its parents. For
    // "master -20 dB" that is 0.5 * 0.5 * 0.1 = 0.025, reached through Music's parent.
    float expected;
};

TEST(AudioMixTest, VolumeMuteAndMixerDecibelsScaleTheMixedOutput) {
    // Uses the engine's own conversion; ExposedParametersSetGetAndClear checks that function
    // against known values.
    const float sfxGain = DecibelsToGain(-6);
    // clang-format off
    const GainCase cases[] = {
        {"full",               1.0f, false, nullptr, nullptr,         0,    0.5f},
        {"half volume",        0.5f, false, nullptr, nullptr,         0,    0.25f},
        {"muted",              1.0f, true,  nullptr, nullptr,         0,    0.0f},
        {"music at 0 dB",      1.0f, false, "Music", "MusicVolume",   0,    0.5f},
        {"music at -40 dB",    1.0f, false, "Music", "MusicVolume",   -40,  0.005f},
        {"music silenced",     1.0f, false, "Music", "MusicVolume",   -80,  0.0f},
        {"master -20 dB",      0.5f, false, "Music", "MasterVolume",  -20,  0.025f},
        {"sfx fader from file",1.0f, false, "SFX",   nullptr,         0,    0.5f * sfxGain},
        {"sfx boosted",        1.0f, false, "SFX",   "SFXVolume",     6,    0.5f * DecibelsToGain(6)},
    };
    // clang-format on
    for (const auto& c : cases) {
        // World and mixer are made anew for each row, so no earlier source adds to the mix and no
        // earlier fader setting remains.
        World world;
        auto mixer = MakeMixer();
        auto* s = GameObject::Create("S")->AddComponent<AudioSource>();
        s->SetPlayOnAwake(false);
        s->SetClip(Constant(0.5f, 0.1, 48000));
        s->SetVolume(c.volume);
        s->SetMute(c.mute);
        // The shared_ptr built from the mixer and a raw group pointer shares the mixer's
        // ownership, so the mixer lives as long as the source is routed to its group.
        if (c.group) s->SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup>(mixer, mixer->FindGroup(c.group)));
        if (c.parameter) ASSERT_TRUE(mixer->SetFloat(c.parameter, c.decibels)) << c.name;
        // Play comes after all the settings, so the first buffer starts at the final gain. A
        // change made while playing glides over a buffer, and the first and last samples would
        // then differ.
        s->Play();
        // Filled with 9 so that a silent row proves Mix writes zeros over old contents. Two
        // channels of 64 frames make index 127 the last frame's right sample.
        std::vector<float> out(2 * 64, 9.0f);
        AudioSystem::Of(world).Mix(out.data(), 64, 2, 48000);
        // The tolerance is tight enough to tell true silence from a small gain: at -80 dB the
        // plain formula would give 0.5 * 0.0001 = 0.00005, which fails against 0.
        EXPECT_NEAR(out[0], c.expected, 1e-6) << c.name;
        EXPECT_NEAR(out[127], c.expected, 1e-6) << c.name;
        EXPECT_NEAR(s->time(), 64.0 / 48000, 1e-6) << c.name << ": a silent source still moves on";
    }
}

TEST(AudioMixTest, SourcesAddUpAndTheSumIsClamped) {
    World world;
    std::vector<AudioSource*> sources;
    for (float v : {0.4f, 0.3f, 0.6f}) {
        auto* s = GameObject::Create("S")->AddComponent<AudioSource>();
        s->SetPlayOnAwake(false);
        s->SetClip(Constant(v, 0.1, 48000));
        s->Play();
        sources.push_back(s);
    }
    // Left without a value, since Mix has to write the whole buffer and not add to it.
    float out[2];
    // With the third source muted the sum is 0.4 + 0.3 = 0.7, under full scale, so it passes
    // unchanged.
    sources[2]->SetMute(true);
    AudioSystem::Of(world).Mix(out, 1, 2, 48000);
    EXPECT_FLOAT_EQ(out[0], 0.7f);
    sources[2]->SetMute(false);
    AudioSystem::Of(world).Mix(out, 1, 2, 48000);
    // All three add up to 1.3, which is held at 1.
    EXPECT_FLOAT_EQ(out[1], 1.0f);
}

TEST(AudioMixTest, VoicesResampleLoopAndFinishMidBuffer) {
    // A ramp 0, 1, 2, 3 at half the output rate: every other output frame falls between two.
    auto ramp = AudioClip::FromSamples("ramp", 1, 24000, {0, 1, 2, 3});
    MixVoice once{ramp.get(), 0, false, 1.0f};
    std::vector<float> out(10, 0.0f);
    MixVoices(std::span<MixVoice>(&once, 1), out.data(), 10, 1, 48000);
    // Each output frame moves the voice half a clip frame, and values between two samples are
    // interpolated. The eighth frame stands at 3.5, between the last sample 3 and the silence
    // after it, hence 1.5. From position 4 on there is only silence and the voice is marked
    // finished.
    EXPECT_THAT(out, ::testing::ElementsAre(0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 1.5f, 0, 0));
    EXPECT_TRUE(once.finished);

    // Starts at sample 2 with gain 0.5 and equal rates, so it reads 2, 3, 0, 1, 2, 3 and gives
    // half of each.
    MixVoice looping{ramp.get(), 2, true, 0.5f};
    std::vector<float> wrap(6, 0.0f);
    MixVoices(std::span<MixVoice>(&looping, 1), wrap.data(), 6, 1, 24000);
    EXPECT_THAT(wrap, ::testing::ElementsAre(1, 1.5f, 0, 0.5f, 1, 1.5f));
    EXPECT_FALSE(looping.finished);
    // The voice carries its position on to the next buffer, already wrapped: 2 + 6 = 8 is two
    // whole passes of 4 samples, so it is 0.
    EXPECT_DOUBLE_EQ(looping.position, 0.0);

    // A stereo clip keeps its channels; a mono output takes their average.
    auto stereo = AudioClip::FromSamples("lr", 2, 48000, {0.2f, 0.6f});
    MixVoice lr{stereo.get(), 0, false, 1.0f};
    float two[2] = {0, 0};
    MixVoices(std::span<MixVoice>(&lr, 1), two, 1, 2, 48000);
    EXPECT_FLOAT_EQ(two[0], 0.2f);
    EXPECT_FLOAT_EQ(two[1], 0.6f);
    // A new voice is needed because the first one has already moved past the clip's single frame.
    MixVoice lrMono{stereo.get(), 0, false, 1.0f};
    float one = 0;
    MixVoices(std::span<MixVoice>(&lrMono, 1), &one, 1, 1, 48000);
    EXPECT_FLOAT_EQ(one, 0.4f);
}

TEST(AudioMixerTest, ExposedParametersSetGetAndClear) {
    auto mixer = MakeMixer();
    // Starts at a value the mixer doesn't hold, so a GetFloat that returned true without writing
    // would be noticed.
    float db = 1;
    ASSERT_TRUE(mixer->GetFloat("SFXVolume", db));
    EXPECT_EQ(db, -6.0f);
    // A value below the floor is accepted and held at MIXER_MIN_DB, where the gain is exactly 0
    // and not merely small.
    EXPECT_TRUE(mixer->SetFloat("SFXVolume", -200));
    mixer->GetFloat("SFXVolume", db);
    EXPECT_EQ(db, MIXER_MIN_DB);
    EXPECT_EQ(mixer->FindGroup("SFX")->Gain(), 0.0f);
    EXPECT_TRUE(mixer->ClearFloat("SFXVolume"));
    mixer->GetFloat("SFXVolume", db);
    EXPECT_EQ(db, -6.0f);
    EXPECT_FALSE(mixer->SetFloat("NoSuchVolume", 0));
    EXPECT_FALSE(mixer->GetFloat("NoSuchVolume", db));
    // ElementsAre also checks the order, which is that of the groups in the document.
    EXPECT_THAT(mixer->ExposedParameters(), ::testing::ElementsAre("MasterVolume", "MusicVolume", "SFXVolume"));
    EXPECT_FLOAT_EQ(DecibelsToGain(0), 1.0f);
    EXPECT_NEAR(DecibelsToGain(-40), 0.01f, 1e-7);
}

TEST(AudioMixerTest, BadMixerDocumentsAreRefusedWithTheReason) {
    // Pairs a document with a part of the message it should give. The rules covered: at least one
    // group, parents listed before their children, unique group and parameter names, no parent on
    // the first group, and numeric volumes.
    const std::pair<const char*, const char*> cases[] = {
        {R"({})", "non-empty list of \"groups\""},
        {R"({"groups": [{"name": "Master"}, {"name": "A", "parent": "B"}]})", "the parent 'B' is not listed before it"},
        {R"({"groups": [{"name": "Master", "exposed": "V"}, {"name": "A", "exposed": "V"}]})", "exposed twice"},
        {R"({"groups": [{"name": "Master"}, {"name": "Master"}]})", "listed twice"},
        {R"({"groups": [{"name": "Master", "parent": "X"}]})", "root"},
        {R"({"groups": [{"name": "Master", "volume": "loud"}]})", "must be a number of decibels"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(AudioMixer::FromJson(Json::parse(text), "m.json", error)) << text;
        EXPECT_THAT(error, HasSubstr(message)) << text;
        // The name passed to FromJson has to appear in the message, so that the log tells which
        // mixer was refused.
        EXPECT_THAT(error, HasSubstr("mixer 'm.json'")) << text;
    }
}

// Files in a private assets folder, written with libsndfile.
class AudioFileTest : public EngineTest::TempAssetsTest {
protected:
    void WriteWav(const std::string& name, int format, int channels, int rate, const std::vector<float>& samples) {
        // Names such as "audio/beep.wav" have a folder part, which has to exist before libsndfile
        // can create the file.
        std::filesystem::create_directories((folder / name).parent_path());
        SF_INFO info{};
        info.channels = channels;
        info.samplerate = rate;
        info.format = SF_FORMAT_WAV | format;
        SNDFILE* f = sf_open((folder / name).c_str(), SFM_WRITE, &info);
        ASSERT_TRUE(f) << sf_strerror(nullptr);
        // The count is in frames, not floats, hence the division by channels. libsndfile converts
        // the floats to the format given in info.
        sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
        sf_close(f);
    }
};

TEST_F(AudioFileTest, ReadsPcm16AndFloatWavs) {
    std::vector<float> stereo;
    for (int i = 0; i < 2205; ++i) {
        // Left is a sine and right a constant, so swapped or shifted channels would show up in the
        // two checks at frame 10.
        stereo.push_back(0.5f * std::sin(i * 0.1f));
        stereo.push_back(-0.25f);
    }
    WriteWav("audio/pcm16.wav", SF_FORMAT_PCM_16, 2, 22050, stereo);
    WriteWav("audio/float.wav", SF_FORMAT_FLOAT, 1, 44100, {0.125f, -0.75f, 1.0f});
    LogCapture log;
    auto pcm = AudioClip::Load("audio/pcm16.wav");
    EXPECT_FALSE(pcm->isPlaceholder());
    EXPECT_EQ(pcm->channels(), 2);
    EXPECT_EQ(pcm->frequency(), 22050);
    EXPECT_EQ(pcm->samples(), 2205u);
    EXPECT_NEAR(pcm->length(), 0.1, 1e-9);
    // Index 20 is the left sample of frame 10, where the sine's argument is 10 * 0.1 = 1. The
    // tolerance is two steps of 16-bit audio.
    EXPECT_NEAR(pcm->data()[2 * 10], 0.5f * std::sin(1.0f), 1.0 / 32768 * 2);
    EXPECT_NEAR(pcm->data()[2 * 10 + 1], -0.25f, 1e-4);
    auto fl = AudioClip::Load("audio/float.wav");
    // Float samples need no rounding, so they are compared exactly.
    EXPECT_THAT(fl->data(), ::testing::ElementsAre(0.125f, -0.75f, 1.0f));
    EXPECT_EQ(log.Count(LogLevel::error), 0u) << log.Dump();
}

TEST_F(AudioFileTest, MissingOrBrokenFilesLogOneLineAndGiveASilentClip) {
    WriteText("audio/noise.wav", "RIFF\x10\x00\x00\x00WAVEjunk that is not a sound");
    WriteWav("audio/whole.wav", SF_FORMAT_PCM_16, 1, 8000, std::vector<float>(800, 0.5f));
    {
        // A header cut short of its data.
        std::ifstream in(folder / "audio/whole.wav", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before it is loaded.
        std::ofstream(folder / "audio/cut.wav", std::ios::binary) << bytes.substr(0, 30);
    }
    for (const char* path : {"audio/absent.wav", "audio/noise.wav", "audio/cut.wav"}) {
        // A new capture per path makes the count of one error hold for that file alone.
        LogCapture log;
        auto clip = AudioClip::Load(path);
        // A failed load gives a placeholder clip of length 0, not null, so callers can use the
        // result without a check.
        ASSERT_TRUE(clip) << path;
        EXPECT_TRUE(clip->isPlaceholder()) << path;
        EXPECT_EQ(clip->length(), 0.0) << path;
        EXPECT_EQ(log.Count(LogLevel::error), 1u) << log.Dump();
        EXPECT_TRUE(log.Contains(LogLevel::error, std::string("Audio clip '") + path + "' could not be loaded"))
            << log.Dump();
    }
    World world{WorldOptions{true, 0.25}};
    auto* s = GameObject::Create("S")->AddComponent<AudioSource>();
    s->SetClip(AudioClip::Load("audio/absent.wav"));
    s->Play();
    // A clip of zero length still counts as playing right after Play; the next frame finds its
    // end.
    EXPECT_TRUE(s->isPlaying());
    world.Step();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioFileTest, SceneFieldsLoadClipsAndMixerGroupsByContentPath) {
    WriteWav("audio/beep.wav", SF_FORMAT_PCM_16, 1, 8000, std::vector<float>(4000, 0.5f));
    WriteText("mixers/main.json", MIXER);
    const ComponentType* type = ComponentRegistry::Instance().Find("AudioSource");
    ASSERT_TRUE(type);
    for (const char* op : {"Play", "Pause", "UnPause", "Stop", "SetVolume", "SetMute"}) {
        EXPECT_TRUE(type->FindOperation(op)) << op;
    }
    World world{WorldOptions{true, 0.25}};
    GameObject* g = GameObject::Create("Music");
    // Kept inactive while the fields are read, so play on awake starts with the clip, volume and
    // routing in place.
    g->SetActive(false);
    Component* c = g->AddComponent(type->create());
    auto* s = dynamic_cast<AudioSource*>(c);
    PlainReadContext ctx;
    ASSERT_TRUE(type->FindField("clip")->read(*c, Json("audio/beep.wav"), ctx));
    ASSERT_TRUE(type->FindField("outputAudioMixerGroup")->read(*c, Json("mixers/main.json#Music"), ctx));
    ASSERT_TRUE(type->FindField("volume")->read(*c, Json(0.5), ctx));
    ASSERT_TRUE(type->FindField("loop")->read(*c, Json(true), ctx));
    // An unknown group and a path without "#group" are both refused. The write below still gives
    // Music, so a refused read leaves the earlier routing alone.
    EXPECT_FALSE(type->FindField("outputAudioMixerGroup")->read(*c, Json("mixers/main.json#Voices"), ctx));
    EXPECT_FALSE(type->FindField("outputAudioMixerGroup")->read(*c, Json("mixers/main.json"), ctx));
    EXPECT_NEAR(s->clip()->length(), 0.5, 1e-9);
    PlainWriteContext out;
    EXPECT_EQ(type->FindField("outputAudioMixerGroup")->write(*c, out), Json("mixers/main.json#Music"));

    // The mixer named by path is the same one the group belongs to.
    std::string error;
    auto mixer = std::static_pointer_cast<AudioMixer>(AssetLibrary::Instance().Load(typeid(AudioMixer), "mixers/main.json", error));
    ASSERT_TRUE(mixer) << error;
    g->SetActive(true);  // plays on awake
    EXPECT_TRUE(s->isPlaying());
    mixer->SetFloat("MusicVolume", -80);
    // EffectiveGain follows the mixer without a step. At 0 dB what remains is the source's own
    // volume of 0.5.
    EXPECT_EQ(s->EffectiveGain(), 0.0f);
    mixer->SetFloat("MusicVolume", 0);
    EXPECT_FLOAT_EQ(s->EffectiveGain(), 0.5f);
}

}  // namespace

namespace {

// Runs on the game's own content, not a temporary folder. The parameter list is matched exactly
// and in order, so a change to the exposed parameters in mixers/main.json needs a change here.
TEST(PackagedAudioTest, TheGamesMixerAndSoundsLoadFromContent) {
    LogCapture log;
    std::string error;
    auto mixer = AudioMixer::Load("mixers/main.json", error);
    ASSERT_TRUE(mixer) << error;
    EXPECT_THAT(mixer->ExposedParameters(),
                ::testing::ElementsAre("MasterVolume", "MusicVolume", "SFXVolume", "AmbienceVolume"));
    for (const char* sound : {"audio/click.wav", "audio/correct.wav", "audio/wrong.wav", "audio/win.wav",
                              "audio/music_loop.wav"}) {
        // A failed load would also return a clip, so the length is what tells a real sound from
        // the silent placeholder.
        EXPECT_GT(AudioClip::Load(sound)->length(), 0.0) << sound;
    }
    EXPECT_EQ(log.Count(LogLevel::error), 0u) << log.Dump();
}

}  // namespace
