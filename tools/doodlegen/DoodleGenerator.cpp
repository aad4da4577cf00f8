#include "tools/doodlegen/DoodleGenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace DoodleGen {
namespace {

using DrawAI::Point2;
constexpr float PI = 3.14159265358979f;
// The drawing surface of a portrait phone whose main camera shows 12 world units above and
// below its centre.
constexpr float SURFACE_HALF_WIDTH = 6.75f;
constexpr float SURFACE_HALF_HEIGHT = 12.0f;

Point2 operator+(Point2 a, Point2 b) {
    return {a.x + b.x, a.y + b.y};
}
Point2 operator-(Point2 a, Point2 b) {
    return {a.x - b.x, a.y - b.y};
}
Point2 operator*(Point2 a, float s) {
    return {a.x * s, a.y * s};
}
float Length(Point2 a) {
    return std::hypot(a.x, a.y);
}
Point2 Lerp(Point2 a, Point2 b, float t) {
    return a + (b - a) * t;
}
Point2 Polar(float r, float angle) {
    return {r * std::cos(angle), r * std::sin(angle)};
}

// SplitMix64: the same numbers on every platform and standard library, unlike <random>'s
// distributions.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float U() { return static_cast<float>((Next() >> 40) * (1.0 / 16777216.0)); }
    float U(float a, float b) { return a + (b - a) * U(); }
    int I(int a, int b) { return a + static_cast<int>(Next() % static_cast<uint64_t>(b - a + 1)); }
    bool Chance(float p) { return U() < p; }
    float N(float sigma) {
        const float u1 = std::max(U(), 1e-7f), u2 = U();
        return sigma * std::sqrt(-2.0f * std::log(u1)) * std::cos(2 * PI * u2);
    }

private:
    uint64_t state_;
};

// A doodle under construction, in design units (about -1..1, y up). Shapes are dense
// polylines; the hand-like distortions and the finger sampling come afterwards.
struct Sketch {
    Rng& r;
    std::vector<Stroke> strokes;
    float jitter = 0.035f;  // how far a key point strays from where it was meant to go

    Point2 J(Point2 p) { return {p.x + r.N(jitter), p.y + r.N(jitter)}; }
    Point2 J(float x, float y) { return J(Point2{x, y}); }

    Stroke& Add(Stroke s) {
        strokes.push_back(std::move(s));
        return strokes.back();
    }
    static void AppendLine(Stroke& s, Point2 a, Point2 b) {
        const int n = std::max(2, static_cast<int>(Length(b - a) / 0.02f));
        for (int i = s.empty() ? 0 : 1; i <= n; ++i) s.push_back(Lerp(a, b, float(i) / n));
    }
    void Line(Point2 a, Point2 b) {
        Stroke s;
        AppendLine(s, J(a), J(b));
        Add(std::move(s));
    }
    // A polyline through jittered corners; a closed one starts at a random corner.
    void Poly(std::vector<Point2> pts, bool closed) {
        for (auto& p : pts) p = J(p);
        if (closed) {
            std::rotate(pts.begin(), pts.begin() + r.I(0, int(pts.size()) - 1), pts.end());
            if (r.Chance(0.5f)) std::reverse(pts.begin(), pts.end());
            pts.push_back(pts.front());
        }
        Stroke s;
        for (size_t i = 1; i < pts.size(); ++i) AppendLine(s, pts[i - 1], pts[i]);
        Add(std::move(s));
    }
    // The same corners as separate strokes, one per side (a pen lifted at every corner).
    void Sides(const std::vector<Point2>& pts, bool closed) {
        const size_t n = closed ? pts.size() : pts.size() - 1;
        for (size_t i = 0; i < n; ++i) Line(pts[i], pts[(i + 1) % pts.size()]);
    }
    void Shape(const std::vector<Point2>& pts, bool closed) {
        if (r.Chance(0.3f))
            Sides(pts, closed);
        else
            Poly(pts, closed);
    }
    Stroke ArcPoints(Point2 c, float rx, float ry, float a0, float a1) {
        Stroke s;
        const int n = std::max(4, static_cast<int>(std::fabs(a1 - a0) * std::max(rx, ry) / 0.02f));
        for (int i = 0; i <= n; ++i) {
            const float a = a0 + (a1 - a0) * i / n;
            s.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
        }
        return s;
    }
    void Arc(Point2 c, float rx, float ry, float a0, float a1) {
        c = J(c);
        Add(ArcPoints(c, rx * r.U(0.92f, 1.08f), ry * r.U(0.92f, 1.08f), a0, a1));
    }
    // A closed loop that starts anywhere and overshoots or falls short of its start.
    void Ellipse(Point2 c, float rx, float ry) {
        const float a0 = r.U(0, 2 * PI);
        const float sweep = 2 * PI * r.U(0.93f, 1.12f) * (r.Chance(0.5f) ? 1 : -1);
        // A hand's loop is rarely a true ellipse: let the radius drift along the way.
        c = J(c);
        Stroke s = ArcPoints(c, rx, ry, a0, a0 + sweep);
        const float drift = r.N(0.06f), phase = r.U(0, 2 * PI);
        for (size_t i = 0; i < s.size(); ++i) {
            const float t = float(i) / (s.size() - 1);
            const float k = 1 + drift * std::sin(2 * PI * t + phase);
            s[i] = c + (s[i] - c) * k;
        }
        Add(std::move(s));
    }
    void Circle(Point2 c, float radius) {
        Ellipse(c, radius * r.U(0.92f, 1.08f), radius * r.U(0.92f, 1.08f));
    }
    void Dot(Point2 c) {
        c = J(c);
        if (r.Chance(0.5f)) {
            Add({c});
        } else {
            Ellipse(c, 0.03f, 0.03f);
        }
    }
    void Bezier(Point2 p0, Point2 p1, Point2 p2, Point2 p3) {
        p0 = J(p0), p1 = J(p1), p2 = J(p2), p3 = J(p3);
        Stroke s;
        for (int i = 0; i <= 60; ++i) {
            const float t = i / 60.0f, u = 1 - t;
            s.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) +
                        p3 * (t * t * t));
        }
        Add(std::move(s));
    }
    // A regular polygon's corners, slightly irregular.
    std::vector<Point2> Ngon(int n, float radius, float rotation) {
        std::vector<Point2> pts;
        for (int i = 0; i < n; ++i)
            pts.push_back(Polar(radius * r.U(0.93f, 1.07f), rotation + 2 * PI * i / n));
        return pts;
    }
    // Scalloped closed outline (clouds, tree crowns, ice-cream scoops).
    void Bumpy(Point2 c, float rx, float ry, int bumps, float depth) {
        Stroke s;
        const float a0 = r.U(0, 2 * PI);
        const int n = bumps * 16;
        std::vector<float> amp(bumps);
        for (auto& a : amp) a = depth * r.U(0.6f, 1.4f);
        for (int i = 0; i <= n; ++i) {
            const float t = float(i) / n;
            const float a = a0 + 2 * PI * t;
            const int b = std::min(bumps - 1, int(t * bumps));
            const float local = std::fmod(t * bumps, 1.0f);
            const float k = 1 + amp[b] * std::sin(PI * local);
            s.push_back({c.x + rx * k * std::cos(a), c.y + ry * k * std::sin(a)});
        }
        Add(std::move(s));
    }
};

