#pragma once
// Inside SpriteBlit only: the loops over a run of target pixels along one row, in scalar and
// vector forms: the bilinear one for turned and scaled pictures (texels outside the picture
// read as clear) and the source-over of a moved one. Every form computes what BlendTexels and
// BlendOver write out: 7-bit filter weights, rows first, then a source-over with an exact
// division by 255.
#include <algorithm>
#include <cstdint>

namespace Engine::BlitKernels {

struct SpanRun {
    const uint8_t* source;  // texel (0, 0)
    int width, height, stride;
    uint32_t alphaFill;  // ORed into every texel inside the picture: 0xff000000 when opaque
    // Sample positions less half a texel, 16.16 fixed point: pixel k samples at u + k * du.
    // Every sample of the run reads at least one texel of the picture, which keeps all of
    // them well inside 32 bits.
    int32_t u, v, du, dv;
    unsigned opacity;  // 1..256
    uint32_t* target;
    int count;
};

// `source` (premultiplied) times opacity / 256, over `target`.
inline uint32_t BlendOver(uint32_t source, unsigned opacity, uint32_t target) {
    if (source == 0) return target;
    uint32_t s[4];
    for (int c = 0; c < 4; ++c) {
        s[c] = (source >> (c * 8)) & 0xff;
        if (opacity < 256) s[c] = (s[c] * opacity) >> 8;
    }
    const uint32_t inverse = 255 - s[3];
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        uint32_t t = ((target >> (c * 8)) & 0xff) * inverse + 128;
        // Equal to (t * 257) >> 16 for every 16-bit t: the vector forms' one multiply.
        t = (t + (t >> 8)) >> 8;
        out |= std::min<uint32_t>(255, s[c] + t) << (c * 8);
    }
    return out;
}

// One target pixel from the 2x2 block (t00 t10 / t01 t11) and weights wu, wv in 0..127
// towards the second column and row.
inline uint32_t BlendTexels(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t wu,
                            uint32_t wv, unsigned opacity, uint32_t target) {
    if ((t00 | t10 | t01 | t11) == 0) return target;
    uint32_t s = 0;
    for (int c = 0; c < 4; ++c) {
        const int shift = c * 8;
        const uint32_t left = ((t00 >> shift) & 0xff) * (128 - wv) + ((t01 >> shift) & 0xff) * wv;
        const uint32_t right = ((t10 >> shift) & 0xff) * (128 - wv) + ((t11 >> shift) & 0xff) * wv;
        s |= ((left * (128 - wu) + right * wu + (1u << 13)) >> 14) << shift;
    }
    return BlendOver(s, opacity, target);
}

inline uint32_t WeightOf(int64_t position) {
    return static_cast<uint32_t>(position >> 9) & 127;
}

// A row of a picture moved by whole pixels, over the target.
struct OverRun {
    const uint32_t* source;
    uint32_t alphaFill;
    unsigned opacity;  // 1..256
    uint32_t* target;
    int count;
};

void SpanPortable(const SpanRun& run);
void OverPortable(const OverRun& run);
#if defined(__x86_64__)
void SpanSse2(const SpanRun& run);
void SpanAvx2(const SpanRun& run);
void SpanAvx512(const SpanRun& run);
void OverSse2(const OverRun& run);
void OverAvx2(const OverRun& run);
void OverAvx512(const OverRun& run);
#endif

}  // namespace Engine::BlitKernels
