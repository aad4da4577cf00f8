#include "engine/render/SpriteBlit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/render/SpriteBlitKernels.h"

namespace Engine {

namespace {

struct Source {
    const uint8_t* pixels;
    int width, height, stride;
    uint32_t alphaFill;

    uint32_t Texel(int x, int y) const {
        return reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride)[x] |
               alphaFill;
    }
    // Transparent outside the picture.
    uint32_t TexelOrClear(int64_t x, int64_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return Texel(static_cast<int>(x), static_cast<int>(y));
    }
};

constexpr double ONE = 65536.0;

// Within +-2^62; std::floor is a library call on the oldest x86-64 CPUs.
inline int64_t FloorToInt(double x) {
    x = std::clamp(x, -4e18, 4e18);
    const int64_t i = static_cast<int64_t>(x);
    return i - (static_cast<double>(i) > x);
}
// Beyond this many texels per target pixel a picture shows as less than a pixel in that
// direction, and its positions would leave 16.16 fixed point.
constexpr double MAX_STEP = 4096.0;

constexpr int PREFETCH_ROWS = 3;
constexpr size_t PREFETCH_SOURCE_BYTES = 64 << 10;
constexpr int PREFETCH_ROW_BYTES = 1024;

struct Kernels {
    void (*span)(const BlitKernels::SpanRun&);
    void (*over)(const BlitKernels::OverRun&);
};

Kernels KernelsOf(BlitKernel kernel) {
    switch (kernel) {
#if defined(__x86_64__)
        case BlitKernel::sse2:
            return {BlitKernels::SpanSse2, BlitKernels::OverSse2};
        case BlitKernel::avx2:
            return {BlitKernels::SpanAvx2, BlitKernels::OverAvx2};
        case BlitKernel::avx512:
            return {BlitKernels::SpanAvx512, BlitKernels::OverAvx512};
#endif
        default:
            return {BlitKernels::SpanPortable, BlitKernels::OverPortable};
    }
}

// Scattered sprites find their target rows in far caches: a later row is asked for while this
// one is drawn.
template <int WRITE>
inline void PrefetchRow(const uint8_t* row, int bytes) {
    for (int at = 0; at < bytes; at += 64) __builtin_prefetch(row + at, WRITE, 3);
    __builtin_prefetch(row + bytes - 1, WRITE, 3);
}

BlitKernel BestKernel() {
    for (BlitKernel k : {BlitKernel::avx512, BlitKernel::avx2, BlitKernel::sse2})
        if (BlitKernelRuns(k)) return k;
    return BlitKernel::portable;
}

std::atomic<int> activeKernel{-1};

BlitKernel Active() {
    int k = activeKernel.load(std::memory_order_relaxed);
    if (k < 0) {
        k = static_cast<int>(BestKernel());
        activeKernel.store(k, std::memory_order_relaxed);
    }
    return static_cast<BlitKernel>(k);
}

}  // namespace

bool BlitKernelRuns(BlitKernel kernel) {
    switch (kernel) {
        case BlitKernel::portable:
            return true;
#if defined(__x86_64__)
        case BlitKernel::sse2:
            return __builtin_cpu_supports("sse2");
        case BlitKernel::avx2:
            return __builtin_cpu_supports("avx2");
        case BlitKernel::avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl");
#endif
        default:
            return false;
    }
}

BlitKernel ActiveBlitKernel() {
    return Active();
}

bool UseBlitKernel(BlitKernel kernel) {
    if (!BlitKernelRuns(kernel)) return false;
    activeKernel.store(static_cast<int>(kernel), std::memory_order_relaxed);
    return true;
}

const char* BlitKernelName(BlitKernel kernel) {
    switch (kernel) {
        case BlitKernel::portable:
            return "portable";
        case BlitKernel::sse2:
            return "sse2";
        case BlitKernel::avx2:
            return "avx2";
        case BlitKernel::avx512:
            return "avx512";
    }
    return "?";
}

