#pragma once
// The audio of one World: every enabled AudioSource, and the backend that turns them into
// sound. Once a frame, in the frame-end phase (after every update, World.h), the backend moves
// playback on by the frame's real duration.
//
// Backends:
// - SilentAudioBackend (the default): advances positions only, for headless runs and tests.
// - MixingAudioBackend: renders samples with Mix() and hands them to a sink, such as a desktop
//   host queueing them on its audio device from the main thread. Paced by frame time (tests,
//   captures), or by the device: each frame it renders what tops the device's queue up to a
//   fixed lead, so the sound is one unbroken stream whatever the frame times do (rendering by
//   frame time against a device clock either starves the device or drops rendered sound, and
//   both are heard as clicks at buffer edges).
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace Engine {

class AudioSource;
class AudioSystem;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Main thread, once a frame: `seconds` of real time have passed.
    virtual void Advance(AudioSystem& system, double seconds) = 0;
};

class SilentAudioBackend final : public AudioBackend {
public:
    void Advance(AudioSystem& system, double seconds) override;
};

class MixingAudioBackend final : public AudioBackend {
public:
    // Receives interleaved float frames in [-1, 1]; the span is valid during the call only.
    using Sink = std::function<void(std::span<const float> frames)>;
    MixingAudioBackend(int sampleRate, int channels, Sink sink);
    // Paced by the device: `queued` tells how many frames it still holds unplayed.
    using QueuedFrames = std::function<size_t()>;
    MixingAudioBackend(int sampleRate, int channels, Sink sink, QueuedFrames queued, double aheadSeconds);
    void Advance(AudioSystem& system, double seconds) override;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

private:
    int sampleRate_;
    int channels_;
    Sink sink_;
    QueuedFrames queued_;
    size_t aheadFrames_ = 0;
    double carry_ = 0;  // fractions of a frame left over from earlier frames
    std::vector<float> buffer_;
};

class AudioSystem final : public WorldSubsystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem& Of(World& world) { return world.Subsystem<AudioSystem>(); }

    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    // Overwrites `out` with `frames` interleaved frames of every playing source, clamped to
    // [-1, 1], and moves their playback on by as much. Sources that reach their end stop.
    void Mix(float* out, size_t frames, int channels, int sampleRate);
    // Moves every playing source on by `seconds` without rendering.
    void AdvanceSilently(double seconds);

    // Continues a sound cut off while it was heard (`gain` as last mixed) and fades it to
    // silence over TAIL_SECONDS, so the cut makes no click. Only mixing backends hear tails.
    void AddTail(std::shared_ptr<AudioClip> clip, double position, bool loop, float gain);
    static constexpr double TAIL_SECONDS = 0.006;
    size_t TailCount() const { return tails_.size(); }

    size_t PlayingCount() const;
    size_t SourceCount() const { return sources_.size(); }

    void Add(AudioSource& source);
    void Remove(AudioSource& source);

private:
    template <class Run>
    void WithVoices(Run run);

    World& world_;
    int handlerId_ = 0;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Ref<AudioSource>> sources_;
    struct Tail {
        std::shared_ptr<AudioClip> clip;
        double position;
        bool loop;
        float gain;
        double secondsLeft;
    };
    std::vector<Tail> tails_;
};

}  // namespace Engine
