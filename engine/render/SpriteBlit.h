#pragma once
// Inside engine/render only: drawing a picture moved, turned or scaled straight into the
// target's pixels. Cairo's general transformed path costs about 16 ns a pixel, too slow for
// a frame of many rotated sprites; this loop gives the same result (samples at pixel centres,
// transparent outside the picture, source-over) at a fraction of that.
#include <cstdint>

namespace Engine {

struct BlitImage {
    uint8_t* pixels;  // premultiplied ARGB words, rows top first
    int width, height, stride;
    bool opaque;  // rgb24: the alpha byte is not meaningful and reads as 255
};

struct BlitClip {
    int x0, y0, x1, y1;  // device pixels, end exclusive
};

// Sources up to this size on a side keep their sample positions in 32-bit lanes (16.16 fixed
// point); larger ones are refused and go through cairo.
inline constexpr int BLIT_MAX_SOURCE_SIDE = 16384;

// `m` maps source pixel space to target pixel space: (xx, yx, xy, yy, x0, y0) as in Affine2D.
// `opacity` in 1..256 (256 = fully opaque). Returns false, drawing nothing, when the transform
// cannot be inverted or the source is larger than BLIT_MAX_SOURCE_SIDE. Touched rows are
// reported through dirtyTop/dirtyBottom.
bool BlitTransformed(const BlitImage& source, BlitImage& target, const double m[6], BlitClip clip,
                     unsigned opacity, bool bilinear, int& dirtyTop, int& dirtyBottom);

// `source` placed with its top-left corner at target pixel (dx, dy), source-over, `opacity` in
// 1..256. Returns false when nothing of it lies inside the clip.
bool BlitMoved(const BlitImage& source, BlitImage& target, int dx, int dy, BlitClip clip,
               unsigned opacity, int& dirtyTop, int& dirtyBottom);

// A drawing placed once and then run over any rows of the target: a screen drawn band by band
// runs each drawing in every band it touches. Sample positions stay anchored where the whole
// drawing placed them, so the pixels are those of one run over every row.
struct BlitPlan {
    BlitImage source;
    unsigned opacity;
    bool moved, bilinear;
    int x0, y0, x1, y1;  // the target pixels that can see the picture
    // Moved: target pixel (x, y) shows source pixel (x - dx, y - dy).
    int dx, dy;
    // Turned or scaled: pixel (x0 + k, y0 + j) samples at (u0 + k * dux + j * duy,
    // v0 + k * dvx + j * dvy), positions less half a texel on a 16.16 lattice.
    int64_t u0, v0, dux, dvx, duy, dvy;
};
enum class BlitPlaced { refused, nothing, some };
BlitPlaced PlanTransformed(const BlitImage& source, const double m[6], BlitClip clip,
                           unsigned opacity, bool bilinear, BlitPlan& plan);
BlitPlaced PlanMoved(const BlitImage& source, int dx, int dy, BlitClip clip, unsigned opacity,
                     BlitPlan& plan);
// Draws rows rowFrom..rowTo-1 of a placed drawing (clamped to its own rows).
void RunBlit(const BlitPlan& plan, BlitImage& target, int rowFrom, int rowTo);

// True when BlitMoved (for a matrix that only moves by whole pixels) or BlitTransformed
// (bilinear) of a width x height picture at full opacity writes every pixel of `clip` with a
// value that does not depend on what was there, provided the texels in `needed` (source
// pixels, end exclusive, set when true) are opaque: nothing drawn before it shows.
bool BlitCoversClip(int width, int height, const double m[6], BlitClip clip, bool bilinear,
                    BlitClip& needed);

// Both loops come in forms for wider vector units, the widest this CPU runs picked at the
// first draw. Every form gives the same pixels, so a frame looks (and hashes) the same on
// any machine.
enum class BlitKernel { portable, sse2, avx2, avx512 };
bool BlitKernelRuns(BlitKernel kernel);
BlitKernel ActiveBlitKernel();
// For tests and benchmarks: false, changing nothing, when this CPU cannot run `kernel`.
bool UseBlitKernel(BlitKernel kernel);
const char* BlitKernelName(BlitKernel kernel);

}  // namespace Engine
