// The generated sounds: audible, within range, seamless where they loop, and the files under
// content/audio are what the generator makes today.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioClip.h"
#include "tools/soundgen/SoundGen.h"

using namespace Tools::SoundGen;

namespace {

// The root of the mean square, so sign does not matter: {0.3, -0.3} gives 0.3. The divisor is at
// least 1, which makes an empty list give 0 instead of dividing zero by zero.
double Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return std::sqrt(sum / std::max<size_t>(1, s.size()));
}

TEST(SoundGenTest, EverySoundIsAudibleAndWithinRange) {
    for (const auto& sound : AllSounds()) {
        // Stops the test here, because front() and back() below need at least one sample.
        ASSERT_FALSE(sound.samples.empty()) << sound.file;
        float peak = 0;
        for (float v : sound.samples) peak = std::max(peak, std::abs(v));
        // Below full scale by the headroom every sound leaves for the others heard with it.
        EXPECT_LE(peak, HEADROOM + 1e-6) << sound.file;
        EXPECT_GT(peak, 0.15f) << sound.file;
        EXPECT_GT(Rms(sound.samples), 0.02) << sound.file;
        const double longest = sound.loops ? 16 : 5;
        EXPECT_LE(sound.samples.size(), static_cast<size_t>(longest * SAMPLE_RATE)) << sound.file << " should stay short";
        // Loops are exempt from the silent ends, since they are judged by how their last sample
        // meets their first.
        if (!sound.loops) {
            EXPECT_LT(std::abs(sound.samples.front()), 1e-3) << sound.file << " starts on a click";
            EXPECT_LT(std::abs(sound.samples.back()), 1e-3) << sound.file << " ends on a click";
        }
    }
}

TEST(SoundGenTest, TheMusicLoopJoinsWithoutAStep) {
    auto s = MusicLoop();
    ASSERT_EQ(s.size(), static_cast<size_t>(4 * SAMPLE_RATE));
    // The largest jump between neighbouring samples serves as the limit for the jump from the last
    // sample back to the first, so the join may be no rougher than the loop already is inside.
    float largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
    EXPECT_EQ(MusicLoop(), s) << "the generator must be repeatable";
}

TEST(SoundGenTest, EveryLoopJoinsWithoutAStepAndEachPlaceSoundsItsOwn) {
    std::vector<std::vector<float>> loops;
    for (const auto& sound : AllSounds()) {
        if (!sound.loops) continue;
        const auto& s = sound.samples;
        float largestStep = 0;
        for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << sound.file;
        EXPECT_LE(*std::max_element(s.begin(), s.end()), MUSIC_PEAK * HEADROOM + 1e-6) << sound.file << " is music: under the effects";
        // Each loop is compared with those collected before it, so every pair is checked once.
        for (const auto& other : loops) EXPECT_NE(other, s) << sound.file << " repeats another place's music";
        loops.push_back(s);
    }
    // Without this minimum the test would pass with nothing checked if no sound were marked as
    // looping.
    EXPECT_GE(loops.size(), 4u);
}

TEST(SoundGenTest, CommittedFilesMatchTheGenerator) {
    for (const auto& sound : AllSounds()) {
        // The path is relative, so the test has to run from the repository root.
        std::filesystem::path file = std::filesystem::path("content/audio") / sound.file;
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file << " is missing: run soundgen";
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        auto clip = Engine::AudioClip::Decode(bytes, file.string(), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->frequency(), SAMPLE_RATE) << file;
        EXPECT_EQ(clip->channels(), 1) << file;
        // The lengths must agree before the loop below indexes both lists with one counter.
        ASSERT_EQ(clip->samples(), sound.samples.size()) << file << " is stale: run soundgen";
        for (size_t i = 0; i < sound.samples.size(); ++i) {
            // The tolerance is about 0.000046, so decoded samples may differ slightly from the
            // generated floats, and the first one beyond it ends the test.
            ASSERT_NEAR(clip->data()[i], sound.samples[i], 1.5 / 32768) << file << " is stale at sample " << i;
        }
    }
}

}  // namespace
