#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/DrawSurface.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine {
namespace {

using namespace RenderTesting;

// Surface coordinates count rows from the top; pictures from the bottom.
Color At(const Picture& p, int x, int topY) {
    return p.GetPixel(x, p.Height() - 1 - topY);
}

TEST(DrawSurfaceTest, RefusesTargetsItCannotDrawOn) {
    Picture empty;
    Picture mask = Picture::Create(4, 4, PictureFormat::r8);
    for (Picture* target : {&empty, &mask}) {
        Log::SetConsoleEnabled(false);
        LogCapture log;
        DrawSurface surface(*target);
        surface.FillRect({0, 0, 4, 4}, RED);
        Log::SetConsoleEnabled(true);
        EXPECT_FALSE(surface.isValid());
        EXPECT_EQ(log.Count(LogLevel::error), 1u) << log.Dump();
    }
    EXPECT_EQ(mask.GetPixel(0, 0).r, 0.0f);
}

TEST(DrawSurfaceTest, FillsWholePixelsFromTheTopLeft) {
    for (PictureFormat format : {PictureFormat::rgba32, PictureFormat::rgb24}) {
        SCOPED_TRACE(static_cast<int>(format));
        Picture p = Picture::Create(4, 4, format, WHITE);
        DrawSurface surface(p);
        surface.FillRect({0, 0, 2, 1}, RED);
        EXPECT_EQ(At(p, 0, 0), RED);
        EXPECT_EQ(At(p, 1, 0), RED);
        EXPECT_EQ(At(p, 2, 0), WHITE);
        EXPECT_EQ(At(p, 0, 1), WHITE);
        // Half a pixel of coverage blends half the colour.
        surface.FillRect({3, 3, 0.5f, 1}, BLACK);
        ExpectColorNear(At(p, 3, 3), {0.5f, 0.5f, 0.5f, 1}, 2.0f / 255);
    }
}

TEST(DrawSurfaceTest, ClearIgnoresTheTransformButKeepsTheClip) {
    Picture p = Picture::Create(4, 4, PictureFormat::rgba32, WHITE);
    DrawSurface surface(p);
    surface.SetTransform(Affine2D::Scale(0.5f, 0.5f));
    surface.PushState();
    surface.ClipRect({0, 0, 4, 4});  // the top-left 2x2 pixels under this transform
    surface.Clear({0, 0, 1, 0.5f});
    surface.PopState();
    ExpectColorNear(At(p, 1, 1), {0, 0, 1, 0.5f}, 2.0f / 255);  // replaced, not blended
    EXPECT_EQ(At(p, 2, 2), WHITE);
    surface.Clear();
    EXPECT_EQ(At(p, 3, 3), CLEAR);
}

TEST(DrawSurfaceTest, TransformsComposeInDrawingOrder) {
    Picture p = Picture::Create(10, 10, PictureFormat::rgba32, WHITE);
    DrawSurface surface(p);
    surface.SetTransform(Affine2D::Translation(4, 2));
    surface.Transform(Affine2D::Scale(2, 3));  // applied to coordinates before the translation
    surface.FillRect({0, 0, 1, 1}, RED);       // covers x 4..6, y 2..5
    const Affine2D t = surface.GetTransform();
    EXPECT_EQ(t.Apply({1, 1}).x, 6);
    EXPECT_EQ(t.Apply({1, 1}).y, 5);
    EXPECT_EQ(At(p, 4, 2), RED);
    EXPECT_EQ(At(p, 5, 4), RED);
    EXPECT_EQ(At(p, 6, 2), WHITE);
    EXPECT_EQ(At(p, 4, 5), WHITE);
    EXPECT_EQ(At(p, 3, 2), WHITE);
}

TEST(DrawSurfaceTest, StrokeCapsReachPastTheEnds) {
    // A 4-pixel line from x 10 to 20 at y 10: caps decide what happens left of x 10.
    struct Case {
        LineCap cap;
        bool coversCapPixel;
    };
    for (const Case& c :
         {Case{LineCap::butt, false}, Case{LineCap::round, true}, Case{LineCap::square, true}}) {
        SCOPED_TRACE(static_cast<int>(c.cap));
        Picture p = Picture::Create(30, 20, PictureFormat::rgba32, WHITE);
        DrawSurface surface(p);
        const Vec2 line[] = {{10, 10}, {20, 10}};
        surface.StrokePolyline(line, {BLACK, 4, c.cap, LineJoin::round});
        EXPECT_EQ(At(p, 15, 9), BLACK);
        EXPECT_EQ(At(p, 15, 12), WHITE);  // half-width 2: rows 8..11
        // Pixel x 8..9 spans 1 to 2 pixels beyond the end.
        EXPECT_EQ(At(p, 8, 10).r < 0.5f, c.coversCapPixel);
        EXPECT_EQ(At(p, 5, 10), WHITE);
    }
}

TEST(DrawSurfaceTest, StrokeJoinsShapeTheOuterCorner) {
    // A right angle at (30, 10) with width 6: only a miter fills the corner pixel (32, 7),
    // whose centre is 3.5 pixels from the joint.
    struct Case {
        LineJoin join;
        bool fillsCorner;
    };
    for (const Case& c : {Case{LineJoin::miter, true}, Case{LineJoin::round, false},
                          Case{LineJoin::bevel, false}}) {
        SCOPED_TRACE(static_cast<int>(c.join));
        Picture p = Picture::Create(40, 40, PictureFormat::rgba32, WHITE);
        DrawSurface surface(p);
        const Vec2 corner[] = {{10, 10}, {30, 10}, {30, 30}};
        surface.StrokePolyline(corner, {BLACK, 6, LineCap::butt, c.join});
        EXPECT_EQ(At(p, 32, 7).r < 0.5f, c.fillsCorner);
        EXPECT_EQ(At(p, 31, 9), BLACK);
    }
}

TEST(DrawSurfaceTest, FillRulesAndShapes) {
    DrawPath squares;
    squares.AddRect({0, 0, 10, 10});
    squares.AddRect({3, 3, 4, 4});  // same winding: a hole only under even-odd
    for (FillRule rule : {FillRule::nonZero, FillRule::evenOdd}) {
        Picture p = Picture::Create(10, 10, PictureFormat::rgba32, WHITE);
        DrawSurface surface(p);
        surface.FillPath(squares, BLACK, rule);
        EXPECT_EQ(At(p, 1, 1), BLACK);
        EXPECT_EQ(At(p, 5, 5), rule == FillRule::nonZero ? BLACK : WHITE);
    }
    Picture p = Picture::Create(20, 20, PictureFormat::rgba32, WHITE);
    DrawSurface surface(p);
    DrawPath circle;
    circle.AddCircle({10, 10}, 6);
    surface.FillPath(circle, BLUE);
    EXPECT_EQ(At(p, 10, 10), BLUE);
    EXPECT_EQ(At(p, 5, 10), BLUE);
    EXPECT_EQ(At(p, 4, 4), WHITE);  // inside the bounding box, outside the circle
    const Vec2 triangle[] = {{0, 0}, {20, 0}, {0, 20}};
    surface.FillPolygon(triangle, RED);
    EXPECT_EQ(At(p, 2, 2), RED);
    EXPECT_EQ(At(p, 18, 18), WHITE);
}

TEST(DrawSurfaceTest, DrawsPicturesThroughTheirTransform) {
    Picture sprite = Picture::Create(2, 2);
    sprite.SetPixel(0, 1, RED);    // top-left
    sprite.SetPixel(1, 1, GREEN);  // top-right
    sprite.SetPixel(0, 0, BLUE);   // bottom-left
    sprite.SetPixel(1, 0, WHITE);  // bottom-right

    Picture p = Picture::Create(12, 12, PictureFormat::rgba32, BLACK);
    DrawSurface surface(p);
    surface.DrawPicture(sprite, Affine2D::Translation(3, 4), 1.0f, SampleFilter::nearest);
    EXPECT_EQ(At(p, 3, 4), RED);
    EXPECT_EQ(At(p, 4, 4), GREEN);
    EXPECT_EQ(At(p, 3, 5), BLUE);
    EXPECT_EQ(At(p, 4, 5), WHITE);
    EXPECT_EQ(At(p, 5, 4), BLACK);  // outside the picture nothing changes
    EXPECT_EQ(At(p, 2, 4), BLACK);

    // A quarter turn clockwise about the origin, moved right by 10: (u, v) -> (10 - v, u).
    surface.Clear(BLACK);
    surface.DrawPicture(sprite, Affine2D::Translation(10, 0) * Affine2D::Rotation(90), 1.0f,
                        SampleFilter::nearest);
    EXPECT_EQ(At(p, 9, 0), RED);
    EXPECT_EQ(At(p, 9, 1), GREEN);
    EXPECT_EQ(At(p, 8, 0), BLUE);
    EXPECT_EQ(At(p, 8, 1), WHITE);

    // Stretched over a rectangle, under the surface transform.
    surface.Clear(BLACK);
    surface.SetTransform(Affine2D::Translation(2, 2));
    surface.DrawPicture(sprite, DrawRect{0, 0, 8, 4}, 1.0f, SampleFilter::nearest);
    EXPECT_EQ(At(p, 2, 2), RED);
    EXPECT_EQ(At(p, 5, 3), RED);
    EXPECT_EQ(At(p, 6, 2), GREEN);
    EXPECT_EQ(At(p, 9, 5), WHITE);
    EXPECT_EQ(At(p, 10, 5), BLACK);
}

// Turned and scaled pictures are drawn by the engine's own loop; inside a group cairo draws
// them. Both must give the same pixels.
// 13x9 with a colour ramp each way and every fifth diagonal translucent.
Picture RampSprite(float alpha) {
    Picture sprite = Picture::Create(13, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            sprite.SetPixel(x, y, {x / 12.0f, y / 8.0f, 0.5f, (x + y) % 5 == 0 ? 0.3f : alpha});
    return sprite;
}

TEST(DrawSurfaceTest, TurnedPicturesMatchCairosDrawing) {
    const Picture sprite = RampSprite(1.0f);
    const Picture opaqueSprite = sprite.Converted(PictureFormat::rgb24);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> position(5, 35), angle(0, 360), scale(0.4f, 2.5f);
    for (int round = 0; round < 24; ++round) {
        const Picture& source = round % 3 == 2 ? opaqueSprite : sprite;
        const SampleFilter filter = round % 4 == 3 ? SampleFilter::nearest : SampleFilter::bilinear;
        const float opacity = round % 2 ? 0.6f : 1.0f;
        const Affine2D t = Affine2D::Translation(position(random), position(random)) *
                           Affine2D::Rotation(round == 0 ? 0 : angle(random)) *
                           Affine2D::Scale(scale(random), scale(random));
        const PictureFormat format = round % 5 == 4 ? PictureFormat::rgb24 : PictureFormat::rgba32;
        Picture direct = Picture::Create(40, 40, format, {0.2f, 0.3f, 0.4f, 0.5f});
        Picture viaCairo = direct.Clone();
        {
            DrawSurface surface(direct);
            surface.ClipRect({3, 2, 30, 33});
            surface.DrawPicture(source, t, opacity, filter);
        }
        {
            DrawSurface surface(viaCairo);
            surface.ClipRect({3, 2, 30, 33});
            surface.BeginGroup();
            surface.DrawPicture(source, t, opacity, filter);
            surface.EndGroup(1.0f);
        }
        int differing = 0;
        float worst = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const Color a = direct.GetPixel(x, y), b = viaCairo.GetPixel(x, y);
                const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g),
                                          std::fabs(a.b - b.b), std::fabs(a.a - b.a)});
                worst = std::max(worst, d);
                if (d > 3.0f / 255) ++differing;
            }
        SCOPED_TRACE("round " + std::to_string(round));
        // Filter weights round differently by a step or two, and the faint fringe where a
        // sample only grazes the picture's edge may be kept by one and dropped by the other.
        // Nearest sampling may pick the neighbouring texel where a centre falls on an edge.
        EXPECT_LE(differing, 16);
        EXPECT_LE(worst, filter == SampleFilter::nearest ? 1.0f : 12.0f / 255);
    }
}

