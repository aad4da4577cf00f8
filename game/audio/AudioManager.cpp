/*
 * Plays music, stings and clicks through four players and keeps the two audio switches in step
 * with the sound service. Random and custom plays end in PlayOn, which replaces whatever its
 * player holds, so sounds sharing a player cut each other off: the correct and wrong stings on
 * one, the win sting, custom effects and button clicks on another. Secondary music ducks the main
 * music, and Update raises it again once the second player has gone quiet.
 */
#include "game/audio/AudioManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Tween.h"
#include "game/audio/SoundSystem.h"
#include "game/util/GameRandom.h"

namespace Audio {

namespace {
constexpr float DUCKED_VOLUME = 0.2f;
constexpr float MUSIC_VOLUME = 0.6f;
constexpr float FADE_SECONDS = 0.5f;
}  // namespace

// The last argument serves only the error text. A missing clip leaves the player's current sound
// untouched.
void AudioManager::PlayOn(const Engine::Ref<Engine::AudioSource>& ref, const Clip& clip, const char* what) {
    Engine::AudioSource* source = ref.Get();
    if (!source) {
        Engine::Log::Error("AudioManager on '" + gameObject().name + "' has no player for " + what + ".");
        return;
    }
    if (!clip) {
        Engine::Log::Error("AudioManager on '" + gameObject().name + "' was asked to play an empty clip for " + what + ".");
        return;
    }
    source->SetClip(clip);  // replaces whatever this player was playing
    source->Play();
}

void AudioManager::PlayRandom(const Engine::Ref<Engine::AudioSource>& source, const std::vector<Clip>& clips,
                              const char* what) {
    if (clips.empty()) {
        Engine::Log::Error("AudioManager on '" + gameObject().name + "' has no clips for " + what + ".");
        return;
    }
    PlayOn(source, clips[Utility::GameRandom::Index(clips.size())], what);
}

void AudioManager::Start() {
    // Both switches are read before either is applied. Without a sound service they keep their
    // default of on, and the players' volumes and mute flags are left alone.
    if (SoundSystem* sound = SoundSystem::Instance()) {
        musicOn_ = sound->IsMusicEnable();
        sfxOn_ = sound->IsSFXEnable();
        SetMusicOn(musicOn_);
        SetSFXOn(sfxOn_);
    }
    if (!musicClips.empty()) PlayMusic();
}

void AudioManager::PlayMusic() { PlayRandom(musicAudioSource, musicClips, "music"); }
void AudioManager::PlayCorrectSFX() { PlayRandom(sfxAudioSource, correctClips, "the correct sting"); }
void AudioManager::PlayWrongSFX() { PlayRandom(sfxAudioSource, wrongClips, "the wrong sting"); }
void AudioManager::PlayWinSFX() { PlayRandom(sfxSecondaryAS, winClips, "the win sting"); }
void AudioManager::PlayCustomSFX(const Clip& customClip) { PlayOn(sfxSecondaryAS, customClip, "a custom effect"); }

void AudioManager::PlayButtonClip(int clipIndex) {
    if (clipIndex < 0 || clipIndex >= static_cast<int>(buttonClips.size())) {
        Engine::Log::Error("AudioManager on '" + gameObject().name + "' has no button clip " + std::to_string(clipIndex) + ".");
        return;
    }
    PlayCustomSFX(buttonClips[static_cast<size_t>(clipIndex)]);
}

// A missing source is ignored. Going from 0.6 to 0.2, the volume passes 0.4 after 0.25 s.
void AudioManager::FadeVolume(Engine::AudioSource* source, float to) {
    if (source) Engine::Tween::Volume(*source, to, FADE_SECONDS).SetEase(Engine::Ease::linear);
}

void AudioManager::PlaySecondaryMusic(const Clip& clip) {
    Engine::AudioSource* second = secondaryMusicAudioSource.Get();
    if (!second) {
        Engine::Log::Error("AudioManager on '" + gameObject().name + "' has no secondary music player.");
        return;
    }
    FadeVolume(musicAudioSource.Get(), DUCKED_VOLUME);
    // Silenced first, so that the new clip rises from 0 to 0.6 while the main music falls to 0.2.
    second->SetVolume(0);
    PlayOn(secondaryMusicAudioSource, clip, "secondary music");
    FadeVolume(second, MUSIC_VOLUME);
    // Set even when the clip was empty and PlayOn only logged: Update then restores the main music
    // as soon as the second player is idle.
    waitingForSecondaryMusic = true;
}

void AudioManager::Update() {
    if (!waitingForSecondaryMusic) return;
    Engine::AudioSource* second = secondaryMusicAudioSource.Get();
    // A second player that no longer exists counts as finished, so the main music does not stay
    // ducked.
    if (second && second->isPlaying()) return;
    waitingForSecondaryMusic = false;
    FadeVolume(musicAudioSource.Get(), MUSIC_VOLUME);
}

void AudioManager::OnSecondaryMusicFinished() { FadeVolume(musicAudioSource.Get(), MUSIC_VOLUME); }

// Music is muted rather than set to volume 0 because the ducking fades own the volume: a fade that
// runs while music is off still ends at the right level.
void AudioManager::SetMusicOn(bool on) {
    musicOn_ = on;
    for (auto* source : {musicAudioSource.Get(), secondaryMusicAudioSource.Get()}) {
        if (source) source->SetMute(!on);
    }
    // Forwarded only on a difference, so applying the service's own value in Start does not report
    // it back as a change.
    if (SoundSystem* sound = SoundSystem::Instance(); sound && sound->IsMusicEnable() != on) sound->OnEnableMusic(on);
}

void AudioManager::SetSFXOn(bool on) {
    sfxOn_ = on;
    for (auto* source : {sfxAudioSource.Get(), sfxSecondaryAS.Get()}) {
        // No fade in this class touches the effect players, so their volume can serve as the
        // switch.
        if (source) source->SetVolume(on ? 1.0f : 0.0f);
    }
    if (SoundSystem* sound = SoundSystem::Instance(); sound && sound->IsSFXEnable() != on) sound->OnEnableSFX(on);
}

}  // namespace Audio

INKSTORY_COMPONENT(Audio::AudioManager, "AudioManager") {
    using Audio::AudioManager;
    type.Field("musicAudioSource", &AudioManager::musicAudioSource)
        .Field("secondaryMusicAudioSource", &AudioManager::secondaryMusicAudioSource)
        .Field("sfxAudioSource", &AudioManager::sfxAudioSource)
        .Field("sfxSecondaryAS", &AudioManager::sfxSecondaryAS)
        .Field("musicClips", &AudioManager::musicClips)
        .Field("correctClips", &AudioManager::correctClips)
        .Field("wrongClips", &AudioManager::wrongClips)
        .Field("winClips", &AudioManager::winClips)
        .Field("buttonClips", &AudioManager::buttonClips)
        .Operation("PlayMusic", &AudioManager::PlayMusic)
        .Operation("PlayCorrectSFX", &AudioManager::PlayCorrectSFX)
        .Operation("PlayWrongSFX", &AudioManager::PlayWrongSFX)
        .Operation("PlayWinSFX", &AudioManager::PlayWinSFX)
        .Operation("PlayButtonClip", &AudioManager::PlayButtonClip)
        .Operation("SetMusicOn", &AudioManager::SetMusicOn)
        .Operation("SetSFXOn", &AudioManager::SetSFXOn)
        .Operation("OnSecondaryMusicFinished", &AudioManager::OnSecondaryMusicFinished);
}
