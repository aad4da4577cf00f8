/*
 * Computes the visible part of an image as a polygon. FillShape picks the settings and FillPolygon
 * builds the shape in a unit square with y up, using Radial for partial radial fills. The points
 * are then scaled into the rectangle and put in counter-clockwise order, so the shape stretches
 * with the rectangle.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Registry.h"

namespace Engine::UI {

INKSTORY_ENUM(ImageType, "ImageType", {"simple", ImageType::simple}, {"filled", ImageType::filled});
INKSTORY_ENUM(FillMethod, "FillMethod", {"horizontal", FillMethod::horizontal},
              {"vertical", FillMethod::vertical}, {"radial90", FillMethod::radial90},
              {"radial180", FillMethod::radial180}, {"radial360", FillMethod::radial360});

INKSTORY_COMPONENT(Image, "Image") {
    type.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect);
}

std::vector<Vec2> Image::FillShape(const UiRect& rect) const {
    // A full horizontal fill is the whole rectangle, so the fill fields have no effect on a simple
    // image.
    if (type == ImageType::simple) return FillPolygon(rect, FillMethod::horizontal, 0, 1, true);
    return FillPolygon(rect, fillMethod, fillOrigin, fillAmount, fillClockwise);
}

namespace {

struct UnitPoint {
    double x, y;
};

// Where the ray from p at `degrees` leaves the unit square (p lies inside or on its edge).
UnitPoint Boundary(UnitPoint p, double degrees) {
    double r = degrees * 3.14159265358979323846 / 180.0;
    double dx = std::cos(r), dy = std::sin(r);
    double t = INFINITY;
    if (dx > 1e-9) t = std::min(t, (1 - p.x) / dx);
    if (dx < -1e-9) t = std::min(t, -p.x / dx);
    if (dy > 1e-9) t = std::min(t, (1 - p.y) / dy);
    if (dy < -1e-9) t = std::min(t, -p.y / dy);
    return {p.x + dx * t, p.y + dy * t};
}

// Builds a fan: the pivot, the start ray's exit point, the corners swept over, then the end ray's
// exit point. For radial360, origin 0, clockwise, amount 0.25, the rays are 270 and 180 degrees,
// giving (0.5, 0.5), (0.5, 0), (0, 0), (0, 0.5). The origin must be 0 to 3, as it indexes the
// tables.
std::vector<UnitPoint> Radial(FillMethod method, int origin, double amount, bool clockwise) {
    static const UnitPoint CORNERS[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    static const UnitPoint EDGE_MIDDLES[4] = {{0.5, 0}, {0, 0.5}, {0.5, 1}, {1, 0.5}};
    // The first angle of each pivot's range, counter-clockwise from +x.
    static const double RANGE_START[4] = {0, 270, 180, 90};
    static const double RADIAL360_START[4] = {270, 0, 90, 180};
    UnitPoint p;
    double range, start;
    if (method == FillMethod::radial90) {
        p = CORNERS[origin];
        range = 90;
        // A clockwise sweep begins at the far end of the range and runs back, so both directions
        // cover the same range.
        start = clockwise ? RANGE_START[origin] + range : RANGE_START[origin];
    } else if (method == FillMethod::radial180) {
        p = EDGE_MIDDLES[origin];
        range = 180;
        start = clockwise ? RANGE_START[origin] + range : RANGE_START[origin];
    } else {
        p = {0.5, 0.5};
        range = 360;
        start = RADIAL360_START[origin];
    }
    double direction = clockwise ? -1 : 1;
    double sweep = amount * range;

    std::vector<std::pair<double, UnitPoint>> corners;
    for (UnitPoint c : CORNERS) {
        if (std::hypot(c.x - p.x, c.y - p.y) < 1e-9) continue;
        double angle = std::atan2(c.y - p.y, c.x - p.x) * 180.0 / 3.14159265358979323846;
        double along = std::fmod(direction * (angle - start), 360.0);
        if (along < 0) along += 360;
        // Corners lying on the start or end ray are left out, since Boundary already yields those
        // points.
        if (along > 1e-6 && along < sweep - 1e-6) corners.push_back({along, c});
    }
    std::sort(corners.begin(), corners.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<UnitPoint> fan{p, Boundary(p, start)};
    for (const auto& c : corners) fan.push_back(c.second);
    fan.push_back(Boundary(p, start + direction * sweep));
    return fan;
}

}  // namespace

std::vector<Vec2> FillPolygon(const UiRect& rect, FillMethod method, int origin, float amount,
                              bool clockwise) {
    if (!(amount > 0)) return {};  // also a NaN amount
    double a = std::min(1.0, static_cast<double>(amount));
    std::vector<UnitPoint> unit;
    if (method == FillMethod::horizontal) {
        // The double modulo keeps negative origins in range: -1 becomes 1. With origin 1 and
        // amount 0.25 the strip runs from 0.75 to 1.
        double x0 = ((origin % 2) + 2) % 2 == 1 ? 1 - a : 0;
        unit = {{x0, 0}, {x0 + a, 0}, {x0 + a, 1}, {x0, 1}};
    } else if (method == FillMethod::vertical) {
        double y0 = ((origin % 2) + 2) % 2 == 1 ? 1 - a : 0;
        unit = {{0, y0}, {1, y0}, {1, y0 + a}, {0, y0 + a}};
    } else if (a >= 1) {
        // In a full radial360 fan the first and last rays would coincide, so the plain square is
        // used.
        unit = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    } else {
        unit = Radial(method, ((origin % 4) + 4) % 4, a, clockwise);
    }
    std::vector<Vec2> out;
    out.reserve(unit.size());
    double area = 0;
    for (size_t i = 0; i < unit.size(); ++i) {
        const UnitPoint& u = unit[i];
        const UnitPoint& v = unit[(i + 1) % unit.size()];
        area += u.x * v.y - v.x * u.y;
        out.push_back({rect.x + static_cast<float>(u.x) * rect.width,
                       rect.y + static_cast<float>(u.y) * rect.height});
    }
    // The sum is twice the signed area; a negative one means clockwise order, as clockwise fans
    // produce.
    if (area < 0) std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace Engine::UI
