/*
 * At each frame end the handler registered with the world passes the real frame time to the
 * backend, which calls back into Mix or AdvanceSilently on the same system. Both gather the
 * playing sources through WithVoices, which lets the functions of Mixing.cpp move them and then
 * copies the positions back. Cut-off sounds live apart from the sources as tails: Mix adds them
 * after the voices and clamps the sum last, while AdvanceSilently drops them.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixing.h"

namespace Engine {

void SilentAudioBackend::Advance(AudioSystem& system, double seconds) { system.AdvanceSilently(seconds); }

MixingAudioBackend::MixingAudioBackend(int sampleRate, int channels, Sink sink)
    : sampleRate_(std::max(1, sampleRate)), channels_(std::max(1, channels)), sink_(std::move(sink)) {}

MixingAudioBackend::MixingAudioBackend(int sampleRate, int channels, Sink sink, QueuedFrames queued,
                                       double aheadSeconds)
    : MixingAudioBackend(sampleRate, channels, std::move(sink)) {
    queued_ = std::move(queued);
    aheadFrames_ = static_cast<size_t>(std::max(0.0, aheadSeconds) * sampleRate_);
}

void MixingAudioBackend::Advance(AudioSystem& system, double seconds) {
    size_t frames = 0;
    if (queued_) {
        // Device pacing ignores `seconds`. With a lead of 2400 frames and 1000 waiting, 1400 are
        // rendered; the comparison keeps the unsigned subtraction from wrapping when the queue is
        // already longer.
        const size_t waiting = queued_();
        frames = waiting < aheadFrames_ ? aheadFrames_ - waiting : 0;
    } else {
        // Truncation would lose time each frame, so the fraction is kept: 484.8 frames render 484
        // and carry 0.8, and the next 484.8 make 485.6 and render 485.
        carry_ += std::max(0.0, seconds) * sampleRate_;
        frames = static_cast<size_t>(carry_);
        carry_ -= static_cast<double>(frames);
    }
    buffer_.assign(frames * static_cast<size_t>(channels_), 0.0f);
    system.Mix(buffer_.data(), frames, channels_, sampleRate_);
    if (sink_ && frames > 0) sink_(buffer_);
}

AudioSystem::AudioSystem(World& world) : world_(world), backend_(std::make_unique<SilentAudioBackend>()) {
    handlerId_ = world_.AddPhaseHandler(FramePhase::frameEnd, [this] {
        backend_->Advance(*this, world_.time().unscaledDeltaTime);
    });
}

// The handler captured `this`, so it must not outlive the system.
AudioSystem::~AudioSystem() { world_.RemovePhaseHandler(handlerId_); }

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // Null falls back to silence, so backend_ is never null and the frame-end handler can call it
    // unchecked.
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
}

void AudioSystem::Add(AudioSource& source) {
    for (const auto& s : sources_) {
        // A source listed twice would become two voices and be mixed at double loudness.
        if (s.Get() == &source) return;
    }
    sources_.emplace_back(&source);
}

void AudioSystem::Remove(AudioSource& source) {
    std::erase_if(sources_, [&](const Ref<AudioSource>& s) { return !s || s.Get() == &source; });
}

size_t AudioSystem::PlayingCount() const {
    return static_cast<size_t>(std::count_if(sources_.begin(), sources_.end(),
                                             [](const Ref<AudioSource>& s) { return s && s->isPlaying(); }));
}

// Gathers the playing sources as voices, runs `run` on them and writes the positions back.
void AudioSystem::AddTail(std::shared_ptr<AudioClip> clip, double position, bool loop, float gain) {
    // A source not yet mixed has a rendered gain of -1, so the gain test also turns away sounds
    // nobody has heard.
    if (!clip || gain <= 0.0f || clip->samples() == 0) return;
    tails_.push_back({std::move(clip), position, loop, gain, TAIL_SECONDS});
}

template <class Run>
void AudioSystem::WithVoices(Run run) {
    // The two vectors run in parallel: voice i belongs to source i, which is how the results find
    // their way back.
    std::vector<AudioSource*> playing;
    std::vector<MixVoice> voices;
    for (const auto& ref : sources_) {
        AudioSource* s = ref.Get();
        if (!s || !s->playing_ || !s->clip_) continue;
        playing.push_back(s);
        voices.push_back({s->clip_.get(), s->position_, s->loop_, s->EffectiveGain(), false, s->renderedGain_});
    }
    if (voices.empty()) return;
    run(std::span<MixVoice>(voices));
    for (size_t i = 0; i < playing.size(); ++i) {
        if (voices[i].finished) {
            playing[i]->playing_ = playing[i]->paused_ = false;  // played out: nothing to fade
            playing[i]->position_ = 0;
            playing[i]->renderedGain_ = -1;
        } else {
            playing[i]->position_ = voices[i].position;
        }
    }
}

void AudioSystem::Mix(float* out, size_t frames, int channels, int sampleRate) {
    const size_t count = frames * static_cast<size_t>(std::max(0, channels));
    std::fill(out, out + count, 0.0f);
    WithVoices([&](std::span<MixVoice> voices) { MixVoices(voices, out, frames, channels, sampleRate); });
    for (const auto& ref : sources_) {
        AudioSource* s = ref.Get();
        // This gain becomes the start gain of the next buffer, so the ramp continues where it
        // stopped. Sources that just finished are no longer playing and keep their -1.
        if (s && s->playing_) s->renderedGain_ = s->EffectiveGain();
    }
    // Tails fade linearly from their last gain to silence over TAIL_SECONDS.
    const double frameSeconds = 1.0 / std::max(1, sampleRate);
    for (Tail& t : tails_) {
        // A new tail at 48000 Hz lasts about 288 frames. A 100-frame buffer takes it from its full
        // gain to about 65% of it, and the next buffer goes on from there.
        const auto n = std::min(frames, static_cast<size_t>(std::ceil(t.secondsLeft / frameSeconds)));
        const double after = std::max(0.0, t.secondsLeft - static_cast<double>(n) * frameSeconds);
        MixVoice v{t.clip.get(), t.position, t.loop, static_cast<float>(t.gain * after / TAIL_SECONDS), false,
                   static_cast<float>(t.gain * t.secondsLeft / TAIL_SECONDS)};
        MixVoices(std::span<MixVoice>(&v, 1), out, n, channels, sampleRate);
        t.position = v.position;
        // A one-shot clip that ends before its fade does has nothing left to play, so its tail is
        // dropped at once.
        t.secondsLeft = v.finished ? 0.0 : after;
    }
    std::erase_if(tails_, [](const Tail& t) { return t.secondsLeft <= 0.0; });
    for (size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioSystem::AdvanceSilently(double seconds) {
    tails_.clear();
    WithVoices([&](std::span<MixVoice> voices) { AdvanceVoices(voices, seconds); });
}

}  // namespace Engine
