// The turned- and moved-picture loops in each of their forms (portable, SSE2, AVX2, AVX-512)
// against the portable ones, byte for byte: a frame must hash the same on every CPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/SpriteBlit.h"

namespace Engine {
namespace {

// Both sides are odd, and 97 is 6 * 16 + 1, so a row across the whole target leaves a remainder in
// steps of 4, 8 or 16 pixels. Rows are packed, so pixel (x, y) is found at y * TARGET_W + x
// throughout.
constexpr int TARGET_W = 97, TARGET_H = 83;

// Premultiplied texels: clear, opaque and translucent ones mixed, with runs of clear so that
// whole 2x2 blocks are empty too.
std::vector<uint32_t> Texels(int width, int height, unsigned seed) {
    // The same seed gives the same picture on every run of a build, so a failing case can be
    // repeated.
    std::mt19937 random(seed);
    std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
    for (uint32_t& t : texels) {
        const unsigned kind = random() % 4;
        // About a quarter of the texels are clear and a quarter opaque; the rest take an alpha
        // from 0 to 255, which may also land on either end.
        const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
        // The remainder by a + 1 keeps each colour within 0 to a, as premultiplied colour must be:
        // an alpha of 100 gives channels from 0 to 100.
        auto channel = [&] { return a == 0 ? 0u : static_cast<uint32_t>(random() % (a + 1)); };
        t = a << 24 | channel() << 16 | channel() << 8 | channel();
    }
    // Setting the top bit can only raise alpha, by 128, so colour stays within it. Without this
    // the one-texel case could come out clear and draw nothing.
    texels[0] |= 0x80000000u;  // never a picture wholly clear
    return texels;
}

// One drawing for BlitTransformed: a picture scaled, then turned about its centre. A negative
// scale mirrors it.
struct Case {
    const char* name;
    int width, height;
    double degrees, scaleX, scaleY;
    double x, y;  // where the picture's centre lands
    // Counted in 256ths: 256 leaves the texels as they are, 140 keeps about 55% of them.
    unsigned opacity;
    // The source's alpha bytes are to be ignored and read as 255; opacity still applies on top.
    bool opaque;
    BlitClip clip;
};

// Clips are half-open, x0 <= x < x1 and likewise for y, so this one takes in column 96 and row 82
// but nothing past them.
constexpr BlitClip WHOLE{0, 0, TARGET_W, TARGET_H};

// clang-format off
const Case CASES[] = {
    {"unturned, whole pixels",        16, 12,   0, 1,     1,     40,   40,   256, false, WHOLE},
    {"unturned, half pixel off",      16, 12,   0, 1,     1,     40.5, 40.5, 256, false, WHOLE},
    {"turned 37 degrees",             64, 64,  37, 1,     1,     48,   41,   256, false, WHOLE},
    {"turned 37, faded",              64, 64,  37, 1,     1,     48,   41,   140, false, WHOLE},
    {"turned 90",                     31, 17,  90, 1,     1,     50,   40,   256, false, WHOLE},
    {"mirrored and turned 180",       29, 23, 180, -1,    1.3,   47.3, 39.8, 256, false, WHOLE},
    {"opaque source, alpha ignored",  33, 21, 12,  1.7,   0.8,   45,   44,   256, true,  WHOLE},
    {"opaque source, faded",          33, 21, 200, 0.9,   1.1,   45,   44,   77,  true,  WHOLE},
    {"magnified 7 times",              9,  7, 23,  7,     7,     48,   41,   256, false, WHOLE},
    {"magnified along one axis",      40,  3, 5,   1,     11,    48,   41,   256, false, WHOLE},
    {"shrunk to a third",             90, 80, 61,  0.33,  0.31,  48,   41,   256, false, WHOLE},
    {"shrunk to a speck",             64, 64, 15,  0.04,  0.05,  48,   41,   256, false, WHOLE},
    {"one texel",                      1,  1, 30,  9,     9,     48,   41,   256, false, WHOLE},
    {"one row of texels",             25,  1, 10,  2,     6,     48,   41,   256, false, WHOLE},
    {"one column of texels",           1, 25, 80,  6,     2,     48,   41,   200, false, WHOLE},
    {"two by two",                     2,  2, 45,  13,    13,    48,   41,   256, false, WHOLE},
    {"sheared by scale then turn",    20, 30, 33,  2.5,   0.4,   48,   41,   256, false, WHOLE},
    {"hanging over the top left",     50, 40, 17,  1.2,   1.2,   3,    2,    256, false, WHOLE},
    {"hanging over the bottom right", 50, 40, 163, 1.2,   1.2,   95,   80,   256, false, WHOLE},
    {"clipped to a narrow box",       60, 60, 29,  1,     1,     48,   41,   256, false, {45, 10, 50, 70}},
    {"clipped to one pixel column",   60, 60, 29,  1,     1,     48,   41,   256, false, {47, 0, 48, TARGET_H}},
    {"clipped to odd widths",         60, 60, 71,  1.1,   1.1,   48,   41,   256, false, {13, 7, 26, 60}},
    {"almost unturned",               70, 50, 0.3, 1,     1,     48,   41,   256, false, WHOLE},
    {"almost upright, long rows",     90, 12, 89.7,1,     1,     48,   41,   256, false, WHOLE},
};
// clang-format on

// Art as sprites have it: a disc, opaque within, a translucent rim, clear around it, so whole
// steps of a loop are clear or come out opaque.
std::vector<uint32_t> DiscTexels(int width, int height) {
    std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
    // 0.42 of the shorter side leaves a clear margin all round: a 64 by 64 picture gets a radius
    // of 26.88, about 5 texels short of each edge.
    const double cx = width / 2.0, cy = height / 2.0, radius = std::min(width, height) * 0.42;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Measured from the middle of the texel, hence the halves, so the disc is symmetrical
            // about the picture's centre.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // The rim is the outer two texels of the radius: in the 12 by 12 picture, opaque up to
            // 3.04 and translucent from there to 5.04.
            const uint32_t a = d < radius - 2 ? 255 : d < radius ? 90 : 0;
            // Evaluated left to right: the pattern is wrapped to 0..255 first and then
            // premultiplied. At (10, 10) it is 100, which under the rim's alpha of 90 becomes 9000
            // / 255 = 35.
            const uint32_t red = static_cast<uint32_t>(x * 7 + y * 3) % 256 * a / 255;
            texels[static_cast<size_t>(y) * width + x] = a << 24 | red << 16 | (a / 2) << 8 | a / 3;
        }
    return texels;
}

// clang-format off
const Case DISC_CASES[] = {
    {"disc turned 37",                64, 64,  37, 1,     1,     48,   41,   256, false, WHOLE},
    {"disc turned 37, faded",         64, 64,  37, 1,     1,     48,   41,   140, false, WHOLE},
    {"disc scaled and turned",        40, 56, 118, 1.4,   0.9,   47.5, 40.2, 256, false, WHOLE},
    {"disc magnified 5 times",        12, 12,  20, 5,     5,     48,   41,   256, false, WHOLE},
    {"disc, opaque source",           30, 30,  51, 1.1,   1.1,   48,   41,   256, true,  WHOLE},
    {"disc hanging over the corner",  64, 64, 200, 1,     1,     90,   78,   256, false, WHOLE},
    {"disc clipped to odd widths",    64, 64,  71, 1.05,  1.05,  48,   41,   256, false, {13, 7, 26, 60}},
};
// clang-format on

struct Drawn {
    // The whole target after the drawing, including the pixels the drawing left alone.
    std::vector<uint32_t> pixels;
    bool drawn;
    // Filled in by the blit call. The tests compare them between forms of the loop, not with rows
    // worked out separately.
    int top, bottom;
};

// Draws with whichever kernel is selected at the time, so a caller that wants a certain form must
// call UseBlitKernel first.
Drawn Draw(const Case& c, const std::vector<uint32_t>& texels, const std::vector<uint32_t>& under,
           bool bilinear) {
    // The background is copied, so the same one can serve for the next form and for checking the
    // pixels afterwards.
    Drawn out{under, false, 0, 0};
    // The cast is there because source and target share one image type; the stride is in bytes,
    // four to a texel.
    BlitImage source{reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(texels.data())), c.width,
                     c.height, c.width * 4, c.opaque};
    BlitImage target{reinterpret_cast<uint8_t*>(out.pixels.data()), TARGET_W, TARGET_H,
                     TARGET_W * 4, false};
    const double a = c.degrees * M_PI / 180, cs = std::cos(a), sn = std::sin(a);
    // Centre of the picture to the origin, scale, turn, then to (x, y).
    const double xx = cs * c.scaleX, yx = sn * c.scaleX, xy = -sn * c.scaleY, yy = cs * c.scaleY;
    const double hw = c.width / 2.0, hh = c.height / 2.0;
    // Laid out as x' = m[0] * x + m[2] * y + m[4] and y' = m[1] * x + m[3] * y + m[5]. The last
    // two put the turned and scaled centre on (c.x, c.y): for the unturned 16 by 12 picture at
    // (40, 40) they are 40 - 8 = 32 and 40 - 6 = 34.
    const double m[6] = {xx, yx, xy, yy, c.x - (xx * hw + xy * hh), c.y - (yx * hw + yy * hh)};
    out.drawn = BlitTransformed(source, target, m, c.clip, c.opacity, bilinear, out.top, out.bottom);
    return out;
}

