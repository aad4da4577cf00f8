#pragma once
// A line through a list of points: `width` world units thick, round joins and ends, closed
// back to the first point when `loop` is set. Points are world positions when useWorldSpace is
// set, otherwise positions in the object's local space. Fewer than two points draw nothing
// (one point draws a dot).
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace Engine {

class PolylineRenderer final : public Renderer {
public:
    std::vector<Vec3> points;
    float width = 0.1f;
    Color color = Color::White();
    bool loop = false;
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(points.size()); }
    // Grows with zero points or cuts the list to `count` (negative counts as 0).
    void SetPositionCount(int count);
    // Out-of-range indices are ignored with a log line (reading gives the origin).
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vec3>& positions) { points = positions; }
    void AddPoint(Vec3 position) { points.push_back(position); }

    float alpha() const { return color.a; }
    void SetAlpha(float value) { color.a = value; }

    void Render(RenderContext& context) override;

private:
    std::vector<Vec2> scratch_;
};

template <>
struct ColorAccess<PolylineRenderer> : ColorFieldAccess<PolylineRenderer> {};

}  // namespace Engine
