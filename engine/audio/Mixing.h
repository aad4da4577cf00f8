#pragma once
// The mixing function: renders voices (a clip at a position with a gain) into float frames.
// Knows nothing about components, so hosts, tools and tests can call it directly.
#include <cstddef>
#include <span>

#include "engine/audio/AudioClip.h"

namespace Engine {

struct MixVoice {
    const AudioClip* clip = nullptr;
    double position = 0;  // in clip frames; moved on by the frames rendered
    bool loop = false;
    float gain = 1;       // volume × mixer gain; 0 for a muted source (it still moves on)
    bool finished = false;  // set when a voice that does not loop reaches the clip's end
    // The gain heard at the start of the buffer; the gain moves from it to `gain` across the
    // buffer, so a volume or fader change never steps at a buffer edge. Negative: `gain` from
    // the first frame (a voice that has just started).
    float startGain = -1;
};

// Adds `frames` frames of every voice to `out` (interleaved, `channels` per frame, at
// `sampleRate`), resampling each clip linearly to that rate. A mono clip feeds every channel;
// a clip with more channels than the output feeds channel c from its channel c (the last
// output channel takes the rest averaged when the output is mono). Voices past their end are
// silent; looping voices wrap. Does not clamp: the caller decides how to limit the sum.
void MixVoices(std::span<MixVoice> voices, float* out, size_t frames, int channels, int sampleRate);

// Moves the voices on by `seconds` without rendering (the silent backend).
void AdvanceVoices(std::span<MixVoice> voices, double seconds);

}  // namespace Engine