// Builds the text for a failed comparison. Both vectors must be whole targets of the same size,
// since the index is turned back into a position with TARGET_W.
std::string Where(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual) {
    int differing = 0;
    std::string first;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == actual[i]) continue;
        // The count is tested before it goes up, so only the first difference is written out while
        // the rest are still counted.
        if (differing++ == 0) {
            char line[128];
            // Index 200, for example, is column 200 % 97 = 6 of row 200 / 97 = 2. The pixels print
            // with alpha as the first two digits.
            std::snprintf(line, sizeof line, "first at (%zu, %zu): %08x instead of %08x",
                          i % TARGET_W, i / TARGET_W, actual[i], expected[i]);
            first = line;
        }
    }
    return std::to_string(differing) + " pixels differ; " + first;
}

TEST(SpriteBlitTest, EveryFormOfTheLoopGivesThePortablePixels) {
    // The selection outlives the test, so it is remembered here and put back at the end for
    // whatever runs next.
    const BlitKernel picked = ActiveBlitKernel();
    const BlitKernel forms[] = {BlitKernel::sse2, BlitKernel::avx2, BlitKernel::avx512};
    std::string compared;
    // A processor that lacks a form skips it without failing, so the trace names the ones that
    // were really compared.
    for (const BlitKernel form : forms)
        if (BlitKernelRuns(form)) compared += std::string(" ") + BlitKernelName(form);
    SCOPED_TRACE("forms compared with the portable one:" + compared);
    unsigned seed = 1;
    // The pointers refer to the namespace-scope tables, which outlive this vector.
    std::vector<std::pair<const Case*, std::vector<uint32_t>>> drawings;
    for (const Case& c : CASES) drawings.push_back({&c, Texels(c.width, c.height, seed++)});
    for (const Case& c : DISC_CASES) drawings.push_back({&c, DiscTexels(c.width, c.height)});
    for (const auto& [drawing, texels] : drawings) {
        const Case& c = *drawing;
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> under = Texels(TARGET_W, TARGET_H, seed++);
        // The portable drawing comes first because it is the yardstick for the others, and it has
        // to be selected again as the previous case left another form active.
        ASSERT_TRUE(UseBlitKernel(BlitKernel::portable));
        const Drawn expected = Draw(c, texels, under, true);
        ASSERT_TRUE(expected.drawn);
        // The case draws something, or it would compare nothing.
        EXPECT_NE(expected.pixels, under);
        for (const BlitKernel form : forms) {
            // False means the form cannot be used here; drawing anyway would just repeat the form
            // selected before it.
            if (!UseBlitKernel(form)) continue;
            SCOPED_TRACE(BlitKernelName(form));
            const Drawn actual = Draw(c, texels, under, true);
            // Compared as a bool rather than with EXPECT_EQ, so a failure prints the short summary
            // and not two vectors of 8051 pixels. Where runs only if the comparison fails.
            EXPECT_TRUE(actual.pixels == expected.pixels) << Where(expected.pixels, actual.pixels);
            EXPECT_EQ(actual.top, expected.top);
            EXPECT_EQ(actual.bottom, expected.bottom);
        }
    }
    UseBlitKernel(picked);
}

