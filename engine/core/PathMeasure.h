#pragma once
// Lengths and evenly spaced points along a polyline (a drawn stroke, a predicted flight): ink is
// measured along the line as drawn, not between its ends. A path of 0 points has length 0 and
// puts every point at the origin; a path of 1 point puts every point on it.
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

float PathLength(std::span<const Vec3> points);

// The point `distance` along the path from its first point, clamped to its ends.
Vec3 PointAlongPath(std::span<const Vec3> points, float distance);

// `count` points `spacing` apart along the path, the first `spacing` from its start. Points
// that would lie past the path's end are left out, so fewer than `count` may come back.
std::vector<Vec3> PointsAlongPath(std::span<const Vec3> points, float spacing, int count);

// How far the point `p` lies from the nearest point of the path.
float DistanceToPath(std::span<const Vec3> points, Vec3 p);

}  // namespace Engine
