/*
 * Runs an AudioManager on four silent sources and generated clips, and checks which source each
 * call uses, at what volume and for how long. SetUp wires the sources and clips before the first
 * Step, because that Step starts the music. The tests then move the clock themselves, so the clip
 * lengths chosen in SetUp decide what is still playing at each check.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/audio/AudioManager.h"
#include "tests/support/Construction.h"

using Audio::AudioManager;
using Engine::AudioClip;
using Engine::AudioSource;

namespace {

// Builds seconds * 1000 samples at a rate of 1000, so the clip lasts as long as asked: 0.5 gives
// 500 samples.
std::shared_ptr<AudioClip> Clip(const std::string& name, double seconds) {
    return AudioClip::FromSamples(name, 1, 1000, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.1f));
}

class AudioManagerTest : public ::testing::Test {
protected:
    Engine::World world;
    AudioManager* audio;
    AudioSource *music, *second, *sfx, *sfx2;

    void SetUp() override {
        TestSupport::Construction building(world);
        auto* g = Engine::GameObject::Create("Audio");
        auto add = [&] {
            auto* s = g->AddComponent<AudioSource>();
            // With this off, a source found playing was started by the manager.
            s->SetPlayOnAwake(false);
            return s;
        };
        music = add();
        second = add();
        sfx = add();
        sfx2 = add();
        music->SetLoop(true);
        audio = g->AddComponent<AudioManager>();
        audio->musicAudioSource = music;
        audio->secondaryMusicAudioSource = second;
        audio->sfxAudioSource = sfx;
        audio->sfxSecondaryAS = sfx2;
        audio->musicClips = {Clip("music", 4)};
        audio->correctClips = {Clip("correct", 0.5)};
        audio->wrongClips = {Clip("wrong", 0.5)};
        audio->winClips = {Clip("win", 1)};
        audio->buttonClips = {Clip("click0", 0.1), Clip("click1", 0.1)};
        building.End();
        world.Step();  // Start plays the music
    }
};

TEST_F(AudioManagerTest, MusicStartsWithTheScene) {
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->clip()->name(), "music");
}

// Switching effects off takes the volume to 0 but does not stop a sting from starting, so
// switching them on again is heard at once.
TEST_F(AudioManagerTest, EffectsOffPlayTheWinStingAtVolumeZero) {
    audio->SetSFXOn(false);
    audio->PlayWinSFX();
    EXPECT_TRUE(sfx2->isPlaying());
    EXPECT_EQ(sfx2->volume(), 0.0f);
    EXPECT_EQ(sfx->volume(), 0.0f);
    audio->SetSFXOn(true);
    EXPECT_EQ(sfx2->volume(), 1.0f);
}

// Both stings use sfx. The first lasts 0.5 s and is replaced at 0.2 s, so a time near 0 shows a
// fresh start.
TEST_F(AudioManagerTest, SecondStingCutsOffTheFirstOnTheSamePlayer) {
    audio->PlayCorrectSFX();
    world.StepSeconds(0.2);
    audio->PlayWrongSFX();
    EXPECT_EQ(sfx->clip()->name(), "wrong");
    EXPECT_NEAR(sfx->time(), 0.0f, 0.02f);
}

TEST_F(AudioManagerTest, SecondaryMusicDucksAndTheMainMusicReturnsAtPointSix) {
    music->SetVolume(1.0f);
    audio->PlaySecondaryMusic(Clip("second", 1));
    audio->SetMusicOn(false);
    EXPECT_TRUE(music->mute());
    EXPECT_TRUE(second->mute());
    // The one-second piece is still playing here; 1.2 s later it has ended, and the main music
    // settles at 0.6, not at the 1.0 it had before.
    world.StepSeconds(0.6);
    EXPECT_NEAR(music->volume(), 0.2f, 1e-3);
    EXPECT_NEAR(second->volume(), 0.6f, 1e-3);
    world.StepSeconds(1.2);  // the second piece ends; the main music fades back
    EXPECT_FALSE(audio->waitingForSecondaryMusic);
    EXPECT_NEAR(music->volume(), 0.6f, 1e-3);
    EXPECT_TRUE(music->mute()) << "muting leaves the volumes alone";
}

TEST_F(AudioManagerTest, ButtonClipsByIndexAndBadIndexIsALogLineOnly) {
    audio->PlayButtonClip(1);
    EXPECT_EQ(sfx2->clip()->name(), "click1");
    Engine::LogCapture log;
    // The former console setting is kept and put back, so the expected error line stays out of the
    // test output without changing later tests.
    bool console = Engine::Log::SetConsoleEnabled(false);
    audio->PlayButtonClip(7);
    Engine::Log::SetConsoleEnabled(console);
    EXPECT_EQ(sfx2->clip()->name(), "click1");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::error, "has no button clip 7")) << log.Dump();
}

}  // namespace