// The portable loop against a plain floating-point bilinear filter and source-over: they may
// differ by the rounding of 7-bit weights, never by a texel or an edge.
TEST(SpriteBlitTest, PortableLoopFollowsTheBilinearFilter) {
    const BlitKernel picked = ActiveBlitKernel();
    // Checking this one form against the arithmetic is enough, since the test above ties the
    // others to it byte for byte.
    ASSERT_TRUE(UseBlitKernel(BlitKernel::portable));
    unsigned seed = 100;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> texels = Texels(c.width, c.height, seed++);
        const std::vector<uint32_t> under = Texels(TARGET_W, TARGET_H, seed++);
        const Drawn drawn = Draw(c, texels, under, true);
        const double a = c.degrees * M_PI / 180, cs = std::cos(a), sn = std::sin(a);
        // The largest channel difference over the whole target and the pixel it was found at; the
        // position stays at -1 if nothing differs.
        int worst = 0, wx = -1, wy = -1;
        for (int y = 0; y < TARGET_H; ++y)
            for (int x = 0; x < TARGET_W; ++x) {
                // Back to picture space: undo the move, the turn and the scale.
                const double px = x + 0.5 - c.x, py = y + 0.5 - c.y;
                // The inverse of the matrix in Draw: a turn is undone by flipping the sign of sn,
                // and the scale is divided out last. The final 0.5 makes whole numbers fall on
                // texel centres. With 16 texels centred on 40.5, pixel 40 gives 0 + 8 - 0.5 = 7.5,
                // an even blend of texels 7 and 8; centred on 40 it gives exactly 8.
                const double su = (cs * px + sn * py) / c.scaleX + c.width / 2.0 - 0.5;
                const double sv = (-sn * px + cs * py) / c.scaleY + c.height / 2.0 - 0.5;
                // Floor rather than truncation matters left of the first texel: -0.25 must give -1
                // with weight 0.75, so texel 0 counts for three quarters and the clear outside for
                // one.
                const double fu = std::floor(su), fv = std::floor(sv);
                const double wu = su - fu, wv = sv - fv;
                auto texel = [&](double tx, double ty, int ch) -> double {
                    // Outside the picture everything is clear, which is what makes its edges fade.
                    // The test must come before the casts below, as a negative double cannot be
                    // converted to size_t.
                    if (tx < 0 || ty < 0 || tx >= c.width || ty >= c.height) return 0;
                    uint32_t t = texels[static_cast<size_t>(ty) * c.width + static_cast<size_t>(tx)];
                    // Only texels within the picture are forced opaque, so even an opaque source
                    // keeps soft edges.
                    if (c.opaque) t |= 0xff000000u;
                    return (t >> (ch * 8)) & 0xff;
                };
                const bool inClip = x >= c.clip.x0 && x < c.clip.x1 && y >= c.clip.y0 && y < c.clip.y1;
                double s[4];
                // All four channels are finished before any is composed, because each needs s[3],
                // the filtered and faded alpha. Premultiplied channels can be blended directly,
                // with no division by alpha.
                for (int ch = 0; ch < 4; ++ch)
                    s[ch] = ((texel(fu, fv, ch) * (1 - wu) + texel(fu + 1, fv, ch) * wu) * (1 - wv) +
                             (texel(fu, fv + 1, ch) * (1 - wu) + texel(fu + 1, fv + 1, ch) * wu) * wv) *
                            c.opacity / 256.0;
                const uint32_t d = under[static_cast<size_t>(y) * TARGET_W + x];
                const uint32_t got = drawn.pixels[static_cast<size_t>(y) * TARGET_W + x];
                for (int ch = 0; ch < 4; ++ch) {
                    // Source-over for premultiplied colour: a source of 100 with alpha 128 over
                    // 200 gives 100 + 200 * (1 - 128 / 255), about 199.6. Outside the clip the
                    // expected value is the background itself.
                    const double want =
                        inClip ? s[ch] + ((d >> (ch * 8)) & 0xff) * (1 - s[3] / 255) : (d >> (ch * 8)) & 0xff;
                    // Both sides become int before the subtraction, which would wrap round in
                    // unsigned arithmetic when got is the smaller.
                    const int diff =
                        std::abs(static_cast<int>((got >> (ch * 8)) & 0xff) - static_cast<int>(std::lround(want)));
                    if (diff > worst) worst = diff, wx = x, wy = y;
                }
            }
        // 7-bit weights are within 1/256 of the exact ones; magnified art moves its sample
        // positions by up to a 65536th of a texel a pixel.
        EXPECT_LE(worst, 4) << "at (" << wx << ", " << wy << ")";
    }
    UseBlitKernel(picked);
}

