/*
 * Checks the geometry of the UI against numbers worked out by hand: cells of a picture sheet,
 * elements placed on the screen, the scale of the canvas, the draw list and the shapes of filled
 * images. The layout tests set fields on an element and read its screen corners straight away, on
 * a screen of 720 x 1280 with y growing upwards unless a test changes its size. Corner 0 is the
 * bottom left and corner 2 the top right of an unturned element. The fill tests need no screen:
 * they measure the returned polygon with Area and probe it with Inside.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/TextureImage.h"
#include "tests/engine/ui/UiPlay.h"

namespace UiTest {
namespace {

// Text for failure messages. The array parameter is really a pointer, so the caller must pass four
// corners.
std::string Show(const Vec2 c[4]) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += "(" + std::to_string(c[i].x) + ", " + std::to_string(c[i].y) + ") ";
    return s;
}

class Layout : public UiPlay {};

TEST(SheetCell, FramesCountRowByRowFromTheTopLeftAndWrap) {
    struct Case {
        int frame, columns, rows;
        UiRect cell;
    };
    // Frames count from the top, but a cell's y is measured from the bottom, so the top row of two
    // has y 0.5. Frame 5 of 4 x 2 is row 1, column 1: x = 1/4, y = 0. Frame -1 wraps to 7, the
    // last cell, at x = 3/4.
    const Case cases[] = {
        {0, 4, 2, {0, 0.5f, 0.25f, 0.5f}},
        {3, 4, 2, {0.75f, 0.5f, 0.25f, 0.5f}},
        {5, 4, 2, {0.25f, 0, 0.25f, 0.5f}},
        {8, 4, 2, {0, 0.5f, 0.25f, 0.5f}},     // round the loop
        {-1, 4, 2, {0.75f, 0, 0.25f, 0.5f}},   // one back from the first
        {2, 1, 3, {0, 0, 1, 1.0f / 3}},        // a column of cells
        {7, 0, 0, {0, 0, 1, 1}},               // no cells: the whole picture
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SheetCell(c.frame, c.columns, c.rows), c.cell)
            << "frame " << c.frame << " of " << c.columns << " x " << c.rows;
    }
}

TEST_F(Layout, AnchorsPivotAndSizePlaceElementsOnTheScreen) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Vec2 bottomLeft, topRight;
    };
    // The size is the span between the anchors plus the given size: stretched is 720 - 20 = 700
    // wide, which leaves 10 on each side. The position moves the pivot from its place between the
    // anchors: moved has its centre at (360 + 10, 640 - 40) = (370, 600), and half of 200 x 100 to
    // each side gives 270..470 and 550..650.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {260, 590},
         {460, 690}},
        {"moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, -40},
         {200, 100},
         {270, 550},
         {470, 650}},
        {"top-right corner, pivot there",
         {1, 1},
         {1, 1},
         {1, 1},
         {-20, -20},
         {100, 50},
         {600, 1210},
         {700, 1260}},
        {"bottom-left corner, pivot there",
         {0, 0},
         {0, 0},
         {0, 0},
         {0, 0},
         {64, 32},
         {0, 0},
         {64, 32}},
        {"stretched, inset 10",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {10, 10},
         {710, 1270}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 100}, {0, 30}, {720, 130}},
    };
    Canvas* canvas = MakeCanvas();
    for (const Case& c : cases) {
        RectTransform* rt = MakeElement(*canvas, c.what, c.position, c.size);
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        Vec2 corners[4];
        rt->GetScreenCorners(corners);
        EXPECT_NEAR(corners[0].x, c.bottomLeft.x, 1e-3f) << c.what << ": " << Show(corners);
        EXPECT_NEAR(corners[0].y, c.bottomLeft.y, 1e-3f) << c.what << ": " << Show(corners);
        EXPECT_NEAR(corners[2].x, c.topRight.x, 1e-3f) << c.what << ": " << Show(corners);
        EXPECT_NEAR(corners[2].y, c.topRight.y, 1e-3f) << c.what << ": " << Show(corners);
    }
}

TEST_F(Layout, ChildrenLayOutInTheirParentAndFollowItsScaleAndTurn) {
    Canvas* canvas = MakeCanvas();
    RectTransform* panel = MakeElement(*canvas, "Panel", {100, 0}, {300, 200});
    RectTransform* child = MakeElement(*panel, "Child", {0, 0}, {0, 0});
    // The anchors span the right half of the panel's top edge, so the width is 150 with a size of
    // 0. Pivot (0, 1) hangs the 50 of height below that edge.
    child->anchorMin = {0.5f, 1};
    child->anchorMax = {1, 1};
    child->pivot = {0, 1};
    child->sizeDelta = {0, 50};
    Vec2 c[4];
    child->GetScreenCorners(c);
    // The panel spans x 310..610, y 540..740; the child its right half's top 50.
    EXPECT_NEAR(c[0].x, 460, 1e-3f) << Show(c);
    EXPECT_NEAR(c[0].y, 690, 1e-3f) << Show(c);
    EXPECT_NEAR(c[2].x, 610, 1e-3f) << Show(c);
    EXPECT_NEAR(c[2].y, 740, 1e-3f) << Show(c);

    panel->transform().SetLocalScale({2, 2, 1});
    panel->transform().SetLocalEulerAngles({0, 0, 90});
    // After the turn corner 0 is no longer the lower left one, so the checks take the least and
    // greatest of all four. A quarter turn with scale 2 sends (x, y) to (-2y, 2x): the far corner
    // (150, 100) lands 200 left of and 300 above the pivot, at (260, 940).
    child->GetScreenCorners(c);
    // The panel's pivot (460, 640) stays; its top-right quarter turns a quarter counter-clockwise
    // and doubles: local (0..150, 50..100) lands at x 260..360, y 640..940.
    EXPECT_NEAR(std::min({c[0].x, c[1].x, c[2].x, c[3].x}), 260, 1e-2f) << Show(c);
    EXPECT_NEAR(std::max({c[0].x, c[1].x, c[2].x, c[3].x}), 360, 1e-2f) << Show(c);
    EXPECT_NEAR(std::min({c[0].y, c[1].y, c[2].y, c[3].y}), 640, 1e-2f) << Show(c);
    EXPECT_NEAR(std::max({c[0].y, c[1].y, c[2].y, c[3].y}), 940, 1e-2f) << Show(c);
    EXPECT_TRUE(child->ContainsScreenPoint({300, 700}));
    EXPECT_FALSE(child->ContainsScreenPoint({500, 700})) << "where the child was before the turn";
}

TEST_F(Layout, TheCanvasScalesWithTheScreen) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    // Match 0 follows the width and 1 the height, against a reference of 720 x 1280. In between
    // the two ratios are blended as powers: at 720 x 2560 they are 1 and 2, and halfway gives the
    // square root of 2, not 1.5.
    const Case cases[] = {
        {{720, 1280}, 0.5f, 1}, {{1440, 2560}, 0.5f, 2}, {{1080, 1920}, 0, 1.5f},
        {{720, 2560}, 0, 1},    {{720, 2560}, 1, 2},     {{720, 2560}, 0.5f, std::sqrt(2.0f)},
    };
    Canvas* canvas = MakeCanvas();
    for (const Case& c : cases) {
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactorFor(c.screen), c.scale, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
        Vec2 size = canvas->SizeFor(c.screen);
        EXPECT_NEAR(size.x * c.scale, c.screen.x, 1e-2f);
    }
    EXPECT_EQ(canvas->ScaleFactorFor({0, 0}), 1) << "an empty screen does not divide by zero";
    canvas->scaleWithScreenSize = false;
    canvas->scaleFactor = 3;
    EXPECT_EQ(canvas->ScaleFactorFor({1440, 2560}), 3);

    // On a screen twice the reference, a centred 100x100 element covers 200x200 pixels.
    canvas->scaleWithScreenSize = true;
    // The calls above were handed a screen size; corners use the size held by the input, so it is
    // changed there.
    input.SetScreenSize({1440, 2560});
    RectTransform* box = MakeElement(*canvas, "Box", {0, 0}, {100, 100});
    Vec2 corners[4];
    box->GetScreenCorners(corners);
    EXPECT_NEAR(corners[0].x, 620, 1e-3f);
    EXPECT_NEAR(corners[2].y, 1380, 1e-3f);
}

TEST_F(Layout, ObjectsOutsideACanvasHaveNoLayout) {
    GameObject* loose = GameObject::Create("Loose");
    auto* rt = loose->AddComponent<RectTransform>();
    EXPECT_EQ(rt->canvas(), nullptr);
    EXPECT_EQ(rt->rect(), UiRect{});
    // The empty rectangle sits at the origin, so the origin is the point most likely to be taken
    // for a hit by mistake.
    EXPECT_FALSE(rt->ContainsScreenPoint({0, 0}));
}

TEST_F(Layout, TheDrawListRunsBackToFrontWithGroupAlphaAndTint) {
    Canvas* top = MakeCanvas("Top", 5);
    Canvas* bottom = MakeCanvas("Bottom", 0);
    RectTransform* a = MakeElement(*top, "A", {0, 0}, {10, 10});
    a->gameObject().AddComponent<Image>()->color = {1, 0, 0, 0.5f};
    a->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    top->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    RectTransform* b = MakeElement(*bottom, "B", {0, 0}, {10, 10});
    auto* label = b->gameObject().AddComponent<Text>();
    label->text = "hi";
    label->tint = {0.5f, 0.5f, 0.5f, 1};
    RectTransform* hidden = MakeElement(*bottom, "Hidden", {0, 0}, {10, 10});
    hidden->gameObject().AddComponent<Image>();
    hidden->gameObject().SetActive(false);
    MakeElement(*bottom, "Plain", {0, 0}, {10, 10});  // no graphic: nothing to draw

    auto items = world.Subsystem<UiSystem>().BuildDrawList();
    // Of the four elements, the inactive one and the one without a graphic are left out.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].graphic, label) << "the canvas with the lower sorting order first";
    EXPECT_EQ(items[0].color, (Color{0, 0, 0, 1})) << "black text tinted stays black";
    EXPECT_EQ(&items[1].graphic->gameObject(), &a->gameObject());
    EXPECT_NEAR(items[1].color.a, 0.125f, 1e-6f) << "colour alpha times both groups' alpha";
    // Groups fade the alpha only; the red channel is not scaled.
    EXPECT_EQ(items[1].color.r, 1);
    EXPECT_EQ(items[1].localToScreen.Apply({0, 0}), Vec2(360, 640));
    // The rectangle is in the element's own space, around its pivot: half of 10 to each side. Its
    // place on the screen comes from localToScreen alone.
    EXPECT_EQ(items[1].rect, (UiRect{-5, -5, 10, 10}));
}

// ---- image fills ------------------------------------------------------------------------------

float Area(const std::vector<Vec2>& poly) {
    // Sums the cross products of neighbouring corners, the modulo joining the last to the first,
    // and halves the sum. The sign tells the winding, and an empty polygon gives 0.
    float a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2& p = poly[i];
        const Vec2& q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

bool Inside(const std::vector<Vec2>& poly, Vec2 pt) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        // Counts the edges crossed by a ray going right from the point; an odd count means inside.
        // The first test also protects the division: a level edge has both ends on the same side
        // and never gets there.
        if ((poly[i].y > pt.y) != (poly[j].y > pt.y) &&
            pt.x <
                (poly[j].x - poly[i].x) * (pt.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    }
    return in;
}

TEST(ImageFill, ShapesCoverTheirFractionOfTheRectangle) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        bool clockwise;
        float area;            // of a 200x100 rectangle
        Vec2 inside, outside;  // in the unit square
    };
    // The expected area is the share of 20000, so 0.3 gives 6000. Radial angles are taken in the
    // unit square and then stretched with the rectangle, which is why 45 degrees meet the middle
    // of the left edge although the sides differ. An amount of 1.5 counts as 1.
    const Case cases[] = {
        {FillMethod::horizontal, 0, 0.3f, true, 6000, {0.2f, 0.5f}, {0.4f, 0.5f}},
        {FillMethod::horizontal, 1, 0.3f, true, 6000, {0.8f, 0.5f}, {0.6f, 0.5f}},
        {FillMethod::vertical, 1, 0.5f, true, 10000, {0.5f, 0.9f}, {0.5f, 0.1f}},
        {FillMethod::radial360, 0, 0.25f, true, 5000, {0.2f, 0.2f}, {0.8f, 0.2f}},
        {FillMethod::radial360, 0, 0.25f, false, 5000, {0.8f, 0.2f}, {0.2f, 0.2f}},
        {FillMethod::radial360, 2, 0.5f, true, 10000, {0.8f, 0.5f}, {0.2f, 0.5f}},
        {FillMethod::radial360, 0, 0.75f, true, 15000, {0.8f, 0.8f}, {0.8f, 0.2f}},
        {FillMethod::radial90, 0, 0.5f, true, 10000, {0.2f, 0.8f}, {0.8f, 0.2f}},
        {FillMethod::radial90, 0, 0.5f, false, 10000, {0.8f, 0.2f}, {0.2f, 0.8f}},
        {FillMethod::radial180, 0, 0.5f, true, 10000, {0.2f, 0.5f}, {0.8f, 0.5f}},
        // The sweep goes by angle: 45 of 180 degrees reach the left edge's middle, an eighth.
        {FillMethod::radial180, 0, 0.25f, true, 2500, {0.1f, 0.3f}, {0.4f, 0.8f}},
        {FillMethod::radial360, 1, 1.0f, true, 20000, {0.5f, 0.5f}, {2, 2}},
        {FillMethod::radial360, 1, 1.5f, true, 20000, {0.1f, 0.1f}, {2, 2}},
    };
    UiRect rect{-100, -50, 200, 100};
    for (const Case& c : cases) {
        auto poly = FillPolygon(rect, c.method, c.origin, c.amount, c.clockwise);
        std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " origin " +
                           std::to_string(c.origin) + " amount " + std::to_string(c.amount) +
                           (c.clockwise ? " cw" : " ccw");
        // The sign matters too: clockwise only picks the side the fill sweeps over, and the
        // polygon itself must wind the same way for both.
        EXPECT_NEAR(Area(poly), c.area, 1)
            << what << " (counter-clockwise polygons have positive area)";
        // Takes a point from the unit square into the rectangle: (0.2, 0.5) becomes (-60, 0).
        auto at = [&](Vec2 u) {
            return Vec2{rect.x + u.x * rect.width, rect.y + u.y * rect.height};
        };
        EXPECT_TRUE(Inside(poly, at(c.inside))) << what;
        EXPECT_FALSE(Inside(poly, at(c.outside))) << what;
    }
    EXPECT_TRUE(FillPolygon(rect, FillMethod::radial360, 0, 0, true).empty());
    // NaN compares false with everything, so it can slip through a plain range check; it must end
    // as no shape, like 0.
    EXPECT_TRUE(FillPolygon(rect, FillMethod::horizontal, 0, std::nanf(""), true).empty());
}

TEST_F(Layout, ASimpleImageShowsItsWholeRectangleAndAFilledOneItsFill) {
    auto& image = *GameObject::Create("Bar")->AddComponent<Image>();
    // Set while the image is still simple, where it must have no effect: the area stays 10 x 10 =
    // 100. Once the type is filled, the same 0.1 leaves 10.
    image.fillAmount = 0.1f;
    EXPECT_NEAR(Area(image.FillShape({0, 0, 10, 10})), 100, 1e-3f);
    image.type = ImageType::filled;
    image.fillMethod = FillMethod::horizontal;
    EXPECT_NEAR(Area(image.FillShape({0, 0, 10, 10})), 10, 1e-3f);
}

}  // namespace
}  // namespace UiTest
