// Meshes: triangulation of simple polygons and the JSON form with its faults.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "engine/render/Mesh.h"

namespace Engine {
namespace {

// Half the cross product of two edges, signed: counter-clockwise corners give a positive area. (0,
// 0), (1, 0), (0, 1) gives 0.5, and with two corners swapped -0.5.
float TriangleArea(Vec2 a, Vec2 b, Vec2 c) {
    return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

// Shoelace formula; the modulo joins the last point to the first. A clockwise outline gives a
// negative sum, hence fabs: the 2x2 square listed clockwise sums to -8 and has area 4.
float PolygonArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i)
        a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return std::fabs(a) / 2;
}

TEST(MeshTest, EarClippingCoversSimplePolygonsExactlyWithOneWinding) {
    struct Case {
        const char* name;
        std::vector<Vec2> outline;
    };
    const Case cases[] = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}},
        {"convex, clockwise", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}},
        {"L shape", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}},
        {"comb",
         {{0, 0},
          {5, 0},
          {5, 3},
          {4, 3},
          {4, 1},
          {3, 1},
          {3, 3},
          {2, 3},
          {2, 1},
          {1, 1},
          {1, 3},
          {0, 3}}},
        {"collinear points", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The indices point into the outline in its given order, yet the triangles must come out
        // counter-clockwise even when the outline runs clockwise.
        const std::vector<int> tris = TriangulatePolygon(c.outline);
        ASSERT_EQ(tris.size() % 3, 0u);
        float area = 0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            const float a =
                TriangleArea(c.outline[tris[i]], c.outline[tris[i + 1]], c.outline[tris[i + 2]]);
            // Zero is accepted, because points on one line may give a flat triangle that covers
            // nothing.
            EXPECT_GE(a, 0) << "triangle " << i / 3 << " winds clockwise";
            area += a;
        }
        // Since no area is negative, none can cancel another in the sum. An overlap pushes it
        // above the polygon's area and a gap pulls it below; the comb, for example, must give 5 +
        // 3 * 2 = 11.
        EXPECT_NEAR(area, PolygonArea(c.outline), 1e-4f)
            << "the triangles neither overlap nor leave gaps";
    }
    EXPECT_TRUE(TriangulatePolygon(std::vector<Vec2>{{0, 0}, {1, 1}}).empty());
}

TEST(MeshTest, BuiltInShapesAndUvOfTheBounds) {
    const auto quad = Mesh::Quad(2, 4);
    EXPECT_EQ(quad->Problem(), "");
    EXPECT_EQ(quad->boundsMin(), Vec2(-1, -2));
    EXPECT_EQ(quad->boundsMax(), Vec2(1, 2));
    const auto circle = Mesh::Circle(1, 16);
    // 16 segments give 16 triangles of 3 indices each.
    EXPECT_EQ(circle->triangles.size(), 48u);
    const Vec2 outline[] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    const auto poly = Mesh::Polygon(outline);
    EXPECT_TRUE(poly->uv.empty());
    // Without uv entries UvAt derives them from the position within the bounds: point 2 at (4, 2)
    // gives (4 / 4, 2 / 2) = (1, 1).
    EXPECT_EQ(poly->UvAt(2), Vec2(1, 1));
    EXPECT_EQ(poly->UvAt(0), Vec2(0, 0));
}

TEST(MeshTest, JsonFormsAndTheirFaults) {
    struct Case {
        const char* json;
        const char* error;  // empty: loads
    };
    // Three vertices allow the indices 0 to 2, so 3 and -1 test both ends of the range.
    const Case cases[] = {
        {R"({"vertices": [[0, 0], [1, 0], [0, 1]], "triangles": [0, 1, 2]})", ""},
        {R"({"polygon": [[0, 0], [1, 0], [1, 1], [0, 1]]})", ""},
        {R"({"vertices": [[0, 0], [1, 0], [0, 1]], "triangles": [0, 1, 3]})",
         "triangles[2] = 3 is not a vertex index"},
        {R"({"vertices": [[0, 0], [1, 0], [0, 1]], "triangles": [0, 1]})",
         "not a whole number of triples"},
        {R"({"vertices": [[0, 0], [1, 0], [0, 1]], "uv": [[0, 0]], "triangles": [0, 1, 2]})",
         "1 uv entries for 3"},
        {R"({"vertices": [[0, "a"]], "triangles": []})", "\"vertices\"[0] must be [x, y]"},
        {R"({"polygon": [[0, 0], [1, 0]]})", "at least 3 points"},
        {R"({"vertices": [], "triangles": [], "colour": 1})", "unknown member \"colour\""},
        {R"({"triangles": [0, 1, 2]})", "needs \"vertices\""},
        {R"({"vertices": [[0, 0], [1, 0], [0, 1]], "triangles": [0, -1, 2]})",
         "is not a vertex index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        // On a fault FromJson returns null and explains it in error. The texts are all well-formed
        // JSON, so the faults lie in their content.
        const auto mesh = Mesh::FromJson(Json::parse(c.json), error);
        if (std::string(c.error).empty()) {
            EXPECT_NE(mesh, nullptr) << error;
        } else {
            EXPECT_EQ(mesh, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace Engine
