#pragma once
// The audio of one World: every enabled AudioSource, and the backend that turns them into
// sound. Once a frame, in the frame-end phase (after every update, World.h), the backend moves
// playback on by the frame's real duration.
//
// Backends:
// - SilentAudioBackend (the default): advances positions only, for headless runs and tests.
// - MixingAudioBackend: renders the frame's share of samples with Mix() and hands them to a
//   sink, such as a desktop host queueing them on its audio device from the main thread.
#include <functional>
#include <memory>
#include <span>
#include <vector>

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
    void Advance(AudioSystem& system, double seconds) override;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

private:
    int sampleRate_;
    int channels_;
    Sink sink_;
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
};

}  // namespace Engine
