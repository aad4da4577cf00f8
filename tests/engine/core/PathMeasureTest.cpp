/*
 * Checks length, points and distances measured along a polyline of Vec3 points. Most cases share
 * one L-shaped path whose repeated corner forms a segment of zero length, so that such a segment
 * must add nothing and disturb no result. Empty and single-point paths are tried as well, since
 * they have no segment to walk.
 */
#include "engine/core/PathMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Engine;

namespace {

void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// An L: 3 along +x, then 4 along +y, with a repeated corner point (a finger that paused).
const std::vector<Vec3> L{{0, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 4, 0}};

// The length is 3 + 0 + 4 = 7, whereas the straight line between the ends would be 5.
TEST(PathMeasureTest, LengthFollowsTheLineNotItsEnds) {
    EXPECT_FLOAT_EQ(PathLength(L), 7.0f);
    EXPECT_FLOAT_EQ(PathLength(std::vector<Vec3>{}), 0.0f);
    EXPECT_FLOAT_EQ(PathLength(std::vector<Vec3>{{1, 2, 3}}), 0.0f);
}

// At distance 5 the first segment uses up 3, the repeated corner 0, and the remaining 2 lead up
// the last leg to (3, 2, 0). Distances outside 0 to 7 give the nearer end.
TEST(PathMeasureTest, PointAlongPathWalksSegmentsAndClampsAtTheEnds) {
    struct Case {
        float distance;
        Vec3 expected;
        const char* what;
    } cases[] = {
        {-1, {0, 0, 0}, "before the start"},
        {0, {0, 0, 0}, "the start"},
        {1.5f, {1.5f, 0, 0}, "inside the first segment"},
        {3, {3, 0, 0}, "the corner"},
        {5, {3, 2, 0}, "past the repeated corner"},
        {7, {3, 4, 0}, "the end"},
        {50, {3, 4, 0}, "past the end"},
    };
    for (const auto& c : cases) ExpectNear(PointAlongPath(L, c.distance), c.expected, c.what);
    ExpectNear(PointAlongPath(std::vector<Vec3>{}, 2), {}, "an empty path");
    ExpectNear(PointAlongPath(std::vector<Vec3>{{1, 1, 1}}, 2), {1, 1, 1}, "a single point");
}

// The first point lies one spacing in, not at the start: distances 2, 4 and 6 give (2, 0, 0), (3,
// 1, 0) and (3, 3, 0).
TEST(PathMeasureTest, PointsAlongPathAreEvenlySpacedAndStopAtTheEnd) {
    auto points = PointsAlongPath(L, 2, 3);
    ASSERT_EQ(points.size(), 3u);
    ExpectNear(points[0], {2, 0, 0}, "first");
    ExpectNear(points[1], {3, 1, 0}, "second, round the corner");
    ExpectNear(points[2], {3, 3, 0}, "third");

    // Asking for more than the path holds gives what fits: 7 units hold three points 2 apart.
    EXPECT_EQ(PointsAlongPath(L, 2, 10).size(), 3u);
    EXPECT_EQ(PointsAlongPath(L, 7, 1).size(), 1u) << "a point exactly at the end is kept";
    EXPECT_TRUE(PointsAlongPath(L, 0, 5).empty()) << "no spacing";
    EXPECT_TRUE(PointsAlongPath(L, 1, 0).empty()) << "no count";
    EXPECT_TRUE(PointsAlongPath(std::vector<Vec3>{{1, 1, 1}}, 1, 3).empty()) << "a single point";
}

// The first point is 1 above the flat leg and the second 1 to the right of the upright one. An
// empty path is infinitely far away, so it loses any comparison for the nearest.
TEST(PathMeasureTest, DistanceToPathIsToTheNearestSegment) {
    EXPECT_NEAR(DistanceToPath(L, {1, 1, 0}), 1.0f, 1e-6f);
    EXPECT_NEAR(DistanceToPath(L, {4, 2, 0}), 1.0f, 1e-6f);
    EXPECT_NEAR(DistanceToPath(L, {3, 7, 0}), 3.0f, 1e-6f) << "beyond the end, to the end point";
    EXPECT_NEAR(DistanceToPath(L, {2, 0, 0}), 0.0f, 1e-6f);
    EXPECT_TRUE(std::isinf(DistanceToPath(std::vector<Vec3>{}, {0, 0, 0})));
}

}  // namespace
