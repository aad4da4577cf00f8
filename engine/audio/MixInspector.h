#pragma once
// Listens to a rendered mix for what a listener hears as faults: samples at full scale (the
// mix clipped), the peak against the headroom asked for, and jumps: a sample that breaks from
// the wave around it (a cut mid-wave, a gain step, a gap), found as a second difference far
// above the local second differences of the frames on both sides of it.
//
//   MixInspector inspector(48000, 2);
//   backend sink: inspector.Feed(frames);
//   inspector.jumps(), inspector.clippedSamples(), inspector.peak()
//
// Streams: it keeps only a short window per channel, so a whole playthrough can be fed.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace Engine {

class MixInspector {
public:
    struct Jump {
        uint64_t frame;  // from the first frame fed
        int channel;
        float size;      // the step at the jump
        float local;     // the RMS step on the busier side of it
    };

    MixInspector(int sampleRate, int channels);

    void Feed(std::span<const float> interleaved);

    uint64_t frames() const { return frames_; }
    float peak() const { return peak_; }
    // Samples whose magnitude reached CLIP_LEVEL.
    uint64_t clippedSamples() const { return clipped_; }
    // One entry per fault: jumps closer together than the window count once. The list keeps
    // the first MAX_KEPT; jumpCount() counts them all.
    const std::vector<Jump>& jumps() const { return jumps_; }
    uint64_t jumpCount() const { return jumpCount_; }
    // "peak -3.1 dBFS, 0 clipped samples, 2 jumps (first at 12.345 s)".
    std::string Summary() const;

    static constexpr float CLIP_LEVEL = 0.999f;
    // A jump stands at least this many times above the RMS step on each side and above this
    // floor (about -46 dBFS: quieter steps are not heard over a game's sound).
    static constexpr float JUMP_RATIO = 6.0f;
    static constexpr float JUMP_FLOOR = 0.005f;
    static constexpr int WINDOW = 48;  // frames on each side
    static constexpr size_t MAX_KEPT = 64;

private:
    struct Channel {
        float previous = 0;
        std::deque<float> window;  // steps, the middle one under test
        double left = 0, right = 0;  // sums of squares of the steps before and after the middle
        uint64_t lastJump = 0;
        bool jumped = false;
    };
    void Check(Channel& c, int channel, float step);

    int sampleRate_;
    int channels_;
    std::vector<Channel> state_;
    uint64_t frames_ = 0;
    float peak_ = 0;
    uint64_t clipped_ = 0;
    std::vector<Jump> jumps_;
    uint64_t jumpCount_ = 0;
};

}  // namespace Engine