using Recipe = std::function<void(Sketch&)>;

// --- The classes -------------------------------------------------------------------------

void Circle(Sketch& s) {
    s.Ellipse({0, 0}, 1, s.r.U(0.85f, 1.15f));
}

void Square(Sketch& s) {
    const float h = s.r.U(0.88f, 1.12f);
    s.Shape({{-1, -h}, {1, -h}, {1, h}, {-1, h}}, true);
}

void Triangle(Sketch& s) {
    const float apex = s.r.U(-0.35f, 0.35f), h = s.r.U(0.8f, 1.2f);
    s.Shape({{-1, -h * 0.6f}, {1, -h * 0.6f}, {apex, h}}, true);
}

void Star(Sketch& s) {
    const float rot = PI / 2 + s.r.N(0.12f);
    if (s.r.Chance(0.5f)) {  // one stroke through every other point
        std::vector<Point2> pts;
        for (int i = 0; i < 5; ++i) pts.push_back(Polar(1, rot + 2 * PI * (2 * i) / 5));
        s.Poly(pts, true);
    } else {  // the outline
        std::vector<Point2> pts;
        const float inner = s.r.U(0.35f, 0.5f);
        for (int i = 0; i < 10; ++i) pts.push_back(Polar(i % 2 ? inner : 1.0f, rot + PI * i / 5));
        s.Poly(pts, true);
    }
}

void LineClass(Sketch& s) {
    const float a = s.r.Chance(0.5f) ? s.r.N(0.15f) : s.r.U(-PI / 3, PI / 3);
    s.Line(Polar(1, a + PI), Polar(1, a));
}

void Zigzag(Sketch& s) {
    const int teeth = s.r.I(3, 6);
    std::vector<Point2> pts;
    const float amp = s.r.U(0.25f, 0.5f);
    for (int i = 0; i <= teeth * 2; ++i)
        pts.push_back({-1 + 2.0f * i / (teeth * 2), i % 2 ? amp : -amp});
    s.Poly(pts, false);
}

void Moon(Sketch& s) {
    // Outer arc and an inner arc that bows the same way, meeting at the horns.
    const float open = s.r.Chance(0.75f) ? 0 : PI;  // mostly opening to the right
    const float horn = s.r.U(0.28f, 0.45f) * PI;    // angle of the horns from the opening
    const float thickness = s.r.U(0.25f, 0.6f);     // at the back of the crescent
    Stroke st = s.ArcPoints({0, 0}, 1, 1, open + horn, open + 2 * PI - horn);
    const Point2 a = st.back(), b = st.front();
    const Point2 mid = Polar(1 - thickness, open + PI);
    const Point2 ctl = mid * 2 - (a + b) * 0.5f;
    for (int i = 1; i <= 30; ++i) {
        const float t = i / 30.0f, u = 1 - t;
        st.push_back(a * (u * u) + ctl * (2 * u * t) + b * (t * t));
    }
    s.Add(std::move(st));
}

void Sun(Sketch& s) {
    const float rad = s.r.U(0.45f, 0.6f);
    s.Circle({0, 0}, rad);
    const int rays = s.r.I(6, 12);
    const float a0 = s.r.U(0, PI), len = s.r.U(0.25f, 0.45f);
    for (int i = 0; i < rays; ++i) {
        const float a = a0 + 2 * PI * i / rays + s.r.N(0.06f);
        s.Line(Polar(rad + 0.1f, a), Polar(rad + 0.1f + len, a));
    }
}

void Cloud(Sketch& s) {
    s.Bumpy({0, 0}, 1, s.r.U(0.5f, 0.65f), s.r.I(5, 8), s.r.U(0.18f, 0.3f));
}

void House(Sketch& s) {
    const float w = s.r.U(0.7f, 0.95f), h = s.r.U(0.5f, 0.8f), roof = s.r.U(0.5f, 0.8f);
    if (s.r.Chance(0.5f)) {
        s.Shape({{-w, -h}, {w, -h}, {w, h * 0.6f}, {-w, h * 0.6f}}, true);
        s.Poly({{-w - 0.1f, h * 0.6f}, {0, h * 0.6f + roof}, {w + 0.1f, h * 0.6f}}, false);
    } else {  // the outline in one go
        s.Poly({{-w, h * 0.6f},
                {-w, -h},
                {w, -h},
                {w, h * 0.6f},
                {0, h * 0.6f + roof},
                {-w, h * 0.6f},
                {w, h * 0.6f}},
               false);
    }
    if (s.r.Chance(0.6f)) {
        const float dx = s.r.U(-0.4f, 0.4f) * w;
        s.Poly({{dx - 0.17f, -h},
                {dx - 0.17f, -h + 0.55f},
                {dx + 0.17f, -h + 0.55f},
                {dx + 0.17f, -h}},
               false);
    }
    if (s.r.Chance(0.4f)) {
        const float wx = s.r.Chance(0.5f) ? -w * 0.55f : w * 0.55f;
        s.Shape({{wx - 0.15f, 0}, {wx + 0.15f, 0}, {wx + 0.15f, 0.28f}, {wx - 0.15f, 0.28f}}, true);
    }
}

void Ladder(Sketch& s) {
    const float w = s.r.U(0.3f, 0.5f);
    s.Line({-w, -1}, {-w, 1});
    s.Line({w, -1}, {w, 1});
    const int rungs = s.r.I(3, 7);
    for (int i = 0; i < rungs; ++i) {
        const float y = -1 + 2.0f * (i + 0.5f + s.r.N(0.08f)) / rungs;
        s.Line({-w, y}, {w, y});
    }
}

void Envelope(Sketch& s) {
    const float h = s.r.U(0.55f, 0.75f);
    s.Shape({{-1, -h}, {1, -h}, {1, h}, {-1, h}}, true);
    const float dip = s.r.U(-0.3f, 0.2f);
    s.Poly({{-1, h}, {0, dip}, {1, h}}, false);
}

void Door(Sketch& s) {
    const float w = s.r.U(0.4f, 0.6f);
    if (s.r.Chance(0.6f))
        s.Poly({{-w, -1}, {-w, 1}, {w, 1}, {w, -1}}, false);
    else
        s.Shape({{-w, -1}, {w, -1}, {w, 1}, {-w, 1}}, true);
    const float kx = s.r.Chance(0.8f) ? w * 0.65f : -w * 0.65f;
    if (s.r.Chance(0.6f))
        s.Dot({kx, s.r.U(-0.15f, 0.1f)});
    else
        s.Circle({kx, s.r.U(-0.15f, 0.1f)}, 0.08f);
}

