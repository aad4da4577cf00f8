/*
 * Checks the way from finger samples to classifier input, first step by step and then joined.
 * Segments become evenly spaced stamps on a canvas, while the same samples grow a bounding box.
 * That box becomes a square with a margin, is cut to the picture, and the cut is scaled to the
 * prediction size and turned into floats. The canvas and the box do not know each other, so a test
 * that draws has to feed both. World y points up while capture rectangles and ink rows count from
 * the top, which is why y is flipped in the expected numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/doodle/StrokeCapture.h"

namespace DrawAI {
namespace {

// The end points are in world units and are divided by the brush size to get canvas units: 0.3 at
// brush size 0.25 is 1.2.
struct SegmentCase {
    const char* name;
    Point2 from, to;
    float brushSize;
    std::vector<Point2> expected;  // canvas units
};

// The largest gap is 0.5 canvas units, so a length of 1.2 needs three steps of 0.4, while exactly
// 0.5 needs only one. The start point gets no stamp of its own, but a segment of zero length still
// leaves one.
TEST(SegmentStamps, PlacesEvenStampsEndingOnTheTarget) {
    const SegmentCase cases[] = {
        {"tap", {2, 3}, {2, 3}, 1.0f, {{2, 3}}},
        {"exactly the largest gap", {0, 0}, {0.5f, 0}, 1.0f, {{0.5f, 0}}},
        {"1.2 units", {0, 0}, {1.2f, 0}, 1.0f, {{0.4f, 0}, {0.8f, 0}, {1.2f, 0}}},
        {"world to canvas units", {0, 0}, {0, 0.3f}, 0.25f, {{0, 0.4f}, {0, 0.8f}, {0, 1.2f}}},
    };
    for (const auto& c : cases) {
        BrushSettings brush;
        brush.brushSize = c.brushSize;
        std::vector<Point2> stamps;
        AppendSegmentStamps(c.from, c.to, brush, stamps);
        // A wrong count must stop the test here, because the loop indexes the expected points by
        // the stamps found.
        ASSERT_EQ(stamps.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < stamps.size(); ++i) {
            EXPECT_NEAR(stamps[i].x, c.expected[i].x, 1e-5f) << c.name << " stamp " << i;
            EXPECT_NEAR(stamps[i].y, c.expected[i].y, 1e-5f) << c.name << " stamp " << i;
        }
    }
}

TEST(StrokeBounds, GrowsOverSamplesAndTreatsTheOriginAsUnset) {
    StrokeBounds bounds;
    EXPECT_FALSE(bounds.HasDrawing());
    bounds.Update({0, 0});
    EXPECT_FALSE(bounds.HasDrawing()) << "a sample at the origin leaves the box unset";

    bounds.Update({1, 2});
    EXPECT_TRUE(bounds.HasDrawing());
    // The first real sample sets both corners. Had it been merged with the unset box, the minimum
    // would be (0, 0).
    EXPECT_EQ(bounds.minVector, (Point2{1, 2}));
    EXPECT_EQ(bounds.maxVector, (Point2{1, 2}));

    bounds.Update({-3, 5});
    bounds.Update({4, -1});
    // Each axis grows by itself, so a corner can mix samples: -3 comes from one and -1 from the
    // other.
    EXPECT_EQ(bounds.minVector, (Point2{-3, -1}));
    EXPECT_EQ(bounds.maxVector, (Point2{4, 5}));

    bounds.Reset();
    EXPECT_FALSE(bounds.HasDrawing());
}

TEST(GenerateRect, AnchorsASquareAtTheTopLeftWithMargin) {
    const CanvasView view;  // 768 x 768, 8 pixels per canvas unit, camera at the origin
    // A tap at world (1, 2) projects to screen (384 + 32, 384 + 64).
    const CaptureRect tap = GenerateRect(view, {1, 2}, {1, 2});
    // A tap has no extent, so the side is the margin alone, 10 pixels on each side.
    EXPECT_FLOAT_EQ(tap.width, 20);
    EXPECT_FLOAT_EQ(tap.height, 20);
    EXPECT_FLOAT_EQ(tap.x, 416 - 10);
    EXPECT_FLOAT_EQ(tap.y, 768 - 448 - 10);

    // Wider than tall: the side follows the width and the square hangs from the top edge.
    const CaptureRect wide = GenerateRect(view, {-2, 0.5f}, {3, 1.5f});
    // The box is 5 by 1 world units at 32 pixels each, so the width of 160 wins over the height of
    // 32 and the side is 180.
    EXPECT_FLOAT_EQ(wide.width, 5 * 32 + 20);
    EXPECT_FLOAT_EQ(wide.x, 384 - 64 - 10);
    // The top edge at world 1.5 is 432 pixels up, which is 336 from the top and 326 with the
    // margin.
    EXPECT_FLOAT_EQ(wide.y, 768 - (384 + 48) - 10);
}

TEST(GenerateRect, FramesEveryStampedPixelOfTheDefaultScene) {
    const CanvasView view;
    StampCanvas canvas(view, BrushSettings{});
    StrokeBounds bounds;
    // The path ends where it began. Since the first pass draws from the first sample to itself, it
    // starts with a tap, as a finger does.
    const Point2 samples[] = {{-3.1f, 2.2f}, {-1, 4.9f}, {2.6f, 3}, {0.4f, -2.7f}, {-3.1f, 2.2f}};
    Point2 last = samples[0];
    for (Point2 p : samples) {
        canvas.Draw(last, p);
        bounds.Update(p);
        last = p;
    }
    const auto box = ClampCapture(GenerateRect(view, bounds.minVector, bounds.maxVector),
                                  view.pictureWidth, view.pictureHeight);
    ASSERT_TRUE(box);
    int inkInside = 0, inkOutside = 0;
    const InkImage& pic = canvas.Picture();
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            if (pic.At(x, y) == 0) continue;
            // The right and bottom edges are exclusive: a box with left 10 and width 30 covers
            // columns 10 to 39.
            const bool inside = x >= box->left && x < box->left + box->width && y >= box->top &&
                                y < box->top + box->height;
            (inside ? inkInside : inkOutside)++;
        }
    // Without this floor an empty canvas would pass the check for stray ink. That check holds
    // because the margin of 10 pixels is wider than a stamp's radius of 8.
    EXPECT_GT(inkInside, 1000);
    EXPECT_EQ(inkOutside, 0);
}

struct ClampCase {
    const char* name;
    CaptureRect rect;
    // Empty when no whole pixel is left to capture.
    std::optional<PixelBox> expected;
};

TEST(ClampCapture, KeepsThePartInsideThePicture) {
    // The picture is 100 by 50. A rectangle from -5 to 25 keeps 25 columns, and one from 90 to 120
    // is cut at 100 and keeps 10. Fractions are dropped, so 10.5 starts at 10.
    const ClampCase cases[] = {
        {"inside", {10.5f, 10.25f, 30, 30}, PixelBox{10, 10, 30, 30}},
        {"over the left and top edges", {-5, -8, 30, 30}, PixelBox{0, 0, 25, 22}},
        {"over the right and bottom edges", {90, 40, 30, 30}, PixelBox{90, 40, 10, 10}},
        {"entirely outside", {120, 10, 20, 20}, std::nullopt},
        {"less than a pixel inside", {99.5f, 10, 20, 20}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto box = ClampCapture(c.rect, 100, 50);
        ASSERT_EQ(box.has_value(), c.expected.has_value()) << c.name;
        if (!box) continue;
        EXPECT_EQ(box->left, c.expected->left) << c.name;
        EXPECT_EQ(box->top, c.expected->top) << c.name;
        EXPECT_EQ(box->width, c.expected->width) << c.name;
        EXPECT_EQ(box->height, c.expected->height) << c.name;
    }
}

TEST(ScaleToFill, FiltersBilinearlyAndRoundsTo8Bits) {
    InkImage src(2, 2);
    src.pixels = {0, 255, 255, 0};
    const InkImage half = ScaleToFill(src, 1, 1);
    // One output pixel averages all four: 510 / 4 = 127.5, rounded up to 128. Truncating would
    // give 127.
    EXPECT_EQ(half.At(0, 0), 128);

    const InkImage same = ScaleToFill(src, 2, 2);
    // Scaling to the same size must not blur, so the samples have to fall exactly on the pixel
    // centres.
    EXPECT_EQ(same.pixels, src.pixels);

    // Upscaling keeps the ink where it was: the top-right quarter stays the inkiest.
    const InkImage big = ScaleToFill(src, 4, 4);
    EXPECT_EQ(big.At(3, 0), 255);
    EXPECT_EQ(big.At(0, 0), 0);
    EXPECT_GT(big.At(1, 1), 0);
}

TEST(ScaleToFill, KeepsAThinStrokeVisibleWhenShrinking) {
    InkImage src(320, 320);
    // The stroke is 10 columns wide and the picture shrinks by 5, so columns 150 to 159 land on
    // about columns 30 and 31. Hence at least two inked pixels in each row.
    for (int y = 0; y < 320; ++y)
        for (int x = 150; x < 160; ++x) src.At(x, y) = 255;
    const InkImage out = ScaleToFill(src, PREDICT_SIZE, PREDICT_SIZE);
    for (int y = 0; y < PREDICT_SIZE; ++y) {
        int ink = 0;
        for (int x = 0; x < PREDICT_SIZE; ++x) ink += out.At(x, y) != 0;
        EXPECT_GE(ink, 2) << "row " << y;
    }
}

TEST(PixelInputValue, OnlyTheExactBackgroundColourIsBackground) {
    // Background is exactly (0, 1, 1, 1) and gives -1, while everything else is ink and gives 0.
    // One step of red or a changed alpha is enough to make a pixel ink.
    struct Case {
        float r, g, b, a, expected;
    } const cases[] = {
        {0, 1, 1, 1, -1.0f}, {1.0f / 255, 1, 1, 1, 0.0f}, {0, 1, 1, 0.5f, 0.0f},
        {1, 1, 1, 1, 0.0f},  {0, 0, 0, 1, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelInputValue(c.r, c.g, c.b, c.a), c.expected)
            << c.r << "," << c.g << "," << c.b << "," << c.a;
}

TEST(ModelInput, TopRowFirstLeftToRight) {
    InkImage pic(PREDICT_SIZE, PREDICT_SIZE);
    pic.At(3, 0) = 1;  // faint ink still counts
    pic.At(0, 63) = 255;
    const std::vector<float> input = ModelInput(pic);
    ASSERT_EQ(input.size(), 4096u);
    for (size_t i = 0; i < input.size(); ++i) {
        // The index is row * 64 + column, so (3, 0) is 3 and (0, 63) is 4032.
        const bool ink = i == 3 || i == 63 * 64;
        EXPECT_EQ(input[i], ink ? 0.0f : -1.0f) << "index " << i;
    }
}

TEST(CapturePrediction, CropsScalesAndRefusesEmptyCaptures) {
    const CanvasView view;
    StampCanvas canvas(view, BrushSettings{});
    StrokeBounds bounds;
    EXPECT_FALSE(CapturePrediction(canvas.Picture(), view, bounds)) << "nothing drawn";

    // A tap: a 20-pixel square around one stamp of radius 8 pixels, centred.
    canvas.Draw({1, 1}, {1, 1});
    bounds.Update({1, 1});
    const auto tap = CapturePrediction(canvas.Picture(), view, bounds);
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->width, PREDICT_SIZE);
    EXPECT_EQ(tap->height, PREDICT_SIZE);
    // The 20-pixel square is enlarged 3.2 times to 64, so the disc's radius of 8 becomes about 26.
    // The corners lie about 45 from the centre, well outside it.
    EXPECT_EQ(tap->At(32, 32), 255);
    EXPECT_EQ(tap->At(0, 0), 0) << "corners of the square stay outside the disc";
    EXPECT_EQ(tap->At(63, 63), 0);

    StrokeBounds offCanvas;
    // World 40 projects to 384 + 1280 = 1664, far beyond the 768-pixel picture. The canvas still
    // holds the tap's ink, so the refusal comes from the box and not from an empty picture.
    offCanvas.Update({40, 40});
    EXPECT_FALSE(CapturePrediction(canvas.Picture(), view, offCanvas));
}

}  // namespace
}  // namespace DrawAI
