/*
 * Checks a collider outline and cuts it into convex, counter-clockwise pieces. ConvexPieces drops
 * near-duplicate points, refuses outlines without area or with crossing edges, passes a small
 * convex outline through whole and clips the rest into triangles. The order matters: clipping
 * relies on the counter-clockwise turn made beforehand, and IsConvex alone would accept a
 * self-crossing star.
 */
#include "engine/physics2d/PhysicsGeometry.h"

#include <algorithm>
#include <cmath>

namespace Engine::Geometry2D {

namespace {
// Smaller pieces would be welded away by the physics library and leave nothing.
constexpr float MIN_AREA = 1e-4f;
constexpr float MIN_EDGE = 5e-3f;

// Twice the signed area of triangle o, a, b, positive when b lies left of the line from o to a:
// (0,0), (1,0), (0,1) gives 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Expects a counter-clockwise triangle; a point on an edge or corner counts as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// The signs are strict, so edges that merely touch or overlap along one line do not count as
// crossing.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}
}  // namespace

float SignedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

// Convexity is not tested here; the calls below pass only triangles.
bool UsablePolygon(const std::vector<Vec2>& p) {
    if (p.size() < 3) return false;
    for (size_t i = 0; i < p.size(); ++i) {
        if ((p[(i + 1) % p.size()] - p[i]).Length() < MIN_EDGE) return false;
    }
    return std::fabs(SignedArea(p)) >= MIN_AREA;
}

bool IsConvex(const std::vector<Vec2>& p) {
    size_t n = p.size();
    if (n < 3) return false;
    bool pos = false, neg = false;
    for (size_t i = 0; i < n; ++i) {
        float c = Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]);
        if (c > 0) pos = true;
        if (c < 0) neg = true;
    }
    return !(pos && neg);
}

// Pieces are appended to out, which may hold some even after a failure, so use it only on true.
bool ConvexPieces(std::vector<Vec2> points, int maxVertices, std::vector<std::vector<Vec2>>& out,
                  std::string& error) {
    // Drop repeated points so the outline has proper edges.
    std::vector<Vec2> p;
    for (Vec2 v : points) {
        // Measures from the last kept point, so x = 0, 0.003, 0.006 keeps 0 and 0.006.
        if (p.empty() || (v - p.back()).Length() >= MIN_EDGE) p.push_back(v);
    }
    while (p.size() > 1 && (p.front() - p.back()).Length() < MIN_EDGE) p.pop_back();
    if (p.size() < 3 || std::fabs(SignedArea(p)) < MIN_AREA) {
        error = "its points enclose no area";
        return false;
    }
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 2; j < n; ++j) {
            // The first and last edges meet at p[0], so they are neighbours too.
            if (i == 0 && j == n - 1) continue;
            if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) {
                error = "its edges cross each other";
                return false;
            }
        }
    }
    // A convex outline with too many points is clipped as well: 10 points give at most 8
    // triangles.
    if (IsConvex(p) && static_cast<int>(n) <= maxVertices) {
        out.push_back(p);
        return true;
    }
    // Ear clipping: each ear is a triangle with no other point inside it.
    std::vector<Vec2> ring = p;
    size_t guard = 0;
    while (ring.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (size_t i = 0; i < ring.size(); ++i) {
            size_t m = ring.size();
            Vec2 a = ring[(i + m - 1) % m], b = ring[i], c = ring[(i + 1) % m];
            if (Cross(a, b, c) <= 0) continue;
            bool empty = true;
            for (size_t k = 0; k < m && empty; ++k) {
                if (k == i || k == (i + m - 1) % m || k == (i + 1) % m) continue;
                if (InTriangle(ring[k], a, b, c)) empty = false;
            }
            if (!empty) continue;
            std::vector<Vec2> tri{a, b, c};
            // A sliver ear yields no piece, yet its tip still leaves the ring so that clipping can
            // go on.
            if (UsablePolygon(tri)) out.push_back(std::move(tri));
            ring.erase(ring.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            error = "its outline could not be split into convex pieces";
            return false;
        }
    }
    if (ring.size() == 3 && UsablePolygon(ring)) out.push_back(ring);
    if (out.empty()) {
        error = "its points enclose no usable area";
        return false;
    }
    return true;
}

}  // namespace Engine::Geometry2D