void Flower(Sketch& s) {
    const float cy = s.r.U(0.3f, 0.5f), cr = s.r.U(0.14f, 0.2f);
    s.Circle({0, cy}, cr);
    const int petals = s.r.I(5, 8);
    const float a0 = s.r.U(0, PI), pl = s.r.U(0.3f, 0.42f);
    for (int i = 0; i < petals; ++i) {
        const float a = a0 + 2 * PI * i / petals;
        const Point2 c = Point2{0, cy} + Polar(cr + pl * 0.5f, a);
        Stroke st = s.ArcPoints({0, 0}, pl * 0.55f, pl * 0.3f, 0, 2 * PI);
        for (auto& p : st) {
            const Point2 q = {p.x * std::cos(a) - p.y * std::sin(a),
                              p.x * std::sin(a) + p.y * std::cos(a)};
            p = c + q;
        }
        s.Add(std::move(st));
    }
    const float bend = s.r.N(0.15f);
    s.Bezier({0, cy - cr - 0.02f}, {bend, cy - 0.6f}, {-bend, -0.5f}, {bend * 0.5f, -1.1f});
    if (s.r.Chance(0.6f)) {
        const float side = s.r.Chance(0.5f) ? 1.0f : -1.0f;
        const Point2 base{0, s.r.U(-0.7f, -0.4f)};
        s.Poly({base, base + Point2{side * 0.25f, 0.2f}, base + Point2{side * 0.4f, 0.05f}, base},
               false);
    }
}

void Tree(Sketch& s) {
    if (s.r.Chance(0.65f)) {  // round crown on a trunk
        const float tw = s.r.U(0.12f, 0.22f), th = s.r.U(-0.1f, 0.1f);
        s.Bumpy({0, 0.35f + th}, s.r.U(0.65f, 0.8f), s.r.U(0.55f, 0.7f), s.r.I(5, 9),
                s.r.U(0.1f, 0.22f));
        s.Line({-tw, -0.25f + th}, {-tw, -1.1f});
        s.Line({tw, -0.25f + th}, {tw, -1.1f});
        if (s.r.Chance(0.5f)) s.Line({-tw, -1.1f}, {tw, -1.1f});
    } else {  // a pine of stacked triangles
        const int layers = s.r.I(2, 3);
        for (int i = 0; i < layers; ++i) {
            const float top = 1.0f - i * 0.5f, w = 0.45f + 0.2f * i;
            s.Poly({{-w, top - 0.8f}, {0, top}, {w, top - 0.8f}, {-w, top - 0.8f}}, false);
        }
        const float base = 1.0f - (layers - 1) * 0.5f - 0.8f;
        s.Poly({{-0.12f, base}, {-0.12f, base - 0.35f}, {0.12f, base - 0.35f}, {0.12f, base}},
               false);
    }
}

void Fish(Sketch& s) {
    const float dir = s.r.Chance(0.6f) ? 1.0f : -1.0f;
    const float bh = s.r.U(0.35f, 0.55f);
    // Lens-shaped body from nose to tail root, then the tail.
    s.Bezier({dir * 1.0f, 0}, {dir * 0.5f, bh * 1.4f}, {dir * -0.3f, bh * 1.2f}, {dir * -0.55f, 0});
    s.Bezier({dir * 1.0f, 0}, {dir * 0.5f, -bh * 1.4f}, {dir * -0.3f, -bh * 1.2f},
             {dir * -0.55f, 0});
    const float ts = s.r.U(0.3f, 0.45f);
    s.Poly({{dir * -0.55f, 0}, {dir * -1.0f, ts}, {dir * -1.0f, -ts}, {dir * -0.55f, 0}}, false);
    if (s.r.Chance(0.8f)) s.Dot({dir * 0.55f, bh * 0.25f});
}

void Umbrella(Sketch& s) {
    const float h = s.r.U(0.5f, 0.9f);
    Stroke canopy = s.ArcPoints({0, 0}, 1, h, 0, PI);
    if (s.r.Chance(0.6f)) {  // a scalloped lower edge, back from left to right
        const int sc = s.r.I(3, 5);
        for (int i = 0; i < sc; ++i) {
            const float x0 = -1 + 2.0f * i / sc, x1 = -1 + 2.0f * (i + 1) / sc;
            Stroke bump = s.ArcPoints({(x0 + x1) / 2, 0}, (x1 - x0) / 2, 0.15f, PI, 0);
            canopy.insert(canopy.end(), bump.begin() + 1, bump.end());
        }
    } else {  // or a plain one
        Sketch::AppendLine(canopy, canopy.back(), canopy.front() + Point2{0, s.r.N(0.04f)});
    }
    s.Add(std::move(canopy));
    const float hx = s.r.N(0.04f);
    const float side = s.r.Chance(0.7f) ? -1.0f : 1.0f;  // which way the hook turns
    Stroke handle;
    Sketch::AppendLine(handle, {hx, h}, {hx, -0.9f});
    if (s.r.Chance(0.85f)) {
        Stroke hook = s.ArcPoints({hx + side * 0.15f, -0.9f}, 0.15f, 0.15f, side < 0 ? 0 : PI,
                                  side < 0 ? -PI : 2 * PI);
        handle.insert(handle.end(), hook.begin() + 1, hook.end());
    }
    if (s.r.Chance(0.5f)) {
        s.Add(std::move(handle));
    } else {  // the shaft drawn from the canopy's edge
        const size_t from = static_cast<size_t>(handle.size() * h / (h + 0.9f));
        s.Add(Stroke(handle.begin() + from, handle.end()));
    }
}

void Broom(Sketch& s) {
    const float lean = s.r.U(-0.3f, 0.3f);
    const Point2 top{lean, 1.1f}, neck{0, -0.3f};
    s.Line(top, neck);
    const float w1 = s.r.U(0.15f, 0.25f), w2 = s.r.U(0.5f, 0.7f);
    s.Poly({{-w1, -0.3f}, {-w2, -1.1f}, {w2, -1.1f}, {w1, -0.3f}, {-w1, -0.3f}}, false);
    const int bristles = s.r.I(2, 5);
    for (int i = 1; i <= bristles; ++i) {
        const float t = float(i) / (bristles + 1);
        s.Line({-w1 + 2 * w1 * t, -0.35f}, {-w2 + 2 * w2 * t, -1.05f});
    }
}

void Sailboat(Sketch& s) {
    const float hw = s.r.U(0.8f, 1.0f), hd = s.r.U(0.25f, 0.4f);
    s.Poly({{-hw, -0.4f},
            {hw, -0.4f},
            {hw * 0.65f, -0.4f - hd},
            {-hw * 0.65f, -0.4f - hd},
            {-hw, -0.4f}},
           false);
    const float mx = s.r.U(-0.15f, 0.15f);
    s.Line({mx, -0.4f}, {mx, 1.0f});
    s.Poly({{mx, 1.0f}, {mx + s.r.U(0.5f, 0.8f), -0.25f}, {mx, -0.25f}}, false);
    if (s.r.Chance(0.4f))
        s.Poly({{mx, 0.85f}, {mx - s.r.U(0.35f, 0.55f), -0.25f}, {mx, -0.25f}}, false);
}

void Cup(Sketch& s) {
    const float top = s.r.U(0.55f, 0.75f), bottom = top * s.r.U(0.7f, 0.95f);
    s.Poly({{-top, 0.8f}, {-bottom, -0.8f}, {bottom, -0.8f}, {top, 0.8f}}, false);
    if (s.r.Chance(0.5f))
        s.Ellipse({0, 0.8f}, top, 0.12f);
    else
        s.Line({-top, 0.8f}, {top, 0.8f});
    const float side = s.r.Chance(0.8f) ? 1.0f : -1.0f;
    Stroke h = s.ArcPoints({side * top * 0.95f, 0.05f}, 0.35f, 0.38f, side > 0 ? PI / 2 : PI / 2,
                           side > 0 ? -PI / 2 : 3 * PI / 2);
    s.Add(std::move(h));
}

