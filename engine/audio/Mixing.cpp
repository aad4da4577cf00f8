/*
 * Both entry points move voices through their clips and end in Settle, so looping and finishing
 * work alike whether or not sound is rendered. MixVoices also reads interpolated samples with
 * SampleAt and adds them to `out`, which the caller must have filled beforehand.
 */
#include "engine/audio/Mixing.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// Moves a voice to `position`, wrapping or finishing at the clip's end.
void Settle(MixVoice& v, double position) {
    const double frames = static_cast<double>(v.clip->samples());
    if (position < frames) {
        v.position = position;
    } else if (v.loop && frames > 0) {
        v.position = std::fmod(position, frames);
    } else {
        v.position = frames;
        v.finished = true;
    }
}

// The sample of one clip channel at a fractional frame, for a looping or a one-shot voice.
float SampleAt(const AudioClip& clip, size_t channel, double position, bool loop) {
    const size_t frames = clip.samples();
    const size_t channels = static_cast<size_t>(clip.channels());
    const auto& data = clip.data();
    size_t i0 = static_cast<size_t>(position);
    size_t i1 = i0 + 1;
    // After the last frame a loop blends into frame 0, while a one-shot blends into silence: an
    // index equal to `frames` reads as 0 below.
    if (i1 >= frames) i1 = loop ? 0 : frames;
    float a = i0 < frames ? data[i0 * channels + channel] : 0.0f;
    float b = i1 < frames ? data[i1 * channels + channel] : 0.0f;
    float t = static_cast<float>(position - static_cast<double>(i0));
    return a + (b - a) * t;
}

}  // namespace

void MixVoices(std::span<MixVoice> voices, float* out, size_t frames, int channels, int sampleRate) {
    if (channels < 1 || sampleRate < 1) return;
    const size_t outChannels = static_cast<size_t>(channels);
    for (MixVoice& v : voices) {
        if (!v.clip || v.finished) continue;
        // Clip frames per output frame: a 22050 Hz clip played at 44100 Hz moves on by 0.5.
        const double step = static_cast<double>(v.clip->frequency()) / sampleRate;
        const size_t clipFrames = v.clip->samples();
        if (clipFrames == 0) {
            v.finished = true;
            continue;
        }
        const size_t clipChannels = static_cast<size_t>(v.clip->channels());
        const float from = v.startGain < 0.0f ? v.gain : v.startGain;
        const float slope = frames > 0 ? (v.gain - from) / static_cast<float>(frames) : 0.0f;
        if (v.gain > 0.0f || from > 0.0f) {
            double p = v.position;
            for (size_t f = 0; f < frames; ++f) {
                // Using f + 1 makes the last frame reach the target gain: from 0 to 1 over four
                // frames gives 0.25, 0.5, 0.75 and 1.
                const float gain = from + slope * static_cast<float>(f + 1);
                if (p >= static_cast<double>(clipFrames)) {
                    if (!v.loop) break;
                    p = std::fmod(p, static_cast<double>(clipFrames));
                }
                float* frame = out + f * outChannels;
                if (outChannels == 1 && clipChannels > 1) {
                    float sum = 0;
                    for (size_t c = 0; c < clipChannels; ++c) sum += SampleAt(*v.clip, c, p, v.loop);
                    frame[0] += gain * sum / static_cast<float>(clipChannels);
                } else {
                    for (size_t c = 0; c < outChannels; ++c) {
                        // Output channels beyond the clip's repeat its last one: a stereo clip on
                        // four outputs feeds them from 0, 1, 1, 1.
                        frame[c] += gain * SampleAt(*v.clip, std::min(c, clipChannels - 1), p, v.loop);
                    }
                }
                p += step;
            }
        }
        // This runs for muted voices too, and starts from the untouched v.position because the
        // loop above moved only its copy.
        Settle(v, v.position + step * static_cast<double>(frames));
    }
}

void AdvanceVoices(std::span<MixVoice> voices, double seconds) {
    for (MixVoice& v : voices) {
        if (!v.clip || v.finished) continue;
        // Positions count clip frames, so only the clip's own rate matters: 0.5 s at 44100 Hz is
        // 22050 frames.
        Settle(v, v.position + seconds * v.clip->frequency());
    }
}

}  // namespace Engine
