#pragma once
// The geometry of one destructible block: a set of islands, each an outer outline with the holes
// dug into it, in the block's local units. Shapes are cut by subtracting polygons (a dug circle);
// every island a cut leaves is kept, only pieces with no area are dropped. Points are held on a
// fixed grid (1/1000 of a unit), so repeated cuts never drift or pile up rounding.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

struct TerrainLoop {
    std::vector<Vec2> points;  // closed: the last point joins the first; not repeated
    bool hole = false;         // holes wind clockwise, outlines counter-clockwise
};

class TerrainShape {
public:
    // Grid steps per unit; also the finest detail a cut keeps.
    static constexpr double GRID = 1000.0;

    // Replaces the shape with a polygon given by its outline (either winding; a self-crossing
    // outline is split into the simple pieces it encloses). False, with `error` saying why and
    // the shape left empty, for fewer than 3 points, a non-finite point or an outline that
    // encloses no area.
    bool SetOutline(std::span<const Vec2> outline, std::string& error);
    void Clear();

    // Removes the area of a polygon (either winding). True when the shape changed. A polygon of
    // fewer than 3 points or with a non-finite point removes nothing.
    bool Subtract(std::span<const Vec2> polygon);
    // Removes a disc approximated by `segments` sides (at least 3). A radius that is not above 0
    // or not finite removes nothing.
    bool SubtractCircle(Vec2 centre, float radius, int segments);

    // Every boundary loop: the outline of each island followed by its holes.
    const std::vector<TerrainLoop>& loops() const { return loops_; }
    int islandCount() const;
    bool isEmpty() const { return paths_.empty(); }
    double Area() const;
    bool Contains(Vec2 point) const;
    Vec2 boundsMin() const { return boundsMin_; }
    Vec2 boundsMax() const { return boundsMax_; }

    // The filled area as simple polygons without holes (islands with holes are cut through
    // them), counter-clockwise, ready to be triangulated.
    std::vector<std::vector<Vec2>> FillPolygons() const;

    struct GridPoint {
        int64_t x = 0, y = 0;
    };
    using GridPath = std::vector<GridPoint>;

private:
    void Adopt(std::vector<GridPath> paths);
    // Island-ordered paths (an outline, then its holes), as the loops are.
    std::vector<GridPath> paths_;
    std::vector<TerrainLoop> loops_;
    Vec2 boundsMin_{}, boundsMax_{};
};

// The points of a circle as a polygon, counter-clockwise.
std::vector<Vec2> CirclePolygon(Vec2 centre, float radius, int segments);

}  // namespace Engine
