#include "engine/terrain/TerrainShape.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace Engine {

namespace {

namespace CL = ClipperLib;

// Coordinates past this many units would not fit the grid with room for the library's sums.
constexpr double FARTHEST = 1.0e6;
// Corners closer than this many grid steps merge, and nearly straight corners go: what is left
// has no edge so short that a physics engine would ignore it.
constexpr double CLEAN_DISTANCE = 8.0;
// Pieces with less area than this (grid steps squared) are slivers with nothing in them.
constexpr double EMPTY_AREA = 16.0;
// A hole is cut through this many times at most when filling; deeper, the island is filled whole.
constexpr int MAX_FILL_DEPTH = 64;

Vec2 MinOf(Vec2 a, Vec2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
Vec2 MaxOf(Vec2 a, Vec2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

bool ToGrid(Vec2 p, CL::IntPoint& out) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > FARTHEST || std::fabs(p.y) > FARTHEST)
        return false;
    out.X = static_cast<CL::cInt>(std::llround(static_cast<double>(p.x) * TerrainShape::GRID));
    out.Y = static_cast<CL::cInt>(std::llround(static_cast<double>(p.y) * TerrainShape::GRID));
    return true;
}

bool ToGrid(std::span<const Vec2> points, CL::Path& out) {
    out.clear();
    out.reserve(points.size());
    for (Vec2 p : points) {
        CL::IntPoint g;
        if (!ToGrid(p, g)) return false;
        out.push_back(g);
    }
    return true;
}

Vec2 FromGrid(const CL::IntPoint& p) {
    return {static_cast<float>(static_cast<double>(p.X) / TerrainShape::GRID),
            static_cast<float>(static_cast<double>(p.Y) / TerrainShape::GRID)};
}

CL::Path ToClipper(const TerrainShape::GridPath& path) {
    CL::Path out;
    out.reserve(path.size());
    for (auto& p : path) out.emplace_back(p.x, p.y);
    return out;
}

TerrainShape::GridPath FromClipper(const CL::Path& path) {
    TerrainShape::GridPath out;
    out.reserve(path.size());
    for (auto& p : path) out.push_back({p.X, p.Y});
    return out;
}

// Cleans a contour; empty when nothing with area is left of it.
CL::Path Cleaned(const CL::Path& contour) {
    CL::Path out;
    CL::CleanPolygon(contour, out, CLEAN_DISTANCE);
    if (out.size() < 3 || std::fabs(CL::Area(out)) < EMPTY_AREA) out.clear();
    return out;
}

// Outlines with their holes, island by island; islands inside holes follow as islands.
void CollectIslands(const CL::PolyNode& node, std::vector<TerrainShape::GridPath>& out) {
    for (const CL::PolyNode* outer : node.Childs) {
        CL::Path contour = Cleaned(outer->Contour);
        if (!contour.empty()) {
            out.push_back(FromClipper(contour));
            for (const CL::PolyNode* hole : outer->Childs) {
                CL::Path h = Cleaned(hole->Contour);
                if (!h.empty()) out.push_back(FromClipper(h));
            }
        }
        for (const CL::PolyNode* hole : outer->Childs) CollectIslands(*hole, out);
    }
}

bool IsHole(const TerrainShape::GridPath& path) { return CL::Area(ToClipper(path)) < 0; }

double AreaOf(const std::vector<TerrainShape::GridPath>& paths) {
    double sum = 0;
    for (auto& p : paths) sum += CL::Area(ToClipper(p));
    return sum;
}

CL::Paths ToClipper(const std::vector<TerrainShape::GridPath>& paths) {
    CL::Paths out;
    out.reserve(paths.size());
    for (auto& p : paths) out.push_back(ToClipper(p));
    return out;
}

std::vector<Vec2> ToVec2(const CL::Path& path) {
    std::vector<Vec2> out;
    out.reserve(path.size());
    for (auto& p : path) out.push_back(FromGrid(p));
    return out;
}

// Fills one island (outline first, then its holes) with hole-free polygons by cutting it in two
// through the middle of a hole, again and again, until no piece has a hole.
void FillIsland(const CL::Paths& island, int depth, std::vector<std::vector<Vec2>>& out) {
    if (island.size() == 1 || depth >= MAX_FILL_DEPTH) {
        out.push_back(ToVec2(island.front()));
        return;
    }
    CL::cInt minX = std::numeric_limits<CL::cInt>::max(), maxX = std::numeric_limits<CL::cInt>::min();
    CL::cInt minY = minX, maxY = maxX;
    for (auto& p : island.front()) {
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    }
    CL::cInt holeMin = std::numeric_limits<CL::cInt>::max(), holeMax = std::numeric_limits<CL::cInt>::min();
    for (auto& p : island[1]) holeMin = std::min(holeMin, p.X), holeMax = std::max(holeMax, p.X);
    CL::cInt cut = holeMin + (holeMax - holeMin) / 2;
    if (cut <= holeMin) {  // a hole too thin to cut through: fill the island without it
        CL::Paths rest = island;
        rest.erase(rest.begin() + 1);
        FillIsland(rest, depth + 1, out);
        return;
    }
    for (int side = 0; side < 2; ++side) {
        CL::Path rect = side == 0 ? CL::Path{{minX - 1, minY - 1}, {cut, minY - 1}, {cut, maxY + 1}, {minX - 1, maxY + 1}}
                                  : CL::Path{{cut, minY - 1}, {maxX + 1, minY - 1}, {maxX + 1, maxY + 1}, {cut, maxY + 1}};
        CL::Clipper clipper;
        clipper.AddPaths(island, CL::ptSubject, true);
        clipper.AddPath(rect, CL::ptClip, true);
        CL::PolyTree tree;
        clipper.Execute(CL::ctIntersection, tree, CL::pftNonZero, CL::pftNonZero);
        for (const CL::PolyNode* outer : tree.Childs) {
            if (outer->Contour.size() < 3) continue;
            CL::Paths piece{outer->Contour};
            for (const CL::PolyNode* hole : outer->Childs)
                if (hole->Contour.size() >= 3) piece.push_back(hole->Contour);
            FillIsland(piece, depth + 1, out);
        }
    }
}

}  // namespace