void Apple(Sketch& s) {
    // Two lobes with a dip at the top and a slight one at the bottom.
    Stroke st;
    const float dip = s.r.U(0.12f, 0.25f);
    const float a0 = PI / 2;
    for (int i = 0; i <= 120; ++i) {
        const float a = a0 + 2 * PI * i / 120;
        float rad = 0.9f - dip * std::pow(std::fabs(std::cos((a - a0) / 2)), 12.0f);
        rad -= 0.05f * std::pow(std::fabs(std::sin((a - a0) / 2)), 16.0f);
        st.push_back(Polar(rad, a) * 1.0f + Point2{0, -0.1f});
    }
    for (auto& p : st) p.x *= s.r.U(0.999f, 1.001f) * 1.05f;
    s.Add(std::move(st));
    const float lean = s.r.N(0.1f);
    s.Line({0, 0.8f - dip - 0.05f}, {lean, 1.15f});
    if (s.r.Chance(0.7f)) {
        const Point2 b{lean * 0.6f, 1.0f};
        const float side = s.r.Chance(0.5f) ? 1 : -1;
        s.Poly({b, b + Point2{side * 0.2f, 0.18f}, b + Point2{side * 0.45f, 0.1f},
                b + Point2{side * 0.2f, -0.05f}, b},
               false);
    }
}

void SmileyFace(Sketch& s) {
    s.Circle({0, 0}, 1);
    const float ey = s.r.U(0.2f, 0.4f), ex = s.r.U(0.28f, 0.42f);
    for (float side : {-1.0f, 1.0f}) {
        if (s.r.Chance(0.6f))
            s.Dot({side * ex, ey});
        else if (s.r.Chance(0.5f))
            s.Line({side * ex, ey - 0.1f}, {side * ex, ey + 0.1f});
        else
            s.Circle({side * ex, ey}, 0.09f);
    }
    const float w = s.r.U(0.35f, 0.6f), sag = s.r.U(0.25f, 0.45f);
    s.Bezier({-w, -0.2f}, {-w * 0.5f, -0.2f - sag}, {w * 0.5f, -0.2f - sag}, {w, -0.2f});
}

void Lightning(Sketch& s) {
    if (s.r.Chance(0.55f)) {  // the outline of a bolt
        s.Poly({{0.2f, 1},
                {-0.45f, 0.0f},
                {0.0f, 0.05f},
                {-0.3f, -1},
                {0.45f, 0.2f},
                {0.05f, 0.15f},
                {0.45f, 1}},
               true);
    } else {  // a single jagged stroke
        s.Poly({{0.35f, 1}, {-0.3f, 0.1f}, {0.3f, 0.0f}, {-0.35f, -1}}, false);
    }
}

void Mountain(Sketch& s) {
    // A range of peaks standing on open ground; a lone peak gets a snow line and feet that run
    // out along the ground, which a triangle never has.
    const int peaks = s.r.Chance(0.25f) ? 1 : s.r.I(2, 3);
    const float foot = peaks == 1 ? s.r.U(0.15f, 0.35f) : 0.0f;
    std::vector<Point2> pts{{-1 - foot, -0.6f}};
    if (peaks == 1) pts.push_back({-1, -0.6f + s.r.U(0.0f, 0.08f)});
    for (int i = 0; i < peaks; ++i) {
        const float x0 = -1 + 2.0f * i / peaks, x1 = -1 + 2.0f * (i + 1) / peaks;
        pts.push_back(
            {(x0 + x1) / 2 + s.r.N(0.05f), s.r.U(0.3f, 0.9f) * (i == peaks / 2 ? 1.1f : 0.8f)});
        if (i + 1 < peaks) pts.push_back({x1, s.r.U(-0.3f, 0.1f)});
    }
    if (peaks == 1) pts.push_back({1, -0.6f + s.r.U(0.0f, 0.08f)});
    pts.push_back({1 + foot, -0.6f});
    s.Poly(pts, false);
    if (peaks > 1 && s.r.Chance(0.3f)) s.Line({-1, -0.6f}, {1, -0.6f});
    if (s.r.Chance(peaks == 1 ? 0.85f : 0.3f)) {  // snow line under the tallest peak
        const Point2 p = pts[(peaks == 1 ? 2 : 1) + 2 * (peaks / 2)];
        s.Poly({p + Point2{-0.25f, -0.35f}, p + Point2{-0.1f, -0.22f}, p + Point2{0.03f, -0.38f},
                p + Point2{0.14f, -0.25f}, p + Point2{0.25f, -0.35f}},
               false);
    }
}

void Rainbow(Sketch& s) {
    const int bands = s.r.I(2, 4);
    const float gap = s.r.U(0.25f, 0.32f);
    for (int i = 0; i < bands; ++i) {
        const float rad = 1 - i * gap;
        Stroke st = s.ArcPoints({0, -0.5f}, rad, rad * s.r.U(0.9f, 1.05f), PI, 0);
        if (s.r.Chance(0.4f)) std::reverse(st.begin(), st.end());
        s.Add(std::move(st));
    }
    if (s.r.Chance(0.3f)) s.Bumpy({-0.8f, -0.5f}, 0.3f, 0.15f, 4, 0.3f);
}

void Key(Sketch& s) {
    const float hr = s.r.U(0.3f, 0.42f);
    s.Circle({-1 + hr, 0}, hr);
    const float y = s.r.N(0.03f);
    std::vector<Point2> shaft{{-1 + 2 * hr, y}, {1, y}};
    s.Line(shaft[0], shaft[1]);
    const int teeth = s.r.I(2, 3);
    for (int i = 0; i < teeth; ++i) {
        const float x = 1 - i * 0.22f - 0.05f;
        s.Poly({{x, y},
                {x, y - s.r.U(0.18f, 0.3f)},
                {x - 0.1f, y - s.r.U(0.18f, 0.3f)},
                {x - 0.1f, y}},
               false);
    }
}

void Hexagon(Sketch& s) {
    s.Shape(s.Ngon(6, 1, s.r.Chance(0.5f) ? 0 : PI / 6), true);
}

void Snowman(Sketch& s) {
    const float r1 = s.r.U(0.45f, 0.55f), r2 = r1 * s.r.U(0.6f, 0.75f);
    s.Circle({0, -1 + r1}, r1);
    s.Circle({0, -1 + 2 * r1 + r2 * 0.9f}, r2);
    const float top = -1 + 2 * r1 + r2 * 0.9f;
    if (s.r.Chance(0.5f)) {
        s.Line({-r1 * 0.9f, -1 + r1 * 1.4f}, {-r1 * 1.7f, -1 + r1 * 1.9f});
        s.Line({r1 * 0.9f, -1 + r1 * 1.4f}, {r1 * 1.7f, -1 + r1 * 1.9f});
    }
    if (s.r.Chance(0.6f)) {
        s.Dot({-r2 * 0.35f, top + r2 * 0.25f});
        s.Dot({r2 * 0.35f, top + r2 * 0.25f});
    }
    if (s.r.Chance(0.5f)) {
        for (int i = 0; i < 3; ++i) s.Dot({0, -1 + r1 * (1.5f - i * 0.5f)});
    }
}

