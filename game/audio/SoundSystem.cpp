/*
 * Plays effects, ambience and music, and keeps the player's audio settings. Switch and volume
 * changes go through SetParameter, which remembers the level and sends it to the mixer; lasting
 * ones also reach the store through Changed. Music runs through AudioSourceCrossFader, which
 * alternates between two players, while effects and ambience take idle players from pools that
 * grow on demand. A full-screen ad silences and pauses music and ambience but keeps their levels
 * for afterwards. Awake must claim the singleton first: an instance that cannot skips Start, the
 * ad handling and the clean-up.
 */
#include "game/audio/SoundSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/scene/Registry.h"
#include "game/korvane/Korvane.h"
#include "game/util/GameRandom.h"

namespace Audio {

using Engine::AudioSource;

// The keys must match those read in FromJson. SaveSetting also compares this text with the stored
// one to detect a change.
Engine::Json AudioSetting::ToJson() const {
    Engine::Json j = Engine::Json::object();
    j["sfxVolume"] = sfxVolume;
    j["musicVolume"] = musicVolume;
    j["ambVolume"] = ambVolume;
    j["musicEnabled"] = musicEnabled;
    j["sfxEnabled"] = sfxEnabled;
    j["ambEnabled"] = ambEnabled;
    return j;
}

// All or nothing: out is written only when the whole text is acceptable. A missing key keeps its
// default, so settings stored before a key existed still load, while a key of the wrong type
// rejects everything. A musicVolume of 1.7 is clamped to 1, but "musicVolume": "loud" returns
// false.
bool AudioSetting::FromJson(const std::string& text, AudioSetting& out) {
    // The last argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    Engine::Json j = Engine::Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    AudioSetting s;
    auto volume = [&](const char* name, float& field) {
        if (!j.contains(name)) return true;
        if (!j[name].is_number()) return false;
        const float v = j[name].get<float>();
        field = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
        return true;
    };
    auto flag = [&](const char* name, bool& field) {
        if (!j.contains(name)) return true;
        if (!j[name].is_boolean()) return false;
        field = j[name].get<bool>();
        return true;
    };
    if (!volume("sfxVolume", s.sfxVolume) || !volume("musicVolume", s.musicVolume) ||
        !volume("ambVolume", s.ambVolume) || !flag("musicEnabled", s.musicEnabled) ||
        !flag("sfxEnabled", s.sfxEnabled) || !flag("ambEnabled", s.ambEnabled)) {
        return false;
    }
    out = s;
    return true;
}

// Maps a level of 0 to 1 linearly onto a span of 80 starting at MIN_MIXER_VALUE, so 0.5 gives
// MIN_MIXER_VALUE + 40. A level that is not finite counts as 0.
float processMixerValue(float v) {
    if (!std::isfinite(v)) v = 0;
    return std::clamp(v, 0.0f, 1.0f) * 80.0f + MIN_MIXER_VALUE;
}

// ---- cross-fader

AudioSource* AudioSourceCrossFader::Current() const {
    if (sources.size() != 2) return nullptr;
    // The index is a registered field, so a value outside 0 and 1 is clamped before it is used.
    return sources[static_cast<size_t>(std::clamp(curSourceId, 0, 1))].Get();
}

Engine::Routine AudioSourceCrossFader::Fade(Engine::Ref<AudioSource> source, float to, float duration, bool stopAtEnd) {
    const float start = Engine::Time::time();
    const float from = source ? source->volume() : 0.0f;
    for (;;) {
        AudioSource* s = source.Get();
        if (!s) co_return;
        const float elapsed = Engine::Time::time() - start;
        // With a duration of 0 this holds in the first step, so the division below is not reached.
        if (elapsed >= duration) {
            s->SetVolume(to);
            if (stopAtEnd) {
                s->Stop();
                fadingOut_ = false;
            } else {
                fadingIn_ = false;
            }
            co_return;
        }
        s->SetVolume(std::clamp(from + (to - from) * (elapsed / duration), 0.0f, 1.0f));
        co_await Engine::NextFrame();
    }
}

// Starts the clip on the idle player and swaps the roles. With curSourceId 0, player 1 gets the
// clip and rises to the given volume, player 0 falls to 0 and stops, and curSourceId becomes 1. If
// nothing was playing there is only the fade-in. Returns the player of the new clip, or null when
// the two players are not both set.
AudioSource* AudioSourceCrossFader::CrossFade(std::shared_ptr<Engine::AudioClip> clip, float volume, float fadingTime) {
    if (sources.size() != 2 || !sources[0] || !sources[1]) {
        Engine::Log::Error("AudioSourceCrossFader on '" + gameObject().name + "' needs its two players in \"sources\".");
        return nullptr;
    }
    curSourceId = std::clamp(curSourceId, 0, 1);
    AudioSource* cur = sources[static_cast<size_t>(curSourceId)].Get();
    AudioSource* next = sources[static_cast<size_t>(1 - curSourceId)].Get();
    next->SetClip(std::move(clip));
    next->Play();
    next->SetVolume(0);
    // Earlier fades must end before new ones begin. The player taken for the new clip may still be
    // fading out, and that fade would pull its volume down and stop it.
    if (fadingOut_) StopRoutine(fadeOut_);
    if (fadingIn_) StopRoutine(fadeIn_);
    fadingOut_ = fadingIn_ = false;
    if (cur->isPlaying()) {
        // Raised before the routine starts, so a fade that finishes at once clears the flag
        // instead of having it set afterwards.
        fadingOut_ = true;
        fadeOut_ = StartRoutine(Fade(Engine::Ref<AudioSource>(cur), 0, fadingTime, true));
    }
    fadingIn_ = true;
    fadeIn_ = StartRoutine(Fade(Engine::Ref<AudioSource>(next), volume, fadingTime, false));
    curSourceId = 1 - curSourceId;
    return next;
}

void AudioSourceCrossFader::Stop(float fadingTime) {
    if (fadingOut_) StopRoutine(fadeOut_);
    if (fadingIn_) StopRoutine(fadeIn_);
    fadingOut_ = fadingIn_ = false;
    if (AudioSource* cur = Current(); cur && cur->isPlaying()) {
        fadingOut_ = true;
        fadeOut_ = StartRoutine(Fade(Engine::Ref<AudioSource>(cur), 0, fadingTime, true));
    }
    // After the swap Current() no longer names the player being faded out, so PlayMusicClip does
    // not take it for the music in force.
    curSourceId = 1 - std::clamp(curSourceId, 0, 1);
}

// ---- sound system

void SoundSystem::Awake() {
    if (!ClaimSingleton()) return;
    claimed_ = true;
    isDestroy = false;
    // Holds the text last read from or written to the store, for SaveSetting to compare against.
    stored_ = Korvane::OfflineData::GetString(AUDIO_SETTING, "");
    if (!stored_.empty() && !AudioSetting::FromJson(stored_, setting)) {
        // Kept as it is until the player changes a setting: a fault in the store loses nothing.
        Korvane::Logger::Error("The stored audio settings cannot be read; the defaults play until one is changed: " + stored_,
                               "[SoundSystem]");
        setting = AudioSetting{};
    }
    Engine::Application::OnPause().Add(this, &SoundSystem::OnApplicationPause);
}

void SoundSystem::Start() {
    if (!claimed_) return;
    // Applies what was stored; nothing is written until a setting changes.
    starting_ = true;
    CheckMasterVolume();
    OnEnableMusic(setting.musicEnabled);
    OnEnableSFX(setting.sfxEnabled);
    starting_ = false;
}

void SoundSystem::OnDestroy() {
    if (!claimed_) return;
    Engine::Application::OnPause().Remove(this, &SoundSystem::OnApplicationPause);
    isDestroy = true;
}

// The settings are saved on the way out, as a paused application may be ended without further
// notice. On return the master level is checked again, because other audio may have started or
// stopped meanwhile.
void SoundSystem::OnApplicationPause(bool paused) {
    if (paused) {
        SaveSetting();
    } else {
        CheckMasterVolume();
    }
}

void SoundSystem::SaveSetting() {
    const std::string text = setting.ToJson().dump();
    if (text == stored_) return;
    Korvane::OfflineData::SetString(AUDIO_SETTING, text);
    stored_ = text;
}

void SoundSystem::Changed() {
    if (!starting_) SaveSetting();
}

// The wanted level is remembered before an ad can override it. If music is set to 0.5 during an
// ad, 0.5 is remembered while the mixer gets silence, and OnFullScreenAd sends the 0.5 when the ad
// is gone.
void SoundSystem::SetParameter(const char* parameter, float value) {
    levels_[parameter] = value;
    // Kept for when the ad has gone; a setting changed meanwhile is not lost.
    if (coveredByAd_ && IsLoopChannel(parameter)) value = 0;
    if (Mixer) Mixer->SetFloat(parameter, processMixerValue(value));
}

// These are the channels an ad silences; the effects and master levels pass through unchanged.
bool SoundSystem::IsLoopChannel(const std::string& parameter) {
    return parameter == "MusicVolume" || parameter == "AmbienceVolume";
}

void SoundSystem::OnFullScreenAd(bool covering) {
    if (!claimed_ || covering == coveredByAd_) return;
    // Must be set before the levels are sent again, since SetParameter reads it to choose between
    // silence and the remembered level.
    coveredByAd_ = covering;
    // Silence at the mixer also holds what starts while the ad shows (a cross-fade, a loop).
    for (const char* parameter : {"MusicVolume", "AmbienceVolume"}) {
        auto it = levels_.find(parameter);
        // A channel whose level was never set counts as full.
        SetParameter(parameter, it == levels_.end() ? 1.0f : it->second);
    }
    if (covering) {
        std::vector<AudioSource*> players;
        if (auto* fader = MusicCrossFader.Get())
            for (const auto& ref : fader->sources) players.push_back(ref.Get());
        for (const auto& ref : ambPool) players.push_back(ref.Get());
        for (AudioSource* s : players)
            if (s && s->isPlaying()) {
                s->Pause();
                // Only players that were playing are noted, so one that was already paused or
                // stopped is not started when the ad ends.
                pausedByAd_.emplace_back(s);
            }
        return;
    }
    // A player that was stopped or given another clip during the ad is no longer paused and is
    // left as it is.
    for (const auto& ref : pausedByAd_)
        if (AudioSource* s = ref.Get(); s && s->isPaused()) s->UnPause();
    pausedByAd_.clear();
}

// Other audio playing on the device takes the master level to 0, which silences the game without
// touching the player's settings.
void SoundSystem::CheckMasterVolume() { OnMasterVolumeChange(Korvane::KorvaneSDK::IsOtherAudioSourcesPlaying() ? 0.0f : 1.0f); }
void SoundSystem::OnMasterVolumeChange(float value) { SetParameter("MasterVolume", value); }

// Switching off sends 0 but keeps musicVolume, so a player's 0.6 is back when music is switched on
// again. The effects and ambience switches work the same way.
void SoundSystem::OnEnableMusic(bool enable) {
    setting.musicEnabled = enable;
    SetParameter("MusicVolume", enable ? setting.musicVolume : 0.0f);
    Changed();
}

void SoundSystem::OnEnableSFX(bool enable) {
    setting.sfxEnabled = enable;
    SetParameter("SFXVolume", enable ? setting.sfxVolume : 0.0f);
    Changed();
}

void SoundSystem::OnEnableAmb(bool enable) {
    setting.ambEnabled = enable;
    SetParameter("AmbienceVolume", enable ? setting.ambVolume : 0.0f);
    Changed();
}

// Any type other than music and ambience is treated as an effect, here and in the other functions
// that take a type.
void SoundSystem::OnSoundStatusChanged(SoundType type, bool enable) {
    if (type == SoundType::MUSIC) {
        OnEnableMusic(enable);
    } else if (type == SoundType::AMBIENCE) {
        OnEnableAmb(enable);
    } else {
        OnEnableSFX(enable);
    }
}

namespace {
// Limits a requested level to 0 to 1; one that is not finite becomes silence.
float Volume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

// With settingChange false the level goes to the mixer only, and the stored volume stays available
// for going back to. While music is switched off a new volume is still recorded but not heard. The
// effects and ambience versions follow the same rules.
void SoundSystem::OnMusicVolumeChange(float value, bool settingChange) {
    value = Volume(value);
    if (settingChange) setting.musicVolume = value;
    if (setting.musicEnabled) SetParameter("MusicVolume", value);
    if (settingChange) Changed();
}

void SoundSystem::OnSFXVolumeChange(float value, bool settingChange) {
    value = Volume(value);
    if (settingChange) setting.sfxVolume = value;
    if (setting.sfxEnabled) SetParameter("SFXVolume", value);
    if (settingChange) Changed();
}

void SoundSystem::OnAmbVolumeChange(float value, bool settingChange) {
    value = Volume(value);
    if (settingChange) setting.ambVolume = value;
    if (setting.ambEnabled) SetParameter("AmbienceVolume", value);
    if (settingChange) Changed();
}

float SoundSystem::ChannelVolume(SoundType type) const {
    switch (type) {
        case SoundType::MUSIC: return setting.musicVolume;
        case SoundType::AMBIENCE: return setting.ambVolume;
        default: return setting.sfxVolume;
    }
}

bool SoundSystem::ChannelEnabled(SoundType type) const {
    switch (type) {
        case SoundType::MUSIC: return setting.musicEnabled;
        case SoundType::AMBIENCE: return setting.ambEnabled;
        default: return setting.sfxEnabled;
    }
}

void SoundSystem::OnChannelVolumeChange(SoundType type, float value, bool settingChange) {
    if (type == SoundType::MUSIC) {
        OnMusicVolumeChange(value, settingChange);
    } else if (type == SoundType::AMBIENCE) {
        OnAmbVolumeChange(value, settingChange);
    } else {
        OnSFXVolumeChange(value, settingChange);
    }
}

void SoundSystem::OnVolumeChanged(SoundType type, float volume) { OnChannelVolumeChange(type, volume, true); }

// The percent is a factor: 0.5 on a stored 0.8 gives 0.4. When the result is also made the
// setting, a second call starts from 0.4 and gives 0.2; otherwise each call starts from 0.8 again.
void SoundSystem::OnVolumeChangeByPercent(SoundType type, float percent, bool forceSettingChange) {
    OnChannelVolumeChange(type, ChannelVolume(type) * percent, forceSettingChange);
}

// Works from the stored volumes and leaves them alone, so repeated calls do not add up: a stored
// 0.5 gives 0.4 each time, and ResumeLoopTypeVolume returns to 0.5.
void SoundSystem::ReduceLoopTypeVolume() {
    OnAmbVolumeChange(setting.ambVolume * 0.8f, false);
    OnMusicVolumeChange(setting.musicVolume * 0.8f, false);
}

void SoundSystem::ResumeLoopTypeVolume() {
    OnAmbVolumeChange(setting.ambVolume, false);
    OnMusicVolumeChange(setting.musicVolume, false);
}

// Both leave switched-off music silent, and the resume goes back to the player's own volume:
// raising the level to full whatever the settings would turn off music the player turned off.
void SoundSystem::LowerBGMVolume() {
    // A stored 0.8 plays at 0.6 until it is resumed.
    if (setting.musicEnabled) SetParameter("MusicVolume", 0.75f * setting.musicVolume);
}
void SoundSystem::ResumeBGMVolume() { OnMusicVolumeChange(setting.musicVolume, false); }

// Returns an idle player of the pool, or adds a copy of the template when all are busy, so the
// pool grows to the largest number of sounds played at once. Returns null, with an error logged,
// when the template is not set or carries no AudioSource.
AudioSource* SoundSystem::FromPool(std::vector<Engine::Ref<AudioSource>>& pool, const Engine::ObjectTemplate& preb,
                                   const char* name) {
    // Players destroyed elsewhere are dropped first; the loop below relies on it, as it uses each
    // entry without a null check.
    std::erase_if(pool, [](const Engine::Ref<AudioSource>& s) { return !s; });
    for (const auto& ref : pool) {
        AudioSource* s = ref.Get();
        if (!s->isPlaying()) {
            // An idle player may have been attached to another object by its last user, so it is
            // brought back under this one before reuse.
            ReturnAudioSource(s->transform());
            return s;
        }
    }
    Engine::GameObject* copy = preb ? Engine::Instantiate(preb, &transform()) : nullptr;
    if (copy) copy->SetActive(true);  // a template kept in a scene is an inactive object
    AudioSource* s = copy ? copy->GetComponent<AudioSource>() : nullptr;
    if (!s) {
        Korvane::Logger::Error(std::string(name) + " had issue", "[SoundSystem]");
        return nullptr;
    }
    pool.emplace_back(s);
    return s;
}

AudioSource* SoundSystem::GetSFXAudioSource() { return FromPool(sfxPool, SFXPlayerPreb, "SFXPlayerPreb"); }
AudioSource* SoundSystem::GetSFX3DAudioSource() { return FromPool(sfx3DPool, SFX3DPlayerPreb, "SFX3DPlayerPreb"); }
AudioSource* SoundSystem::GetAmbAudioSource() { return FromPool(ambPool, AmbPlayerPreb, "AmbPlayerPreb"); }

void SoundSystem::ReturnAudioSource(Engine::Transform& player) {
    if (player.parent() == &transform()) return;
    player.SetParent(&transform(), false);
}

// The id is an index into clips, and one outside the list returns null without a log entry. Music
// is cross-faded at full player volume, leaving its loudness to the mixer level; other types take
// a pooled player.
AudioSource* SoundSystem::Play(SoundType type, SoundIDs soundID, bool loop) {
    const int id = static_cast<int>(soundID);
    if (id < 0 || id >= static_cast<int>(clips.size())) return nullptr;
    const auto& clip = clips[static_cast<size_t>(id)];
    if (type == SoundType::MUSIC) {
        AudioSource* s = MusicCrossFader ? MusicCrossFader->CrossFade(clip, 1, MUSIC_FADE_TIME) : nullptr;
        if (s) s->SetLoop(loop);
        return s;
    }
    AudioSource* s = type == SoundType::AMBIENCE ? GetAmbAudioSource() : GetSFXAudioSource();
    if (!s) return nullptr;
    // Set on every play, because a reused player still carries the loop flag of its previous
    // sound.
    s->SetLoop(loop);
    s->SetClip(clip);
    s->Play();
    return s;
}

// Both ends are included and may come in either order: 5 and 3 become 3 and 5, the draw from 3
// values gives 0 to 2, and the id is 3, 4 or 5.
AudioSource* SoundSystem::PlayRandomSFX(int from, int to) {
    if (to < from) std::swap(from, to);
    const int id = from + static_cast<int>(Utility::GameRandom::Index(static_cast<size_t>(to - from + 1)));
    return PlaySFX(static_cast<SoundIDs>(id));
}

AudioSource* SoundSystem::PlaySFX3D(SoundIDs soundID, Engine::Vec3 position) {
    const int id = static_cast<int>(soundID);
    if (id < 0 || id >= static_cast<int>(clips.size())) return nullptr;
    AudioSource* s = GetSFX3DAudioSource();
    if (!s) return nullptr;
    // Placed before it plays, so the sound does not start at the position of the player's previous
    // use.
    s->transform().SetPosition(position);
    s->SetLoop(false);
    s->SetClip(clips[static_cast<size_t>(id)]);
    s->Play();
    return s;
}

AudioSource* SoundSystem::PlayMusicClip(std::shared_ptr<Engine::AudioClip> clip, float volume) {
    if (!clip || !MusicCrossFader) return nullptr;
    AudioSource* cur = MusicCrossFader->Current();
    // The same clip already playing goes on without a restart, so neighbouring places can share
    // their music. The volume argument has no effect in that case.
    if (cur && cur->isPlaying() && cur->clip() == clip) return cur;
    AudioSource* s = MusicCrossFader->CrossFade(std::move(clip), volume, MUSIC_FADE_TIME);
    if (s) s->SetLoop(true);
    return s;
}

}  // namespace Audio

INKSTORY_COMPONENT(Audio::AudioSourceCrossFader, "AudioSourceCrossFader") {
    using Audio::AudioSourceCrossFader;
    type.Field("sources", &AudioSourceCrossFader::sources).Field("curSourceId", &AudioSourceCrossFader::curSourceId);
}

INKSTORY_COMPONENT(Audio::SoundSystem, "SoundSystem") {
    using Audio::SoundSystem;
    // The settings and the pools are not registered: the first come from the store in Awake, and
    // the second fill as sounds are played.
    type.Field("MUSIC_FADE_TIME", &SoundSystem::MUSIC_FADE_TIME)
        .Field("Mixer", &SoundSystem::Mixer)
        .Field("MusicCrossFader", &SoundSystem::MusicCrossFader)
        .Field("SFXPlayerPreb", &SoundSystem::SFXPlayerPreb)
        .Field("SFX3DPlayerPreb", &SoundSystem::SFX3DPlayerPreb)
        .Field("AmbPlayerPreb", &SoundSystem::AmbPlayerPreb)
        .Field("clips", &SoundSystem::clips)
        .Operation("OnEnableMusic", &SoundSystem::OnEnableMusic)
        .Operation("OnEnableSFX", &SoundSystem::OnEnableSFX)
        .Operation("OnEnableAmb", &SoundSystem::OnEnableAmb)
        .Operation("ReduceLoopTypeVolume", &SoundSystem::ReduceLoopTypeVolume)
        .Operation("ResumeLoopTypeVolume", &SoundSystem::ResumeLoopTypeVolume)
        .Operation("LowerBGMVolume", &SoundSystem::LowerBGMVolume)
        .Operation("ResumeBGMVolume", &SoundSystem::ResumeBGMVolume)
        .Operation("OnFullScreenAd", &SoundSystem::OnFullScreenAd)
        .Operation("CheckMasterVolume", &SoundSystem::CheckMasterVolume)
        .Operation("SaveSetting", &SoundSystem::SaveSetting);
}
