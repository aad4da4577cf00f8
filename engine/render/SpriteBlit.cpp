#include "engine/render/SpriteBlit.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Engine {

namespace {

constexpr uint32_t RB = 0x00ff00ffu;

// a * (256 - w) + b * w, per byte lane, w in 0..256.
[[maybe_unused]] inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & RB) * iw + (b & RB) * w) >> 8) & RB;
    const uint32_t ag = ((((a >> 8) & RB) * iw + ((b >> 8) & RB) * w)) & ~RB;
    return rb | ag;
}

// Every lane times s / 256, s in 0..256.
inline uint32_t Scale(uint32_t p, uint32_t s) {
    return (((p & RB) * s >> 8) & RB) | ((((p >> 8) & RB) * s) & ~RB);
}

// Every lane times f / 255, rounded, f in 0..255.
inline uint32_t Mul255(uint32_t p, uint32_t f) {
    uint32_t rb = (p & RB) * f + 0x00800080u;
    rb = ((rb + ((rb >> 8) & RB)) >> 8) & RB;
    uint32_t ag = ((p >> 8) & RB) * f + 0x00800080u;
    ag = (ag + ((ag >> 8) & RB)) & ~RB;
    return rb | ag;
}

inline void Over(uint32_t& d, uint32_t s) {
    const uint32_t sa = s >> 24;
    if (sa == 255)
        d = s;
    else if (s != 0)
        d = s + Mul255(d, 255 - sa);
}

// The bilinear blend of a 2x2 block of texels, weights fu and fv in 0..255 towards the second
// column and row. The SSE2 form keeps every channel of the four texels in one register.
inline uint32_t Bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fu,
                         uint32_t fv) {
#if defined(__SSE2__)
    // 7-bit weights keep every product inside a signed 16-bit lane.
    const int wu = static_cast<int>(fu >> 1), wv = static_cast<int>(fv >> 1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(t10), int(t00)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(t11), int(t01)), zero);
    const __m128i rows = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(128 - wv))),
                                       _mm_mullo_epi16(bottom, _mm_set1_epi16(short(wv))));
    // Pair each channel of the left column with the same channel of the right column.
    const __m128i pairs = _mm_unpacklo_epi16(rows, _mm_srli_si128(rows, 8));
    const __m128i weights = _mm_set1_epi32((wu << 16) | (128 - wu));
    __m128i sum = _mm_madd_epi16(pairs, weights);
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << 13)), 14);
    sum = _mm_packs_epi32(sum, sum);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
#else
    return Lerp(Lerp(t00, t10, fu), Lerp(t01, t11, fu), fv);
#endif
}

#if defined(__SSE2__)
// Bilinear sample of the 2x2 texels at r0 and r1 (two texels each), scaled by the opacity and
// blended over `target`, all in 16-bit lanes.
inline void BlendInterior(const uint8_t* r0, const uint8_t* r1, uint32_t alphaFill, uint32_t fu,
                          uint32_t fv, unsigned opacity, uint32_t& target) {
    const __m128i fill = _mm_set1_epi32(static_cast<int>(alphaFill));
    const __m128i top8 = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)), fill);
    const __m128i bottom8 =
        _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1)), fill);
    const __m128i zero = _mm_setzero_si128();
    const int wu = static_cast<int>(fu >> 1), wv = static_cast<int>(fv >> 1);
    const __m128i rows = _mm_add_epi16(
        _mm_mullo_epi16(_mm_unpacklo_epi8(top8, zero), _mm_set1_epi16(short(128 - wv))),
        _mm_mullo_epi16(_mm_unpacklo_epi8(bottom8, zero), _mm_set1_epi16(short(wv))));
    const __m128i pairs = _mm_unpacklo_epi16(rows, _mm_srli_si128(rows, 8));
    __m128i sum = _mm_madd_epi16(pairs, _mm_set1_epi32((wu << 16) | (128 - wu)));
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << 13)), 14);
    __m128i s16 = _mm_packs_epi32(sum, zero);  // B G R A in lanes 0..3
    if (opacity < 256)
        s16 = _mm_srli_epi16(_mm_mullo_epi16(s16, _mm_set1_epi16(short(opacity))), 8);
    const __m128i alpha = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i d16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(target)), zero);
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(_mm_set1_epi16(255), alpha)),
                              _mm_set1_epi16(128));
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);  // / 255, rounded
    target =
        static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(s16, t), zero)));
}
#endif

struct Source {
    const uint8_t* pixels;
    int width, height, stride;
    uint32_t alphaFill;  // ORed into every texel: 0xff000000 for opaque pictures

    uint32_t Texel(int x, int y) const {
        return reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride)[x] |
               alphaFill;
    }
    // Transparent outside the picture.
    uint32_t TexelOrClear(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return Texel(x, y);
    }
};

// Fixed point with 32 fraction bits: precise across a whole row of the largest picture.
constexpr double ONE = 4294967296.0;

}  // namespace