void Mushroom(Sketch& s) {
    const float w = s.r.U(0.9f, 1.05f), h = s.r.U(0.5f, 0.8f);
    Stroke cap = s.ArcPoints({0, 0}, w, h, 0, PI);
    Sketch::AppendLine(cap, cap.back(), cap.front() + Point2{s.r.N(0.03f), s.r.N(0.03f)});
    s.Add(std::move(cap));
    const float sw = s.r.U(0.2f, 0.32f);
    s.Poly({{-sw, 0}, {-sw * 1.1f, -0.9f}, {sw * 1.1f, -0.9f}, {sw, 0}}, false);
    if (s.r.Chance(0.4f)) {
        s.Dot({-w * 0.4f, h * 0.45f});
        s.Dot({w * 0.3f, h * 0.6f});
    }
}

void Lollipop(Sketch& s) {
    const float r0 = s.r.U(0.3f, 0.42f);
    const Point2 c{0, 1 - r0};
    if (s.r.Chance(0.6f)) {  // a spiral
        Stroke st;
        const float turns = s.r.U(2.0f, 3.2f), a0 = s.r.U(0, 2 * PI);
        for (int i = 0; i <= 160; ++i) {
            const float t = i / 160.0f;
            st.push_back(c + Polar(r0 * (0.08f + 0.92f * t), a0 + 2 * PI * turns * t));
        }
        s.Add(std::move(st));
    } else {
        s.Circle(c, r0);
    }
    s.Line({0, 1 - 2 * r0}, {s.r.N(0.05f), -1});
}

void Candle(Sketch& s) {
    const float w = s.r.U(0.22f, 0.35f);
    s.Shape({{-w, -1}, {w, -1}, {w, 0.4f}, {-w, 0.4f}}, true);
    s.Line({0, 0.4f}, {0, 0.55f});
    // A teardrop flame.
    s.Bezier({0, 0.55f}, {-0.35f, 0.7f}, {-0.05f, 1.0f}, {0, 1.1f});
    s.Bezier({0, 1.1f}, {0.05f, 1.0f}, {0.35f, 0.7f}, {0, 0.55f});
}

void IceCream(Sketch& s) {
    const float w = s.r.U(0.45f, 0.6f);
    s.Poly({{-w, 0.1f}, {0, -1.1f}, {w, 0.1f}}, false);
    if (s.r.Chance(0.5f)) {
        s.Line({-w * 0.6f, -0.2f}, {w * 0.25f, 0.1f});
        s.Line({w * 0.6f, -0.2f}, {-w * 0.25f, 0.1f});
    }
    const Stroke scoop = [&] {
        Stroke st = s.ArcPoints({0, 0.1f}, w * 1.1f, s.r.U(0.6f, 0.8f), 0, PI);
        return st;
    }();
    s.Add(scoop);
    if (s.r.Chance(0.4f)) s.Line({-w * 1.1f, 0.1f}, {w * 1.1f, 0.1f});
}

void Table(Sketch& s) {
    const float top = s.r.U(0.1f, 0.3f), w = s.r.U(0.9f, 1.0f);
    if (s.r.Chance(0.5f))
        s.Line({-w, top}, {w, top});
    else
        s.Shape({{-w, top}, {w, top}, {w, top + 0.25f}, {-w, top + 0.25f}}, true);
    const float inset = s.r.U(0.05f, 0.2f);
    s.Line({-w + inset, top}, {-w + inset, -0.8f});
    s.Line({w - inset, top}, {w - inset, -0.8f});
    if (s.r.Chance(0.3f)) {
        s.Line({-w * 0.35f, top}, {-w * 0.4f, -0.55f});
        s.Line({w * 0.35f, top}, {w * 0.4f, -0.55f});
    }
}

void Fence(Sketch& s) {
    const int posts = s.r.I(3, 5);
    const bool pointed = s.r.Chance(0.6f);
    const float pw = 0.7f / posts;
    for (int i = 0; i < posts; ++i) {
        const float x = -1 + (2.0f * i + 1) / posts;
        if (pointed)
            s.Poly({{x - pw, -0.9f}, {x - pw, 0.6f}, {x, 0.9f}, {x + pw, 0.6f}, {x + pw, -0.9f}},
                   false);
        else
            s.Line({x, -0.9f}, {x, 0.8f});
    }
    s.Line({-1.05f, 0.3f}, {1.05f, 0.3f});
    s.Line({-1.05f, -0.45f}, {1.05f, -0.45f});
}

void Eyeglasses(Sketch& s) {
    const float lr = s.r.U(0.3f, 0.4f), gap = s.r.U(0.12f, 0.22f);
    const bool square = s.r.Chance(0.3f);
    for (float side : {-1.0f, 1.0f}) {
        const float cx = side * (gap / 2 + lr);
        if (square)
            s.Shape({{cx - lr, -lr * 0.8f},
                     {cx + lr, -lr * 0.8f},
                     {cx + lr, lr * 0.8f},
                     {cx - lr, lr * 0.8f}},
                    true);
        else
            s.Ellipse({cx, 0}, lr, lr * s.r.U(0.75f, 1.0f));
    }
    s.Bezier({-gap / 2, 0.05f}, {-gap / 4, 0.15f}, {gap / 4, 0.15f}, {gap / 2, 0.05f});
    if (s.r.Chance(0.7f)) {
        const float ex = gap / 2 + 2 * lr;
        s.Line({-ex, 0.1f}, {-ex - 0.3f, 0.25f});
        s.Line({ex, 0.1f}, {ex + 0.3f, 0.25f});
    }
}

void Donut(Sketch& s) {
    s.Circle({0, 0}, 1);
    s.Circle({s.r.N(0.04f), s.r.N(0.04f)}, s.r.U(0.28f, 0.42f));
    if (s.r.Chance(0.4f)) {
        const int n = s.r.I(3, 7);
        for (int i = 0; i < n; ++i) {
            const Point2 p = Polar(s.r.U(0.55f, 0.8f), s.r.U(0, 2 * PI));
            s.Line(p, p + Polar(0.1f, s.r.U(0, PI)));
        }
    }
}

void LightBulb(Sketch& s) {
    // A round glass narrowing into a neck, then the screw base.
    const float nw = s.r.U(0.25f, 0.32f);
    Stroke st;
    Sketch::AppendLine(st, {-nw, -0.45f}, {-nw * 1.1f, -0.1f});
    Stroke glass = s.ArcPoints({0, 0.35f}, 0.68f, 0.65f, PI + 0.75f, -0.75f);
    std::reverse(glass.begin(), glass.end());
    for (auto& p : glass) p.x = -p.x;
    Sketch::AppendLine(st, st.back(), glass.front());
    st.insert(st.end(), glass.begin() + 1, glass.end());
    Sketch::AppendLine(st, st.back(), {nw * 1.1f, -0.1f});
    Sketch::AppendLine(st, st.back(), {nw, -0.45f});
    s.Add(std::move(st));
    s.Shape({{-nw, -0.45f}, {nw, -0.45f}, {nw, -0.85f}, {-nw, -0.85f}}, true);
    if (s.r.Chance(0.6f)) s.Line({-nw, -0.6f}, {nw, -0.6f});
    if (s.r.Chance(0.5f)) s.Line({-nw * 0.4f, -0.85f}, {nw * 0.4f, -1.0f});
}

