// What a listener hears as faults in a mix, found by the inspector; and the mixer's own care
// that volume changes and cut-off sounds make none: the inspector listens to its output.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixInspector.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

constexpr int RATE = 48000;

std::vector<float> Sine(double hz, double seconds, float amplitude, int rate = RATE) {
    std::vector<float> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    }
    return s;
}

MixInspector Inspect(const std::vector<float>& mono) {
    MixInspector inspector(RATE, 1);
    inspector.Feed(mono);
    return inspector;
}

struct FaultCase {
    const char* name;
    std::vector<float> signal;
    uint64_t jumps;
    uint64_t clipped;
};

TEST(MixInspectorTest, FindsStepsCutsGapsAndClippingButNotSoundsThatStartOrBend) {
    auto stepped = Sine(220, 0.2, 0.3f);
    for (size_t i = 4860; i < stepped.size(); ++i) stepped[i] *= 0.4f;  // a gain step near a crest
    auto cut = Sine(220, 0.2, 0.3f);
    std::fill(cut.begin() + 4817, cut.end(), 0.0f);  // stopped mid-wave
    auto gap = Sine(220, 0.2, 0.3f);
    std::fill(gap.begin() + 3000, gap.begin() + 3400, 0.0f);  // the device starved for a moment
    auto loud = Sine(220, 0.1, 1.4f);
    for (float& v : loud) v = std::clamp(v, -1.0f, 1.0f);
    // A click's tone starting after a 2 ms fade over quiet music: a sound, not a fault.
    auto onset = Sine(110, 0.2, 0.02f);
    auto tick = Sine(2400, 0.05, 0.3f);
    for (size_t i = 0; i < tick.size(); ++i) {
        const float fade = std::min(1.0f, static_cast<float>(i) / 96.0f);
        onset[4000 + i] += tick[i] * fade * std::exp(-static_cast<float>(i) / 800.0f);
    }
    auto bend = Sine(220, 0.2, 0.3f);  // the same wave, its slope changing once
    for (size_t i = 5000; i < bend.size(); ++i) bend[i] = bend[i] * 0.98f + 0.002f * static_cast<float>(i - 5000) / 960.0f;

    const std::vector<FaultCase> cases = {
        {"a clean sine", Sine(220, 0.2, 0.5f), 0, 0},
        {"a clean high tone", Sine(5000, 0.2, 0.5f), 0, 0},
        {"a gain step", stepped, 1, 0},
        {"a cut mid-wave", cut, 1, 0},
        {"a gap in the stream", gap, 2, 0},
        {"a sound that starts", onset, 0, 0},
        {"a wave that bends", bend, 0, 0},
        {"a mix over full scale", loud, 0, 0},
    };
    for (const auto& c : cases) {
        MixInspector inspector = Inspect(c.signal);
        EXPECT_EQ(inspector.jumpCount(), c.jumps) << c.name << ": " << inspector.Summary();
        if (std::string(c.name) == "a mix over full scale") {
            EXPECT_GT(inspector.clippedSamples(), 100u) << c.name;
            EXPECT_FLOAT_EQ(inspector.peak(), 1.0f);
        } else {
            EXPECT_EQ(inspector.clippedSamples(), c.clipped) << c.name;
        }
    }
    MixInspector stepAt = Inspect(stepped);
    ASSERT_EQ(stepAt.jumps().size(), 1u);
    EXPECT_NEAR(static_cast<double>(stepAt.jumps()[0].frame), 4860.0, 1.0);
}

TEST(MixInspectorTest, StereoChannelsJumpingTogetherCountOnceAndTheSummarySaysWhen) {
    auto mono = Sine(220, 0.2, 0.3f);
    std::fill(mono.begin() + 4817, mono.end(), 0.0f);
    std::vector<float> stereo;
    for (float v : mono) stereo.insert(stereo.end(), {v, v});
    MixInspector inspector(RATE, 2);
    // Fed in uneven pieces, as a backend hands them over.
    for (size_t at = 0; at < stereo.size(); at += 1602) {
        const size_t n = std::min<size_t>(1602, stereo.size() - at);
        inspector.Feed(std::span<const float>(stereo.data() + at, n));
    }
    EXPECT_EQ(inspector.frames(), mono.size());
    EXPECT_EQ(inspector.jumpCount(), 1u);
    EXPECT_NE(inspector.Summary().find("1 jumps (first at 0.100 s)"), std::string::npos) << inspector.Summary();
}