bool BlitTransformed(const BlitImage& sourceImage, BlitImage& target, const double m[6],
                     BlitClip clip, unsigned opacity, bool bilinear, int& dirtyTop,
                     int& dirtyBottom) {
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(m[i])) return false;
    const double det = m[0] * m[3] - m[2] * m[1];
    if (!std::isfinite(det) || det == 0.0) return false;
    // Inverse: target pixel space to source pixel space.
    const double ixx = m[3] / det, ixy = -m[2] / det, iyx = -m[1] / det, iyy = m[0] / det;
    const double ix0 = -(ixx * m[4] + ixy * m[5]), iy0 = -(iyx * m[4] + iyy * m[5]);

    const Source src{sourceImage.pixels, sourceImage.width, sourceImage.height, sourceImage.stride,
                     sourceImage.opaque ? 0xff000000u : 0u};
    const double sw = src.width, sh = src.height;

    // Bounding box of the picture on the target, one pixel wider for the filter's fringe.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, {sw, 0.0}, {0.0, sh}, {sw, sh}}) {
        const double x = m[0] * u + m[2] * v + m[4], y = m[1] * u + m[3] * v + m[5];
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    auto toInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    const int x0 = std::max(clip.x0, toInt(std::floor(minX) - 1));
    const int x1 = std::min(clip.x1, toInt(std::ceil(maxX) + 1));
    const int y0 = std::max(clip.y0, toInt(std::floor(minY) - 1));
    const int y1 = std::min(clip.y1, toInt(std::ceil(maxY) + 1));
    dirtyTop = y0;
    dirtyBottom = y1;
    if (x0 >= x1 || y0 >= y1) return true;

    // A sample at source position s (pixel centres at i + 0.5) reads texels floor(s - 0.5)
    // and the next one; it shows only while s - 0.5 lies in (-1, size).
    const double lowU = -1.0, highU = bilinear ? sw : sw - 0.5;
    const double lowV = -1.0, highV = bilinear ? sh : sh - 0.5;
    for (int y = y0; y < y1; ++y) {
        // Source position of the centre of pixel (x, y), less half a texel, as a + x * d.
        const double au = ixx * 0.5 + ixy * (y + 0.5) + ix0 - 0.5;
        const double av = iyx * 0.5 + iyy * (y + 0.5) + iy0 - 0.5;
        double from = x0, to = x1;
        auto narrow = [&](double a, double d, double low, double high) {
            if (d == 0.0) {
                if (!(a > low && a < high)) to = from;
                return;
            }
            double p = (low - a) / d, q = (high - a) / d;
            if (p > q) std::swap(p, q);
            from = std::max(from, std::floor(p));
            to = std::min(to, std::ceil(q) + 1);
        };
        narrow(au, ixx, bilinear ? lowU : -0.5, highU);
        narrow(av, iyx, bilinear ? lowV : -0.5, highV);
        if (from >= to) continue;
        const int xa = static_cast<int>(from), xb = static_cast<int>(to);

        const double startU = au + ixx * xa, startV = av + iyx * xa;
        int64_t u = static_cast<int64_t>(std::floor(startU * ONE));
        int64_t v = static_cast<int64_t>(std::floor(startV * ONE));
        const int64_t du = static_cast<int64_t>(std::llround(ixx * ONE));
        const int64_t dv = static_cast<int64_t>(std::llround(iyx * ONE));
        auto* row =
            reinterpret_cast<uint32_t*>(target.pixels + static_cast<size_t>(y) * target.stride);
        for (int x = xa; x < xb; ++x, u += du, v += dv) {
            const int iu = static_cast<int>(u >> 32), iv = static_cast<int>(v >> 32);
            uint32_t s;
            if (bilinear) {
                const uint32_t fu = static_cast<uint32_t>(u >> 24) & 0xff;
                const uint32_t fv = static_cast<uint32_t>(v >> 24) & 0xff;
                uint32_t t00, t10, t01, t11;
                if (static_cast<unsigned>(iu) < static_cast<unsigned>(src.width - 1) &&
                    static_cast<unsigned>(iv) < static_cast<unsigned>(src.height - 1)) {
                    const uint8_t* r0 = src.pixels + static_cast<size_t>(iv) * src.stride + iu * 4;
#if defined(__SSE2__)
                    BlendInterior(r0, r0 + src.stride, src.alphaFill, fu, fv, opacity, row[x]);
                    continue;
#else
                    const auto* p0 = reinterpret_cast<const uint32_t*>(r0);
                    const auto* p1 = reinterpret_cast<const uint32_t*>(r0 + src.stride);
                    t00 = p0[0] | src.alphaFill, t10 = p0[1] | src.alphaFill;
                    t01 = p1[0] | src.alphaFill, t11 = p1[1] | src.alphaFill;
#endif
                } else {
                    t00 = src.TexelOrClear(iu, iv), t10 = src.TexelOrClear(iu + 1, iv);
                    t01 = src.TexelOrClear(iu, iv + 1), t11 = src.TexelOrClear(iu + 1, iv + 1);
                }
                s = (t00 | t10 | t01 | t11) == 0 ? 0 : Bilinear(t00, t10, t01, t11, fu, fv);
            } else {
                // Nearest: the texel under the sample, (s - 0.5) rounded to nearest.
                const int nu = static_cast<int>((u + (int64_t{1} << 31)) >> 32);
                const int nv = static_cast<int>((v + (int64_t{1} << 31)) >> 32);
                s = src.TexelOrClear(nu, nv);
            }
            if (opacity < 256) s = Scale(s, opacity);
            Over(row[x], s);
        }
    }
    return true;
}

}  // namespace Engine
