// The place's music waits under a full-screen ad in the shipped game: the story is played by the
// bot until the first interstitial covers it, through the ads, the event channel and the sound
// service as the Boot scene wires them.
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/ads/MaxMediation.h"
#include "game/app/Autoplay.h"
#include "game/audio/SoundSystem.h"
#include "tests/support/ScenePlay.h"

namespace {

TEST(AdMusicPlay, ThePlacesMusicPausesUnderAnInterstitialAndGoesOnAfterIt) {
    TestPlay::ScenePlay play;
    ASSERT_TRUE(play.Boot());
    auto* botObject = Engine::GameObject::Create("Autoplay");
    play.world().DontDestroyOnLoad(*botObject);
    botObject->AddComponent<Utility::Autoplay>();
    Korvane::MaxMediation* ads = Korvane::MaxMediation::Instance();
    Audio::SoundSystem* sound = Audio::SoundSystem::Instance();
    ASSERT_TRUE(ads && sound && sound->Mixer && sound->MusicCrossFader);
    auto musicDb = [&] {
        float db = 99;
        EXPECT_TRUE(sound->Mixer->GetFloat("MusicVolume", db));
        return db;
    };

    ASSERT_TRUE(play.Until([&] { return ads->IsFullScreenAdShowing(); }, "an interstitial", 300)) << play.log().Dump();
    ASSERT_TRUE(ads->isShowingInterstitial);
    Engine::AudioSource* music = sound->MusicCrossFader->Current();
    ASSERT_NE(music, nullptr);
    play.Frames(2);
    EXPECT_TRUE(music->isPaused()) << "the place's music is held under the ad";
    EXPECT_FLOAT_EQ(musicDb(), Engine::MIXER_MIN_DB);

    ASSERT_TRUE(play.Until([&] { return !ads->IsFullScreenAdShowing(); }, "the interstitial closing", 60));
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(musicDb(), 0) << "back at the player's level";
}

}  // namespace