namespace {

// Where a turned or scaled picture lands and where each of its pixels samples: shared by the
// drawing and by the question whether a drawing covers its clip.
struct Lattice {
    int x0, y0, x1, y1;  // the target pixels that can see the picture
    // Pixel (x0 + k, y0 + j) samples at (u0 + k * dux + j * duy, v0 + k * dvx + j * dvy),
    // positions less half a texel on a 16.16 lattice, the same on every CPU.
    int64_t u0, v0, dux, dvx, duy, dvy;
};

enum class Placed { refused, nothing, some };

Placed Place(int width, int height, const double m[6], BlitClip clip, bool bilinear,
             Lattice& at) {
    if (width > BLIT_MAX_SOURCE_SIDE || height > BLIT_MAX_SOURCE_SIDE) return Placed::refused;
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(m[i])) return Placed::refused;
    const double det = m[0] * m[3] - m[2] * m[1];
    if (!std::isfinite(det) || det == 0.0) return Placed::refused;
    // Inverse: target pixel space to source pixel space.
    const double ixx = m[3] / det, ixy = -m[2] / det, iyx = -m[1] / det, iyy = m[0] / det;
    const double ix0 = -(ixx * m[4] + ixy * m[5]), iy0 = -(iyx * m[4] + iyy * m[5]);
    if (!(std::fabs(ixx) < MAX_STEP && std::fabs(ixy) < MAX_STEP && std::fabs(iyx) < MAX_STEP &&
          std::fabs(iyy) < MAX_STEP))
        return Placed::nothing;
    const double sw = width, sh = height;

    // Bounding box on the target of what a sample can see: a bilinear one sees the picture
    // fade out over half a texel past its edge, which a magnified picture shows across several
    // pixels. One pixel wider for rounding.
    const double fringe = bilinear ? 0.5 : 0.0;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& [u, v] : {std::pair{-fringe, -fringe}, {sw + fringe, -fringe},
                               {-fringe, sh + fringe}, {sw + fringe, sh + fringe}}) {
        const double x = m[0] * u + m[2] * v + m[4], y = m[1] * u + m[3] * v + m[5];
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    auto toInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    at.x0 = std::max(clip.x0, toInt(std::floor(minX) - 1));
    at.x1 = std::min(clip.x1, toInt(std::ceil(maxX) + 1));
    at.y0 = std::max(clip.y0, toInt(std::floor(minY) - 1));
    at.y1 = std::min(clip.y1, toInt(std::ceil(maxY) + 1));
    if (at.x0 >= at.x1 || at.y0 >= at.y1) return Placed::nothing;
    at.dux = std::llround(ixx * ONE), at.dvx = std::llround(iyx * ONE);
    at.duy = std::llround(ixy * ONE), at.dvy = std::llround(iyy * ONE);
    at.u0 = FloorToInt((ixx * (at.x0 + 0.5) + ixy * (at.y0 + 0.5) + ix0 - 0.5) * ONE);
    at.v0 = FloorToInt((iyx * (at.x0 + 0.5) + iyy * (at.y0 + 0.5) + iy0 - 0.5) * ONE);
    return Placed::some;
}

}  // namespace

BlitPlaced PlanTransformed(const BlitImage& source, const double m[6], BlitClip clip,
                           unsigned opacity, bool bilinear, BlitPlan& plan) {
    Lattice at;
    const Placed placed = Place(source.width, source.height, m, clip, bilinear, at);
    if (placed != Placed::some) return placed == Placed::nothing ? BlitPlaced::nothing : BlitPlaced::refused;
    plan = {source, opacity, false, bilinear, at.x0, at.y0, at.x1, at.y1, 0, 0,
            at.u0,  at.v0,   at.dux, at.dvx, at.duy, at.dvy};
    return BlitPlaced::some;
}

BlitPlaced PlanMoved(const BlitImage& source, int dx, int dy, BlitClip clip, unsigned opacity,
                     BlitPlan& plan) {
    const int x0 = static_cast<int>(std::max<int64_t>(clip.x0, dx));
    const int x1 = static_cast<int>(std::min<int64_t>(clip.x1, int64_t{dx} + source.width));
    const int y0 = static_cast<int>(std::max<int64_t>(clip.y0, dy));
    const int y1 = static_cast<int>(std::min<int64_t>(clip.y1, int64_t{dy} + source.height));
    if (x0 >= x1 || y0 >= y1) return BlitPlaced::nothing;
    plan = {source, opacity, true, false, x0, y0, x1, y1, dx, dy, 0, 0, 0, 0, 0, 0};
    return BlitPlaced::some;
}