// One whole-pixel move for BlitMoved: the picture's first texel lands on (dx, dy), so with -13 and
// -7 the target's corner shows texel (13, 7).
struct MovedCase {
    const char* name;
    int width, height, dx, dy;
    unsigned opacity;
    bool opaque;
    BlitClip clip;
};

// clang-format off
const MovedCase MOVED[] = {
    {"inside",                      37, 21, 20, 30, 256, false, WHOLE},
    {"17 wide: every remainder",    17, 17, 3,  5,  256, false, WHOLE},
    {"one pixel",                    1,  1, 50, 50, 256, false, WHOLE},
    {"faded",                       40, 30, 11, 12, 100, false, WHOLE},
    {"opaque source, alpha ignored",33, 19, 40, 40, 256, true,  WHOLE},
    {"opaque source, faded",        33, 19, 40, 40, 180, true,  WHOLE},
    {"over the top left corner",    50, 50, -13,-7, 256, false, WHOLE},
    {"over the bottom right",       50, 50, 70, 60, 256, false, WHOLE},
    {"clipped to odd widths",       60, 60, 5,  5,  256, false, {9, 3, 24, 41}},
    {"wider than the target",      130, 10, -20, 8, 256, false, WHOLE},
};
// clang-format on

Drawn DrawMoved(const MovedCase& c, const std::vector<uint32_t>& texels,
                const std::vector<uint32_t>& under) {
    Drawn out{under, false, 0, 0};
    BlitImage source{reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(texels.data())), c.width,
                     c.height, c.width * 4, c.opaque};
    BlitImage target{reinterpret_cast<uint8_t*>(out.pixels.data()), TARGET_W, TARGET_H,
                     TARGET_W * 4, false};
    // No matrix and no filter here: each pixel takes one texel or none. As in Draw, the kernel is
    // the one the caller selected.
    out.drawn = BlitMoved(source, target, c.dx, c.dy, c.clip, c.opacity, out.top, out.bottom);
    return out;
}

