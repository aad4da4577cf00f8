#include "tools/doodlegen/DoodleGenerator.h"

#include <algorithm>
#include <cmath>

#include "tools/doodlegen/Sketch.h"

namespace DoodleGen {
namespace {

// The drawing surface of a portrait phone whose main camera shows 12 world units above and
// below its centre.
constexpr float SURFACE_HALF_WIDTH = 6.75f;
constexpr float SURFACE_HALF_HEIGHT = 12.0f;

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