namespace {

void RunTransformed(const BlitPlan& plan, BlitImage& target, int rowFrom, int rowTo) {
    const BlitImage& sourceImage = plan.source;
    const Source src{sourceImage.pixels, sourceImage.width, sourceImage.height, sourceImage.stride,
                     sourceImage.opaque ? 0xff000000u : 0u};
    const bool bilinear = plan.bilinear;
    const unsigned opacity = plan.opacity;
    const int x0 = plan.x0, x1 = plan.x1, y0 = plan.y0;

    // Sprites drawn at many sizes each keep a picture of their own, few of them still cached:
    // a small picture is asked for whole before its first row is needed.
    const size_t sourceBytes = static_cast<size_t>(src.height) * src.stride;
    if (sourceBytes <= PREFETCH_SOURCE_BYTES)
        for (size_t byte = 0; byte < sourceBytes; byte += 64) __builtin_prefetch(src.pixels + byte, 0, 3);
    const auto span = KernelsOf(Active()).span;
    const int64_t dux = plan.dux, dvx = plan.dvx, duy = plan.duy, dvy = plan.dvy;
    const int64_t u0 = plan.u0, v0 = plan.v0;
    // A bilinear sample reads texels floor(s) and floor(s) + 1, and shows while one of them is
    // inside; a nearest one reads the texel at s rounded.
    const int64_t low = bilinear ? -65536 : -32768;
    const int64_t highU = int64_t{src.width} * 65536 - (bilinear ? 0 : 32768);
    const int64_t highV = int64_t{src.height} * 65536 - (bilinear ? 0 : 32768);
    const double inverseDux = dux != 0 ? 1.0 / static_cast<double>(dux) : 0.0;
    const double inverseDvx = dvx != 0 ? 1.0 / static_cast<double>(dvx) : 0.0;
    const int n = x1 - x0;
    for (int y = rowFrom; y < rowTo; ++y) {
        if (n <= PREFETCH_ROW_BYTES / 4 && y + PREFETCH_ROWS < rowTo)
            PrefetchRow<1>(target.pixels + static_cast<size_t>(y + PREFETCH_ROWS) * target.stride +
                               static_cast<size_t>(x0) * 4,
                           n * 4);
        const int64_t ur = u0 + (y - y0) * duy, vr = v0 + (y - y0) * dvy;
        auto touches = [&](int k) {
            const int64_t u = ur + k * dux, v = vr + k * dvx;
            return u >= low && u < highU && v >= low && v < highV;
        };
        // The run of pixels along the row whose samples touch the picture: found in floating
        // point with a pixel to spare, then trimmed exactly.
        double from = 0, to = n;
        auto narrow = [&](int64_t at, int64_t step, double inverse, int64_t high) {
            if (step == 0) {
                if (at < low || at >= high) to = from;
                return;
            }
            double p = static_cast<double>(low - at) * inverse;
            double q = static_cast<double>(high - at) * inverse;
            if (p > q) std::swap(p, q);
            from = std::max(from, p - 1), to = std::min(to, q + 1);
        };
        narrow(ur, dux, inverseDux, highU);
        narrow(vr, dvx, inverseDvx, highV);
        if (!(from < to)) continue;
        int first = static_cast<int>(FloorToInt(from)), end = static_cast<int>(FloorToInt(to)) + 1;
        first = std::max(first, 0), end = std::min(end, n);
        while (first < end && !touches(first)) ++first;
        while (end > first && !touches(end - 1)) --end;
        if (first == end) continue;
        auto* row = reinterpret_cast<uint32_t*>(target.pixels +
                                                static_cast<size_t>(y) * target.stride) +
                    x0;
        if (!bilinear) {
            for (int k = first; k < end; ++k) {
                const int64_t u = ur + k * dux, v = vr + k * dvx;
                row[k] = BlitKernels::BlendOver(
                    src.TexelOrClear((u + 0x8000) >> 16, (v + 0x8000) >> 16), opacity, row[k]);
            }
            continue;
        }
        span({src.pixels, src.width, src.height, src.stride, src.alphaFill,
              static_cast<int32_t>(ur + first * dux), static_cast<int32_t>(vr + first * dvx),
              static_cast<int32_t>(dux), static_cast<int32_t>(dvx), opacity, row + first,
              end - first});
    }
}

void RunMoved(const BlitPlan& plan, BlitImage& target, int rowFrom, int rowTo) {
    const BlitImage& source = plan.source;
    const int x0 = plan.x0, dx = plan.dx, dy = plan.dy;
    const auto over = KernelsOf(Active()).over;
    const uint32_t alphaFill = source.opaque ? 0xff000000u : 0u;
    const int bytes = (plan.x1 - x0) * 4;
    auto targetRow = [&](int y) {
        return target.pixels + static_cast<size_t>(y) * target.stride + static_cast<size_t>(x0) * 4;
    };
    auto sourceRow = [&](int y) {
        return source.pixels + static_cast<size_t>(y - dy) * source.stride +
               static_cast<size_t>(x0 - dx) * 4;
    };
    // Long rows stream well enough by themselves.
    const bool prefetch = bytes <= PREFETCH_ROW_BYTES;
    for (int y = rowFrom; y < rowTo; ++y) {
        if (prefetch && y + PREFETCH_ROWS < rowTo) {
            PrefetchRow<1>(targetRow(y + PREFETCH_ROWS), bytes);
            PrefetchRow<0>(sourceRow(y + PREFETCH_ROWS), bytes);
        }
        over({reinterpret_cast<const uint32_t*>(sourceRow(y)), alphaFill, plan.opacity,
              reinterpret_cast<uint32_t*>(targetRow(y)), plan.x1 - x0});
    }
}

}  // namespace