// Moved pictures: every form gives the portable pixels, and the portable one is source-over
// of the texel under each pixel, rounded.
TEST(SpriteBlitTest, MovedPicturesAreTheSameInEveryFormAndComposeOver) {
    const BlitKernel picked = ActiveBlitKernel();
    unsigned seed = 200;
    for (const MovedCase& c : MOVED) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> texels = Texels(c.width, c.height, seed++);
        const std::vector<uint32_t> under = Texels(TARGET_W, TARGET_H, seed++);
        // Selected anew for each case, because the loop over the forms below leaves the last
        // usable one active.
        ASSERT_TRUE(UseBlitKernel(BlitKernel::portable));
        const Drawn expected = DrawMoved(c, texels, under);
        ASSERT_TRUE(expected.drawn);
        int worst = 0;
        for (int y = 0; y < TARGET_H; ++y)
            for (int x = 0; x < TARGET_W; ++x) {
                const int sx = x - c.dx, sy = y - c.dy;
                const bool shows = sx >= 0 && sy >= 0 && sx < c.width && sy < c.height &&
                                   x >= c.clip.x0 && x < c.clip.x1 && y >= c.clip.y0 &&
                                   y < c.clip.y1;
                // A pixel the picture does not reach gets a clear texel, which reduces the formula
                // below to the background, so untouched pixels are checked by the same sum.
                uint32_t t = shows ? texels[static_cast<size_t>(sy) * c.width + sx] : 0;
                if (shows && c.opaque) t |= 0xff000000u;
                const uint32_t d = under[static_cast<size_t>(y) * TARGET_W + x];
                const uint32_t got = expected.pixels[static_cast<size_t>(y) * TARGET_W + x];
                const double sa = ((t >> 24) & 0xff) * c.opacity / 256.0;
                for (int ch = 0; ch < 4; ++ch) {
                    // For example, an opaque 255 at opacity 100 contributes 99.6 and lets 0.609 of
                    // the background through: over 200 that is 99.6 + 121.9, which rounds to 221.
                    const double want = ((t >> (ch * 8)) & 0xff) * c.opacity / 256.0 +
                                        ((d >> (ch * 8)) & 0xff) * (1 - sa / 255);
                    worst = std::max(worst, std::abs(static_cast<int>((got >> (ch * 8)) & 0xff) -
                                                     static_cast<int>(std::lround(want))));
                }
            }
        // Tighter than the limit of 4 for turned pictures, as there are no filter weights here,
        // only rounding.
        EXPECT_LE(worst, 1);
        for (const BlitKernel form : {BlitKernel::sse2, BlitKernel::avx2, BlitKernel::avx512}) {
            if (!UseBlitKernel(form)) continue;
            SCOPED_TRACE(BlitKernelName(form));
            const Drawn actual = DrawMoved(c, texels, under);
            EXPECT_TRUE(actual.pixels == expected.pixels) << Where(expected.pixels, actual.pixels);
            EXPECT_EQ(actual.top, expected.top);
            EXPECT_EQ(actual.bottom, expected.bottom);
        }
    }
    UseBlitKernel(picked);
}