TEST(DrawSurfaceTest, PictureOpacityAndOneChannelSources) {
    Picture p = Picture::Create(4, 4, PictureFormat::rgba32, WHITE);
    DrawSurface surface(p);
    const Picture red = Picture::Create(2, 2, PictureFormat::rgba32, RED);
    surface.DrawPicture(red, Affine2D::Identity(), 0.5f);
    ExpectColorNear(At(p, 0, 0), {1, 0.5f, 0.5f, 1}, 2.0f / 255);
    surface.DrawPicture(red, Affine2D::Translation(2, 0), 0.0f);
    EXPECT_EQ(At(p, 2, 0), WHITE);

    Picture mask = Picture::Create(2, 2, PictureFormat::r8);  // all 0: reads (0, 1, 1, 1)
    surface.Clear(BLACK);
    surface.DrawPicture(mask, Affine2D::Translation(2, 2));
    EXPECT_EQ(At(p, 3, 3), CYAN);
    EXPECT_EQ(At(p, 0, 0), BLACK);
}

TEST(DrawSurfaceTest, ClipLastsUntilTheStateIsPopped) {
    Picture p = Picture::Create(10, 10, PictureFormat::rgba32, WHITE);
    DrawSurface surface(p);
    surface.PushState();
    surface.ClipRect({2, 2, 3, 3});
    surface.FillRect({0, 0, 10, 10}, RED);
    surface.PopState();
    EXPECT_EQ(At(p, 2, 2), RED);
    EXPECT_EQ(At(p, 4, 4), RED);
    EXPECT_EQ(At(p, 5, 5), WHITE);
    EXPECT_EQ(At(p, 1, 2), WHITE);
    surface.PopState();  // unbalanced: ignored
    surface.FillRect({8, 8, 1, 1}, BLUE);
    EXPECT_EQ(At(p, 8, 8), BLUE);
}