void RunBlit(const BlitPlan& plan, BlitImage& target, int rowFrom, int rowTo) {
    rowFrom = std::max(rowFrom, plan.y0);
    rowTo = std::min(rowTo, plan.y1);
    if (rowFrom >= rowTo) return;
    if (plan.moved)
        RunMoved(plan, target, rowFrom, rowTo);
    else
        RunTransformed(plan, target, rowFrom, rowTo);
}

bool BlitTransformed(const BlitImage& source, BlitImage& target, const double m[6], BlitClip clip,
                     unsigned opacity, bool bilinear, int& dirtyTop, int& dirtyBottom) {
    dirtyTop = dirtyBottom = 0;
    BlitPlan plan;
    const BlitPlaced placed = PlanTransformed(source, m, clip, opacity, bilinear, plan);
    if (placed != BlitPlaced::some) return placed == BlitPlaced::nothing;
    RunBlit(plan, target, plan.y0, plan.y1);
    dirtyTop = plan.y0;
    dirtyBottom = plan.y1;
    return true;
}

bool BlitMoved(const BlitImage& source, BlitImage& target, int dx, int dy, BlitClip clip,
               unsigned opacity, int& dirtyTop, int& dirtyBottom) {
    dirtyTop = dirtyBottom = 0;
    BlitPlan plan;
    if (PlanMoved(source, dx, dy, clip, opacity, plan) != BlitPlaced::some) return false;
    RunBlit(plan, target, plan.y0, plan.y1);
    dirtyTop = plan.y0;
    dirtyBottom = plan.y1;
    return true;
}

bool BlitCoversClip(int width, int height, const double m[6], BlitClip clip, bool bilinear,
                    BlitClip& needed) {
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return false;
    if (m[0] == 1 && m[3] == 1 && m[1] == 0 && m[2] == 0 && m[4] == std::round(m[4]) &&
        m[5] == std::round(m[5])) {
        if (!(m[4] <= clip.x0 && m[5] <= clip.y0 && m[4] + width >= clip.x1 &&
              m[5] + height >= clip.y1))
            return false;
        const int dx = static_cast<int>(m[4]), dy = static_cast<int>(m[5]);
        needed = {clip.x0 - dx, clip.y0 - dy, clip.x1 - dx, clip.y1 - dy};
        return true;
    }
    Lattice at;
    if (!bilinear || Place(width, height, m, clip, bilinear, at) != Placed::some) return false;
    if (at.x0 != clip.x0 || at.y0 != clip.y0 || at.x1 != clip.x1 || at.y1 != clip.y1) return false;
    // A pixel whose four texels are all inside an opaque picture comes out opaque whatever was
    // under it; the positions are affine, so the clip's corners bound them all.
    const int64_t lastK = at.x1 - 1 - at.x0, lastJ = at.y1 - 1 - at.y0;
    int64_t lowU = INT64_MAX, lowV = INT64_MAX, highU = INT64_MIN, highV = INT64_MIN;
    for (const int64_t k : {int64_t{0}, lastK})
        for (const int64_t j : {int64_t{0}, lastJ}) {
            const int64_t u = at.u0 + k * at.dux + j * at.duy, v = at.v0 + k * at.dvx + j * at.dvy;
            if (u < 0 || v < 0 || u >= int64_t{width - 1} * 65536 || v >= int64_t{height - 1} * 65536)
                return false;
            lowU = std::min(lowU, u), highU = std::max(highU, u);
            lowV = std::min(lowV, v), highV = std::max(highV, v);
        }
    // Each sample reads the texel at its position and the next one along both axes.
    needed = {static_cast<int>(lowU >> 16), static_cast<int>(lowV >> 16),
              static_cast<int>(highU >> 16) + 2, static_cast<int>(highV >> 16) + 2};
    return true;
}

}  // namespace Engine