std::vector<Vec2> CirclePolygon(Vec2 centre, float radius, int segments) {
    segments = std::max(segments, 3);
    std::vector<Vec2> out;
    out.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        double a = 2.0 * 3.14159265358979323846 * i / segments;
        out.push_back({centre.x + radius * static_cast<float>(std::cos(a)), centre.y + radius * static_cast<float>(std::sin(a))});
    }
    return out;
}

void TerrainShape::Clear() { Adopt({}); }

bool TerrainShape::SetOutline(std::span<const Vec2> outline, std::string& error) {
    Clear();
    if (outline.size() < 3) {
        error = "a block needs at least 3 points, it has " + std::to_string(outline.size());
        return false;
    }
    CL::Path path;
    if (!ToGrid(outline, path)) {
        error = "a point is not finite or lies more than a million units out";
        return false;
    }
    CL::Clipper clipper;
    clipper.AddPath(path, CL::ptSubject, true);
    CL::PolyTree tree;
    clipper.Execute(CL::ctUnion, tree, CL::pftNonZero, CL::pftNonZero);
    std::vector<GridPath> paths;
    CollectIslands(tree, paths);
    if (paths.empty()) {
        error = "its points enclose no area (all on one line or one place)";
        return false;
    }
    Adopt(std::move(paths));
    return true;
}

bool TerrainShape::Subtract(std::span<const Vec2> polygon) {
    if (paths_.empty() || polygon.size() < 3) return false;
    CL::Path clip;
    if (!ToGrid(polygon, clip)) return false;
    // Most cuts miss most blocks: the bounds answer that before the library is asked.
    Vec2 lo = polygon[0], hi = polygon[0];
    for (Vec2 p : polygon) lo = MinOf(lo, p), hi = MaxOf(hi, p);
    if (hi.x < boundsMin_.x || lo.x > boundsMax_.x || hi.y < boundsMin_.y || lo.y > boundsMax_.y) return false;

    CL::Clipper clipper;
    clipper.AddPaths(ToClipper(paths_), CL::ptSubject, true);
    clipper.AddPath(clip, CL::ptClip, true);
    CL::PolyTree tree;
    if (!clipper.Execute(CL::ctDifference, tree, CL::pftNonZero, CL::pftNonZero)) return false;
    std::vector<GridPath> paths;
    CollectIslands(tree, paths);
    // A cut that only grazes leaves the area as it was; the old outline then stays untouched,
    // so nothing is rebuilt for it.
    if (AreaOf(paths_) - AreaOf(paths) < EMPTY_AREA) return false;
    Adopt(std::move(paths));
    return true;
}

bool TerrainShape::SubtractCircle(Vec2 centre, float radius, int segments) {
    if (!(radius > 0) || !std::isfinite(radius)) return false;
    auto circle = CirclePolygon(centre, radius, segments);
    return Subtract(circle);
}

void TerrainShape::Adopt(std::vector<GridPath> paths) {
    paths_ = std::move(paths);
    loops_.clear();
    loops_.reserve(paths_.size());
    boundsMin_ = boundsMax_ = Vec2{};
    bool first = true;
    for (auto& path : paths_) {
        TerrainLoop loop;
        loop.hole = IsHole(path);
        loop.points.reserve(path.size());
        for (auto& g : path) {
            Vec2 p = FromGrid(CL::IntPoint(g.x, g.y));
            loop.points.push_back(p);
            if (first) boundsMin_ = boundsMax_ = p, first = false;
            boundsMin_ = MinOf(boundsMin_, p);
            boundsMax_ = MaxOf(boundsMax_, p);
        }
        loops_.push_back(std::move(loop));
    }
}

int TerrainShape::islandCount() const {
    return static_cast<int>(std::count_if(loops_.begin(), loops_.end(), [](const TerrainLoop& l) { return !l.hole; }));
}

double TerrainShape::Area() const { return AreaOf(paths_) / (GRID * GRID); }

bool TerrainShape::Contains(Vec2 point) const {
    CL::IntPoint g;
    if (!ToGrid(point, g)) return false;
    bool inside = false;
    for (auto& path : paths_)
        if (CL::PointInPolygon(g, ToClipper(path)) != 0) inside = !inside;
    return inside;
}

std::vector<std::vector<Vec2>> TerrainShape::FillPolygons() const {
    std::vector<std::vector<Vec2>> out;
    for (size_t i = 0; i < paths_.size();) {
        CL::Paths island{ToClipper(paths_[i])};
        size_t j = i + 1;
        for (; j < paths_.size() && loops_[j].hole; ++j) island.push_back(ToClipper(paths_[j]));
        FillIsland(island, 0, out);
        i = j;
    }
    return out;
}

}  // namespace Engine
