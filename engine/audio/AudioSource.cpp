/*
 * Keeps one source's play state: whether it plays or is paused, its position in clip frames and
 * the gain it was last mixed at. The mixing itself is done by the audio system, to which enabling
 * adds the source and from which disabling removes it. Whatever cuts a sound off first calls
 * LeaveTail, which needs the old clip, position and playing flag, so those may be changed only
 * afterwards.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

namespace Engine {

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

// NaN becomes silence, as std::clamp would let it through.
void AudioSource::SetVolume(float volume) { volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("The AudioSource on '" + gameObject().name +
                     "' cannot play while it is disabled or its object is inactive.");
        return;
    }
    LeaveTail();
    position_ = 0;
    paused_ = false;
    playing_ = clip_ != nullptr;
    renderedGain_ = -1;
}

void AudioSource::LeaveTail() {
    // Nothing audible is cut off when the source is not playing, has not been mixed yet (-1) or
    // was last mixed at 0, so no tail is needed.
    if (!playing_ || !clip_ || renderedGain_ <= 0.0f) return;
    if (auto* system = world().FindSubsystem<AudioSystem>()) system->AddTail(clip_, position_, loop_, renderedGain_);
    renderedGain_ = -1;
}

void AudioSource::Pause() {
    if (!playing_) return;
    LeaveTail();
    playing_ = false;
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    playing_ = clip_ != nullptr;
    renderedGain_ = 0;  // fades in from where it was held
}

void AudioSource::Stop() {
    LeaveTail();
    playing_ = paused_ = false;
    position_ = 0;
}

float AudioSource::time() const {
    return clip_ ? static_cast<float>(position_ / clip_->frequency()) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (!clip_) return;
    // NaN and both infinities go to the start; other values are held within the clip. At 44100 Hz,
    // 1.5 s becomes frame 66150 if the clip is that long.
    double t = std::isfinite(seconds) ? std::clamp<double>(seconds, 0.0, clip_->length()) : 0.0;
    position_ = t * clip_->frequency();
}

float AudioSource::EffectiveGain() const {
    if (mute_) return 0.0f;
    // A volume of 0.5 into a group whose gain is 0.1 gives 0.05; without a group the volume stands
    // alone.
    return volume_ * (output_ ? output_->Gain() : 1.0f);
}

void AudioSource::OnEnable() {
    AudioSystem::Of(world()).Add(*this);
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (auto* system = world().FindSubsystem<AudioSystem>()) system->Remove(*this);
}

void AudioSource::Describe(TypeBuilder<AudioSource>& type) {
    type.Field("clip", &AudioSource::clip_)
        .Field("playOnAwake", &AudioSource::playOnAwake_)
        .Field("loop", &AudioSource::loop_)
        .Field("volume", &AudioSource::volume_)
        .Field("mute", &AudioSource::mute_)
        .Field("outputAudioMixerGroup", &AudioSource::output_)
        .Operation("Play", &AudioSource::Play)
        .Operation("Pause", &AudioSource::Pause)
        .Operation("UnPause", &AudioSource::UnPause)
        .Operation("Stop", &AudioSource::Stop)
        .Operation("SetVolume", &AudioSource::SetVolume)
        .Operation("SetMute", &AudioSource::SetMute)
        .Operation("SetLoop", &AudioSource::SetLoop)
        .Operation("SetTime", &AudioSource::SetTime);
}

}  // namespace Engine
