/*
 * Tests the ground's geometry alone, with no world or physics: outlines are set, circles are
 * subtracted, and loops, islands, area and fill polygons are compared with values worked out by
 * hand. Outer loops must wind counter-clockwise and holes clockwise, which the helpers read from
 * the sign of the area. The fill is computed apart from the loops, so matching its total to the
 * shape's own area is the main check that both describe the same ground.
 */
#include "engine/terrain/TerrainShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace Engine;

namespace {

std::vector<Vec2> Rect(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Shoelace sum, positive for counter-clockwise and negative for clockwise points. The modulo joins
// the last point to the first. For Rect(0, 0, 1, 1) the terms are 0, 1, 1, 0, giving 2 / 2 = 1. An
// empty list gives 0.
double SignedArea(const std::vector<Vec2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return a / 2;
}

// Signed areas are added, so a gap lowers the total and an overlap raises it against Area(). The
// winding check runs on every call, so each test using this helper makes it too.
double FillArea(const TerrainShape& shape) {
    double sum = 0;
    for (auto& polygon : shape.FillPolygons()) {
        double a = SignedArea(polygon);
        EXPECT_GT(a, 0) << "fill polygons wind counter-clockwise";
        sum += a;
    }
    return sum;
}

// The parameter is half the side: Square(2) runs from -2 to 2 and has an area of 16.
TerrainShape Square(float half = 2) {
    TerrainShape shape;
    std::string error;
    EXPECT_TRUE(shape.SetOutline(Rect(-half, -half, half, half), error)) << error;
    return shape;
}

}  // namespace

TEST(TerrainShape, RefusesOutlinesThatEncloseNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Vec2> points;
        const char* error;
    };
    // The last row's 1e9 is a finite number, yet it must be refused with the same text as NaN.
    const Case cases[] = {
        {"no points", {}, "at least 3 points"},
        {"two points", {{0, 0}, {1, 0}}, "at least 3 points"},
        {"on one line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, "no area"},
        {"all at one place", {{1, 1}, {1, 1}, {1, 1}}, "no area"},
        {"a point not finite", {{0, 0}, {nan, 0}, {1, 1}}, "not finite"},
        {"a point far out", {{0, 0}, {1e9f, 0}, {1, 1}}, "not finite"},
    };
    for (const Case& c : cases) {
        // Starts with ground in place, so finding it empty afterwards proves that a refusal clears
        // the old shape instead of keeping it.
        TerrainShape shape = Square();
        std::string error;
        EXPECT_FALSE(shape.SetOutline(c.points, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(shape.isEmpty()) << c.what << ": a refused outline leaves no ground behind";
        EXPECT_TRUE(shape.loops().empty()) << c.what;
        EXPECT_FALSE(shape.SubtractCircle({0, 0}, 1, 16)) << c.what << ": an empty shape has nothing to lose";
    }
}

TEST(TerrainShape, TakesEitherWindingAndSplitsACrossedOutline) {
    TerrainShape shape;
    std::string error;
    std::vector<Vec2> clockwise{{0, 0}, {0, 2}, {3, 2}, {3, 0}};
    ASSERT_TRUE(shape.SetOutline(clockwise, error)) << error;
    ASSERT_EQ(shape.loops().size(), 1u);
    EXPECT_FALSE(shape.loops()[0].hole);
    EXPECT_GT(SignedArea(shape.loops()[0].points), 0) << "outlines are stored counter-clockwise";
    EXPECT_NEAR(shape.Area(), 6.0, 1e-6);

    // The diagonals cross at (1, 1), leaving two triangles of area 1. They wind opposite ways, so
    // the signed area of the whole list is 0 and cannot be used to judge such an outline empty.
    std::vector<Vec2> bowtie{{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    ASSERT_TRUE(shape.SetOutline(bowtie, error)) << error;
    EXPECT_EQ(shape.islandCount(), 2) << "the two triangles a crossed outline encloses";
    EXPECT_NEAR(shape.Area(), 2.0, 1e-3);
}

TEST(TerrainShape, ADigInsideLeavesAHoleThatTheFillGoesAround) {
    TerrainShape shape = Square(2);
    ASSERT_TRUE(shape.SubtractCircle({0.3f, -0.2f}, 1, 24));
    ASSERT_EQ(shape.loops().size(), 2u);
    EXPECT_FALSE(shape.loops()[0].hole);
    EXPECT_TRUE(shape.loops()[1].hole);
    EXPECT_LT(SignedArea(shape.loops()[1].points), 0) << "holes wind clockwise";
    EXPECT_EQ(shape.islandCount(), 1);
    // Comes to about 3.106, so about 12.894 of the 16 remains.
    double disc = 24 * 0.5 * std::sin(2 * M_PI / 24);  // the 24-gon of radius 1
    EXPECT_NEAR(shape.Area(), 16 - disc, 1e-3);
    EXPECT_FALSE(shape.Contains({0.3f, -0.2f}));
    EXPECT_TRUE(shape.Contains({-1.8f, 1.8f}));
    EXPECT_NEAR(FillArea(shape), shape.Area(), 1e-3) << "the fill covers the ground and not the hole";
    // Sides of the 24-gon pass a little inside radius 1, at about 0.991, so 0.95 leaves room for
    // rounding.
    for (auto& polygon : shape.FillPolygons())
        for (Vec2 p : polygon) EXPECT_GE(std::hypot(p.x - 0.3f, p.y + 0.2f), 0.95f) << "no fill corner inside the hole";
}

TEST(TerrainShape, ACutAcrossKeepsEveryIsland) {
    TerrainShape shape;
    std::string error;
    ASSERT_TRUE(shape.SetOutline(Rect(-3, 0, 3, 1), error)) << error;
    // A column of digs right across the bar splits it into a left and a right island.
    for (float y = -0.5f; y <= 1.5f; y += 0.25f) shape.SubtractCircle({0, y}, 0.4f, 20);
    EXPECT_EQ(shape.islandCount(), 2);
    EXPECT_FALSE(shape.Contains({0, 0.5f}));
    EXPECT_TRUE(shape.Contains({-2, 0.5f}));
    EXPECT_TRUE(shape.Contains({2, 0.5f}));
    // Then the right island is cut into two more; nothing already made is lost.
    for (float y = -0.5f; y <= 1.5f; y += 0.25f) shape.SubtractCircle({1.5f, y}, 0.3f, 20);
    EXPECT_EQ(shape.islandCount(), 3);
    EXPECT_TRUE(shape.Contains({2.6f, 0.5f}));
    EXPECT_TRUE(shape.Contains({0.8f, 0.5f}));
    EXPECT_NEAR(FillArea(shape), shape.Area(), 1e-3);
}

TEST(TerrainShape, CutsThatRemoveNothingChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vec2 centre;
        float radius;
    };
    // In the last row the square's corner is about 0.707 from the centre, beyond the radius of
    // 0.5, although the bounding boxes meet there.
    const Case cases[] = {
        {"zero radius", {0, 0}, 0},
        {"negative radius", {0, 0}, -1},
        {"radius not finite", {0, 0}, nan},
        {"centre not finite", {nan, 0}, 1},
        {"far outside", {10, 10}, 1},
        {"touching the corner only", {2.5f, 2.5f}, 0.5f},
    };
    for (const Case& c : cases) {
        TerrainShape shape = Square(2);
        // A copy, because the loops are compared after the call. The match is exact, so even
        // reordered or slightly moved points would fail.
        auto before = shape.loops()[0].points;
        EXPECT_FALSE(shape.SubtractCircle(c.centre, c.radius, 16)) << c.what;
        ASSERT_EQ(shape.loops().size(), 1u) << c.what;
        EXPECT_EQ(shape.loops()[0].points, before) << c.what;
    }
    TerrainShape shape = Square(2);
    std::vector<Vec2> twoPoints{{0, 0}, {1, 1}};
    EXPECT_FALSE(shape.Subtract(twoPoints)) << "a polygon of two points has no area to remove";
}

TEST(TerrainShape, DiggingItAllAwayLeavesNothing) {
    TerrainShape shape = Square(1);
    // The farthest corner is about 1.414 from the centre, well within the radius of 3.
    EXPECT_TRUE(shape.SubtractCircle({0, 0}, 3, 32));
    EXPECT_TRUE(shape.isEmpty());
    EXPECT_EQ(shape.islandCount(), 0);
    EXPECT_TRUE(shape.FillPolygons().empty());
}

// Random digs, many of them overlapping and some making holes inside holes' islands: the ground
// only ever shrinks, the fill always covers exactly the ground, and the loops stay simple enough
// to triangulate (every fill polygon has positive area).
TEST(TerrainShape, RandomDiggingKeepsFillAndGroundInStep) {
    // The fixed seed repeats the same digs on each run of a build, so a failing dig number can be
    // reproduced.
    std::mt19937 random(7);
    // Centres reach 3.5 while the ground ends at 3, so some digs cut the rim or may miss, and the
    // result of SubtractCircle is not checked.
    std::uniform_real_distribution<float> at(-3.5f, 3.5f), size(0.05f, 0.9f);
    TerrainShape shape;
    std::string error;
    ASSERT_TRUE(shape.SetOutline(Rect(-3, -3, 3, 3), error)) << error;
    double last = shape.Area();
    for (int i = 0; i < 120; ++i) {
        shape.SubtractCircle({at(random), at(random)}, size(random), 18);
        double now = shape.Area();
        // The tiny allowance covers rounding when a dig removes nothing and the area is summed
        // afresh.
        ASSERT_LE(now, last + 1e-9) << "dig " << i;
        last = now;
        if (i % 10 == 9) {
            // The tolerance grows with the area: at the full 36 it is 0.001 + 0.0036 = 0.0046.
            ASSERT_NEAR(FillArea(shape), now, 1e-3 + now * 1e-4) << "after dig " << i;
        }
        for (auto& loop : shape.loops()) ASSERT_GE(loop.points.size(), 3u);
    }
}
