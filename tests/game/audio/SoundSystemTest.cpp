// The sound service: its mixer levels, its pools, the music cross-fade, and the player's audio
// settings, kept across runs the moment they change.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Instantiate.h"
#include "game/audio/AudioManager.h"
#include "game/audio/SoundSystem.h"
#include "game/korvane/Korvane.h"
#include "tests/support/Construction.h"

using namespace Audio;
using Engine::AudioClip;
using Engine::AudioSource;

namespace {

// The sample count follows from the length, 0.3 s giving 300 samples, and the tests below time
// their steps by it.
std::shared_ptr<AudioClip> Clip(const std::string& name, double seconds) {
    return AudioClip::FromSamples(name, 1, 1000, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.1f));
}

// Each group exposes its own volume parameter, and these are the names Db reads. A description
// that fails to parse is reported here with its error, before a null mixer reaches Run.
std::shared_ptr<Engine::AudioMixer> Mixer() {
    std::string error;
    auto mixer = Engine::AudioMixer::FromJson(Engine::Json::parse(R"({"groups": [
        {"name": "Master", "exposed": "MasterVolume"},
        {"name": "Music", "exposed": "MusicVolume"},
        {"name": "SFX", "exposed": "SFXVolume"},
        {"name": "Ambience", "exposed": "AmbienceVolume"}]})"),
                                              "test", error);
    EXPECT_TRUE(mixer) << error;
    return mixer;
}

// A process of the game: its own world with the sound service in it, over one data folder
// that outlives it (as the device's storage outlives a killed app).
class SoundSystemTest : public ::testing::Test {
protected:
    std::filesystem::path data;
    // Replaced by each Run. The sound and playerTemplate pointers lead into it, so they must be
    // fetched again after a Run.
    std::unique_ptr<Engine::World> world;
    Engine::LogCapture log;
    SoundSystem* sound = nullptr;
    std::shared_ptr<Engine::AudioMixer> mixer;
    AudioSource* playerTemplate = nullptr;

