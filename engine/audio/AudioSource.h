#pragma once
// An audio player on a scene object. Playback runs on real time, like the sound hardware it
// stands for: the time scale does not slow or stop it, only Pause() does. The playing position
// moves on once a frame, at the frame's end (AudioSystem.h), so a clip started in a frame has
// played one frame's worth when the next frame begins, and isPlaying() turns false in the first
// frame after the clip's whole length has played (never, while it loops).
//
// Disabling the source (or deactivating its object) stops it; enabling it again plays the clip
// from the start when playOnAwake is set, as the first enabling did.
//
// What is heard never jumps: a volume, mute or fader change glides across the next mixed
// buffer, and a sound cut off while it is heard (Stop, Pause, a new clip, Play again) fades out
// over a few milliseconds in the mixer (AudioSystem.h) instead of stopping mid-wave.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace Engine {

template <class T>
class TypeBuilder;
class AudioSystem;

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A different clip stops what is playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to [0, 1]
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool value) { playOnAwake_ = value; }
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return output_; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) { output_ = std::move(group); }

    // Plays the clip from the start. Refused, with a warning, while the source is disabled.
    void Play();
    // Holds the position; isPlaying() is false until UnPause().
    void Pause();
    void UnPause();
    // Ends playback and rewinds.
    void Stop();
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    // The playing position in seconds.
    float time() const;
    void SetTime(float seconds);  // clamped to [0, clip length]

    // What this source adds to the mix now: volume × the output group's gain, or 0 when muted.
    float EffectiveGain() const;

    // Scene-file description (fields and operations); used by the registration.
    static void Describe(TypeBuilder<AudioSource>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;

    std::shared_ptr<AudioClip> clip_;
    std::shared_ptr<AudioMixerGroup> output_;
    float volume_ = 1;
    bool mute_ = false;
    bool loop_ = false;
    bool playOnAwake_ = true;
    bool playing_ = false;
    bool paused_ = false;
    double position_ = 0;  // in clip frames
    // The gain the mixer last rendered this source at; negative until it is first heard after
    // a Play (the clip's own start needs no ramp).
    float renderedGain_ = -1;

    // Hands what is heard now to the mixer to fade out.
    void LeaveTail();
};

}  // namespace Engine