TEST(SpriteBlitTest, RefusesWhatItCannotDraw) {
    // The source is solid white and the target clear, so a single pixel written by a refused call
    // would show in the comparison further down.
    std::vector<uint32_t> texels(4, 0xffffffffu), target(16, 0);
    BlitImage source{reinterpret_cast<uint8_t*>(texels.data()), 2, 2, 8, false};
    BlitImage onto{reinterpret_cast<uint8_t*>(target.data()), 4, 4, 16, false};
    int top = -1, bottom = -1;
    // The determinant is 1 * 4 - 2 * 2 = 0: the picture collapses onto a line and no target pixel
    // can be traced back to one texel.
    const double singular[6] = {1, 2, 2, 4, 0, 0};
    EXPECT_FALSE(BlitTransformed(source, onto, singular, {0, 0, 4, 4}, 256, true, top, bottom));
    // A NaN compares equal to nothing, so a determinant tested only for being zero would let this
    // matrix pass.
    const double notANumber[6] = {1, 0, 0, NAN, 0, 0};
    EXPECT_FALSE(BlitTransformed(source, onto, notANumber, {0, 0, 4, 4}, 256, true, top, bottom));
    // The width is one past the limit while only four texels exist behind the pointer, so the
    // refusal has to come before any texel is read.
    BlitImage huge{reinterpret_cast<uint8_t*>(texels.data()), BLIT_MAX_SOURCE_SIDE + 1, 1, 8, false};
    // An ordinary invertible matrix, leaving the size as the only ground for refusal.
    const double identity[6] = {1, 0, 0, 1, 0.5, 0};
    EXPECT_FALSE(BlitTransformed(huge, onto, identity, {0, 0, 4, 4}, 256, true, top, bottom));
    EXPECT_EQ(target, std::vector<uint32_t>(16, 0));
    // A picture squashed far below a pixel shows nothing and touches nothing.
    const double speck[6] = {1e-5, 0, 0, 1e-5, 1.5, 1.5};
    EXPECT_TRUE(BlitTransformed(source, onto, speck, {0, 0, 4, 4}, 256, true, top, bottom));
    EXPECT_EQ(target, std::vector<uint32_t>(16, 0));
}