TEST(DrawSurfaceTest, ADegenerateTransformDrawsNothingAndRecovers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Affine2D& bad :
         {Affine2D::Scale(0, 1), Affine2D::Scale(nan, 1), Affine2D{1, 2, 2, 4, 0, 0}}) {
        Picture p = Picture::Create(6, 6, PictureFormat::rgba32, WHITE);
        DrawSurface surface(p);
        const Picture sprite = Picture::Create(2, 2, PictureFormat::rgba32, RED);
        surface.DrawPicture(sprite, bad);  // a sprite scaled to nothing
        surface.PushState();
        surface.SetTransform(bad);
        surface.FillRect({0, 0, 6, 6}, RED);
        surface.Transform(Affine2D::Translation(1, 1));
        surface.StrokePolyline(std::vector<Vec2>{{0, 0}, {6, 6}}, {RED, 2});
        surface.PopState();
        for (const Color& c : p.GetPixels()) ASSERT_EQ(c, WHITE);
        // The surface still works once the transform is sane again.
        surface.FillRect({0, 0, 1, 1}, BLUE);
        surface.SetTransform(bad);
        surface.SetTransform(Affine2D::Translation(2, 0));
        surface.FillRect({0, 0, 1, 1}, BLUE);
        EXPECT_EQ(At(p, 0, 0), BLUE);
        EXPECT_EQ(At(p, 2, 0), BLUE);
        // A clip set while degenerate clips everything away.
        surface.PushState();
        surface.SetTransform(bad);
        surface.ClipRect({0, 0, 6, 6});
        surface.SetTransform(Affine2D::Identity());
        surface.FillRect({0, 0, 6, 6}, GREEN);
        surface.PopState();
        EXPECT_EQ(At(p, 5, 5), WHITE);
    }
}

