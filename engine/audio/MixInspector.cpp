#include "engine/audio/MixInspector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Engine {

MixInspector::MixInspector(int sampleRate, int channels)
    : sampleRate_(std::max(1, sampleRate)), channels_(std::max(1, channels)), state_(static_cast<size_t>(channels_)) {}

void MixInspector::Check(Channel& c, int channel, float step) {
    const size_t full = 2 * WINDOW + 1;
    auto square = [](float v) { return static_cast<double>(v) * v; };
    // window: WINDOW steps on the left, the middle under test, WINDOW steps on the right.
    c.window.push_back(step);
    c.right += square(step);
    const size_t k = c.window.size();
    if (k >= static_cast<size_t>(WINDOW) + 1) c.right -= square(c.window[k - 1 - WINDOW]);  // now the middle
    if (k >= static_cast<size_t>(WINDOW) + 2) c.left += square(c.window[k - 2 - WINDOW]);   // the old middle
    if (k > full) {
        c.left -= square(c.window.front());
        c.window.pop_front();
    }
    if (c.window.size() < full) return;
    const float middle = c.window[WINDOW];
    const auto busier = static_cast<float>(std::sqrt(std::max({0.0, c.left, c.right}) / WINDOW));
    const uint64_t at = frames_ - WINDOW;  // the newest step belongs to the frame being fed
    if (std::fabs(middle) <= std::max(JUMP_FLOOR, JUMP_RATIO * busier)) return;
    if (!c.jumped || at > c.lastJump + WINDOW) {
        bool counted = false;
        // Another channel may have reported the same moment already.
        for (auto it = jumps_.rbegin(); it != jumps_.rend() && !counted; ++it) {
            if (it->frame + WINDOW >= at && it->channel != channel) counted = true;
        }
        if (!counted) {
            ++jumpCount_;
            if (jumps_.size() < MAX_KEPT) jumps_.push_back({at, channel, middle, busier});
        }
    }
    c.jumped = true;
    c.lastJump = at;
}

void MixInspector::Feed(std::span<const float> interleaved) {
    const size_t n = interleaved.size() / static_cast<size_t>(channels_);
    for (size_t f = 0; f < n; ++f) {
        for (int ch = 0; ch < channels_; ++ch) {
            const float x = interleaved[f * static_cast<size_t>(channels_) + static_cast<size_t>(ch)];
            const float magnitude = std::fabs(x);
            peak_ = std::max(peak_, magnitude);
            if (magnitude >= CLIP_LEVEL) ++clipped_;
            Channel& c = state_[static_cast<size_t>(ch)];
            // The mix is silent before its first frame, so a sound that starts loud is a jump too.
            const float step = x - c.previous;
            c.previous = x;
            Check(c, ch, step);
        }
        ++frames_;
    }
}

std::string MixInspector::Summary() const {
    char line[160];
    const double db = peak_ > 0 ? 20.0 * std::log10(peak_) : -200.0;
    std::snprintf(line, sizeof line, "peak %.1f dBFS, %llu clipped samples, %llu jumps", db,
                  static_cast<unsigned long long>(clipped_), static_cast<unsigned long long>(jumpCount_));
    std::string out = line;
    if (!jumps_.empty()) {
        std::snprintf(line, sizeof line, " (first at %.3f s)", static_cast<double>(jumps_.front().frame) / sampleRate_);
        out += line;
    }
    return out;
}

}  // namespace Engine