void Hourglass(Sketch& s) {
    const float w = s.r.U(0.55f, 0.7f);
    s.Line({-w - 0.1f, 1}, {w + 0.1f, 1});
    s.Line({-w - 0.1f, -1}, {w + 0.1f, -1});
    if (s.r.Chance(0.5f)) {
        s.Poly({{-w, 1}, {w, -1}}, false);
        s.Poly({{w, 1}, {-w, -1}}, false);
    } else {
        s.Poly({{-w, 1}, {-0.06f, 0}, {-w, -1}}, false);
        s.Poly({{w, 1}, {0.06f, 0}, {w, -1}}, false);
    }
    if (s.r.Chance(0.4f)) s.Poly({{-w * 0.5f, -0.85f}, {0, -0.5f}, {w * 0.5f, -0.85f}}, false);
}

void Tent(Sketch& s) {
    const float apex = s.r.N(0.08f);
    s.Shape({{-1, -0.6f}, {1, -0.6f}, {apex, 0.7f}}, true);
    if (s.r.Chance(0.7f))
        s.Poly({{apex - 0.25f, -0.6f}, {apex, 0.7f}, {apex + 0.25f, -0.6f}}, false);
    else
        s.Line({apex, 0.7f}, {apex, -0.6f});
    if (s.r.Chance(0.3f)) s.Line({apex, 0.7f}, {apex + 0.1f, 0.95f});
}

void Snake(Sketch& s) {
    Stroke st;
    const float waves = s.r.U(1.3f, 2.2f), amp = s.r.U(0.25f, 0.4f), ph = s.r.U(0, 2 * PI);
    for (int i = 0; i <= 120; ++i) {
        const float t = i / 120.0f;
        st.push_back({-1 + 2 * t, amp * std::sin(2 * PI * waves * t + ph)});
    }
    s.Add(st);
    const Point2 head = st.back();
    s.Ellipse(head + Point2{0.08f, 0}, 0.14f, 0.1f);
    if (s.r.Chance(0.5f))
        s.Poly({head + Point2{0.22f, 0}, head + Point2{0.38f, 0.05f}, head + Point2{0.32f, -0.04f}},
               false);
}

void Wheel(Sketch& s) {
    s.Circle({0, 0}, 1);
    if (s.r.Chance(0.6f)) s.Circle({0, 0}, s.r.U(0.12f, 0.22f));
    const int spokes = s.r.I(3, 5);
    const float a0 = s.r.U(0, PI);
    for (int i = 0; i < spokes; ++i) {
        const float a = a0 + PI * i / spokes;
        s.Line(Polar(0.95f, a), Polar(0.95f, a + PI));
    }
}

void Diamond(Sketch& s) {
    const float tw = s.r.U(0.45f, 0.6f), gw = 1.0f, gy = s.r.U(0.25f, 0.45f);
    s.Poly({{-tw, 0.8f}, {tw, 0.8f}, {gw, gy}, {0, -1}, {-gw, gy}}, true);
    if (s.r.Chance(0.7f)) s.Line({-gw, gy}, {gw, gy});
    if (s.r.Chance(0.5f)) {
        s.Poly({{-tw, 0.8f}, {-tw * 0.4f, gy}, {0, -1}}, false);
        s.Poly({{tw, 0.8f}, {tw * 0.4f, gy}, {0, -1}}, false);
    }
}

void Stairs(Sketch& s) {
    const int steps = s.r.I(3, 6);
    std::vector<Point2> pts{{-1, -1}};
    for (int i = 0; i < steps; ++i) {
        const float y = -1 + 2.0f * (i + 1) / steps, x0 = -1 + 2.0f * i / steps,
                    x1 = -1 + 2.0f * (i + 1) / steps;
        pts.push_back({x0, y});
        pts.push_back({x1, y});
    }
    if (s.r.Chance(0.5f)) {
        pts.push_back({1, -1});
        pts.push_back({-1, -1});
    }
    s.Poly(pts, false);
}

void TShirt(Sketch& s) {
    const float bw = s.r.U(0.5f, 0.65f), sl = s.r.U(0.35f, 0.5f), nk = s.r.U(0.18f, 0.28f);
    s.Poly({{-nk, 0.85f},
            {-bw - 0.05f, 0.75f},
            {-bw - sl, 0.3f},
            {-bw - sl * 0.6f, 0.05f},
            {-bw, 0.3f},
            {-bw, -1},
            {bw, -1},
            {bw, 0.3f},
            {bw + sl * 0.6f, 0.05f},
            {bw + sl, 0.3f},
            {bw + 0.05f, 0.75f},
            {nk, 0.85f}},
           false);
    s.Bezier({-nk, 0.85f}, {-nk * 0.6f, 0.6f}, {nk * 0.6f, 0.6f}, {nk, 0.85f});
}

void Clock(Sketch& s) {
    s.Circle({0, 0}, 1);
    const float a1 = s.r.U(0, 2 * PI), a2 = a1 + s.r.U(0.6f, 2.5f);
    if (s.r.Chance(0.5f)) {
        s.Poly({Polar(s.r.U(0.45f, 0.6f), a1), {0, 0}, Polar(s.r.U(0.6f, 0.8f), a2)}, false);
    } else {
        s.Line({0, 0}, Polar(s.r.U(0.45f, 0.6f), a1));
        s.Line({0, 0}, Polar(s.r.U(0.6f, 0.8f), a2));
    }
    if (s.r.Chance(0.5f)) {
        const int ticks = s.r.Chance(0.5f) ? 4 : 12;
        for (int i = 0; i < ticks; ++i) {
            const float a = PI / 2 + 2 * PI * i / ticks;
            s.Line(Polar(0.8f, a), Polar(0.9f, a));
        }
    }
}

void Pants(Sketch& s) {
    const float w = s.r.U(0.6f, 0.75f), crotch = s.r.U(0.0f, 0.3f), leg = s.r.U(0.1f, 0.2f);
    s.Poly({{-w, 1},
            {w, 1},
            {w + leg, -1},
            {leg * 0.5f, -1},
            {0, crotch},
            {-leg * 0.5f, -1},
            {-w - leg, -1}},
           true);
    if (s.r.Chance(0.4f)) s.Line({-w, 0.8f}, {w, 0.8f});
}

void Bowtie(Sketch& s) {
    const float h = s.r.U(0.5f, 0.7f), knot = s.r.U(0.1f, 0.18f);
    s.Poly({{-knot, knot}, {-1, h}, {-1, -h}, {-knot, -knot}}, false);
    s.Poly({{knot, knot}, {1, h}, {1, -h}, {knot, -knot}}, false);
    s.Shape({{-knot, -knot}, {knot, -knot}, {knot, knot}, {-knot, knot}}, true);
}

