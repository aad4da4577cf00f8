#pragma once
// The drawing kit of the word recipes: a portable random source and a sketch made of dense
// polylines in design units (about -1..1, y up), before any hand-like distortion.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/doodlegen/DoodleGenerator.h"

namespace DoodleGen {

using DrawAI::Point2;
inline constexpr float PI = 3.14159265358979f;

inline Point2 operator+(Point2 a, Point2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Point2 operator-(Point2 a, Point2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Point2 operator*(Point2 a, float s) {
    return {a.x * s, a.y * s};
}
inline float Length(Point2 a) {
    return std::hypot(a.x, a.y);
}
inline Point2 Lerp(Point2 a, Point2 b, float t) {
    return a + (b - a) * t;
}
inline Point2 Polar(float r, float angle) {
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
    // Key points as a hand places them; a closed outline starts at a random one, either way.
    void Place(std::vector<Point2>& pts, bool closed) {
        for (auto& p : pts) p = J(p);
        if (closed) {
            std::rotate(pts.begin(), pts.begin() + r.I(0, int(pts.size()) - 1), pts.end());
            if (r.Chance(0.5f)) std::reverse(pts.begin(), pts.end());
        }
    }
    // A polyline through jittered corners.
    void Poly(std::vector<Point2> pts, bool closed) {
        Place(pts, closed);
        if (closed) pts.push_back(pts.front());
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
    // A smooth curve through jittered key points (Catmull-Rom), as a hand rounds a shape.
    Stroke SmoothPoints(std::vector<Point2> pts, bool closed) {
        Place(pts, closed);
        const int n = int(pts.size());
        auto at = [&](int i) {
            if (closed) return pts[((i % n) + n) % n];
            return pts[std::clamp(i, 0, n - 1)];
        };
        Stroke st;
        const int segments = closed ? n : n - 1;
        for (int i = 0; i < segments; ++i) {
            const Point2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
            const int steps = std::max(4, int(Length(p2 - p1) / 0.02f));
            for (int k = (i == 0 ? 0 : 1); k <= steps; ++k) {
                const float t = float(k) / steps, t2 = t * t, t3 = t2 * t;
                st.push_back((p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
                              (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
                             0.5f);
            }
        }
        return st;
    }
    void Smooth(std::vector<Point2> pts, bool closed) { Add(SmoothPoints(std::move(pts), closed)); }
    void Rect(float x0, float y0, float x1, float y1) {
        Shape({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
    }
    // An Archimedean spiral from radius r0 to r1 over `turns` turns.
    void Spiral(Point2 c, float r0, float r1, float turns, float a0, float dir) {
        c = J(c);
        Stroke st;
        const int n = std::max(40, int(turns * 60));
        for (int i = 0; i <= n; ++i) {
            const float t = float(i) / n;
            st.push_back(c + Polar(r0 + (r1 - r0) * t, a0 + dir * 2 * PI * turns * t));
        }
        Add(std::move(st));
    }
};

using Recipe = std::function<void(Sketch&)>;

// Every word the generator draws, under its exact catalogue label, in class order.
const std::vector<std::pair<std::string, Recipe>>& Recipes();

}  // namespace DoodleGen