// A source playing a steady tone through the mixing backend at a game's frame rate; what the
// backend renders goes to the inspector.
class ListenedMixTest : public ::testing::Test {
protected:
    World world{WorldOptions{true, 1.0 / 60}};
    MixInspector inspector{RATE, 1};
    AudioSource* source = nullptr;
    std::vector<float> heard;

    void SetUp() override {
        AudioSystem::Of(world).SetBackend(std::make_unique<MixingAudioBackend>(RATE, 1, [this](std::span<const float> f) {
            inspector.Feed(f);
            heard.insert(heard.end(), f.begin(), f.end());
        }));
        auto* g = GameObject::Create("Speaker");
        g->SetActive(false);
        source = g->AddComponent<AudioSource>();
        source->SetPlayOnAwake(false);
        source->SetLoop(true);
        // 218.18 Hz: the frame boundaries fall at every phase of the wave.
        source->SetClip(AudioClip::FromSamples("tone", 1, RATE, Sine(RATE / 220.0, 1.0, 0.4f)));
        g->SetActive(true);
        source->Play();
        world.Step(7);
    }
};

TEST_F(ListenedMixTest, VolumeMuteAndCutsNeverStepAtABufferEdge) {
    struct Change {
        const char* name;
        std::function<void(AudioSource&)> apply;
    };
    const std::vector<Change> changes = {
        {"volume to a quarter", [](AudioSource& s) { s.SetVolume(0.25f); }},
        {"volume back up", [](AudioSource& s) { s.SetVolume(1.0f); }},
        {"muted", [](AudioSource& s) { s.SetMute(true); }},
        {"unmuted", [](AudioSource& s) { s.SetMute(false); }},
        {"played again mid-wave", [](AudioSource& s) { s.Play(); }},
        {"paused", [](AudioSource& s) { s.Pause(); }},
        {"unpaused", [](AudioSource& s) { s.UnPause(); }},
        {"stopped mid-wave", [](AudioSource& s) { s.Stop(); }},
    };
    for (const auto& change : changes) {
        const uint64_t before = inspector.jumpCount();
        change.apply(*source);
        world.Step(5);
        EXPECT_EQ(inspector.jumpCount(), before) << change.name << ": " << inspector.Summary();
    }
    // And the changes were heard: the tone ends in silence once the cut's fade is over.
    EXPECT_EQ(heard.back(), 0.0f);
    EXPECT_EQ(AudioSystem::Of(world).TailCount(), 0u);
}

TEST_F(ListenedMixTest, AVolumeChangeGlidesAcrossOneBufferToItsNewLevel) {
    source->SetVolume(0.5f);
    const size_t from = heard.size();
    world.Step(2);
    float firstPeak = 0, secondPeak = 0;
    for (size_t i = from; i < from + 800; ++i) firstPeak = std::max(firstPeak, std::fabs(heard[i]));
    for (size_t i = from + 800; i < from + 1600; ++i) secondPeak = std::max(secondPeak, std::fabs(heard[i]));
    EXPECT_GT(firstPeak, 0.2f * 1.05f) << "the buffer after the change still starts near the old level";
    EXPECT_NEAR(secondPeak, 0.2f, 0.01f) << "the next buffer is at the new level";
}

TEST(DevicePacedMixTest, EachFrameTopsTheDevicesQueueUpToTheLeadWhateverTheFrameTime) {
    World world{WorldOptions{true, 0.25}};  // frames far longer than the lead
    size_t queued = 0;
    std::vector<size_t> rendered;
    AudioSystem::Of(world).SetBackend(std::make_unique<MixingAudioBackend>(
        RATE, 2, [&](std::span<const float> f) { rendered.push_back(f.size() / 2); queued += f.size() / 2; },
        [&] { return queued; }, 0.05));
    world.Step();
    queued -= 1000;  // the device played 1000 frames
    world.Step();
    queued = 5000;  // more than the lead queued: nothing is rendered, nothing dropped
    world.Step();
    ASSERT_EQ(rendered.size(), 2u);
    EXPECT_EQ(rendered[0], 2400u);
    EXPECT_EQ(rendered[1], 1000u);
}

}  // namespace