void WineGlass(Sketch& s) {
    const float w = s.r.U(0.45f, 0.6f);
    Stroke bowl = s.ArcPoints({0, 0.6f}, w, s.r.U(0.5f, 0.7f), PI, 2 * PI);
    bowl.insert(bowl.begin(), Point2{-w, 1.0f});
    bowl.push_back({w, 1.0f});
    Stroke dense;
    for (size_t i = 1; i < bowl.size(); ++i) Sketch::AppendLine(dense, bowl[i - 1], bowl[i]);
    s.Add(std::move(dense));
    if (s.r.Chance(0.5f)) s.Line({-w, 1.0f}, {w, 1.0f});
    s.Line({0, 0.0f}, {0, -0.9f});
    s.Line({-0.4f, -0.95f}, {0.4f, -0.95f});
}

void Spoon(Sketch& s) {
    const float bw = s.r.U(0.22f, 0.3f), bh = bw * s.r.U(1.6f, 2.2f);
    s.Ellipse({0, 1 - bh}, bw, bh);
    const float neck = 1 - 2 * bh;
    if (s.r.Chance(0.35f)) {
        s.Line({0, neck}, {s.r.N(0.04f), -1.1f});
    } else {  // a handle with some width, widening towards its end
        const float hw = s.r.U(0.05f, 0.08f), ew = hw * s.r.U(1.5f, 2.2f);
        s.Poly({{-hw * 0.6f, neck}, {-ew, -0.95f}, {0, -1.1f}, {ew, -0.95f}, {hw * 0.6f, neck}},
               false);
    }
}

void Sword(Sketch& s) {
    const float bw = s.r.U(0.1f, 0.16f);
    s.Poly({{-bw, -0.35f}, {-bw, 0.85f}, {0, 1.1f}, {bw, 0.85f}, {bw, -0.35f}}, false);
    s.Line({-0.45f, -0.35f}, {0.45f, -0.35f});
    s.Line({0, -0.4f}, {0, -0.95f});
    if (s.r.Chance(0.5f)) s.Dot({0, -1.02f});
}

void Leaf(Sketch& s) {
    const float w = s.r.U(0.4f, 0.6f);
    s.Bezier({0, -0.8f}, {-w * 1.6f, -0.3f}, {-w * 0.8f, 0.7f}, {0, 1});
    s.Bezier({0, 1}, {w * 0.8f, 0.7f}, {w * 1.6f, -0.3f}, {0, -0.8f});
    s.Line({0, -1.1f}, {0, 0.8f});
    if (s.r.Chance(0.5f)) {
        for (int i = 0; i < 3; ++i) {
            const float y = -0.4f + i * 0.4f;
            s.Line({0, y}, {-w * 0.6f, y + 0.25f});
            s.Line({0, y}, {w * 0.6f, y + 0.25f});
        }
    }
}

void Eye(Sketch& s) {
    const float h = s.r.U(0.4f, 0.6f);
    s.Bezier({-1, 0}, {-0.4f, h * 1.3f}, {0.4f, h * 1.3f}, {1, 0});
    s.Bezier({-1, 0}, {-0.4f, -h * 1.3f}, {0.4f, -h * 1.3f}, {1, 0});
    s.Circle({s.r.N(0.05f), 0}, h * s.r.U(0.5f, 0.75f));
    if (s.r.Chance(0.6f)) s.Dot({0, 0});
}

void Carrot(Sketch& s) {
    const float w = s.r.U(0.3f, 0.42f);
    s.Poly({{-w, 0.55f}, {0, -1.1f}, {w, 0.55f}}, true);
    for (int i = 0; i < s.r.I(2, 3); ++i) s.Line({(i - 1) * 0.12f, 0.6f}, {(i - 1) * 0.3f, 1.1f});
    if (s.r.Chance(0.5f)) s.Line({-w * 0.5f, 0.0f}, {-w * 0.1f, 0.05f});
}

void Bucket(Sketch& s) {
    const float top = s.r.U(0.7f, 0.85f), bottom = top * s.r.U(0.7f, 0.85f);
    s.Poly({{-top, 0.5f}, {-bottom, -0.9f}, {bottom, -0.9f}, {top, 0.5f}}, false);
    s.Ellipse({0, 0.5f}, top, 0.15f);
    Stroke handle = s.ArcPoints({0, 0.5f}, top * 0.98f, s.r.U(0.45f, 0.65f), PI, 0);
    s.Add(std::move(handle));
}

const std::vector<std::pair<std::string, Recipe>>& Recipes() {
    static const std::vector<std::pair<std::string, Recipe>> recipes = {
        {"circle", Circle},
        {"square", Square},
        {"triangle", Triangle},
        {"star", Star},
        {"line", LineClass},
        {"zigzag", Zigzag},
        {"moon", Moon},
        {"sun", Sun},
        {"cloud", Cloud},
        {"house", House},
        {"ladder", Ladder},
        {"envelope", Envelope},
        {"door", Door},
        {"flower", Flower},
        {"tree", Tree},
        {"fish", Fish},
        {"umbrella", Umbrella},
        {"broom", Broom},
        {"sailboat", Sailboat},
        {"cup", Cup},
        {"apple", Apple},
        {"smiley face", SmileyFace},
        {"lightning", Lightning},
        {"mountain", Mountain},
        {"rainbow", Rainbow},
        {"key", Key},
        {"hexagon", Hexagon},
        {"snowman", Snowman},
        {"mushroom", Mushroom},
        {"lollipop", Lollipop},
        {"candle", Candle},
        {"ice cream", IceCream},
        {"table", Table},
        {"fence", Fence},
        {"eyeglasses", Eyeglasses},
        {"donut", Donut},
        {"light bulb", LightBulb},
        {"hourglass", Hourglass},
        {"tent", Tent},
        {"snake", Snake},
        {"wheel", Wheel},
        {"diamond", Diamond},
        {"stairs", Stairs},
        {"t-shirt", TShirt},
        {"clock", Clock},
        {"pants", Pants},
        {"bowtie", Bowtie},
        {"wine glass", WineGlass},
        {"spoon", Spoon},
        {"sword", Sword},
        {"leaf", Leaf},
        {"eye", Eye},
        {"carrot", Carrot},
        {"bucket", Bucket},
    };
    return recipes;
}

// --- Making it look drawn by a hand ------------------------------------------------------

float StrokeLength(const Stroke& s) {
    float len = 0;
    for (size_t i = 1; i < s.size(); ++i) len += Length(s[i] - s[i - 1]);
    return len;
}

// Low-frequency sideways drift along a stroke, as an unsteady finger makes.
void Wobble(Stroke& s, Rng& r, float amplitude) {
    if (s.size() < 3) return;
    const float len = StrokeLength(s);
    if (len <= 0) return;
    float f[3], ph[3], a[3];
    for (int k = 0; k < 3; ++k) {
        f[k] = r.U(0.3f, 1.6f) * (k + 1);
        ph[k] = r.U(0, 2 * PI);
        a[k] = amplitude * r.U(0.3f, 1.0f) / (k + 1);
    }
    Stroke out = s;
    float at = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0) at += Length(s[i] - s[i - 1]);
        const Point2 t = s[std::min(i + 1, s.size() - 1)] - s[i > 0 ? i - 1 : 0];
        const float tl = Length(t);
        if (tl <= 1e-6f) continue;
        const Point2 n{-t.y / tl, t.x / tl};
        float d = 0;
        for (int k = 0; k < 3; ++k) d += a[k] * std::sin(2 * PI * f[k] * at / 2.0f + ph[k]);
        out[i] = s[i] + n * d;
    }
    s = std::move(out);
}