TEST(DrawSurfaceTest, GroupsBlendAsOneLayer) {
    Picture p = Picture::Create(10, 4, PictureFormat::rgba32, WHITE);
    DrawSurface surface(p);
    surface.BeginGroup();
    surface.PushState();  // left open on purpose: the group closes it
    surface.FillRect({0, 0, 6, 4}, RED);
    surface.FillRect({3, 0, 6, 4}, BLUE);
    surface.EndGroup(0.5f);
    // The overlap shows only the top rectangle at half strength, not red through blue.
    ExpectColorNear(At(p, 4, 1), {0.5f, 0.5f, 1, 1}, 2.0f / 255);
    ExpectColorNear(At(p, 1, 1), {1, 0.5f, 0.5f, 1}, 2.0f / 255);
    EXPECT_EQ(At(p, 9, 1), WHITE);
    surface.FillRect({9, 0, 1, 1}, BLACK);  // drawing goes on normally afterwards
    EXPECT_EQ(At(p, 9, 0), BLACK);

    Log::SetConsoleEnabled(false);
    LogCapture log;
    surface.EndGroup();
    {
        DrawSurface other(p);
        other.BeginGroup();
        other.FillRect({0, 0, 10, 4}, GREEN);
    }
    Log::SetConsoleEnabled(true);
    EXPECT_TRUE(log.Contains(LogLevel::error, "EndGroup without a BeginGroup")) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::error, "still open")) << log.Dump();
    EXPECT_NE(At(p, 0, 0), GREEN);
}

