/*
 * Checks Picture as pixel storage: size limits, the three formats, clipping, copying, scaling and
 * the opacity test. Coordinates count from the bottom-left corner, except in IsOpaqueIn, whose
 * rows count from the top. Colours go in and come out straight although rgba32 stores them
 * premultiplied in 8 bits, so exact comparison suits values that survive this, such as 0 and 1,
 * and ExpectColorNear serves the others. Refused calls are checked through LogCapture, with the
 * console turned off around the call that provokes the error.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Picture.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine {
namespace {

using namespace RenderTesting;

TEST(PictureTest, CreateRefusesSizesOutsideTheBounds) {
    struct Case {
        int width, height;
        bool allowed;
    };
    // The limit is on the sides and on the pixel count: MAX_PICTURE_SIDE by 2048 passes and one
    // more row does not, and 4097x4096 is refused for its 16,781,312 pixels.
    const Case cases[] = {{1, 1, true},       {64, 32, true},   {MAX_PICTURE_SIDE, 2048, true},
                          {0, 10, false},     {10, 0, false},   {-1, 5, false},
                          {8193, 1, false},   {1, 8193, false}, {MAX_PICTURE_SIDE, 2049, false},
                          {4097, 4096, false}};
    for (const Case& c : cases) {
        LogCapture log;
        Log::SetConsoleEnabled(false);
        const Picture p = Picture::Create(c.width, c.height);
        Log::SetConsoleEnabled(true);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(!p.isEmpty(), c.allowed);
        EXPECT_EQ(IsPictureSizeAllowed(c.width, c.height), c.allowed);
        if (c.allowed) {
            EXPECT_EQ(p.Width(), c.width);
            EXPECT_EQ(p.Height(), c.height);
            EXPECT_EQ(log.Count(LogLevel::error), 0u) << log.Dump();
        } else {
            EXPECT_TRUE(log.Contains(LogLevel::error, "refused a picture of")) << log.Dump();
        }
    }
}

TEST(PictureTest, PixelsRoundTripThroughEachFormat) {
    struct Case {
        PictureFormat format;
        Color written;
        Color expected;
    };
    // Expected values are the nearest 8-bit steps: 0.2 * 255 = 51, and 0.5 * 255 = 127.5, which
    // rounds to 128.
    const Case cases[] = {
        // Opaque colours survive exactly up to 8-bit quantisation.
        {PictureFormat::rgba32, {0.2f, 0.4f, 0.6f, 1}, {51 / 255.f, 102 / 255.f, 153 / 255.f, 1}},
        {PictureFormat::rgba32, CYAN, CYAN},
        // Premultiplied storage: half-transparent red keeps its straight colour.
        {PictureFormat::rgba32, {1, 0, 0, 0.5f}, {1, 0, 0, 128 / 255.f}},
        {PictureFormat::rgba32, {0.5f, 1, 0.25f, 0.75f}, {0.5f, 1, 0.25f, 0.75f}},
        // Nothing of a fully transparent colour survives.
        {PictureFormat::rgba32, {0.3f, 0.7f, 0.9f, 0}, CLEAR},
        {PictureFormat::rgb24, {0.2f, 0.4f, 0.6f, 0.1f}, {51 / 255.f, 102 / 255.f, 153 / 255.f, 1}},
        // One channel: red is kept, the rest reads as 1.
        {PictureFormat::r8, {0.6f, 0.1f, 0.1f, 0.2f}, {153 / 255.f, 1, 1, 1}},
        {PictureFormat::r8, CYAN, CYAN},
        // Out-of-range channels clamp.
        {PictureFormat::rgba32, {2, -1, 0.5f, 1.5f}, {1, 0, 128 / 255.f, 1}},
    };
    for (const Case& c : cases) {
        Picture p = Picture::Create(3, 2, c.format);
        p.SetPixel(2, 1, c.written);
        SCOPED_TRACE(static_cast<int>(c.format));
        // 1/255 covers 8-bit rounding; premultiplied alpha adds at most one more step.
        ExpectColorNear(p.GetPixel(2, 1), c.expected, 2.0f / 255);
    }
    // The cyan background of a one-channel picture must compare equal, not just near.
    Picture mask = Picture::Create(4, 4, PictureFormat::r8);
    // r8 keeps red and reads the other channels as 1, so CYAN, stored as red 0, comes back as (0,
    // 1, 1, 1) without loss.
    mask.Fill(CYAN);
    EXPECT_EQ(mask.GetPixel(1, 1), CYAN);
}

TEST(PictureTest, RowZeroIsTheBottomRow) {
    Picture p = Picture::Create(2, 3);
    p.SetPixel(0, 0, RED);   // bottom-left
    p.SetPixel(1, 2, BLUE);  // top-right
    // GetPixels goes row by row from the bottom, index y * width + x: (1, 2) in a picture 2 wide
    // is 2 * 2 + 1 = 5.
    const std::vector<Color> pixels = p.GetPixels();
    ASSERT_EQ(pixels.size(), 6u);
    EXPECT_EQ(pixels[0], RED);
    EXPECT_EQ(pixels[5], BLUE);
    // In memory the top row comes first: the encoded file's first row holds the blue pixel.
    const RenderTesting::RawImage raw = RenderTesting::DecodeWithLibpng(EncodePng(p));
    ASSERT_EQ(raw.height, 3);
    EXPECT_EQ(raw.At(1, 0).b, 255);  // file row 0, x 1
    EXPECT_EQ(raw.At(0, 2).r, 255);  // file row 2, x 0
}

TEST(PictureTest, OutOfRangeReadsClampAndWritesAreIgnored) {
    Picture p = Picture::Create(2, 2);
    p.SetPixel(0, 0, RED);
    p.SetPixel(1, 1, GREEN);
    // These writes miss by one pixel at the left, the right and the top. Unchecked, such an index
    // could land in a neighbouring row or outside the buffer.
    p.SetPixel(-1, 0, BLUE);
    p.SetPixel(2, 0, BLUE);
    p.SetPixel(0, 2, BLUE);
    // Reads clamp each coordinate on its own to the nearest edge: (-5, -5) becomes (0, 0) and (7,
    // 9) becomes (1, 1).
    EXPECT_EQ(p.GetPixel(-5, -5), RED);
    EXPECT_EQ(p.GetPixel(7, 9), GREEN);
    for (const Color& c : p.GetPixels()) EXPECT_NE(c, BLUE);
    EXPECT_EQ(Picture().GetPixel(0, 0), CLEAR);
}

TEST(PictureTest, SetPixelsNeedsExactlyOneColourPerPixel) {
    Picture p = Picture::Create(2, 2, PictureFormat::rgba32, WHITE);
    {
        LogCapture log;
        Log::SetConsoleEnabled(false);
        const std::vector<Color> tooFew(3, BLACK);
        // Three colours for four pixels: the call is refused as a whole, so pixel (0, 0) is still
        // WHITE below.
        p.SetPixels(tooFew);
        Log::SetConsoleEnabled(true);
        EXPECT_TRUE(log.Contains(LogLevel::error, "got 3 colours for a 2x2 picture")) << log.Dump();
    }
    EXPECT_EQ(p.GetPixel(0, 0), WHITE);
    const std::vector<Color> four = {RED, GREEN, BLUE, BLACK};
    p.SetPixels(four);
    EXPECT_EQ(p.GetPixel(1, 0), GREEN);
    EXPECT_EQ(p.GetPixel(0, 1), BLUE);
    EXPECT_EQ(p.GetPixels(), four);
}

TEST(PictureTest, FillAndCloneAreIndependentCopies) {
    for (PictureFormat format : {PictureFormat::rgba32, PictureFormat::rgb24, PictureFormat::r8}) {
        SCOPED_TRACE(static_cast<int>(format));
        Picture p = Picture::Create(5, 3, format, RED);
        // Only red is compared, because in r8 the other channels read as 1 and RED comes back as
        // white.
        for (const Color& c : p.GetPixels()) EXPECT_EQ(c.r, 1.0f);
        Picture copy = p.Clone();
        copy.SetPixel(4, 2, BLACK);
        EXPECT_EQ(p.GetPixel(4, 2).r, 1.0f);
        EXPECT_EQ(copy.GetPixel(4, 2).r, 0.0f);
        EXPECT_EQ(copy.Format(), format);
    }
}

TEST(PictureTest, ConvertedFollowsThePixelConversions) {
    Picture p = Picture::Create(2, 1);
    p.SetPixel(0, 0, {0.4f, 0.2f, 1, 0.5f});
    p.SetPixel(1, 0, CYAN);
    // Dropping alpha keeps the straight colour: red stays 0.4 and does not become the
    // premultiplied 0.2.
    const Picture rgb = p.Converted(PictureFormat::rgb24);
    ExpectColorNear(rgb.GetPixel(0, 0), {0.4f, 0.2f, 1, 1}, 2.0f / 255);
    const Picture mask = p.Converted(PictureFormat::r8);
    ExpectColorNear(mask.GetPixel(0, 0), {0.4f, 1, 1, 1}, 2.0f / 255);
    EXPECT_EQ(mask.GetPixel(1, 0), CYAN);
    const Picture back = mask.Converted(PictureFormat::rgba32);
    EXPECT_EQ(back.GetPixel(1, 0), CYAN);
}

TEST(PictureTest, CopyRectClipsToBothPictures) {
    // A 4x4 source whose pixel (x, y) has red x/4 and green y/4.
    Picture source = Picture::Create(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) source.SetPixel(x, y, {x / 4.0f, y / 4.0f, 0, 1});
    struct Case {
        const char* name;
        PixelRect rect;
        int destX, destY;
        // Destination pixel expected to hold source pixel (sx, sy), and one left untouched.
        int dx, dy, sx, sy;
        int untouchedX, untouchedY;
    };
    // Clipping one side must move the other along. With the rect starting at x = -1, destination
    // column 0 has no source and stays, and column 1 gets source column 0. With destination y =
    // -2, source rows 0 and 1 fall below the picture and row 2 lands in row 0. The rect {3, 3, 5,
    // 5} shrinks to the one pixel (3, 3).
    const Case cases[] = {
        {"inside", {1, 1, 2, 2}, 0, 0, 1, 1, 2, 2, 2, 2},
        {"source rect starts left of the source", {-1, 0, 3, 1}, 0, 0, 1, 0, 0, 0, 0, 0},
        {"destination starts below the picture", {0, 0, 2, 3}, 1, -2, 1, 0, 0, 2, 1, 1},
        {"runs past the destination", {0, 0, 4, 4}, 2, 2, 2, 2, 0, 0, 1, 1},
        {"runs past the source", {3, 3, 5, 5}, 0, 0, 0, 0, 3, 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture dest = Picture::Create(3, 3, PictureFormat::rgba32, BLUE);
        dest.CopyRect(source, c.rect, c.destX, c.destY);
        EXPECT_EQ(dest.GetPixel(c.dx, c.dy), source.GetPixel(c.sx, c.sy));
        EXPECT_EQ(dest.GetPixel(c.untouchedX, c.untouchedY), BLUE);
    }
    // Entirely outside: nothing changes.
    Picture dest = Picture::Create(3, 3, PictureFormat::rgba32, BLUE);
    // 5 is past the 3x3 destination and 6 past the 4x4 source, so either way the clipped area is
    // empty.
    dest.CopyRect(source, {0, 0, 2, 2}, 5, 5);
    dest.CopyRect(source, {6, 6, 2, 2}, 0, 0);
    for (const Color& c : dest.GetPixels()) EXPECT_EQ(c, BLUE);
}

TEST(PictureTest, CopyRectWithinOnePictureReadsBeforeWriting) {
    Picture p = Picture::Create(1, 4);
    for (int y = 0; y < 4; ++y) p.SetPixel(0, y, {y / 4.0f, 0, 0, 1});
    // Source and destination rows overlap. Copied in place from row 0 upwards, each row would read
    // the one just written, and red 0 would fill the whole column.
    p.CopyRect(p, {0, 0, 1, 3}, 0, 1);  // shift up by one row
    EXPECT_EQ(p.GetPixel(0, 1).r, 0.0f);
    EXPECT_EQ(p.GetPixel(0, 2).r, 64 / 255.0f);
    ExpectColorNear(p.GetPixel(0, 3), {0.5f, 0, 0, 1}, 1.0f / 255);
}

TEST(PictureTest, CopyRectConvertsIntoAOneChannelPicture) {
    Picture canvas = Picture::Create(4, 4, PictureFormat::rgb24, CYAN);
    canvas.SetPixel(1, 1, WHITE);
    Picture mask = Picture::Create(2, 2, PictureFormat::r8);
    mask.CopyRect(canvas, {0, 0, 2, 2}, 0, 0);
    EXPECT_EQ(mask.GetPixel(0, 0), CYAN);
    EXPECT_EQ(mask.GetPixel(1, 1), WHITE);
}

// Scaling samples at pixel centres with the edges clamped, the way a GPU copy does.
TEST(PictureTest, BilinearScalingInterpolatesBetweenPixelCentres) {
    Picture p = Picture::Create(2, 1);
    p.SetPixel(0, 0, BLACK);
    p.SetPixel(1, 0, WHITE);
    const Picture up = p.Scaled(4, 1, SampleFilter::bilinear);
    ASSERT_EQ(up.Width(), 4);
    // Destination centres map to source x = 0.25, 0.75, 1.25, 1.75 (centres at 0.5 and 1.5).
    const float expected[] = {0.0f, 0.25f, 0.75f, 1.0f};
    // The weights follow from the distance to the centres: 0.75 lies a quarter of the way from 0.5
    // to 1.5, so the result is 0.25. The first position, 0.25, lies before the first centre and
    // clamps to black.
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(x);
        ExpectColorNear(up.GetPixel(x, 0), {expected[x], expected[x], expected[x], 1}, 2.0f / 255);
    }
    // Halving averages each pair.
    Picture row = Picture::Create(4, 1);
    const float values[] = {0.0f, 1.0f, 0.2f, 0.6f};
    for (int x = 0; x < 4; ++x) row.SetPixel(x, 0, {values[x], 0, 0, 1});
    // Destination centres map to source x = 1 and 3, each midway between two centres: (0 + 1) / 2
    // = 0.5 and (0.2 + 0.6) / 2 = 0.4.
    const Picture half = row.Scaled(2, 1, SampleFilter::bilinear);
    ExpectColorNear(half.GetPixel(0, 0), {0.5f, 0, 0, 1}, 2.0f / 255);
    ExpectColorNear(half.GetPixel(1, 0), {0.4f, 0, 0, 1}, 2.0f / 255);
}

TEST(PictureTest, BilinearScalingKeepsTheColourOfTransparentEdges) {
    // Interpolating straight colours would darken red towards the transparent black pixel.
    Picture p = Picture::Create(2, 1);
    p.SetPixel(0, 0, RED);
    p.SetPixel(1, 0, CLEAR);
    const Picture up = p.Scaled(4, 1, SampleFilter::bilinear);
    // Premultiplied red and alpha both mix to 0.75, and dividing one by the other gives red 1
    // again.
    ExpectColorNear(up.GetPixel(1, 0), {1, 0, 0, 0.75f}, 2.0f / 255);
    // Reading back divides by alpha 0.25, so one 8-bit step of error grows to about four, hence
    // the wider tolerance.
    ExpectColorNear(up.GetPixel(2, 0), {1, 0, 0, 0.25f}, 4.0f / 255);
}

TEST(PictureTest, NearestScalingRepeatsAndPicksPixels) {
    Picture p = Picture::Create(2, 2);
    p.SetPixel(0, 0, RED);
    p.SetPixel(1, 0, GREEN);
    p.SetPixel(0, 1, BLUE);
    p.SetPixel(1, 1, WHITE);
    const Picture up = p.Scaled(4, 6, SampleFilter::nearest);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(up.GetPixel(x, y), p.GetPixel(x / 2, y / 3));
    // 3 -> 2 picks the pixels under the destination centres: source x 0.75 and 2.25.
    Picture three = Picture::Create(3, 1);
    three.SetPixel(0, 0, RED);
    three.SetPixel(1, 0, GREEN);
    three.SetPixel(2, 0, BLUE);
    const Picture two = three.Scaled(2, 1, SampleFilter::nearest);
    // Pixel 0 covers source x 0 to 1 and pixel 2 covers 2 to 3, so GREEN in between is skipped.
    EXPECT_EQ(two.GetPixel(0, 0), RED);
    EXPECT_EQ(two.GetPixel(1, 0), BLUE);
}

TEST(PictureTest, CopyScaledFillsTheDestinationAcrossFormats) {
    Picture canvas = Picture::Create(8, 8, PictureFormat::rgb24, CYAN);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) canvas.SetPixel(x, y, WHITE);  // bottom-left quarter
    Picture small = Picture::Create(2, 2, PictureFormat::r8);
    // The destination keeps its own size and format. Its centres map to source 2 and 6, where the
    // neighbouring pixels on both sides have the same colour, so the result is exact despite the
    // bilinear filter.
    Picture::CopyScaled(canvas, small, SampleFilter::bilinear);
    EXPECT_EQ(small.Width(), 2);
    EXPECT_EQ(small.GetPixel(0, 0), WHITE);
    EXPECT_EQ(small.GetPixel(1, 0), CYAN);
    EXPECT_EQ(small.GetPixel(1, 1), CYAN);
    Picture one = Picture::Create(16, 16, PictureFormat::r8);
    Picture::CopyScaled(small, one, SampleFilter::nearest);
    EXPECT_EQ(one.GetPixel(3, 3), WHITE);
    EXPECT_EQ(one.GetPixel(12, 3), CYAN);

    LogCapture log;
    Log::SetConsoleEnabled(false);
    Picture empty;
    Picture::CopyScaled(canvas, empty);
    Log::SetConsoleEnabled(true);
    EXPECT_TRUE(log.Contains(LogLevel::error, "empty")) << log.Dump();
}

TEST(PictureTest, PlaceholderIsAVisibleChecker) {
    const Picture p = Picture::Placeholder(32, 16);
    ASSERT_EQ(p.Width(), 32);
    ASSERT_EQ(p.Height(), 16);
    const Color first = p.GetPixel(0, 0);
    // 8 pixels along x or along y lead to the other colour, and both together bring the first one
    // back. Which of the two colours starts is left open.
    const Color next = p.GetPixel(8, 0);
    EXPECT_NE(first, next);
    EXPECT_TRUE(first == MAGENTA || first == BLACK);
    EXPECT_TRUE(next == MAGENTA || next == BLACK);
    EXPECT_EQ(p.GetPixel(0, 8), next);
    EXPECT_EQ(p.GetPixel(8, 8), first);
}

TEST(PictureTest, OpaqueWhenEveryPixelHasFullAlpha) {
    Picture opaque = Picture::Create(5, 3, PictureFormat::rgba32, RED);
    EXPECT_TRUE(opaque.IsOpaque());
    // 0.99 * 255 = 252.45 is stored below 255, and one such pixel is enough to make the picture
    // not opaque.
    opaque.SetPixel(4, 2, {1, 0, 0, 0.99f});
    EXPECT_FALSE(opaque.IsOpaque());
    EXPECT_TRUE(Picture::Create(5, 3, PictureFormat::rgb24).IsOpaque());
    // r8 counts as not opaque even when filled with WHITE, although its alpha reads as 1.
    EXPECT_FALSE(Picture::Create(5, 3, PictureFormat::r8, WHITE).IsOpaque());
    EXPECT_FALSE(Picture().IsOpaque());
    // Rows counted from the top: the changed pixel is the top-right one.
    EXPECT_TRUE(opaque.IsOpaqueIn(0, 1, 5, 3));
    // The arguments are left, top, right and bottom, the last two exclusive: the picture is 5
    // wide, so ending at 4 leaves out the column of the changed pixel.
    EXPECT_TRUE(opaque.IsOpaqueIn(0, 0, 4, 3));
    EXPECT_FALSE(opaque.IsOpaqueIn(4, 0, 5, 1));
    EXPECT_TRUE(opaque.IsOpaqueIn(-3, 1, 40, 9)) << "clamped to the picture";
    EXPECT_FALSE(opaque.IsOpaqueIn(5, 0, 9, 3)) << "nothing of it";
}

}  // namespace
}  // namespace Engine
