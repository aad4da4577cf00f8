#pragma once
// The app-wide sound service: sounds by id on three mixer channels (music, effects, ambience),
// pools of reusable players, music cross-faded between two players, and the player's audio
// settings, kept in the offline store under "AUDIO_SETTING".
//
// The settings are stored the moment they change (and again when the app is paused), so a
// process that is killed keeps the last volume or switch the player chose.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Json.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/scene/Instantiate.h"
#include "game/korvane/Singletons.h"

namespace Engine {
class AudioClip;
class AudioMixer;
class AudioSource;
class Transform;
}  // namespace Engine

namespace Audio {

enum class SoundType : int { MUSIC = 0, SFX = 1, AMBIENCE = 2 };
enum class SoundIDs : int { EMPTY = -1, SFX_SONIC_BRAND = 0, SFX_SELECT = 1 };

struct AudioSetting {
    float sfxVolume = 1;
    float musicVolume = 1;
    float ambVolume = 1;
    bool musicEnabled = true;
    bool sfxEnabled = true;
    bool ambEnabled = true;

    Engine::Json ToJson() const;
    // Unknown members are ignored and missing ones keep their defaults; false when `text` is
    // not a JSON object of this record (the out value is then left alone).
    static bool FromJson(const std::string& text, AudioSetting& out);
    bool operator==(const AudioSetting&) const = default;
};

// v in [0, 1] to the mixer's decibels, linearly: 1 → 0 dB, 0.5 → -40 dB, 0 → -80 dB.
float processMixerValue(float v);
constexpr float MIN_MIXER_VALUE = -80.0f;

class AudioSourceCrossFader : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::AudioSource>> sources;  // exactly two
    int curSourceId = 1;

    // Starts `clip` on the other player, fades it in to `volume` and the current one out over
    // `fadingTime` seconds of game time; returns the player now current (null when the two
    // players are not set).
    Engine::AudioSource* CrossFade(std::shared_ptr<Engine::AudioClip> clip, float volume, float fadingTime);
    void Stop(float fadingTime);
    Engine::AudioSource* Current() const;

private:
    Engine::Routine Fade(Engine::Ref<Engine::AudioSource> source, float to, float duration, bool stopAtEnd);
    Engine::RoutineHandle fadeOut_, fadeIn_;
    bool fadingOut_ = false, fadingIn_ = false;
};

class SoundSystem : public Korvane::Utilities::SingletonPersistent<SoundSystem> {
public:
    static constexpr const char* AUDIO_SETTING = "AUDIO_SETTING";
    float MUSIC_FADE_TIME = 1;
    std::shared_ptr<Engine::AudioMixer> Mixer;
    Engine::Ref<AudioSourceCrossFader> MusicCrossFader;
    Engine::ObjectTemplate SFXPlayerPreb, SFX3DPlayerPreb, AmbPlayerPreb;
    std::vector<std::shared_ptr<Engine::AudioClip>> clips;
    std::vector<Engine::Ref<Engine::AudioSource>> sfxPool, sfx3DPool, ambPool;
    AudioSetting setting;

    static bool IsDestroy() { return isDestroy; }
    bool IsMusicEnable() const { return setting.musicEnabled; }
    bool IsSFXEnable() const { return setting.sfxEnabled; }
    bool IsAmbEnable() const { return setting.ambEnabled; }
    // The stored volume and switch of a channel.
    float ChannelVolume(SoundType type) const;
    bool ChannelEnabled(SoundType type) const;

    void CheckMasterVolume();
    void OnMasterVolumeChange(float value);
    void OnEnableMusic(bool enable);
    void OnEnableSFX(bool enable);
    void OnEnableAmb(bool enable);
    void OnSoundStatusChanged(SoundType type, bool enable);
    void OnMusicVolumeChange(float value, bool settingChange);
    void OnSFXVolumeChange(float value, bool settingChange);
    void OnAmbVolumeChange(float value, bool settingChange);
    void OnVolumeChanged(SoundType type, float volume);
    void OnVolumeChangeByPercent(SoundType type, float percent, bool forceSettingChange);
    void ReduceLoopTypeVolume();
    void ResumeLoopTypeVolume();
    void LowerBGMVolume();
    void ResumeBGMVolume();
    // While a full-screen ad covers the game its music and ambience wait, paused and silent;
    // once it is gone they go on where they were, at the levels the settings give.
    void OnFullScreenAd(bool covering);
    bool CoveredByAd() const { return coveredByAd_; }

    Engine::AudioSource* Play(SoundType type, SoundIDs soundID, bool loop);
    Engine::AudioSource* PlayBGM(SoundIDs id) { return Play(SoundType::MUSIC, id, true); }
    Engine::AudioSource* PlayAmbience(SoundIDs id, bool loop) { return Play(SoundType::AMBIENCE, id, loop); }
    Engine::AudioSource* PlaySFX(SoundIDs id) { return Play(SoundType::SFX, id, false); }
    Engine::AudioSource* PlaySFXLoop(SoundIDs id) { return Play(SoundType::SFX, id, true); }
    Engine::AudioSource* PlayRandomSFX(int from, int to);
    Engine::AudioSource* PlaySFX3D(SoundIDs soundID, Engine::Vec3 position);
    // A place's own music, cross-faded in; the music already playing is kept when it is the
    // same clip (coming back to a place does not restart its tune).
    Engine::AudioSource* PlayMusicClip(std::shared_ptr<Engine::AudioClip> clip, float volume = 1);
    void ReturnAudioSource(Engine::Transform& player);

    Engine::AudioSource* GetSFXAudioSource();
    Engine::AudioSource* GetSFX3DAudioSource();
    Engine::AudioSource* GetAmbAudioSource();

    // Writes the settings to the offline store now (when they differ from what it holds).
    void SaveSetting();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnApplicationPause(bool paused);
    void SetParameter(const char* parameter, float value);
    void OnChannelVolumeChange(SoundType type, float value, bool settingChange);
    void Changed();
    Engine::AudioSource* FromPool(std::vector<Engine::Ref<Engine::AudioSource>>& pool,
                                  const Engine::ObjectTemplate& preb, const char* name);

    static bool IsLoopChannel(const std::string& parameter);

    static inline bool isDestroy = false;
    bool coveredByAd_ = false;
    std::map<std::string, float> levels_;  // each mixer parameter's level as last asked for
    std::vector<Engine::Ref<Engine::AudioSource>> pausedByAd_;
    std::string stored_;  // the text last read from or written to the store
    bool claimed_ = false;
    bool starting_ = false;
};

}  // namespace Audio
