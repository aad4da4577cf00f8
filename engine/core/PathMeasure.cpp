/*
 * Walks a polyline segment by segment, adding up lengths to measure it or to place points on it,
 * and projects onto each segment to find the nearest distance. The functions keep no state between
 * calls.
 */
#include "engine/core/PathMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

float PathLength(std::span<const Vec3> points) {
    float length = 0;
    for (size_t i = 1; i < points.size(); ++i) length += Vec3::Distance(points[i - 1], points[i]);
    return length;
}

Vec3 PointAlongPath(std::span<const Vec3> points, float distance) {
    if (points.empty()) return {};
    // Written as a negation so that NaN also lands on the first point.
    if (!(distance > 0)) return points.front();
    for (size_t i = 1; i < points.size(); ++i) {
        float segment = Vec3::Distance(points[i - 1], points[i]);
        // With points (0,0,0), (3,0,0), (3,4,0) and distance 5, the first segment uses up 3 and
        // the remaining 2 of 4 gives (3,2,0).
        if (distance <= segment && segment > 0) return Vec3::LerpUnclamped(points[i - 1], points[i], distance / segment);
        distance -= segment;
    }
    return points.back();
}

std::vector<Vec3> PointsAlongPath(std::span<const Vec3> points, float spacing, int count) {
    std::vector<Vec3> out;
    if (points.size() < 2 || !(spacing > 0) || count <= 0) return out;
    out.reserve(static_cast<size_t>(count));
    // One walk along the path, however many points are asked for.
    size_t segment = 1;
    float before = 0;  // path length up to points[segment - 1]
    for (int k = 1; k <= count; ++k) {
        float want = spacing * static_cast<float>(k);
        // The segment and the length before it carry over between points, since want only grows.
        // On segments of length 3 and 4, a spacing of 2 gives points at 2, 4 and 6; 8 runs off the
        // end.
        while (segment < points.size()) {
            float length = Vec3::Distance(points[segment - 1], points[segment]);
            if (want <= before + length && length > 0) {
                out.push_back(Vec3::LerpUnclamped(points[segment - 1], points[segment], (want - before) / length));
                break;
            }
            before += length;
            ++segment;
        }
        if (segment >= points.size()) break;
    }
    return out;
}

float DistanceToPath(std::span<const Vec3> points, Vec3 p) {
    if (points.empty()) return std::numeric_limits<float>::infinity();
    float best = Vec3::Distance(points.front(), p);
    for (size_t i = 1; i < points.size(); ++i) {
        Vec3 a = points[i - 1], ab = points[i] - a;
        float sq = ab.SqrLength();
        // Clamping keeps the nearest point within the segment, and a segment of length 0 counts as
        // its start point, avoiding a division by 0.
        float t = sq > 0 ? std::clamp(Vec3::Dot(p - a, ab) / sq, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, Vec3::Distance(a + ab * t, p));
    }
    return best;
}

}  // namespace Engine
