#pragma once
// Plane geometry the colliders need before their shapes reach the physics library.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine::Geometry2D {

// Signed area, positive for counter-clockwise points.
float SignedArea(const std::vector<Vec2>& points);
// A convex polygon the library accepts: at least 3 points, an area that is not negligible,
// no two neighbours at one place.
bool UsablePolygon(const std::vector<Vec2>& points);
bool IsConvex(const std::vector<Vec2>& points);
// Splits a simple polygon (either winding) into convex pieces of at most maxVertices points,
// counter-clockwise. Fails with a reason for crossing edges or a degenerate outline.
bool ConvexPieces(std::vector<Vec2> points, int maxVertices, std::vector<std::vector<Vec2>>& out,
                  std::string& error);

}  // namespace Engine::Geometry2D
