#pragma once
// Rectangles and 2D affine maps of the UI. Canvas space and screen space both have y up: canvas
// units are screen pixels divided by the canvas's scale factor, origin at the bottom-left of
// the screen. A renderer drawing onto a y-down surface flips once: y_surface = height - y.
#include <cmath>

#include "engine/core/Math.h"

namespace Engine::UI {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;  // (x, y) is the bottom-left corner
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    bool operator==(const UiRect&) const = default;
};

// p' = (a * p.x + c * p.y + tx, b * p.x + d * p.y + ty); `m * n` applies n first.
struct UiMatrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static UiMatrix Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static UiMatrix Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    // Counter-clockwise on screen for positive degrees (y up).
    static UiMatrix Rotate(float degrees) {
        float r = degrees * DEG2RAD, cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    UiMatrix operator*(const UiMatrix& n) const {
        return {a * n.a + c * n.b, b * n.a + d * n.b,        a * n.c + c * n.d,
                b * n.c + d * n.d, a * n.tx + c * n.ty + tx, b * n.tx + d * n.ty + ty};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    float Determinant() const { return a * d - b * c; }
    // False (and `out` untouched) when the map squashes the plane flat (a zero scale).
    bool Invert(UiMatrix& out) const {
        float det = Determinant();
        if (std::fabs(det) < 1e-12f) return false;
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        out = {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
        return true;
    }
};

}  // namespace Engine::UI