// Overshoot (extend along the end direction) or undershoot (trim) at both ends.
void Ends(Stroke& s, Rng& r, float scale) {
    if (s.size() < 3) return;
    auto extend = [&](bool atEnd) {
        const float amount = r.U(-0.6f, 1.0f) * scale;
        if (amount > 0) {
            const Point2 tip = atEnd ? s.back() : s.front();
            const Point2 prev = atEnd ? s[s.size() - 2] : s[1];
            const Point2 d = tip - prev;
            const float dl = Length(d);
            if (dl <= 1e-6f) return;
            const Point2 ext = tip + d * (amount / dl);
            Stroke add;
            Sketch::AppendLine(add, tip, ext);
            if (atEnd)
                s.insert(s.end(), add.begin() + 1, add.end());
            else
                s.insert(s.begin(), add.rbegin(), add.rend() - 1);
        } else {
            float cut = -amount;
            while (s.size() > 3 && cut > 0) {
                const Point2 a = atEnd ? s.back() : s.front();
                const Point2 b = atEnd ? s[s.size() - 2] : s[1];
                cut -= Length(a - b);
                if (atEnd)
                    s.pop_back();
                else
                    s.erase(s.begin());
            }
        }
    };
    extend(true);
    extend(false);
}

// Resamples a stroke into the pointer samples of one drag: a sample per frame, spaced by the
// finger's speed, which starts slow, peaks mid-stroke and slows into the end.
Stroke FingerSamples(const Stroke& s, Rng& r, float speed) {
    Stroke out;
    if (s.empty()) return out;
    out.push_back(s.front());
    const float len = StrokeLength(s);
    if (len <= 0 || s.size() < 2) return out;
    size_t seg = 1;
    float segStart = 0;  // arc length at s[seg - 1]
    float at = 0;
    while (true) {
        const float t = at / len;
        const float profile = 0.35f + 0.65f * std::sin(PI * std::clamp(t, 0.0f, 1.0f));
        at += std::max(0.02f, speed * profile * r.U(0.7f, 1.3f));
        if (at >= len) break;
        while (seg < s.size()) {
            const float l = Length(s[seg] - s[seg - 1]);
            if (segStart + l >= at) {
                out.push_back(Lerp(s[seg - 1], s[seg], l > 0 ? (at - segStart) / l : 0));
                break;
            }
            segStart += l;
            ++seg;
        }
    }
    out.push_back(s.back());
    return out;
}

struct Box {
    Point2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    void Add(Point2 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
};

}  // namespace

const std::vector<std::string>& ClassNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, recipe] : Recipes()) n.push_back(name);
        return n;
    }();
    return names;
}

uint64_t SampleSeed(uint64_t setSeed, int classIndex, uint64_t index) {
    Rng mix(setSeed * 0x100000001B3ull ^ (uint64_t(classIndex) << 40) ^ index);
    mix.Next();
    return mix.Next();
}

Doodle GenerateDoodle(int classIndex, uint64_t seed) {
    Rng r(seed);
    Sketch sketch{r, {}};
    sketch.jitter = r.U(0.015f, 0.05f);
    Recipes().at(classIndex).second(sketch);
    std::vector<Stroke> strokes = std::move(sketch.strokes);

    // Hand-made imprecision per stroke.
    const float wobble = r.U(0.004f, 0.03f);
    for (auto& s : strokes) {
        Ends(s, r, r.U(0.0f, 0.08f));
        Wobble(s, r, wobble);
    }
    // A lifted finger in the middle of a long stroke leaves a gap.
    if (r.Chance(0.12f) && !strokes.empty()) {
        const size_t i = r.I(0, int(strokes.size()) - 1);
        Stroke& s = strokes[i];
        if (s.size() > 30) {
            const size_t cut = r.I(10, int(s.size()) - 10), gap = r.I(1, 4);
            Stroke tail(s.begin() + std::min(s.size() - 1, cut + gap), s.end());
            s.resize(cut);
            strokes.push_back(std::move(tail));
        }
    }
    // People draw parts in different orders and directions.
    if (r.Chance(0.3f)) {
        for (size_t i = strokes.size(); i > 1; --i)
            std::swap(strokes[i - 1], strokes[r.I(0, int(i) - 1)]);
    }
    for (auto& s : strokes)
        if (r.Chance(0.25f)) std::reverse(s.begin(), s.end());

    Box box;
    for (const auto& s : strokes)
        for (Point2 p : s) box.Add(p);
    // A stray mark: a slip of the finger near the drawing.
    if (r.Chance(0.1f)) {
        const Point2 p{r.U(box.lo.x, box.hi.x), r.U(box.lo.y, box.hi.y)};
        if (r.Chance(0.5f))
            strokes.push_back({p});
        else
            strokes.push_back({p, p + Polar(r.U(0.05f, 0.25f), r.U(0, 2 * PI))});
    }

    // Whole-drawing pose: a little rotation, stretch and shear, then size and place on the
    // drawing surface.
    const float rot = r.N(0.12f), sx = r.U(0.85f, 1.15f), sy = r.U(0.85f, 1.15f),
                shear = r.N(0.06f);
    const Point2 mid = (box.lo + box.hi) * 0.5f;
    const float extent = std::max({box.hi.x - box.lo.x, box.hi.y - box.lo.y, 1e-3f});
    const float size = r.U(4.0f, 11.0f);
    const float k = size / extent;
    const float halfW = SURFACE_HALF_WIDTH, halfH = SURFACE_HALF_HEIGHT;
    const float roomX = std::max(0.0f, halfW - size / 2 - 0.3f),
                roomY = std::max(0.0f, halfH - size / 2 - 0.3f);
    const Point2 at{r.U(-roomX, roomX), r.U(-roomY, roomY) * 0.6f};
    const float c = std::cos(rot), sn = std::sin(rot);
    for (auto& s : strokes)
        for (Point2& p : s) {
            Point2 q = p - mid;
            q = {q.x * sx + q.y * shear, q.y * sy};
            q = {q.x * c - q.y * sn, q.x * sn + q.y * c};
            p = at + q * k;
        }

    Doodle doodle;
    const float speed = r.U(0.15f, 0.7f);  // world units per frame at full speed
    for (const auto& s : strokes) doodle.strokes.push_back(FingerSamples(s, r, speed));
    return doodle;
}

DrawAI::InkImage CaptureDoodle(const Doodle& doodle) {
    const DrawAI::CanvasView view;
    DrawAI::StampCanvas canvas(view, DrawAI::BrushSettings{});
    DrawAI::StrokeBounds bounds;
    for (const Stroke& s : doodle.strokes) {
        if (s.empty()) continue;
        Point2 last = s.front();
        canvas.Draw(last, last);
        bounds.Update(last);
        for (size_t i = 1; i < s.size(); ++i) {
            canvas.Draw(last, s[i]);
            bounds.Update(s[i]);
            last = s[i];
        }
    }
    auto picture = DrawAI::CapturePrediction(canvas.Picture(), view, bounds);
    return picture ? std::move(*picture) : DrawAI::InkImage{};
}

}  // namespace DoodleGen