// Drawing under a later opaque cover runs but paints nothing; the transform, clip and group
// it sets still hold, so the drawing after it lands where it would have.
TEST(DrawSurfaceTest, DiscardingPaintsNothingButKeepsTheState) {
    Picture p = Picture::Create(8, 6, PictureFormat::rgba32, WHITE);
    Picture art = Picture::Create(3, 3, PictureFormat::rgba32, RED);
    DrawSurface surface(p);
    surface.SetDiscarding(true);
    EXPECT_TRUE(surface.discarding());
    surface.Clear(BLUE);
    surface.FillRect({0, 0, 8, 6}, RED);
    surface.FillPolygon(std::vector<Vec2>{{0, 0}, {8, 0}, {0, 6}}, RED);
    surface.StrokePolyline(std::vector<Vec2>{{0, 0}, {8, 6}}, StrokeStyle{BLACK, 3});
    surface.DrawPicture(art, Affine2D::Translation(1, 1));
    surface.DrawPicture(art, Affine2D::Scale(2.5f, 2.5f), Color{0, 1, 0, 1});
    surface.DrawText("Ink", {0, 0, 8, 6}, TextStyle{});
    surface.BeginGroup();
    surface.FillRect({0, 0, 8, 6}, GREEN);
    surface.EndGroup(1.0f);
    surface.PushState();
    surface.SetTransform(Affine2D::Translation(4, 2));
    surface.ClipRect({0, 0, 2, 2});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(At(p, x, y), WHITE) << x << ", " << y;
    surface.SetDiscarding(false);
    surface.FillRect({0, 0, 8, 8}, BLACK);  // through the clip and transform set meanwhile
    surface.PopState();
    EXPECT_EQ(At(p, 4, 2), BLACK);
    EXPECT_EQ(At(p, 5, 3), BLACK);
    EXPECT_EQ(At(p, 6, 2), WHITE);
    EXPECT_EQ(At(p, 3, 2), WHITE);
    surface.FillRect({0, 0, 1, 1}, RED);  // the state popped: the identity again
    EXPECT_EQ(At(p, 0, 0), RED);
}