// A drawing said to cover its clip must leave pixels there that do not depend on what was
// under them (else skipping the drawing under it changes the frame); one said not to must
// really let something through, so the question is not answered by a blanket no.
TEST(SpriteBlitTest, ADrawingCoversItsClipExactlyWhenNothingUnderItCanShow) {
    struct CoverCase {
        const char* name;
        Case c;  // drawn through BlitTransformed unless moved
        bool moved;
        bool covers;
    };
    // The target's centre, 48.5 by 41.5, so a picture of the target's own size placed there starts
    // exactly at its corner.
    constexpr double CX = TARGET_W / 2.0, CY = TARGET_H / 2.0;
    // clang-format off
    const CoverCase cases[] = {
        {"moved, the target's own size",  {"", 97,  83,  0, 1,    1,     CX,   CY,   256, false, WHOLE}, true,  true},
        {"moved, hanging over every edge",{"", 120, 100, 0, 1,    1,     CX,   CY,   256, false, WHOLE}, true,  true},
        {"moved, a column short",         {"", 96,  83,  0, 1,    1,     CX - 0.5, CY, 256, false, WHOLE}, true,  false},
        {"moved, a row off at the top",   {"", 97,  83,  0, 1,    1,     CX,   CY + 1, 256, false, WHOLE}, true, false},
        {"scaled up a little",            {"", 97,  83,  0, 1.03, 1.03,  CX,   CY,   256, false, WHOLE}, false, true},
        {"stretched to the target's edge",{"", 50,  40,  0, 1.94, 2.075, CX,   CY,   256, false, WHOLE}, false, false},
        {"turned 1 degree, overhanging",  {"", 140, 130, 1, 1,    1,     CX,   CY,   256, false, WHOLE}, false, true},
        {"turned 10 degrees, corners bare",{"", 100, 88, 10, 1,   1,     CX,   CY,   256, false, WHOLE}, false, false},
        {"only the clip needs covering",  {"", 30,  30,  5, 1,    1,     30,   30,   256, false, {20, 20, 40, 40}}, false, true},
    };
    // clang-format on
    unsigned seed = 300;
    for (const CoverCase& cc : cases) {
        SCOPED_TRACE(cc.name);
        const Case& c = cc.c;
        std::vector<uint32_t> texels = Texels(c.width, c.height, seed++);
        for (uint32_t& t : texels) t |= 0xff000000u;  // opaque, premultiplied: colour <= alpha
        const std::vector<uint32_t> under = Texels(TARGET_W, TARGET_H, seed++);
        // A second background unlike the random one, itself validly premultiplied. Wherever a
        // drawing lets some of the target through, the two results can come out different.
        const std::vector<uint32_t> other(under.size(), 0x80402010u);
        double m[6];
        // The casts drop the fraction towards zero: the 120 by 100 picture starts at -11.5 and
        // -8.5, which become -11 and -8 and still overhang every edge. The turned cases do not use
        // these.
        const int dx = static_cast<int>(c.x - c.width / 2.0), dy = static_cast<int>(c.y - c.height / 2.0);
        if (cc.moved) {
            // The same move written as a matrix, so BlitCoversClip judges exactly what BlitMoved
            // will draw.
            const double moved[6] = {1, 0, 0, 1, static_cast<double>(dx), static_cast<double>(dy)};
            std::copy(moved, moved + 6, m);
        } else {
            const double r = c.degrees * M_PI / 180, cs = std::cos(r), sn = std::sin(r);
            const double xx = cs * c.scaleX, yx = sn * c.scaleX, xy = -sn * c.scaleY, yy = cs * c.scaleY;
            const double hw = c.width / 2.0, hh = c.height / 2.0;
            // This must stay equal to the matrix built in Draw; otherwise the answer would be
            // about one placement and the pixels about another.
            const double turned[6] = {xx, yx, xy, yy, c.x - (xx * hw + xy * hh), c.y - (yx * hw + yy * hh)};
            std::copy(turned, turned + 6, m);
        }
        // Pixels of the clip that differ when the picture is drawn over two different targets.
        auto showingThrough = [&] {
            // The texels are captured by reference, so later calls draw with whatever has been
            // cleared in the meantime.
            std::vector<uint32_t> a = under, b = other;
            if (cc.moved) {
                for (auto* pixels : {&a, &b}) {
                    BlitImage source{reinterpret_cast<uint8_t*>(texels.data()), c.width, c.height, c.width * 4, false};
                    BlitImage target{reinterpret_cast<uint8_t*>(pixels->data()), TARGET_W, TARGET_H, TARGET_W * 4, false};
                    int top = 0, bottom = 0;
                    BlitMoved(source, target, dx, dy, c.clip, c.opacity, top, bottom);
                }
            } else {
                a = Draw(c, texels, under, true).pixels;
                b = Draw(c, texels, other, true).pixels;
            }
            int differ = 0;
            // Only the clip is counted, because outside it the two backgrounds differ anyway.
            for (int y = c.clip.y0; y < c.clip.y1; ++y)
                for (int x = c.clip.x0; x < c.clip.x1; ++x)
                    differ += a[static_cast<size_t>(y) * TARGET_W + x] != b[static_cast<size_t>(y) * TARGET_W + x];
            return differ;
        };
        BlitClip needed{};
        const bool covers = BlitCoversClip(c.width, c.height, m, c.clip, true, needed);
        // Reaching the target's edges is not enough. The 50 by 40 picture stretched by 1.94 is
        // exactly 97 wide, yet pixel 0 samples at -48 / 1.94 + 24.5, about -0.24, and so blends in
        // some of the clear outside.
        EXPECT_EQ(covers, cc.covers);
        if (!cc.covers) {
            EXPECT_GT(showingThrough(), 0);
            // Where the clip is not covered, the box of needed texels is not looked at.
            continue;
        }
        EXPECT_EQ(showingThrough(), 0);
        // Only the texels it names need be opaque: with the rest cleared nothing shows either,
        // and with one of them clear something does.
        ASSERT_TRUE(needed.x0 >= 0 && needed.y0 >= 0 && needed.x1 <= c.width && needed.y1 <= c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (x < needed.x0 || x >= needed.x1 || y < needed.y0 || y >= needed.y1)
                    texels[static_cast<size_t>(y) * c.width + x] = 0;
        EXPECT_EQ(showingThrough(), 0);
        if (c.degrees == 0) {  // unturned, the corner of what it names is sampled
            texels[static_cast<size_t>(needed.y0) * c.width + needed.x0] = 0;
            // This also catches a box that starts too far out: its corner texel would then touch
            // no pixel of the clip, and clearing it would change nothing.
            EXPECT_GT(showingThrough(), 0);
        }
    }
}

}  // namespace
}  // namespace Engine
