#pragma once
// Geometry for drawing: surface coordinates are pixels with the origin at the top-left corner
// and y growing downwards (the way screens and text boxes count). Cameras map the world onto
// them with an Affine2D.
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

// x' = xx * x + xy * y + x0, y' = yx * x + yy * y + y0.
struct Affine2D {
    float xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;

    static constexpr Affine2D Identity() { return {}; }
    static constexpr Affine2D Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr Affine2D Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Positive angles turn +x towards +y: clockwise on a y-down surface.
    static Affine2D Rotation(float degrees) {
        const float c = std::cos(degrees * DEG2RAD), s = std::sin(degrees * DEG2RAD);
        return {c, s, -s, c, 0, 0};
    }
    // `a * b` applies b first, then a.
    friend Affine2D operator*(const Affine2D& a, const Affine2D& b) {
        return {a.xx * b.xx + a.xy * b.yx,        a.yx * b.xx + a.yy * b.yx,
                a.xx * b.xy + a.xy * b.yy,        a.yx * b.xy + a.yy * b.yy,
                a.xx * b.x0 + a.xy * b.y0 + a.x0, a.yx * b.x0 + a.yy * b.y0 + a.y0};
    }
    Vec2 Apply(Vec2 p) const { return {xx * p.x + xy * p.y + x0, yx * p.x + yy * p.y + y0}; }
    // The identity when the transform is not invertible (it squashes everything to a line).
    Affine2D Inverted() const {
        const float det = xx * yy - xy * yx;
        if (std::fabs(det) < 1e-12f) return {};
        const float ixx = yy / det, ixy = -xy / det, iyx = -yx / det, iyy = xx / det;
        return {ixx, iyx, ixy, iyy, -(ixx * x0 + ixy * y0), -(iyx * x0 + iyy * y0)};
    }
    bool operator==(const Affine2D&) const = default;
};

struct DrawRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const DrawRect&) const = default;
};

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };
enum class FillRule { nonZero, evenOdd };

struct StrokeStyle {
    Color color = Color::Black();
    float width = 1.0f;
    LineCap cap = LineCap::round;
    LineJoin join = LineJoin::round;
};

// An outline made of lines, cubic curves and arcs; kept as plain data so it can be built once
// and drawn every frame.
class DrawPath {
public:
    enum class Kind { moveTo, lineTo, cubicTo, arc, close };
    struct Segment {
        Kind kind;
        Vec2 points[3];    // cubicTo: control 1, control 2, end; moveTo/lineTo: end
        float radius = 0;  // arc: centre in points[0]
        float startDegrees = 0, endDegrees = 0;
    };

    void MoveTo(Vec2 p) { segments_.push_back({Kind::moveTo, {p}}); }
    void LineTo(Vec2 p) { segments_.push_back({Kind::lineTo, {p}}); }
    void CubicTo(Vec2 c1, Vec2 c2, Vec2 end) {
        segments_.push_back({Kind::cubicTo, {c1, c2, end}});
    }
    // Clockwise on the surface (angles as Affine2D::Rotation), joined to the path so far.
    void Arc(Vec2 centre, float radius, float startDegrees, float endDegrees) {
        segments_.push_back({Kind::arc, {centre}, radius, startDegrees, endDegrees});
    }
    void Close() { segments_.push_back({Kind::close, {}}); }

    void AddRect(const DrawRect& r) {
        MoveTo({r.x, r.y});
        LineTo({r.x + r.width, r.y});
        LineTo({r.x + r.width, r.y + r.height});
        LineTo({r.x, r.y + r.height});
        Close();
    }
    void AddCircle(Vec2 centre, float radius) {
        MoveTo({centre.x + radius, centre.y});
        Arc(centre, radius, 0, 360);
        Close();
    }
    void AddPolyline(std::span<const Vec2> points, bool closed = false) {
        for (size_t i = 0; i < points.size(); ++i) i == 0 ? MoveTo(points[i]) : LineTo(points[i]);
        if (closed && !points.empty()) Close();
    }

    bool isEmpty() const { return segments_.empty(); }
    void Clear() { segments_.clear(); }
    const std::vector<Segment>& Segments() const { return segments_; }

private:
    std::vector<Segment> segments_;
};

}  // namespace Engine