TEST(DrawSurfaceTest, APictureCoversTheTargetOnlyAtFullOpacityWithNothingInTheWay) {
    Picture p = Picture::Create(20, 10, PictureFormat::rgba32, WHITE);
    Picture art = Picture::Create(22, 12, PictureFormat::rgba32, RED);
    DrawSurface surface(p);
    const Affine2D over = Affine2D::Translation(-1, -1);
    auto covers = [&](const Picture& picture, const Affine2D& where, float opacity = 1.0f) {
        DrawSurface::OpaqueMemo memo;
        return surface.PictureCoversTarget(picture, where, opacity, memo);
    };
    EXPECT_TRUE(covers(art, over));
    EXPECT_TRUE(covers(art, over, 0.999f)) << "the nearest 256th is all";
    EXPECT_FALSE(covers(art, over, 0.99f));
    EXPECT_FALSE(covers(art, Affine2D::Translation(-3, -1))) << "a column short at the right";
    EXPECT_TRUE(covers(art, Affine2D::Translation(-1, -1) * Affine2D::Scale(1.02f, 1.05f)));
    surface.PushState();
    surface.SetTransform(Affine2D::Translation(-2, 0));
    EXPECT_FALSE(covers(art, over)) << "moved off by the surface transform";
    surface.PopState();
    surface.PushState();
    surface.ClipRect({0, 0, 10, 10});
    EXPECT_FALSE(covers(art, over)) << "a clip leaves the rest as it was";
    surface.PopState();
    surface.BeginGroup();
    EXPECT_FALSE(covers(art, over)) << "a group is blended later";
    surface.EndGroup();
    EXPECT_FALSE(covers(Picture::Create(22, 12, PictureFormat::r8), over));

    // Clear pixels off the target do not matter; one on it does.
    art.SetPixel(0, 0, CLEAR);  // the bottom-left corner, a pixel past the target's
    EXPECT_TRUE(covers(art, over));
    art.SetPixel(1, 1, CLEAR);
    EXPECT_FALSE(covers(art, over));
    // What is known is kept for the same part of the same picture, looked at again for another.
    DrawSurface::OpaqueMemo memo;
    EXPECT_FALSE(surface.PictureCoversTarget(art, over, 1.0f, memo));
    EXPECT_EQ(memo.opaque, 0);
    memo.opaque = 1;
    EXPECT_TRUE(surface.PictureCoversTarget(art, over, 1.0f, memo)) << "not looked at again";
    EXPECT_FALSE(surface.PictureCoversTarget(art, Affine2D::Translation(-1, -2), 1.0f, memo));
}