    void SetUp() override {
        // mkdtemp writes the unique name over the X characters in place, so pattern holds the real
        // folder afterwards. Closing the shared store then keeps one opened on an earlier folder
        // from being used for this one.
        std::string pattern = (std::filesystem::temp_directory_path() / "inkstory-sound-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        data = pattern;
        Engine::Paths::SetPersistentDataFolder(data);
        Engine::PreferenceStore::CloseShared();
    }
    void TearDown() override {
        // The world goes before the store and the folder, so its components are gone by the time
        // their storage is. The error_code form of remove_all keeps a failed deletion from
        // throwing out of the teardown.
        world.reset();
        Engine::PreferenceStore::CloseShared();
        Engine::Paths::SetPersistentDataFolder({});
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    // Starts a run: a new world, the service and its players, one frame so it starts.
    void Run() {
        // The old world is destroyed before the new one is made, so two sound services never live
        // side by side.
        world.reset();
        Engine::PreferenceStore::CloseShared();  // what a new process reads is what reached the disk
        world = std::make_unique<Engine::World>(Engine::WorldOptions{true, 0.1});
        mixer = Mixer();
        TestSupport::Construction building(*world);
        auto* g = Engine::GameObject::Create("Sound");
        auto player = [&](const char* name) {
            auto* s = Engine::GameObject::Create(name)->AddComponent<AudioSource>();
            s->SetPlayOnAwake(false);
            // The pointer leads to the group but shares ownership of the whole mixer, so the group
            // stays valid for as long as a source holds it, even after the mixer member is
            // replaced by the next Run.
            s->SetOutputAudioMixerGroup(std::shared_ptr<Engine::AudioMixerGroup>(mixer, mixer->FindGroup("Music")));
            return s;
        };
        auto* fader = g->AddComponent<AudioSourceCrossFader>();
        // A cross-fade needs two players, one going down while the other comes up.
        fader->sources = {player("MusicA"), player("MusicB")};
        auto* preb = Engine::GameObject::Create("SfxPlayer");
        playerTemplate = preb->AddComponent<AudioSource>();
        playerTemplate->SetPlayOnAwake(false);
        // The template is only there to be copied, so it is kept inactive. Effects and ambience
        // share it, while SFX3DPlayerPreb is left unset.
        preb->SetActive(false);
        sound = g->AddComponent<SoundSystem>();
        sound->Mixer = mixer;
        sound->MusicCrossFader = fader;
        sound->SFXPlayerPreb = Engine::ObjectTemplate::Of(preb);
        sound->AmbPlayerPreb = Engine::ObjectTemplate::Of(preb);
        // The pool test relies on these lengths: SFX_SELECT plays the 0.3 s clip and
        // SFX_SONIC_BRAND the 0.5 s one. With two clips in the list, id 2 has nothing to play.
        sound->clips = {Clip("brand", 0.5), Clip("select", 0.3)};
        building.End();
        world->Step();
    }

    float Db(const char* parameter) const {
        // 99 is no level the tests expect, so a parameter that could not be read cannot pass for
        // one.
        float db = 99;
        EXPECT_TRUE(mixer->GetFloat(parameter, db)) << parameter;
        return db;
    }
    // The default "(none)" tells a setting that was never written from one written with some
    // value.
    static std::string Stored() { return Korvane::OfflineData::GetString(SoundSystem::AUDIO_SETTING, "(none)"); }
};

// Starting the service must not write the defaults; the key stays absent until the player changes
// something or the game is paused.
TEST_F(SoundSystemTest, AFirstStartPlaysAtFullLevelAndStoresNothing) {
    Run();
    EXPECT_FLOAT_EQ(Db("MasterVolume"), 0);
    EXPECT_FLOAT_EQ(Db("MusicVolume"), 0);
    EXPECT_FLOAT_EQ(Db("SFXVolume"), 0);
    EXPECT_EQ(Stored(), "(none)");
    EXPECT_EQ(sound->setting, AudioSetting{});
}

TEST_F(SoundSystemTest, EachChangeOfASettingIsStoredAtOnceAndAKilledRunKeepsIt) {
    Run();
    sound->OnMusicVolumeChange(0.5f, true);
    // The whole setting is written, not just the changed member, so the text is compared in full,
    // including the member order.
    EXPECT_EQ(Stored(),
              R"({"sfxVolume":1.0,"musicVolume":0.5,"ambVolume":1.0,"musicEnabled":true,"sfxEnabled":true,"ambEnabled":true})");
    // The three changes go through different entries: a volume call, a switch and the call that
    // takes a sound type. Each has to store by itself, since no pause follows.
    sound->OnEnableSFX(false);
    sound->OnVolumeChanged(SoundType::AMBIENCE, 0.25f);
    // No pause ever came: the process is killed, and the next run starts as the player left it.
    Run();
    EXPECT_FLOAT_EQ(sound->setting.musicVolume, 0.5f);
    EXPECT_FLOAT_EQ(sound->setting.ambVolume, 0.25f);
    EXPECT_FALSE(sound->IsSFXEnable());
    // Levels run in a straight line from -80 dB at volume 0 to 0 dB at volume 1: (0.5 - 1) * 80 =
    // -40. A switched-off type sits at -80 whatever its volume.
    EXPECT_FLOAT_EQ(Db("MusicVolume"), -40);
    EXPECT_FLOAT_EQ(Db("SFXVolume"), -80);
}

// The steps share one run and build on each other, so their order matters. Lowering scales the
// player's volume: background music at full gives 0.75, or -20 dB, and at half 0.375, or -50 dB.
// Loops are lowered to 0.8, or -16 dB. The percent steps work from the stored volume: after an
// unstored half, a quarter gives 0.25 and -60 dB, not 0.125 and -70 dB. A volume of 3.0 is held to
// 1.
TEST_F(SoundSystemTest, LevelsFollowTheSwitchesAndTheTemporaryChangesStoreNothing) {
    struct Step {
        const char* name;
        std::function<void(SoundSystem&)> apply;
        const char* parameter;
        float decibels;
        // Checked after every step, including those for effects and ambience, so a step that wrote
        // the music volume by mistake would show.
        float storedMusicVolume;
    };
    // clang-format off
    const std::vector<Step> steps = {
        {"music off",                  [](SoundSystem& s) { s.OnEnableMusic(false); },                 "MusicVolume", -80, 1},
        {"volume set while off",       [](SoundSystem& s) { s.OnMusicVolumeChange(0.5f, true); },      "MusicVolume", -80, 0.5f},
        {"music on again",             [](SoundSystem& s) { s.OnEnableMusic(true); },                  "MusicVolume", -40, 0.5f},
        {"back to full",               [](SoundSystem& s) { s.OnVolumeChanged(SoundType::MUSIC, 1); }, "MusicVolume", 0, 1},
        {"loops lowered",              [](SoundSystem& s) { s.ReduceLoopTypeVolume(); },               "MusicVolume", -16, 1},
        {"loops resumed",              [](SoundSystem& s) { s.ResumeLoopTypeVolume(); },               "MusicVolume", 0, 1},
        {"background music lowered",   [](SoundSystem& s) { s.LowerBGMVolume(); },                     "MusicVolume", -20, 1},
        {"background music resumed",   [](SoundSystem& s) { s.ResumeBGMVolume(); },                    "MusicVolume", 0, 1},
        {"lowered at half volume",     [](SoundSystem& s) { s.OnMusicVolumeChange(0.5f, true); s.LowerBGMVolume(); }, "MusicVolume", -50, 0.5f},
        {"resumed to the player's own",[](SoundSystem& s) { s.ResumeBGMVolume(); },                    "MusicVolume", -40, 0.5f},
        {"off stays off when resumed", [](SoundSystem& s) { s.OnEnableMusic(false); s.ResumeBGMVolume(); s.LowerBGMVolume(); }, "MusicVolume", -80, 0.5f},
        {"on again at full",           [](SoundSystem& s) { s.OnEnableMusic(true); s.OnVolumeChanged(SoundType::MUSIC, 1); }, "MusicVolume", 0, 1},
        {"half of it, not stored",     [](SoundSystem& s) { s.OnVolumeChangeByPercent(SoundType::MUSIC, 0.5f, false); }, "MusicVolume", -40, 1},
        {"a quarter, stored",          [](SoundSystem& s) { s.OnVolumeChangeByPercent(SoundType::MUSIC, 0.25f, true); }, "MusicVolume", -60, 0.25f},
        {"effects through the switch", [](SoundSystem& s) { s.OnSoundStatusChanged(SoundType::SFX, false); }, "SFXVolume", -80, 0.25f},
        {"ambience through the switch",[](SoundSystem& s) { s.OnSoundStatusChanged(SoundType::AMBIENCE, false); }, "AmbienceVolume", -80, 0.25f},
        {"a volume past the range",    [](SoundSystem& s) { s.OnMusicVolumeChange(3.0f, true); },      "MusicVolume", 0, 1},
    };
    // clang-format on
    Run();
    for (const auto& step : steps) {
        step.apply(*sound);
        EXPECT_FLOAT_EQ(Db(step.parameter), step.decibels) << step.name;
        AudioSetting stored;
        // This can be read from the first step on because switching the music off already stores
        // the setting; before that, Stored would give "(none)".
        ASSERT_TRUE(AudioSetting::FromJson(Stored(), stored)) << step.name << ": " << Stored();
        EXPECT_FLOAT_EQ(stored.musicVolume, step.storedMusicVolume) << step.name;
    }
}

TEST_F(SoundSystemTest, APauseStoresTheSettingsTooAndUnreadableOnesPlayTheDefaultsUntilAChange) {
    // Written before Run, which closes the store and opens it afresh, so the service meets the bad
    // text as a new process would.
    Korvane::OfflineData::SetString(SoundSystem::AUDIO_SETTING, "{not json");
    Run();
    // The unreadable text is left in place at the start, and the service plays the defaults; it is
    // the pause below that replaces it.
    EXPECT_EQ(sound->setting, AudioSetting{});
    EXPECT_TRUE(log.Contains("[SoundSystem]The stored audio settings cannot be read")) << log.Dump();
    Engine::Application::ReportPause(true);
    Engine::Application::ReportPause(false);
    EXPECT_NE(Stored(), "{not json") << "a pause stores the settings in use";
    AudioSetting stored;
    EXPECT_TRUE(AudioSetting::FromJson(Stored(), stored));
    // Members of another type are refused; missing ones keep their defaults.
    EXPECT_FALSE(AudioSetting::FromJson(R"({"musicVolume": "loud"})", stored));
    // An unknown member such as extra is passed over and does not make the text unreadable.
    ASSERT_TRUE(AudioSetting::FromJson(R"({"sfxEnabled": false, "extra": 1})", stored));
    EXPECT_FALSE(stored.sfxEnabled);
    EXPECT_FLOAT_EQ(stored.musicVolume, 1);
}

TEST_F(SoundSystemTest, PooledPlayersAreReusedOnceFreeAndUnknownIdsPlayNothing) {
    Run();
    // Each call finds the earlier players still busy, so the pool grows to three.
    AudioSource* a = sound->PlaySFX(SoundIDs::SFX_SELECT);
    AudioSource* b = sound->PlaySFX(SoundIDs::SFX_SELECT);
    AudioSource* c = sound->PlaySFX(SoundIDs::SFX_SONIC_BRAND);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(sound->sfxPool.size(), 3u);
    world->StepSeconds(0.4);  // the two short ones have played out
    // After 0.4 s both 0.3 s clips are over while the 0.5 s one still plays. Of the two free
    // players the first made is taken, and the pool stays at three.
    EXPECT_EQ(sound->PlaySFX(SoundIDs::SFX_SONIC_BRAND), a);
    EXPECT_EQ(sound->sfxPool.size(), 3u);
    // Pooled players hang under the service's own object in the scene tree.
    EXPECT_EQ(&a->transform().parent()->gameObject(), &sound->gameObject());
    // An id without a clip gives a null result, so callers must check what they get back.
    EXPECT_EQ(sound->PlaySFX(SoundIDs::EMPTY), nullptr);
    EXPECT_EQ(sound->PlaySFX(static_cast<SoundIDs>(2)), nullptr);
    // With the template emptied, the call has nothing to copy: it returns null and logs the issue
    // instead of failing.
    sound->SFX3DPlayerPreb = {};
    EXPECT_EQ(sound->PlaySFX3D(SoundIDs::SFX_SELECT, {1, 2, 0}), nullptr);
    EXPECT_TRUE(log.Contains("[SoundSystem]SFX3DPlayerPreb had issue")) << log.Dump();
}

TEST_F(SoundSystemTest, ASecondCrossFadeTurnsThePlayerFadingInIntoTheOneFadingOut) {
    Run();
    AudioSourceCrossFader& fader = *sound->MusicCrossFader;
    AudioSource* first = sound->PlayMusicClip(Clip("village", 5));
    ASSERT_TRUE(first);
    world->StepSeconds(0.5);
    // Halfway through a one-second fade in. The tolerance leaves room for the volume moving in
    // steps from frame to frame.
    EXPECT_NEAR(first->volume(), 0.5f, 0.11f);
    // Started while the first fade is still running, so the player at about 0.5 has to turn round
    // from there; a jump to full volume first would leave it near 0.5 at the next check.
    AudioSource* second = fader.CrossFade(Clip("orchard", 5), 1, 1);
    EXPECT_NE(second, first);
    world->StepSeconds(0.5);
    EXPECT_LT(first->volume(), 0.45f) << "the player that was fading in now fades out, from where it was";
    EXPECT_GT(second->volume(), 0.35f);
    // Now 1.2 s into the second fade, past its one-second length: the outgoing player has stopped
    // and the incoming one is at full.
    world->StepSeconds(0.7);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_FLOAT_EQ(second->volume(), 1);
    // The same place's music again keeps playing where it is.
    const float at = second->time();
    // Asking for the clip already playing returns the same player and leaves its position alone,
    // so the piece does not start over.
    EXPECT_EQ(sound->PlayMusicClip(second->clip()), second);
    EXPECT_FLOAT_EQ(second->time(), at);
}

TEST_F(SoundSystemTest, AFullScreenAdHoldsTheMusicAndAmbienceWhereTheyWereAndKeepsTheSettings) {
    Run();
    sound->OnMusicVolumeChange(0.5f, true);
    AudioSource* music = sound->PlayMusicClip(Clip("village", 20));
    // The clip lasts only 0.5 s, so it has to loop to be there still when the ad comes 1.5 s
    // later.
    AudioSource* wind = sound->PlayAmbience(SoundIDs::SFX_SONIC_BRAND, true);
    ASSERT_TRUE(music && wind);
    world->StepSeconds(1.5);
    // Position and settings are noted just before the ad, to show later that the first stood still
    // and the second took the change.
    const float heard = music->time();
    const std::string settings = Stored();

    sound->OnFullScreenAd(true);
    EXPECT_TRUE(music->isPaused());
    EXPECT_TRUE(wind->isPaused());
    EXPECT_FLOAT_EQ(Db("MusicVolume"), -80);
    EXPECT_FLOAT_EQ(Db("AmbienceVolume"), -80);
    EXPECT_FLOAT_EQ(Db("SFXVolume"), 0) << "effects are not the ad's to hold";
    sound->OnFullScreenAd(true);  // said twice: still one hold
    // What the game does meanwhile stays silent until the ad is gone.
    sound->ResumeBGMVolume();
    // The new volume goes into the setting at once, but the mixer stays at -80 until the hold
    // ends.
    sound->OnMusicVolumeChange(0.75f, true);
    EXPECT_FLOAT_EQ(Db("MusicVolume"), -80);
    world->StepSeconds(2);
    EXPECT_FLOAT_EQ(music->time(), heard) << "paused, not playing on unheard";

    // One call ends the hold although it was announced twice, so holds are not counted. The music
    // returns at (0.75 - 1) * 80 = -20 dB.
    sound->OnFullScreenAd(false);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(wind->isPlaying());
    EXPECT_FLOAT_EQ(Db("MusicVolume"), -20) << "at the volume chosen during the ad";
    EXPECT_FLOAT_EQ(Db("AmbienceVolume"), 0);
    EXPECT_FLOAT_EQ(sound->setting.musicVolume, 0.75f);
    EXPECT_NE(Stored(), settings) << "a change during the ad is stored as any other";

    // Music the player switched off stays off after an ad.
    sound->OnEnableMusic(false);
    // The end of an ad restores what the switches allow, not simply what was held, so the music
    // stays at -80.
    sound->OnFullScreenAd(true);
    sound->OnFullScreenAd(false);
    EXPECT_FLOAT_EQ(Db("MusicVolume"), -80);
    EXPECT_FALSE(sound->CoveredByAd());
}

TEST_F(SoundSystemTest, TheGamesAudioSwitchesAreTheStoredSettings) {
    // Reads the world member at the time of the call, so after a second Run it builds the manager
    // in the new world.
    auto addManager = [&] {
        TestSupport::Construction building(*world);
        auto* g = Engine::GameObject::Create("Audio");
        auto* manager = g->AddComponent<AudioManager>();
        // The loop goes over the addresses of the four fields, so each one gets a source of its
        // own.
        for (auto* field : {&manager->musicAudioSource, &manager->secondaryMusicAudioSource, &manager->sfxAudioSource,
                            &manager->sfxSecondaryAS}) {
            auto* s = g->AddComponent<AudioSource>();
            s->SetPlayOnAwake(false);
            *field = s;
        }
        building.End();
        world->Step();
        return manager;
    };
    Run();
    AudioManager* manager = addManager();
    EXPECT_TRUE(manager->MusicOn());
    manager->SetMusicOn(false);
    // The manager's switch reaches the service's setting and the mixer, which is how it survives
    // the restart below.
    EXPECT_FALSE(sound->IsMusicEnable());
    EXPECT_FLOAT_EQ(Db("MusicVolume"), -80);
    Run();  // killed and started again
    // The earlier manager went with its world, so the pointer has to be replaced before it is used
    // again.
    manager = addManager();
    EXPECT_FALSE(manager->MusicOn()) << "music switched off stays off";
    EXPECT_TRUE(manager->SFXOn());
    // The fresh manager also mutes its own source from the stored setting, without a new call to
    // SetMusicOn.
    EXPECT_TRUE(manager->musicAudioSource->mute());
}

}  // namespace
