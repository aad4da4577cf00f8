// Colour tints of pictures and pictures filling paths: the drawing pieces renderers build on.
#include <gtest/gtest.h>

#include "engine/render/DrawSurface.h"
#include "engine/render/Tint.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine::RenderTesting {
namespace {

TEST(TintTest, MultipliesEveryChannelOfStraightColours) {
    Picture p = Picture::Create(2, 1);
    p.SetPixel(0, 0, {1, 1, 1, 1});
    p.SetPixel(1, 0, {0.8f, 0.4f, 1, 0.5f});
    const Picture t = TintedPicture(p, {0.5f, 1, 0, 0.5f});
    ExpectColorNear(t.GetPixel(0, 0), {0.5f, 1, 0, 0.5f}, 2.0f / 255);
    ExpectColorNear(t.GetPixel(1, 0), {0.4f, 0.4f, 0, 0.25f}, 3.0f / 255);

    Picture opaque = Picture::Create(1, 1, PictureFormat::rgb24, {0.2f, 0.4f, 0.6f, 1});
    ExpectColorNear(TintedPicture(opaque, {0.5f, 0.5f, 0.5f, 1}).GetPixel(0, 0),
                    {0.1f, 0.2f, 0.3f, 1}, 2.0f / 255);
}

TEST(TintTest, CacheRebuildsOnlyWhenSourceVersionOrColourChange) {
    Picture p = Picture::Create(1, 1, PictureFormat::rgba32, WHITE);
    // The version number is the caller's word that the pixels changed, so editing the picture must
    // come with a new number, as in the step from 1 to 2 below.
    TintCache cache;
    EXPECT_EQ(&cache.Get(p, 1, {1, 1, 1, 0.3f}), &p) << "white needs no copy";
    // The address stands for the cached copy: an equal address on the next call means no rebuild.
    // It is not used after the later calls, which do rebuild.
    const Picture* first = &cache.Get(p, 1, RED);
    ExpectColorNear(first->GetPixel(0, 0), RED, 1e-3f);
    EXPECT_EQ(&cache.Get(p, 1, {1, 0, 0, 0.2f}), first) << "alpha is the caller's opacity";
    p.SetPixel(0, 0, {0.5f, 0.5f, 0.5f, 1});
    ExpectColorNear(cache.Get(p, 2, RED).GetPixel(0, 0), {0.5f, 0, 0, 1}, 2.0f / 255);
    ExpectColorNear(cache.Get(p, 2, BLUE).GetPixel(0, 0), {0, 0, 0.5f, 1}, 2.0f / 255);
}

TEST(TintTest, SurfaceDrawsTintedPicturesTurnedOrNot) {
    const Picture white = Picture::Create(4, 4, PictureFormat::rgba32, WHITE);
    for (const Affine2D& t :
         {Affine2D::Translation(2, 2), Affine2D::Translation(4, 0) * Affine2D::Rotation(45)}) {
        Picture target = Picture::Create(10, 10, PictureFormat::rgba32, BLACK);
        {
            DrawSurface surface(target);
            surface.DrawPicture(white, t, Color{0, 1, 0, 0.5f});
        }
        const InkBounds ink = FindInk(target, BLACK);
        ASSERT_GT(ink.count, 0);
        // FindInk counts rows from the top and GetPixel from the bottom, hence 9 minus the row in
        // a picture 10 high. The unturned square covers 2 to 5, so its middle is 3 and row 6 is
        // read. The middle also keeps clear of the turned square's soft edges.
        const Color c = target.GetPixel((ink.left + ink.right) / 2, 9 - (ink.top + ink.bottom) / 2);
        ExpectColorNear(c, {0, 0.5f, 0, 1}, 3.0f / 255);
    }
}

TEST(TintTest, PathsFillWithAPictureRepeatedOrOnce) {
    Picture checker = Picture::Create(2, 2);
    checker.SetPixel(0, 1, RED);  // top-left
    checker.SetPixel(1, 1, BLUE);
    checker.SetPixel(0, 0, BLUE);
    checker.SetPixel(1, 0, RED);
    DrawPath path;
    path.AddRect({0, 0, 8, 8});
    for (bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "repeat" : "once");
        Picture target = Picture::Create(8, 8, PictureFormat::rgba32, WHITE);
        {
            DrawSurface surface(target);
            surface.FillPathWithPicture(path, checker, Affine2D::Scale(2, 2), 1.0f, repeat,
                                        SampleFilter::nearest);
        }
        // Surface rows count from the top; the picture is 4x4 surface pixels once.
        ExpectColorNear(target.GetPixel(0, 7), RED, 1e-3f);
        ExpectColorNear(target.GetPixel(2, 7), BLUE, 1e-3f);
        // Column 6 and row 6 from the top, halved by the scale, are cell (3, 3). Repeating every 2
        // cells, that is the bottom-right one, red; drawn once, the picture ends at 4 and the
        // white stays.
        ExpectColorNear(target.GetPixel(6, 1), repeat ? RED : WHITE, 1e-3f);
        ExpectColorNear(target.GetPixel(4, 7), repeat ? RED : WHITE, 1e-3f);
    }
}

}  // namespace
}  // namespace Engine::RenderTesting