// A screen drawn band by band holds its pictures back and draws each band in turn: every
// pixel must come out as if each picture had been drawn at once, in the same order, whatever
// the band height, wherever a picture crosses a band's edge, and with cairo drawing and clips
// in between. A picture given up by its owner before the bands are drawn still shows.
TEST(DrawSurfaceTest, PicturesDrawnInBandsComeOutAsDrawnAtOnce) {
    const Picture sprite = RampSprite(0.9f);
    const Picture opaqueSprite = sprite.Converted(PictureFormat::rgb24);
    const Picture mask = sprite.Converted(PictureFormat::r8);
    struct Drawing {
        const Picture* source;
        Affine2D transform;
        float opacity;
        SampleFilter filter;
    };
    std::mt19937 random(29);
    std::uniform_real_distribution<float> position(-6, 60), angle(0, 360), scale(0.5f, 3.5f);
    std::vector<Drawing> drawings;
    for (int i = 0; i < 40; ++i) {
        const Picture* source = i % 7 == 3 ? &opaqueSprite : i % 11 == 5 ? &mask : &sprite;
        const bool moved = i % 4 == 1;  // whole pixels: the moved path
        const Affine2D t =
            moved ? Affine2D::Translation(std::floor(position(random)), std::floor(position(random)))
                  : Affine2D::Translation(position(random), position(random)) *
                        Affine2D::Rotation(angle(random)) * Affine2D::Scale(scale(random), scale(random));
        drawings.push_back({source, t, i % 3 == 2 ? 0.55f : 1.0f,
                            i % 9 == 8 ? SampleFilter::nearest : SampleFilter::bilinear});
    }
    // Cairo's own drawing (a fill, a picture under an odd clip) and a clip change part way.
    auto draw = [&](DrawSurface& surface) {
        for (size_t i = 0; i < drawings.size(); ++i) {
            const Drawing& d = drawings[i];
            if (i == 12) surface.FillRect({4.5f, 10, 30, 17.25f}, {0.1f, 0.8f, 0.2f, 0.6f});
            if (i == 20) {
                surface.PushState();
                surface.ClipRect({5, 13, 41, 29});
            }
            if (i == 27) surface.PopState();
            if (i == 30) {
                surface.PushState();
                surface.SetTransform(Affine2D::Rotation(10));
                surface.ClipRect({8, 8, 30, 30});  // turned: cairo draws what follows
            }
            if (i == 33) surface.PopState();
            if (i == 36) {
                // Given up before the bands are drawn, as a tinted copy made for one drawing is.
                Picture passing = sprite.Clone();
                surface.DrawPicture(passing, d.transform, d.opacity, d.filter);
                continue;
            }
            surface.DrawPicture(*d.source, d.transform, d.opacity, d.filter);
        }
    };
    const Color background{0.2f, 0.3f, 0.4f, 0.7f};
    Picture atOnce = Picture::Create(53, 67, PictureFormat::rgba32, background);
    {
        DrawSurface surface(atOnce);
        draw(surface);
    }
    const std::vector<Color> expected = atOnce.GetPixels();
    const std::vector<Color> untouched = Picture::Create(53, 67, PictureFormat::rgba32, background).GetPixels();
    int drawn = 0;
    for (size_t i = 0; i < expected.size(); ++i) drawn += !(expected[i] == untouched[i]);
    ASSERT_GT(drawn, 53 * 67 / 2);

    for (const int rows : {1, 2, 7, 16, 64, 1000}) {
        SCOPED_TRACE("bands of " + std::to_string(rows) + " rows");
        Picture banded = Picture::Create(53, 67, PictureFormat::rgba32, background);
        {
            DrawSurface surface(banded);
            surface.DrawInBands(rows);
            draw(surface);
            EXPECT_TRUE(surface.holdsPictures());
            surface.Flush();
            EXPECT_FALSE(surface.holdsPictures());
        }
        const std::vector<Color> got = banded.GetPixels();
        int differing = 0;
        for (size_t i = 0; i < got.size(); ++i) differing += !(got[i] == expected[i]);
        EXPECT_EQ(differing, 0);
    }
}

// Held pictures are drawn when the surface ends, without a Flush.
TEST(DrawSurfaceTest, HeldPicturesAreDrawnWhenTheSurfaceEnds) {
    Picture sprite = Picture::Create(6, 6, PictureFormat::rgba32, RED);
    Picture target = Picture::Create(20, 20, PictureFormat::rgba32, WHITE);
    {
        DrawSurface surface(target);
        surface.DrawInBands(4);
        surface.DrawPicture(sprite, Affine2D::Translation(3, 5) * Affine2D::Rotation(30));
    }
    EXPECT_EQ(At(target, 5, 9), RED);
    EXPECT_EQ(At(target, 0, 0), WHITE);
}

TEST(DrawSurfaceTest, OutlivingItsPictureIsSafe) {
    auto picture = std::make_unique<Picture>(Picture::Create(8, 8));
    DrawSurface surface(*picture);
    picture.reset();
    surface.FillRect({0, 0, 8, 8}, RED);  // draws into pixels nobody reads; must not crash
    EXPECT_EQ(surface.Width(), 8);
}

}  // namespace
}  // namespace Engine
