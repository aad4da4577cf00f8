// How each word is drawn: one recipe per catalogue label, most of them with the few distinct
// ways people commonly draw the thing, chosen at random per drawing.
#include "tools/doodlegen/Sketch.h"

namespace DoodleGen {
namespace {

// --- The classes -------------------------------------------------------------------------

void Circle(Sketch& s) {
    // A recipe settles proportions, not size: GenerateDoodle measures the finished strokes and
    // scales them to 4 to 11 world units, so the radius of 1 has no meaning of its own. What
    // varies here is the ratio of the two radii, 0.85 to 1.15. The generator s.r also feeds the
    // later wobble and pose, so adding or removing a draw in a recipe changes the rest of the
    // drawing for the same seed.
    s.Ellipse({0, 0}, 1, s.r.U(0.85f, 1.15f));
}

// Corners are centred on the origin with y pointing up. The half height h varies against a half
// width of 1, so h = 0.88 gives a box of 2 by 1.76, still near enough to a square once the pose
// stretches it again.
void Square(Sketch& s) {
    const float h = s.r.U(0.88f, 1.12f);
    s.Shape({{-1, -h}, {1, -h}, {1, h}, {-1, h}}, true);
}

// The base is 2 wide and the height is 0.6h + h = 1.6h, so 1.28 to 1.92. The apex may sit up to
// 0.35 off centre, which keeps it well above the base and away from a right-angled shape.
void Triangle(Sketch& s) {
    const float apex = s.r.U(-0.35f, 0.35f), h = s.r.U(0.8f, 1.2f);
    s.Shape({{-1, -h * 0.6f}, {1, -h * 0.6f}, {apex, h}}, true);
}

void Star(Sketch& s) {
    // A quarter turn puts the first tip at the top; the small random part tips the star over a
    // little.
    const float rot = PI / 2 + s.r.N(0.12f);
    if (s.r.Chance(0.5f)) {  // one stroke through every other point
        std::vector<Point2> pts;
        // Stepping by 2 * i visits every other tip: 0, 144, 288, 72 and 216 degrees from rot. With
        // the closing flag set, the line returns to the first tip and the five chords cross to
        // form the star.
        for (int i = 0; i < 5; ++i) pts.push_back(Polar(1, rot + 2 * PI * (2 * i) / 5));
        s.Poly(pts, true);
    } else {  // the outline
        std::vector<Point2> pts;
        const float inner = s.r.U(0.35f, 0.5f);
        // Ten corners 36 degrees apart, even ones on the outer radius 1 and odd ones on the inner
        // radius. Index 0 is even, so a tip lies at rot, as in the one-stroke form.
        for (int i = 0; i < 10; ++i) pts.push_back(Polar(i % 2 ? inner : 1.0f, rot + PI * i / 5));
        s.Poly(pts, true);
    }
}

// Half of the lines are near level with a small random tilt, the rest lean by up to 60 degrees
// either way. Both ends lie on the unit circle in opposite directions, so the line is 2 long and
// passes through the origin whatever the angle.
void LineClass(Sketch& s) {
    const float a = s.r.Chance(0.5f) ? s.r.N(0.15f) : s.r.U(-PI / 3, PI / 3);
    s.Line(Polar(1, a + PI), Polar(1, a));
}

// There are teeth * 2 segments, hence the loop's inclusive end. With 3 teeth it makes 7 points a
// third of a unit apart; odd ones are high, so the line starts and ends low and has exactly 3
// peaks.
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
    // The horns stand 50 to 81 degrees to each side of the opening, so the gap in the outer arc is
    // twice that angle.
    const float horn = s.r.U(0.28f, 0.45f) * PI;    // angle of the horns from the opening
    const float thickness = s.r.U(0.25f, 0.6f);     // at the back of the crescent
    // The outer arc runs from one horn round the back to the other. The long way round is what
    // makes the remaining piece a crescent and not a short bow.
    Stroke st = s.ArcPoints({0, 0}, 1, 1, open + horn, open + 2 * PI - horn);
    // The two horns are copied, not referenced, because st grows below and a vector may move its
    // points when it does.
    const Point2 a = st.back(), b = st.front();
    const Point2 mid = Polar(1 - thickness, open + PI);
    // A quadratic curve passes its halfway point at (a + b) / 4 + ctl / 2. Solving that for mid
    // gives this control point, so the inner edge runs exactly through mid, which lies 1 -
    // thickness from the centre at the back of the crescent.
    const Point2 ctl = mid * 2 - (a + b) * 0.5f;
    // The loop starts at 1 because t = 0 would repeat the horn a, already the last point of st. At
    // t = 1 it lands on b, the first point, so the outline closes in one drag.
    for (int i = 1; i <= 30; ++i) {
        const float t = i / 30.0f, u = 1 - t;
        st.push_back(a * (u * u) + ctl * (2 * u * t) + b * (t * t));
    }
    s.Add(std::move(st));
}

// Rays begin 0.1 outside the disc, so they do not touch it. Their even spacing, 60 degrees for 6
// rays and 30 for 12, is disturbed a little for each one, while a single length is shared by the
// whole sun.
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

// Wider than it is tall, with fewer and deeper bumps than Cookie asks of the same helper: 5 to 8
// at 0.18 to 0.3, against 8 to 14 at 0.05.
void Cloud(Sketch& s) {
    s.Bumpy({0, 0}, 1, s.r.U(0.5f, 0.65f), s.r.I(5, 8), s.r.U(0.18f, 0.3f));
}

void House(Sketch& s) {
    const float w = s.r.U(0.7f, 0.95f), h = s.r.U(0.5f, 0.8f), roof = s.r.U(0.5f, 0.8f);
    if (s.r.Chance(0.5f)) {
        // Walls as a closed box with the roof as a second, open stroke. The eaves reach 0.1 past
        // the walls, and the top of the box serves as the roof's lower edge.
        s.Shape({{-w, -h}, {w, -h}, {w, h * 0.6f}, {-w, h * 0.6f}}, true);
        s.Poly({{-w - 0.1f, h * 0.6f}, {0, h * 0.6f + roof}, {w + 0.1f, h * 0.6f}}, false);
    } else {  // the outline in one go
        // The pen goes down the left wall, along the floor, up the right wall, over the roof to
        // the left eave and last across to the right eave. That is six segments with none drawn
        // twice, so the finger need not lift.
        s.Poly({{-w, h * 0.6f},
                {-w, -h},
                {w, -h},
                {w, h * 0.6f},
                {0, h * 0.6f + roof},
                {-w, h * 0.6f},
                {w, h * 0.6f}},
               false);
    }
    // The doorway is left open at the bottom because the floor line is already there. Its centre
    // is at most 0.4w off the middle, so even at w = 0.7 its outer edge, 0.28 + 0.17 = 0.45, stays
    // inside the wall.
    if (s.r.Chance(0.6f)) {
        const float dx = s.r.U(-0.4f, 0.4f) * w;
        s.Poly({{dx - 0.17f, -h},
                {dx - 0.17f, -h + 0.55f},
                {dx + 0.17f, -h + 0.55f},
                {dx + 0.17f, -h}},
               false);
    }
    // The window's upper edge at 0.28 stays below the walls' top, which is at least 0.5 * 0.6 =
    // 0.3. A lower wall range would push the window into the roof.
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
        // Each rung sits in the middle of its own equal slot: 4 rungs give -0.75, -0.25, 0.25 and
        // 0.75. The random shift is inside the division, so it shrinks with the slot and
        // neighbouring rungs keep their order in practice.
        const float y = -1 + 2.0f * (i + 0.5f + s.r.N(0.08f)) / rungs;
        s.Line({-w, y}, {w, y});
    }
}

void Envelope(Sketch& s) {
    const float h = s.r.U(0.55f, 0.75f);
    s.Shape({{-1, -h}, {1, -h}, {1, h}, {-1, h}}, true);
    // The flap's point hangs between -0.3 and 0.2, around the middle of the sheet. As h is at
    // least 0.55, it cannot reach the lower edge.
    const float dip = s.r.U(-0.3f, 0.2f);
    s.Poly({{-1, h}, {0, dip}, {1, h}}, false);
}

void Door(Sketch& s) {
    // In the more common form the threshold is left out and the frame is one open stroke;
    // otherwise the frame is a closed box.
    const float w = s.r.U(0.4f, 0.6f);
    if (s.r.Chance(0.6f))
        s.Poly({{-w, -1}, {-w, 1}, {w, 1}, {w, -1}}, false);
    else
        s.Shape({{-w, -1}, {w, -1}, {w, 1}, {-w, 1}}, true);
    // The knob sits at 65 percent of the half width on either side. In the narrowest door, w =
    // 0.4, that is 0.26, so a ring of radius 0.08 ends at 0.34 and stays inside the frame.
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
        // The petal's centre lies half a petal length outside the disc, while its half length is
        // 0.55 of pl, so the inner end dips slightly into the disc. With cr = 0.2 and pl = 0.4 the
        // centre is at 0.4 and the inner end at 0.18.
        const Point2 c = Point2{0, cy} + Polar(cr + pl * 0.5f, a);
        // The oval is made at the origin with its long axis along x, then turned by a and moved to
        // c in the loop below. Turning must come before moving, or the petal would swing round the
        // origin instead of pointing away from the flower.
        Stroke st = s.ArcPoints({0, 0}, pl * 0.55f, pl * 0.3f, 0, 2 * PI);
        for (auto& p : st) {
            const Point2 q = {p.x * std::cos(a) - p.y * std::sin(a),
                              p.x * std::sin(a) + p.y * std::cos(a)};
            p = c + q;
        }
        s.Add(std::move(st));
    }
    const float bend = s.r.N(0.15f);
    // The stem starts just under the disc. The two inner control points bend to opposite sides,
    // which gives an S curve; a bend of 0 gives a straight stem.
    s.Bezier({0, cy - cr - 0.02f}, {bend, cy - 0.6f}, {-bend, -0.5f}, {bend * 0.5f, -1.1f});
    if (s.r.Chance(0.6f)) {
        const float side = s.r.Chance(0.5f) ? 1.0f : -1.0f;
        const Point2 base{0, s.r.U(-0.7f, -0.4f)};
        // The leaf leaves and returns to the same base point, so it closes by itself without the
        // closing flag.
        s.Poly({base, base + Point2{side * 0.25f, 0.2f}, base + Point2{side * 0.4f, 0.05f}, base},
               false);
    }
}

void Tree(Sketch& s) {
    if (s.r.Chance(0.65f)) {  // round crown on a trunk
        // th moves the crown and the top of the trunk together, so they stay joined while the foot
        // of the trunk remains at -1.1.
        const float tw = s.r.U(0.12f, 0.22f), th = s.r.U(-0.1f, 0.1f);
        s.Bumpy({0, 0.35f + th}, s.r.U(0.65f, 0.8f), s.r.U(0.55f, 0.7f), s.r.I(5, 9),
                s.r.U(0.1f, 0.22f));
        s.Line({-tw, -0.25f + th}, {-tw, -1.1f});
        s.Line({tw, -0.25f + th}, {tw, -1.1f});
        if (s.r.Chance(0.5f)) s.Line({-tw, -1.1f}, {tw, -1.1f});
    } else {  // a pine of stacked triangles
        const int layers = s.r.I(2, 3);
        for (int i = 0; i < layers; ++i) {
            // Each layer is 0.8 tall but starts only 0.5 below the one above, so neighbours
            // overlap by 0.3. The half widths grow downwards: 0.45, 0.65 and, with a third layer,
            // 0.85.
            const float top = 1.0f - i * 0.5f, w = 0.45f + 0.2f * i;
            s.Poly({{-w, top - 0.8f}, {0, top}, {w, top - 0.8f}, {-w, top - 0.8f}}, false);
        }
        // This is the lower edge of the last layer, where the trunk has to begin. For 3 layers it
        // is 1 - 1 - 0.8 = -0.8, and the trunk ends at -1.15. It must follow any change to the
        // layer formula above.
        const float base = 1.0f - (layers - 1) * 0.5f - 0.8f;
        s.Poly({{-0.12f, base}, {-0.12f, base - 0.35f}, {0.12f, base - 0.35f}, {0.12f, base}},
               false);
    }
}

void Fish(Sketch& s) {
    // All x values are multiplied by dir, so the whole fish, tail and eye included, turns to face
    // the other way.
    const float dir = s.r.Chance(0.6f) ? 1.0f : -1.0f;
    // bh is close to the real half height of the body: halfway along, a cubic curve weighs each
    // inner control point by 0.375, and 0.375 * (1.4 + 1.2) * bh is about 0.98bh.
    const float bh = s.r.U(0.35f, 0.55f);
    // Lens-shaped body from nose to tail root, then the tail.
    s.Bezier({dir * 1.0f, 0}, {dir * 0.5f, bh * 1.4f}, {dir * -0.3f, bh * 1.2f}, {dir * -0.55f, 0});
    s.Bezier({dir * 1.0f, 0}, {dir * 0.5f, -bh * 1.4f}, {dir * -0.3f, -bh * 1.2f},
             {dir * -0.55f, 0});
    const float ts = s.r.U(0.3f, 0.45f);
    // The tail starts and ends at -0.55, the point where the two body curves meet, so body and
    // tail join without a gap.
    s.Poly({{dir * -0.55f, 0}, {dir * -1.0f, ts}, {dir * -1.0f, -ts}, {dir * -0.55f, 0}}, false);
    if (s.r.Chance(0.8f)) s.Dot({dir * 0.55f, bh * 0.25f});
}

void Umbrella(Sketch& s) {
    const float h = s.r.U(0.5f, 0.9f);
    // The arc goes from the right end over the top to the left end. Both kinds of lower edge
    // continue from there, so the canopy remains one drag.
    Stroke canopy = s.ArcPoints({0, 0}, 1, h, 0, PI);
    if (s.r.Chance(0.6f)) {  // a scalloped lower edge, back from left to right
        const int sc = s.r.I(3, 5);
        for (int i = 0; i < sc; ++i) {
            const float x0 = -1 + 2.0f * i / sc, x1 = -1 + 2.0f * (i + 1) / sc;
            // Each bump is an arc from its left end over to its right end, bowing up into the
            // canopy. Its first point repeats the end of the stroke so far and is skipped. With 4
            // bumps the first spans -1 to -0.5, centred on -0.75.
            Stroke bump = s.ArcPoints({(x0 + x1) / 2, 0}, (x1 - x0) / 2, 0.15f, PI, 0);
            canopy.insert(canopy.end(), bump.begin() + 1, bump.end());
        }
    } else {  // or a plain one
        // The closing line aims slightly above or below the start, so the ends of the canopy
        // seldom meet exactly.
        Sketch::AppendLine(canopy, canopy.back(), canopy.front() + Point2{0, s.r.N(0.04f)});
    }
    s.Add(std::move(canopy));
    const float hx = s.r.N(0.04f);
    const float side = s.r.Chance(0.7f) ? -1.0f : 1.0f;  // which way the hook turns
    Stroke handle;
    Sketch::AppendLine(handle, {hx, h}, {hx, -0.9f});
    if (s.r.Chance(0.85f)) {
        // The hook's centre is 0.15 to one side of the shaft, and the start angle, 0 for a left
        // hook and PI for a right one, puts its first point on the shaft's end. Both sweeps go
        // through the bottom, so the hook opens upwards.
        Stroke hook = s.ArcPoints({hx + side * 0.15f, -0.9f}, 0.15f, 0.15f, side < 0 ? 0 : PI,
                                  side < 0 ? -PI : 2 * PI);
        handle.insert(handle.end(), hook.begin() + 1, hook.end());
    }
    if (s.r.Chance(0.5f)) {
        s.Add(std::move(handle));
    } else {  // the shaft drawn from the canopy's edge
        // An estimate by share of points: the shaft is h + 0.9 long and the part above the
        // canopy's edge is h of it. With h = 0.9 half of the points are skipped. The share is
        // below 1, so the index stays inside the handle.
        const size_t from = static_cast<size_t>(handle.size() * h / (h + 0.9f));
        s.Add(Stroke(handle.begin() + from, handle.end()));
    }
}

void Broom(Sketch& s) {
    const float lean = s.r.U(-0.3f, 0.3f);
    const Point2 top{lean, 1.1f}, neck{0, -0.3f};
    s.Line(top, neck);
    const float w1 = s.r.U(0.15f, 0.25f), w2 = s.r.U(0.5f, 0.7f);
    // The head spreads from w1 at the neck to w2 at the floor, and the first corner is repeated at
    // the end to close it.
    s.Poly({{-w1, -0.3f}, {-w2, -1.1f}, {w2, -1.1f}, {w1, -0.3f}, {-w1, -0.3f}}, false);
    const int bristles = s.r.I(2, 5);
    for (int i = 1; i <= bristles; ++i) {
        // Dividing by bristles + 1 leaves out both edges of the head: 3 bristles lie at 0.25, 0.5
        // and 0.75. The same share is used at the top and the bottom, so the lines fan out with
        // the head.
        const float t = float(i) / (bristles + 1);
        s.Line({-w1 + 2 * w1 * t, -0.35f}, {-w2 + 2 * w2 * t, -1.05f});
    }
}

void Sailboat(Sketch& s) {
    const float hw = s.r.U(0.8f, 1.0f), hd = s.r.U(0.25f, 0.4f);
    // The hull narrows to 65 percent of its width at the keel. It is closed by repeating the first
    // corner.
    s.Poly({{-hw, -0.4f},
            {hw, -0.4f},
            {hw * 0.65f, -0.4f - hd},
            {-hw * 0.65f, -0.4f - hd},
            {-hw, -0.4f}},
           false);
    const float mx = s.r.U(-0.15f, 0.15f);
    s.Line({mx, -0.4f}, {mx, 1.0f});
    // The sail's foot is at -0.25, which leaves 0.15 of bare mast above the deck at -0.4. The
    // sail's open side runs along the mast, already drawn.
    s.Poly({{mx, 1.0f}, {mx + s.r.U(0.5f, 0.8f), -0.25f}, {mx, -0.25f}}, false);
    if (s.r.Chance(0.4f))
        s.Poly({{mx, 0.85f}, {mx - s.r.U(0.35f, 0.55f), -0.25f}, {mx, -0.25f}}, false);
}

void Cup(Sketch& s) {
    // bottom is a share of top, so the cup narrows downwards for any pair of draws.
    const float top = s.r.U(0.55f, 0.75f), bottom = top * s.r.U(0.7f, 0.95f);
    s.Poly({{-top, 0.8f}, {-bottom, -0.8f}, {bottom, -0.8f}, {top, 0.8f}}, false);
    if (s.r.Chance(0.5f))
        s.Ellipse({0, 0.8f}, top, 0.12f);
    else
        s.Line({-top, 0.8f}, {top, 0.8f});
    const float side = s.r.Chance(0.8f) ? 1.0f : -1.0f;
    // The handle starts at the top on either side. For the right side the angle falls from PI / 2
    // through 0, for the left it rises through PI, so the loop bulges away from the cup in both
    // cases.
    Stroke h = s.ArcPoints({side * top * 0.95f, 0.05f}, 0.35f, 0.38f, side > 0 ? PI / 2 : PI / 2,
                           side > 0 ? -PI / 2 : 3 * PI / 2);
    s.Add(std::move(h));
}

void Apple(Sketch& s) {
    // Two lobes with a dip at the top and a slight one at the bottom.
    Stroke st;
    // Depth of the notch at the stem; the stem's start below is worked out from it.
    const float dip = s.r.U(0.12f, 0.25f);
    const float a0 = PI / 2;
    for (int i = 0; i <= 120; ++i) {
        const float a = a0 + 2 * PI * i / 120;
        // At the top the cosine is 1 and the radius loses the whole dip. The power of 12 keeps the
        // notch narrow: a quarter turn away the factor is (0.707)^12 = 1/64, so the sides are
        // almost untouched.
        float rad = 0.9f - dip * std::pow(std::fabs(std::cos((a - a0) / 2)), 12.0f);
        // The same idea turned round: the sine peaks at the bottom, half a turn from the stem, and
        // takes off at most 0.05 there.
        rad -= 0.05f * std::pow(std::fabs(std::sin((a - a0) / 2)), 16.0f);
        st.push_back(Polar(rad, a) * 1.0f + Point2{0, -0.1f});
    }
    // The factor is drawn anew for each point, a tremble of a tenth of a percent, on top of a
    // fixed widening by 5 percent.
    for (auto& p : st) p.x *= s.r.U(0.999f, 1.001f) * 1.05f;
    s.Add(std::move(st));
    const float lean = s.r.N(0.1f);
    // The notch's lowest point is at 0.9 - dip - 0.1 = 0.8 - dip. Starting 0.05 lower lets the
    // stem reach into the apple instead of hovering above it.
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
    // Each eye picks its own style, so a face can have two different eyes. Out of ten eyes about
    // six are dots, two are bars and two are small rings, since the second draw is made only after
    // the first fails.
    for (float side : {-1.0f, 1.0f}) {
        if (s.r.Chance(0.6f))
            s.Dot({side * ex, ey});
        else if (s.r.Chance(0.5f))
            s.Line({side * ex, ey - 0.1f}, {side * ex, ey + 0.1f});
        else
            s.Circle({side * ex, ey}, 0.09f);
    }
    const float w = s.r.U(0.35f, 0.6f), sag = s.r.U(0.25f, 0.45f);
    // Both inner control points hang sag below the mouth's corners, so the curve itself sinks by
    // three quarters of that: 0.45 gives a smile about 0.34 deep.
    s.Bezier({-w, -0.2f}, {-w * 0.5f, -0.2f - sag}, {w * 0.5f, -0.2f - sag}, {w, -0.2f});
}

// Apart from the choice of style the corners are fixed. Drawings with the same style differ
// through the hand wobble, the end trimming and the pose that GenerateDoodle adds.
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
    // foot is nonzero just for a lone peak: its outline then begins and ends beyond the slopes,
    // with an extra point at each side where the ground turns upwards.
    const float foot = peaks == 1 ? s.r.U(0.15f, 0.35f) : 0.0f;
    std::vector<Point2> pts{{-1 - foot, -0.6f}};
    if (peaks == 1) pts.push_back({-1, -0.6f + s.r.U(0.0f, 0.08f)});
    for (int i = 0; i < peaks; ++i) {
        const float x0 = -1 + 2.0f * i / peaks, x1 = -1 + 2.0f * (i + 1) / peaks;
        // Each peak stands near the middle of its slot. The one at index peaks / 2 is raised by
        // 1.1 and the others lowered by 0.8, which favours one summit without fixing which ends up
        // highest.
        pts.push_back(
            {(x0 + x1) / 2 + s.r.N(0.05f), s.r.U(0.3f, 0.9f) * (i == peaks / 2 ? 1.1f : 0.8f)});
        // A valley is added between neighbours but not after the last peak, so peaks and valleys
        // alternate in pts. The index used for the snow line relies on that.
        if (i + 1 < peaks) pts.push_back({x1, s.r.U(-0.3f, 0.1f)});
    }
    if (peaks == 1) pts.push_back({1, -0.6f + s.r.U(0.0f, 0.08f)});
    pts.push_back({1 + foot, -0.6f});
    s.Poly(pts, false);
    if (peaks > 1 && s.r.Chance(0.3f)) s.Line({-1, -0.6f}, {1, -0.6f});
    if (s.r.Chance(peaks == 1 ? 0.85f : 0.3f)) {  // snow line under the tallest peak
        // Finds the favoured peak by position. A lone peak comes after the start and the foot,
        // index 2. In a range, peak k is at 1 + 2k, so both 2 and 3 peaks give index 3. Points
        // added before the peaks would shift this.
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
        // The bands shrink by gap each. The tightest case, 4 bands at 0.32, still leaves a radius
        // of 1 - 0.96 = 0.04; a fifth band could make it negative.
        const float rad = 1 - i * gap;
        Stroke st = s.ArcPoints({0, -0.5f}, rad, rad * s.r.U(0.9f, 1.05f), PI, 0);
        // Some bands are drawn from right to left, as when the finger sweeps back and forth.
        if (s.r.Chance(0.4f)) std::reverse(st.begin(), st.end());
        s.Add(std::move(st));
    }
    // Now and then a small cloud covers the foot of the rainbow on the left.
    if (s.r.Chance(0.3f)) s.Bumpy({-0.8f, -0.5f}, 0.3f, 0.15f, 4, 0.3f);
}

void Key(Sketch& s) {
    const float hr = s.r.U(0.3f, 0.42f);
    // The ring touches x = -1 on the left, and the shaft begins at -1 + 2 * hr, exactly on its
    // right edge. Changing one without the other would leave a gap.
    s.Circle({-1 + hr, 0}, hr);
    const float y = s.r.N(0.03f);
    std::vector<Point2> shaft{{-1 + 2 * hr, y}, {1, y}};
    s.Line(shaft[0], shaft[1]);
    const int teeth = s.r.I(2, 3);
    for (int i = 0; i < teeth; ++i) {
        // Teeth are set from the free end inwards, at 0.95, 0.73 and 0.51. Both ends of a tooth
        // return to the shaft's height y, while its two lower corners have separate depths and so
        // slope a little.
        const float x = 1 - i * 0.22f - 0.05f;
        s.Poly({{x, y},
                {x, y - s.r.U(0.18f, 0.3f)},
                {x - 0.1f, y - s.r.U(0.18f, 0.3f)},
                {x - 0.1f, y}},
               false);
    }
}

void Hexagon(Sketch& s) {
    // Corners are 60 degrees apart, so a turn of 30 degrees swaps between a hexagon with a side at
    // the bottom and one with a corner there.
    s.Shape(s.Ngon(6, 1, s.r.Chance(0.5f) ? 0 : PI / 6), true);
}

// The balls are stacked from the ground at -1 upwards, the second one being 60 to 75 percent of
// the first. The head's centre is raised by just 0.9 of its radius, so it sinks slightly into the
// body.
void Snowman(Sketch& s) {
    const float r1 = s.r.U(0.45f, 0.55f), r2 = r1 * s.r.U(0.6f, 0.75f);
    s.Circle({0, -1 + r1}, r1);
    s.Circle({0, -1 + 2 * r1 + r2 * 0.9f}, r2);
    // Despite its name this is the height of the head's centre; the eyes are placed relative to
    // it.
    const float top = -1 + 2 * r1 + r2 * 0.9f;
    if (s.r.Chance(0.5f)) {
        // The arm's root is 0.9r1 across and 0.4r1 above the body's centre, a distance of about
        // 0.98r1, so it starts practically on the outline.
        s.Line({-r1 * 0.9f, -1 + r1 * 1.4f}, {-r1 * 1.7f, -1 + r1 * 1.9f});
        s.Line({r1 * 0.9f, -1 + r1 * 1.4f}, {r1 * 1.7f, -1 + r1 * 1.9f});
    }
    if (s.r.Chance(0.6f)) {
        s.Dot({-r2 * 0.35f, top + r2 * 0.25f});
        s.Dot({r2 * 0.35f, top + r2 * 0.25f});
    }
    if (s.r.Chance(0.5f)) {
        // The buttons lie at 1.5, 1.0 and 0.5 times r1 above the ground, evenly about the body's
        // centre and inside it.
        for (int i = 0; i < 3; ++i) s.Dot({0, -1 + r1 * (1.5f - i * 0.5f)});
    }
}

void Mushroom(Sketch& s) {
    const float w = s.r.U(0.9f, 1.05f), h = s.r.U(0.5f, 0.8f);
    Stroke cap = s.ArcPoints({0, 0}, w, h, 0, PI);
    // The cap's arc ends on the left; this line returns to the right with a small miss, so the
    // outline need not close exactly.
    Sketch::AppendLine(cap, cap.back(), cap.front() + Point2{s.r.N(0.03f), s.r.N(0.03f)});
    s.Add(std::move(cap));
    const float sw = s.r.U(0.2f, 0.32f);
    // The stalk starts at y = 0 on the cap's underside and is left open there, since the cap's
    // edge covers it.
    s.Poly({{-sw, 0}, {-sw * 1.1f, -0.9f}, {sw * 1.1f, -0.9f}, {sw, 0}}, false);
    if (s.r.Chance(0.4f)) {
        s.Dot({-w * 0.4f, h * 0.45f});
        s.Dot({w * 0.3f, h * 0.6f});
    }
}

void Lollipop(Sketch& s) {
    const float r0 = s.r.U(0.3f, 0.42f);
    // Placing the centre one radius below y = 1 fixes the top of the sweet; the stick's start at 1
    // - 2 * r0 is then its lowest point.
    const Point2 c{0, 1 - r0};
    if (s.r.Chance(0.6f)) {  // a spiral
        Stroke st;
        const float turns = s.r.U(2.0f, 3.2f), a0 = s.r.U(0, 2 * PI);
        for (int i = 0; i <= 160; ++i) {
            const float t = i / 160.0f;
            // The radius grows evenly from 8 to 100 percent of r0 while the angle makes 2 to 3.2
            // turns. The innermost part is left out because the rings there would merge into a
            // blot.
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
    // The wick ends at 0.55, where the flame begins.
    s.Line({0, 0.4f}, {0, 0.55f});
    // A teardrop flame.
    s.Bezier({0, 0.55f}, {-0.35f, 0.7f}, {-0.05f, 1.0f}, {0, 1.1f});
    // The mirror image of the curve above, run back down, so the two halves meet both at the tip
    // and at the wick.
    s.Bezier({0, 1.1f}, {0.05f, 1.0f}, {0.35f, 0.7f}, {0, 0.55f});
}

void IceCream(Sketch& s) {
    const float w = s.r.U(0.45f, 0.6f);
    // The cone is open at the top; the scoop's arc rests on the same height, 0.1, and is 10
    // percent wider than the opening so that it hangs over the rim.
    s.Poly({{-w, 0.1f}, {0, -1.1f}, {w, 0.1f}}, false);
    if (s.r.Chance(0.5f)) {
        // Two crossing waffle lines. At y = -0.2 the cone is still 0.75w wide to each side, so
        // starting at 0.6w keeps them inside it.
        s.Line({-w * 0.6f, -0.2f}, {w * 0.25f, 0.1f});
        s.Line({w * 0.6f, -0.2f}, {-w * 0.25f, 0.1f});
    }
    // The scoop is built in a lambda so that the finished stroke can be const.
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
    // The legs stand in from the edges and hang from top, which is the single line in one form and
    // the lower edge of the slab in the other, so they attach to both.
    const float inset = s.r.U(0.05f, 0.2f);
    s.Line({-w + inset, top}, {-w + inset, -0.8f});
    s.Line({w - inset, top}, {w - inset, -0.8f});
    // The inner pair ends at -0.55, higher than the front legs at -0.8, which reads as legs
    // further away.
    if (s.r.Chance(0.3f)) {
        s.Line({-w * 0.35f, top}, {-w * 0.4f, -0.55f});
        s.Line({w * 0.35f, top}, {w * 0.4f, -0.55f});
    }
}

void Fence(Sketch& s) {
    const int posts = s.r.I(3, 5);
    const bool pointed = s.r.Chance(0.6f);
    // A post's slot is 2 / posts wide and a picket 2 * pw = 1.4 / posts, so 30 percent of the slot
    // is left as a gap. With 4 posts that is 0.35 of wood and 0.15 of air.
    const float pw = 0.7f / posts;
    for (int i = 0; i < posts; ++i) {
        const float x = -1 + (2.0f * i + 1) / posts;
        if (pointed)
            s.Poly({{x - pw, -0.9f}, {x - pw, 0.6f}, {x, 0.9f}, {x + pw, 0.6f}, {x + pw, -0.9f}},
                   false);
        else
            s.Line({x, -0.9f}, {x, 0.8f});
    }
    // The rails reach 0.05 past the slots at both ends and cross in front of the pickets.
    s.Line({-1.05f, 0.3f}, {1.05f, 0.3f});
    s.Line({-1.05f, -0.45f}, {1.05f, -0.45f});
}

void Eyeglasses(Sketch& s) {
    const float lr = s.r.U(0.3f, 0.4f), gap = s.r.U(0.12f, 0.22f);
    const bool square = s.r.Chance(0.3f);
    for (float side : {-1.0f, 1.0f}) {
        // The centre is set so that a lens ends gap / 2 from the middle. With gap = 0.2 and lr =
        // 0.35 the centres are at 0.45, the inner edges at 0.1 and the outer ones at 0.8.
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
    // The bridge arches between the two inner edges, so it fits for both round and square lenses.
    s.Bezier({-gap / 2, 0.05f}, {-gap / 4, 0.15f}, {gap / 4, 0.15f}, {gap / 2, 0.05f});
    if (s.r.Chance(0.7f)) {
        // The outer edge of a lens, where the side arms begin.
        const float ex = gap / 2 + 2 * lr;
        s.Line({-ex, 0.1f}, {-ex - 0.3f, 0.25f});
        s.Line({ex, 0.1f}, {ex + 0.3f, 0.25f});
    }
}

void Donut(Sketch& s) {
    s.Circle({0, 0}, 1);
    // The hole is slightly off centre, by separate amounts across and up.
    s.Circle({s.r.N(0.04f), s.r.N(0.04f)}, s.r.U(0.28f, 0.42f));
    if (s.r.Chance(0.4f)) {
        const int n = s.r.I(3, 7);
        for (int i = 0; i < n; ++i) {
            // Sprinkles start 0.55 to 0.8 from the centre and are 0.1 long, so the furthest point
            // is at 0.9 and none crosses the outer rim.
            const Point2 p = Polar(s.r.U(0.55f, 0.8f), s.r.U(0, 2 * PI));
            s.Line(p, p + Polar(0.1f, s.r.U(0, PI)));
        }
    }
}

void LightBulb(Sketch& s) {
    // A round glass narrowing into a neck, then the screw base.
    const float nw = s.r.U(0.25f, 0.32f);
    Stroke st;
    // The stroke climbs the left side of the neck, goes round the glass and comes down on the
    // right, so neck and glass are one drag.
    Sketch::AppendLine(st, {-nw, -0.45f}, {-nw * 1.1f, -0.1f});
    Stroke glass = s.ArcPoints({0, 0.35f}, 0.68f, 0.65f, PI + 0.75f, -0.75f);
    std::reverse(glass.begin(), glass.end());
    for (auto& p : glass) p.x = -p.x;
    // After the steps above the glass begins at its lower left, about (-0.5, -0.09). The neck
    // ended at height -0.1, so this joint is a nearly level shoulder.
    Sketch::AppendLine(st, st.back(), glass.front());
    // The joining line has already reached the first point of the glass, which is therefore
    // skipped.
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
    // The two end plates reach 0.1 beyond the glass on each side.
    s.Line({-w - 0.1f, 1}, {w + 0.1f, 1});
    s.Line({-w - 0.1f, -1}, {w + 0.1f, -1});
    // Either two full diagonals that cross at the waist, or two bent sides that stay 0.12 apart
    // there.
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
    // The peak moves sideways a little, and the flap, the pole and the entrance are all measured
    // from it, so they move along.
    const float apex = s.r.N(0.08f);
    s.Shape({{-1, -0.6f}, {1, -0.6f}, {apex, 0.7f}}, true);
    // The flap's two edges hang from the peak and stand 0.5 apart on the ground; the other form is
    // a single slit.
    if (s.r.Chance(0.7f))
        s.Poly({{apex - 0.25f, -0.6f}, {apex, 0.7f}, {apex + 0.25f, -0.6f}}, false);
    else
        s.Line({apex, 0.7f}, {apex, -0.6f});
    if (s.r.Chance(0.3f)) s.Line({apex, 0.7f}, {apex + 0.1f, 0.95f});
}

void Snake(Sketch& s) {
    Stroke st;
    // The body makes 1.3 to 2.2 waves from a random phase, so the head can end up at any height
    // within the swing.
    const float waves = s.r.U(1.3f, 2.2f), amp = s.r.U(0.25f, 0.4f), ph = s.r.U(0, 2 * PI);
    for (int i = 0; i <= 120; ++i) {
        const float t = i / 120.0f;
        st.push_back({-1 + 2 * t, amp * std::sin(2 * PI * waves * t + ph)});
    }
    // Added as a copy and not moved, because the head is placed from the last point of st just
    // below.
    s.Add(st);
    const Point2 head = st.back();
    // The head's centre lies 0.08 beyond the body and its half width is 0.14, so its front is at
    // 0.22, the offset at which the tongue begins.
    s.Ellipse(head + Point2{0.08f, 0}, 0.14f, 0.1f);
    if (s.r.Chance(0.5f))
        s.Poly({head + Point2{0.22f, 0}, head + Point2{0.38f, 0.05f}, head + Point2{0.32f, -0.04f}},
               false);
}

void Wheel(Sketch& s) {
    s.Circle({0, 0}, 1);
    if (s.r.Chance(0.6f)) s.Circle({0, 0}, s.r.U(0.12f, 0.22f));
    // Each line runs through the hub from rim to rim, so 3 lines look like 6 spokes. That is why
    // the angles below are spread over half a turn and not a full one.
    const int spokes = s.r.I(3, 5);
    const float a0 = s.r.U(0, PI);
    for (int i = 0; i < spokes; ++i) {
        const float a = a0 + PI * i / spokes;
        // Stopping at 0.95 keeps the spokes from poking through the rim.
        s.Line(Polar(0.95f, a), Polar(0.95f, a + PI));
    }
}

void Diamond(Sketch& s) {
    const float tw = s.r.U(0.45f, 0.6f), gw = 1.0f, gy = s.r.U(0.25f, 0.45f);
    // The outline goes along the flat top to the widest corner at height gy, down to the point and
    // up the other side.
    s.Poly({{-tw, 0.8f}, {tw, 0.8f}, {gw, gy}, {0, -1}, {-gw, gy}}, true);
    if (s.r.Chance(0.7f)) s.Line({-gw, gy}, {gw, gy});
    if (s.r.Chance(0.5f)) {
        // The facet lines start at the top's corners, bend at the wide line and meet in the lower
        // point. They are placed at gy even when that line itself was not drawn.
        s.Poly({{-tw, 0.8f}, {-tw * 0.4f, gy}, {0, -1}}, false);
        s.Poly({{tw, 0.8f}, {tw * 0.4f, gy}, {0, -1}}, false);
    }
}

void Stairs(Sketch& s) {
    const int steps = s.r.I(3, 6);
    // The path begins at the lower left corner, so the first segment is a riser.
    std::vector<Point2> pts{{-1, -1}};
    for (int i = 0; i < steps; ++i) {
        // Each step adds the top of its riser and the far end of its tread. With 4 steps both are
        // 0.5 long and the path ends at (1, 1).
        const float y = -1 + 2.0f * (i + 1) / steps, x0 = -1 + 2.0f * i / steps,
                    x1 = -1 + 2.0f * (i + 1) / steps;
        pts.push_back({x0, y});
        pts.push_back({x1, y});
    }
    // Half of the drawings continue down the back and along the ground to the start, which turns
    // the zigzag into a solid shape.
    if (s.r.Chance(0.5f)) {
        pts.push_back({1, -1});
        pts.push_back({-1, -1});
    }
    s.Poly(pts, false);
}

void TShirt(Sketch& s) {
    const float bw = s.r.U(0.5f, 0.65f), sl = s.r.U(0.35f, 0.5f), nk = s.r.U(0.18f, 0.28f);
    // The outline starts at one side of the neck and ends at the other, through sleeves and hem.
    // It is left open there for the collar below, which uses the same nk and the same height; both
    // must change together.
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
    // The second hand is 0.6 to 2.5 radians from the first, about 34 to 143 degrees, so the hands
    // neither merge nor form a straight line.
    const float a1 = s.r.U(0, 2 * PI), a2 = a1 + s.r.U(0.6f, 2.5f);
    if (s.r.Chance(0.5f)) {
        // One bent stroke through the centre or two strokes from it. In both forms the hand at a1
        // is the shorter one, at most 0.6, and the other at least that.
        s.Poly({Polar(s.r.U(0.45f, 0.6f), a1), {0, 0}, Polar(s.r.U(0.6f, 0.8f), a2)}, false);
    } else {
        s.Line({0, 0}, Polar(s.r.U(0.45f, 0.6f), a1));
        s.Line({0, 0}, Polar(s.r.U(0.6f, 0.8f), a2));
    }
    if (s.r.Chance(0.5f)) {
        const int ticks = s.r.Chance(0.5f) ? 4 : 12;
        for (int i = 0; i < ticks; ++i) {
            // The first mark is at twelve o'clock. Marks start at 0.8, the greatest length of a
            // hand, so hands and marks do not overlap.
            const float a = PI / 2 + 2 * PI * i / ticks;
            s.Line(Polar(0.8f, a), Polar(0.9f, a));
        }
    }
}

void Pants(Sketch& s) {
    // The legs flare outwards by leg, and the inner hems stand half of that from the middle, so
    // the gap between them is leg wide at the floor and closes at the crotch.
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
    // knot is half the width and height of the middle square. The two wings are open on that side
    // and end on its corners, so the square closes them.
    const float h = s.r.U(0.5f, 0.7f), knot = s.r.U(0.1f, 0.18f);
    s.Poly({{-knot, knot}, {-1, h}, {-1, -h}, {-knot, -knot}}, false);
    s.Poly({{knot, knot}, {1, h}, {1, -h}, {knot, -knot}}, false);
    s.Shape({{-knot, -knot}, {knot, -knot}, {knot, knot}, {-knot, knot}}, true);
}

void WineGlass(Sketch& s) {
    const float w = s.r.U(0.45f, 0.6f);
    // The lower half of an oval gives the bowl. The rim points at height 1.0 are then put before
    // and after it, which adds straight sides.
    Stroke bowl = s.ArcPoints({0, 0.6f}, w, s.r.U(0.5f, 0.7f), PI, 2 * PI);
    bowl.insert(bowl.begin(), Point2{-w, 1.0f});
    bowl.push_back({w, 1.0f});
    Stroke dense;
    // The two sides are long jumps between neighbouring points, unlike the arc. Running each pair
    // through AppendLine gives them points along the way, so that later steps such as Wobble have
    // something to move.
    for (size_t i = 1; i < bowl.size(); ++i) Sketch::AppendLine(dense, bowl[i - 1], bowl[i]);
    s.Add(std::move(dense));
    if (s.r.Chance(0.5f)) s.Line({-w, 1.0f}, {w, 1.0f});
    s.Line({0, 0.0f}, {0, -0.9f});
    s.Line({-0.4f, -0.95f}, {0.4f, -0.95f});
}

void Spoon(Sketch& s) {
    // bh is at most 0.3 * 2.2 = 0.66, so the bowl, whose top stays at 1, ends no lower than -0.32
    // and leaves room for the handle.
    const float bw = s.r.U(0.22f, 0.3f), bh = bw * s.r.U(1.6f, 2.2f);
    s.Ellipse({0, 1 - bh}, bw, bh);
    const float neck = 1 - 2 * bh;
    if (s.r.Chance(0.35f)) {
        s.Line({0, neck}, {s.r.N(0.04f), -1.1f});
    } else {  // a handle with some width, widening towards its end
        const float hw = s.r.U(0.05f, 0.08f), ew = hw * s.r.U(1.5f, 2.2f);
        // The handle's stroke is open at the neck and uses 0.6 of hw there, against ew near the
        // end, which is at least 1.5 times hw.
        s.Poly({{-hw * 0.6f, neck}, {-ew, -0.95f}, {0, -1.1f}, {ew, -0.95f}, {hw * 0.6f, neck}},
               false);
    }
}

void Sword(Sketch& s) {
    const float bw = s.r.U(0.1f, 0.16f);
    // The blade is open at its lower end, where the guard crosses at the same height. The grip
    // starts 0.05 below the guard.
    s.Poly({{-bw, -0.35f}, {-bw, 0.85f}, {0, 1.1f}, {bw, 0.85f}, {bw, -0.35f}}, false);
    s.Line({-0.45f, -0.35f}, {0.45f, -0.35f});
    s.Line({0, -0.4f}, {0, -0.95f});
    if (s.r.Chance(0.5f)) s.Dot({0, -1.02f});
}

void Leaf(Sketch& s) {
    const float w = s.r.U(0.4f, 0.6f);
    s.Bezier({0, -0.8f}, {-w * 1.6f, -0.3f}, {-w * 0.8f, 0.7f}, {0, 1});
    // The second half runs from the tip back to the base with mirrored control points, so both
    // halves share their ends.
    s.Bezier({0, 1}, {w * 0.8f, 0.7f}, {w * 1.6f, -0.3f}, {0, -0.8f});
    // The midrib starts 0.3 below the blade of the leaf, and that part is the stalk; at the top it
    // stops short of the tip.
    s.Line({0, -1.1f}, {0, 0.8f});
    if (s.r.Chance(0.5f)) {
        for (int i = 0; i < 3; ++i) {
            // Side veins leave the midrib at -0.4, 0 and 0.4 and slant up to both sides.
            const float y = -0.4f + i * 0.4f;
            s.Line({0, y}, {-w * 0.6f, y + 0.25f});
            s.Line({0, y}, {w * 0.6f, y + 0.25f});
        }
    }
}

void Eye(Sketch& s) {
    const float h = s.r.U(0.4f, 0.6f);
    // With both inner control points 1.3h high the lid itself rises to 0.75 * 1.3h, about 0.98h.
    // The iris has a radius of at most 0.75h, so it fits between the lids.
    s.Bezier({-1, 0}, {-0.4f, h * 1.3f}, {0.4f, h * 1.3f}, {1, 0});
    s.Bezier({-1, 0}, {-0.4f, -h * 1.3f}, {0.4f, -h * 1.3f}, {1, 0});
    s.Circle({s.r.N(0.05f), 0}, h * s.r.U(0.5f, 0.75f));
    if (s.r.Chance(0.6f)) s.Dot({0, 0});
}

void Carrot(Sketch& s) {
    const float w = s.r.U(0.3f, 0.42f);
    s.Poly({{-w, 0.55f}, {0, -1.1f}, {w, 0.55f}}, true);
    // i - 1 runs through -1, 0 and, when there is a third leaf, 1, so the leaves start 0.12 apart
    // and spread to 0.3 at their tips.
    for (int i = 0; i < s.r.I(2, 3); ++i) s.Line({(i - 1) * 0.12f, 0.6f}, {(i - 1) * 0.3f, 1.1f});
    if (s.r.Chance(0.5f)) s.Line({-w * 0.5f, 0.0f}, {-w * 0.1f, 0.05f});
}

void Bucket(Sketch& s) {
    // The bottom is a share of the top, so the bucket tapers downwards.
    const float top = s.r.U(0.7f, 0.85f), bottom = top * s.r.U(0.7f, 0.85f);
    s.Poly({{-top, 0.5f}, {-bottom, -0.9f}, {bottom, -0.9f}, {top, 0.5f}}, false);
    s.Ellipse({0, 0.5f}, top, 0.15f);
    // The handle stands over the rim: it has the rim's centre height, and 0.98 of its half width
    // keeps the ends just inside it.
    Stroke handle = s.ArcPoints({0, 0.5f}, top * 0.98f, s.r.U(0.45f, 0.65f), PI, 0);
    s.Add(std::move(handle));
}

// --- Words added with the larger model: each in the few ways people commonly draw it ------

Point2 Flip(Point2 p, float side) {
    // Mirrors left and right when side is -1 and changes nothing when it is 1. Recipes describe
    // the right-hand version and pass the side. With head + Flip(offset, dir) just the offset is
    // mirrored, so head must have been flipped already.
    return {p.x * side, p.y};
}

void Octagon(Sketch& s) {
    // Corners are 45 degrees apart, so a turn of PI / 8 is half a step: it swaps between a side
    // and a corner at the bottom.
    s.Shape(s.Ngon(8, 1, s.r.Chance(0.6f) ? PI / 8 : 0), true);
}

void Squiggle(Sketch& s) {
    auto& r = s.r;
    const int v = r.I(0, 2);
    if (v == 0) {  // an irregular wavy line
        std::vector<Point2> pts;
        const int n = r.I(5, 9);
        // Points alternate above and below the middle with separate heights. Dividing by n - 1
        // makes the last one land on x = 1.
        for (int i = 0; i < n; ++i)
            pts.push_back({-1 + 2.0f * i / (n - 1), (i % 2 ? 1 : -1) * r.U(0.15f, 0.5f)});
        s.Smooth(pts, false);
    } else if (v == 1) {  // a row of loops
        Stroke st;
        const int loops = r.I(3, 6);
        const float rad = r.U(0.2f, 0.35f), amp = r.U(0.8f, 1.3f);
        // Each loop gets 40 samples, so its roundness does not depend on their number. The loops
        // appear where the sideways swing outruns the drift: with 6 loops and rad = 0.35 it
        // reaches 5.9 per unit of t against a drift of 2.
        for (int i = 0; i <= loops * 40; ++i) {
            const float t = float(i) / (loops * 40), a = 2 * PI * loops * t;
            st.push_back({-1 + 2 * t - rad * 0.9f * std::sin(a) * 0.5f, -rad * amp * std::cos(a)});
        }
        s.Add(std::move(st));
    } else {  // a scribble that doubles back
        std::vector<Point2> pts;
        const int n = r.I(6, 10);
        for (int i = 0; i < n; ++i) pts.push_back({r.U(-1, 1), r.U(-0.6f, 0.6f)});
        // Sorting makes the random points run from left to right. Pulling back the points at 1, 4
        // and 7 by 0.3 then makes the line turn round wherever the point before was closer than
        // that.
        std::sort(pts.begin(), pts.end(), [](Point2 a, Point2 b) { return a.x < b.x; });
        for (size_t i = 1; i < pts.size(); i += 3) pts[i].x -= 0.3f;
        s.Smooth(pts, false);
    }
}

void Snowflake(Sketch& s) {
    auto& r = s.r;
    const int arms = r.Chance(0.75f) ? 6 : 8;
    const float a0 = r.U(0, PI), branch = r.U(0.2f, 0.32f);
    const int style = r.I(0, 2);
    // Half as many lines as arms, because each runs through the centre and makes two of them. For
    // 6 arms they lie 60 degrees apart.
    for (int i = 0; i < arms / 2; ++i) {
        const float a = a0 + 2 * PI * i / arms;
        s.Line(Polar(1, a), Polar(1, a + PI));
    }
    if (style == 2) return;  // plain crossing lines, then only with the odd dot
    for (int i = 0; i < arms; ++i) {
        const float a = a0 + 2 * PI * i / arms;
        // The place of the branches is drawn again for each arm, so they do not line up in a
        // perfect ring.
        const Point2 at = Polar(r.U(0.55f, 0.7f), a);
        if (style == 0) {  // a V on each arm
            // The branches leave at 144 degrees from the arm's own direction, which is mostly
            // backwards, so the V has its point outwards like an arrowhead.
            s.Poly({at + Polar(branch, a + PI * 0.8f), at, at + Polar(branch, a - PI * 0.8f)}, false);
        } else {  // a small crossbar
            s.Line(at + Polar(branch * 0.8f, a + PI / 2), at + Polar(branch * 0.8f, a - PI / 2));
        }
    }
}

void Banana(Sketch& s) {
    auto& r = s.r;
    const int count = r.Chance(0.75f) ? 1 : r.I(2, 3);
    const float bow = r.U(0.45f, 0.7f), thick = r.U(0.22f, 0.35f);
    for (int k = 0; k < count; ++k) {
        // Further bananas are shifted down by 0.9 of the thickness, so they nest against each
        // other with a slight overlap.
        const float off = k * thick * 0.9f;
        // Outer and inner edge both bow downwards, meeting in two tips.
        Stroke outer, inner;
        for (int i = 0; i <= 40; ++i) {
            const float t = i / 40.0f, x = -1 + 2 * t;
            const float y = -bow * std::sin(PI * t) - off;
            outer.push_back({x, y});
            // The inner edge is raised by thick in the middle and by nothing at the ends, and
            // drawn in to 0.9 of the length. So the banana is thickest halfway and each tip is a
            // short edge 0.1 wide.
            inner.push_back({x * 0.9f, y + thick * std::sin(PI * t) * 1.0f});
        }
        // The inner edge is reversed so that the pen, having reached the right tip, comes back to
        // the left one in the same stroke.
        std::reverse(inner.begin(), inner.end());
        outer.insert(outer.end(), inner.begin() + 1, inner.end());
        s.Add(std::move(outer));
    }
    // The stem joins the first banana, the one with no shift, whose left tip is at (-1, 0).
    if (r.Chance(0.7f)) s.Line({-1, 0}, {-1.15f, 0.12f});  // the stem
    if (r.Chance(0.3f)) s.Line({0.92f, 0}, {1.0f, -0.05f});
}

void Pear(Sketch& s) {
    auto& r = s.r;
    // The three ranges do not overlap in a way that could undo the shape: the waist is at most 0.3
    // + 0.05, while the lower half is at least 0.62 wide.
    const float top = r.U(0.3f, 0.42f), bottom = r.U(0.62f, 0.78f), neck = r.U(0.22f, 0.3f);
    s.Smooth({{0, 0.95f},
              {top, 0.7f},
              {neck + 0.05f, 0.25f},
              {bottom, -0.3f},
              {bottom * 0.7f, -0.85f},
              {0, -1},
              {-bottom * 0.7f, -0.85f},
              {-bottom, -0.3f},
              {-neck - 0.05f, 0.25f},
              {-top, 0.7f}},
             true);
    // The stalk starts at the top point of the outline; the 0.05 gives it a slight preference for
    // leaning right.
    s.Line({0, 0.95f}, {r.N(0.08f) + 0.05f, 1.2f});
    if (r.Chance(0.5f)) {
        const float side = r.Chance(0.5f) ? 1 : -1;
        const Point2 b{side * 0.04f, 1.1f};
        s.Smooth({b, b + Point2{side * 0.2f, 0.12f}, b + Point2{side * 0.38f, 0.05f},
                  b + Point2{side * 0.18f, -0.04f}, b},
                 false);
    }
}

void Grapes(Sketch& s) {
    auto& r = s.r;
    const int rows = r.I(3, 4);
    // With 3 rows the grapes are a fifth larger, so the smaller bunch of 6 still fills about the
    // space of the one of 10.
    const float gr = r.U(0.15f, 0.2f) * (rows == 3 ? 1.2f : 1.0f);
    float y = 0.5f;
    for (int row = 0; row < rows; ++row) {
        const int n = rows - row;
        for (int i = 0; i < n; ++i) {
            // Centres the row on x = 0: for 4 grapes the factors are -1.5, -0.5, 0.5 and 1.5. A
            // spacing of 1.9 radii is just under a diameter, so neighbours overlap slightly.
            const float x = (i - (n - 1) / 2.0f) * gr * 1.9f;
            s.Circle({x + r.N(0.02f), y}, gr);
        }
        // Rows are closer than a diameter because each one has a grape fewer and so settles into
        // the gaps of the row above.
        y -= gr * 1.7f;
    }
    s.Line({0, 0.5f + gr}, {r.N(0.06f), 0.95f});
    if (r.Chance(0.6f)) {
        const float side = r.Chance(0.5f) ? 1 : -1;
        const Point2 b{0, 0.8f};
        s.Smooth({b, b + Point2{side * 0.25f, 0.2f}, b + Point2{side * 0.5f, 0.08f},
                  b + Point2{side * 0.25f, -0.06f}, b},
                 false);
    }
}

void Cookie(Sketch& s) {
    auto& r = s.r;
    if (r.Chance(0.35f)) {  // a bite taken out
        const float a = r.U(0, 2 * PI);
        // The rim leaves out 0.6 radians to both sides of the bite's direction.
        Stroke st = s.ArcPoints({0, 0}, 1, 1, a + 0.6f, a + 2 * PI - 0.6f);
        const Point2 bite = Polar(1.05f, a);
        // The bite is an arc about a point just outside the rim, on the side facing the cookie's
        // centre. It runs in the direction that starts beside the end of the rim: for a = 0 the
        // rim ends at (0.83, -0.56) and the bite starts at (0.89, -0.42).
        Stroke cut = s.ArcPoints(bite, 0.45f, 0.45f, a + PI + 1.2f, a + PI - 1.2f);
        Stroke dense;
        // A short line bridges that distance. It is built separately so its first point, a copy of
        // the rim's end, can be dropped.
        Sketch::AppendLine(dense, st.back(), cut.front());
        st.insert(st.end(), dense.begin() + 1, dense.end());
        st.insert(st.end(), cut.begin() + 1, cut.end());
        Sketch::AppendLine(st, st.back(), st.front());
        s.Add(std::move(st));
    } else if (r.Chance(0.5f)) {
        s.Bumpy({0, 0}, 1, r.U(0.9f, 1.05f), r.I(8, 14), 0.05f);
    } else {
        s.Circle({0, 0}, 1);
    }
    const int chips = r.I(4, 8);
    const bool round = r.Chance(0.5f);
    for (int i = 0; i < chips; ++i) {
        // Each chip gets its own sector and a random shift within it, so the chips spread round
        // the cookie instead of gathering on one side.
        const Point2 p = Polar(r.U(0.15f, 0.65f), 2 * PI * i / chips + r.N(0.3f));
        if (round)
            s.Circle(p, r.U(0.06f, 0.1f));
        else
            s.Dot(p);
    }
}

void Pizza(Sketch& s) {
    auto& r = s.r;
    if (r.Chance(0.6f)) {  // a slice, tip down, crust on top
        const float w = r.U(0.7f, 0.9f);
        Stroke st;
        Sketch::AppendLine(st, {0, -1}, {-w, 0.7f});
        // The crust is centred on straight up and reaches atan2(w, 1) to both sides. With w = 0.8
        // it begins near (-0.52, 0.72), so the line before it is short and almost level with the
        // slice's corner at (-0.8, 0.7).
        Stroke crust = s.ArcPoints({0, -0.3f}, w * 1.05f, 1.0f + 0.3f,
                                   PI / 2 + std::atan2(w, 1.0f), PI / 2 - std::atan2(w, 1.0f));
        Sketch::AppendLine(st, st.back(), crust.front());
        st.insert(st.end(), crust.begin() + 1, crust.end());
        Sketch::AppendLine(st, st.back(), {0, -1});
        s.Add(std::move(st));
        if (r.Chance(0.6f)) s.Smooth({{-w * 0.95f, 0.55f}, {0, 0.78f}, {w * 0.95f, 0.55f}}, false);
        const int n = r.I(2, 4);
        for (int i = 0; i < n; ++i)
            s.Circle({r.U(-0.3f, 0.3f) * (0.4f + 0.6f * float(i) / n), 0.35f - 0.3f * i},
                     r.U(0.1f, 0.15f));
    } else {  // the whole pie cut in slices
        s.Circle({0, 0}, 1);
        if (r.Chance(0.5f)) s.Circle({0, 0}, 0.85f);
        // Cuts go right across the pie, so 3 of them make 6 slices; their angles therefore cover
        // half a turn.
        const int cuts = r.I(2, 4);
        const float a0 = r.U(0, PI);
        for (int i = 0; i < cuts; ++i) s.Line(Polar(0.95f, a0 + PI * i / cuts),
                                              Polar(0.95f, a0 + PI * i / cuts + PI));
        const int n = r.I(4, 7);
        for (int i = 0; i < n; ++i)
            s.Circle(Polar(r.U(0.35f, 0.65f), a0 + 2 * PI * (i + 0.5f) / n), r.U(0.08f, 0.12f));
    }
}

void Cactus(Sketch& s) {
    auto& r = s.r;
    // Each arm has a height of its own, so the two seldom sit level. All points of an arm are
    // measured from la or ra, which moves the arm as a whole.
    const float w = r.U(0.18f, 0.26f), la = r.U(-0.2f, 0.2f), ra = r.U(-0.1f, 0.35f);
    if (r.Chance(0.6f)) {  // the outline in one stroke: trunk with a U-shaped arm each side
        s.Smooth({{-w, -1},          {-w, la - 0.1f},       {-0.55f, la - 0.05f},
                  {-0.7f, la + 0.3f}, {-0.62f, la + 0.45f}, {-0.52f, la + 0.3f},
                  {-0.5f, la + 0.12f}, {-w, la + 0.12f},    {-w, 0.85f},
                  {0, 1},            {w, 0.85f},            {w, ra + 0.12f},
                  {0.5f, ra + 0.12f}, {0.52f, ra + 0.3f},   {0.62f, ra + 0.45f},
                  {0.7f, ra + 0.3f}, {0.55f, ra - 0.05f},   {w, ra - 0.1f},
                  {w, -1}},
                 false);
    } else {  // trunk and arms as separate pieces
        s.Smooth({{-w, -1}, {-w, 0.8f}, {0, 1}, {w, 0.8f}, {w, -1}}, false);
        for (float side : {-1.0f, 1.0f}) {
            // The left arm uses la and the right one ra, as in the outline form. Flip lets both be
            // written as right arms.
            const float y = side < 0 ? la : ra;
            s.Smooth({Flip({w, y - 0.1f}, side), Flip({0.6f, y}, side), Flip({0.62f, y + 0.45f}, side)},
                     false);
            s.Smooth({Flip({w, y + 0.1f}, side), Flip({0.45f, y + 0.12f}, side),
                      Flip({0.48f, y + 0.45f}, side)},
                     false);
        }
    }
    if (r.Chance(0.4f)) {  // spines
        for (int i = 0; i < r.I(3, 6); ++i) {
            const Point2 p{r.U(-w, w) * 0.6f, r.U(-0.8f, 0.7f)};
            s.Line(p, p + Point2{0.08f, 0.04f});
        }
    }
    // The plant stands in a pot in 35 percent of drawings. The ground line is tried after that has
    // failed, so it appears in 0.65 * 0.4 = 26 percent.
    if (r.Chance(0.35f)) s.Poly({{-0.45f, -1}, {-0.35f, -1.4f}, {0.35f, -1.4f}, {0.45f, -1}, {-0.45f, -1}}, false);
    else if (r.Chance(0.4f)) s.Line({-0.8f, -1}, {0.8f, -1});
}

void PalmTree(Sketch& s) {
    auto& r = s.r;
    const float bend = r.U(-0.45f, 0.45f), tw = r.U(0.08f, 0.13f);
    const Point2 top{bend, 0.55f};
    // Both edges of the trunk take the same bend and end tw from top on either side, so they stay
    // roughly parallel however far the tree leans.
    s.Bezier({-tw - 0.05f, -1}, {-tw + bend * 0.2f, -0.3f}, {bend - tw, 0.2f}, top - Point2{tw, 0});
    s.Bezier({tw + 0.05f, -1}, {tw + bend * 0.2f, -0.3f}, {bend + tw, 0.2f}, top + Point2{tw, 0});
    if (r.Chance(0.5f)) {
        for (int i = 1; i < 5; ++i) {
            const float t = i / 5.0f;
            const float x = bend * t * t;
            s.Line({x - tw, -1 + 1.55f * t}, {x + tw, -1 + 1.55f * t + 0.05f});
        }
    }
    const int fronds = r.I(4, 6);
    const bool leafy = r.Chance(0.5f);
    for (int i = 0; i < fronds; ++i) {
        // The fronds fan from 9 to 171 degrees. There are at least 4, so fronds - 1 is not zero.
        const float a = PI * (0.05f + 0.9f * i / (fronds - 1)) + r.N(0.08f);
        // A sine is at most 1, so the tip is no higher than top, while the middle point can rise
        // 0.5 above it. That is what makes the frond arch up and droop.
        const Point2 tip = top + Point2{std::cos(a) * 0.85f, std::sin(a) * 0.35f - 0.35f};
        const Point2 mid = top + Point2{std::cos(a) * 0.5f, std::sin(a) * 0.45f + 0.05f};
        if (leafy) {
            // A leafy frond goes out above the middle point and comes back below it, ending where
            // it started; the plain form is a single curve.
            s.Smooth({top, mid + Point2{0, 0.08f}, tip, mid - Point2{0, 0.06f}, top}, false);
        } else {
            s.Smooth({top, mid, tip}, false);
        }
    }
    if (r.Chance(0.4f)) {
        s.Circle(top + Point2{-0.08f, -0.1f}, 0.07f);
        s.Circle(top + Point2{0.08f, -0.12f}, 0.07f);
    }
    if (r.Chance(0.3f)) s.Arc({0, -1.3f}, 0.9f, 0.3f, 0.3f, PI - 0.3f);
}

void Grass(Sketch& s) {
    auto& r = s.r;
    const int blades = r.I(6, 12);
    if (r.Chance(0.5f)) {  // one spiky stroke
        std::vector<Point2> pts{{-1, -0.5f}};
        // Each blade adds its tip and then the foot it shares with the next one. 6 blades make 13
        // points, with the feet evenly spaced and the tips a little off the middle.
        for (int i = 0; i < blades; ++i) {
            const float x = -1 + 2.0f * (i + 0.5f) / blades;
            pts.push_back({x + r.N(0.03f), r.U(0.0f, 0.6f)});
            pts.push_back({-1 + 2.0f * (i + 1) / blades, -0.5f});
        }
        s.Poly(pts, false);
    } else {  // blades one by one, some bent
        for (int i = 0; i < blades; ++i) {
            const float x = -1 + 2.0f * (i + 0.5f) / blades + r.N(0.03f);
            // Half of the height is reached at 0.4 of the lean, so a blade bends more towards its
            // tip.
            const float h = r.U(0.3f, 1.0f), lean = r.N(0.15f);
            s.Smooth({{x, -0.5f}, {x + lean * 0.4f, -0.5f + h * 0.5f}, {x + lean, -0.5f + h}}, false);
        }
    }
    if (r.Chance(0.4f)) s.Line({-1.05f, -0.5f}, {1.05f, -0.5f});
}

void Rain(Sketch& s) {
    auto& r = s.r;
    const int v = r.I(0, 2);
    const float slant = r.Chance(0.5f) ? 0 : r.U(0.1f, 0.3f);
    float topY = 0.8f;
    if (v == 0) {  // under a cloud
        s.Bumpy({0, 0.55f}, 0.9f, 0.35f, r.I(5, 7), 0.2f);
        // The cloud's centre is at 0.55 with a half height of 0.35, so its underside is near 0.2.
        // Starting the drops at 0.05 keeps them below it.
        topY = 0.05f;
    }
    const int cols = r.I(4, 7), rows = v == 0 ? r.I(1, 2) : r.I(2, 4);
    for (int c = 0; c < cols; ++c)
        for (int k = 0; k < rows; ++k) {
            // Odd rows are moved right by 0.12, so that drops do not form straight columns.
            const float x = -0.85f + 1.7f * (c + 0.5f) / cols + (k % 2) * 0.12f;
            // The bracket comes to topY + 1, the height from the first row down to -1, shared
            // among the rows. Under a cloud, 2 rows are 0.525 apart; with an open sky 3 rows are
            // 0.6 apart.
            const float y = topY - k * (1.8f + topY - 0.8f) / rows - r.U(0, 0.15f);
            if (v == 2) {  // teardrops
                s.Smooth({{x, y}, {x + 0.08f, y - 0.2f}, {x, y - 0.28f}, {x - 0.08f, y - 0.2f}, {x, y}}, false);
            } else {
                s.Line({x, y}, {x - slant * 0.3f, y - 0.3f});
            }
        }
}

void Hat(Sketch& s) {
    auto& r = s.r;
    const int v = r.I(0, 2);
    if (v == 0) {  // a top hat
        const float w = r.U(0.45f, 0.6f), h = r.U(0.8f, 1.2f);
        // The crown is open below, where the brim is drawn 0.05 lower.
        s.Poly({{-w, -0.4f}, {-w * 0.95f, -0.4f + h}, {w * 0.95f, -0.4f + h}, {w, -0.4f}}, false);
        if (r.Chance(0.5f))
            s.Ellipse({0, -0.45f}, 1, 0.15f);
        else
            s.Line({-1, -0.45f}, {1, -0.45f});
        if (r.Chance(0.6f)) s.Line({-w, -0.1f}, {w, -0.1f});
    } else if (v == 1) {  // a cap with a peak to one side
        const float side = r.Chance(0.5f) ? 1 : -1;
        // The dome runs from left to right.
        Stroke dome = s.ArcPoints({0, -0.3f}, 0.75f, r.U(0.6f, 0.8f), PI, 0);
        // Mirroring the points turns the direction round too, so in both cases the dome ends on
        // the side of the peak and the next line can carry on from there.
        if (side < 0) for (auto& p : dome) p.x = -p.x;
        Sketch::AppendLine(dome, dome.back(), {side * 1.3f, -0.45f});
        // The line returns under the dome to its first point, which closes the cap with the same
        // stroke that drew the peak.
        Sketch::AppendLine(dome, dome.back(), {-side * 0.75f, -0.3f});
        s.Add(std::move(dome));
        if (r.Chance(0.5f)) s.Dot({0, 0.35f});
    } else {  // a round crown on a wide brim
        const float w = r.U(0.45f, 0.55f);
        s.Smooth({{-w, -0.3f}, {-w * 0.9f, 0.3f}, {0, 0.45f}, {w * 0.9f, 0.3f}, {w, -0.3f}}, false);
        s.Smooth({{-1, -0.2f}, {-0.6f, -0.45f}, {0, -0.5f}, {0.6f, -0.45f}, {1, -0.2f}}, false);
        if (r.Chance(0.5f)) s.Line({-w, -0.15f}, {w, -0.15f});
    }
}

void Crown(Sketch& s) {
    auto& r = s.r;
    const int points = r.I(3, 5);
    const float base = r.U(-0.6f, -0.4f), band = r.U(0.15f, 0.3f), tipH = r.U(0.5f, 0.8f);
    // Band along the bottom, then the zigzag of points from right to left.
    std::vector<Point2> outline{{-1, base}, {1, base}, {1, base + band + tipH}};
    // Goes from the right end to the left. The tip at x = 1 is already in the outline, so the
    // first pass adds a valley alone. With points = 3 the tips are at 1, 1/3, -1/3 and -1: one
    // more tip than valleys.
    for (int i = points; i > 0; --i) {
        const float x0 = -1 + 2.0f * (i - 1) / points, x1 = -1 + 2.0f * i / points;
        if (i < points) outline.push_back({x1, base + band + tipH});
        outline.push_back({(x0 + x1) / 2, base + band + tipH * r.U(0.15f, 0.35f)});
    }
    outline.push_back({-1, base + band + tipH});
    s.Poly(outline, true);
    if (r.Chance(0.6f)) s.Line({-1, base + band}, {1, base + band});
    // The balls sit on the tips, which number points + 1, hence the inclusive end. The dots below
    // sit in the sections between and number points.
    if (r.Chance(0.5f))
        for (int i = 0; i <= points; ++i)
            s.Circle({-1 + 2.0f * i / points, base + band + tipH + 0.08f}, 0.07f);
    if (r.Chance(0.4f))
        for (int i = 0; i < points; ++i) s.Dot({-1 + 2.0f * (i + 0.5f) / points, base + band * 0.5f});
}

void Socks(Sketch& s) {
    auto& r = s.r;
    const int count = r.Chance(0.5f) ? 1 : 2;
    const float dir = r.Chance(0.6f) ? 1 : -1;
    for (int k = 0; k < count; ++k) {
        // In a pair both socks are moved back by 0.2 against the direction of the toes, because
        // the feet stick out on one side and the drawing would otherwise be lopsided.
        const float ox = count == 1 ? 0 : (k ? 0.45f : -0.45f) - 0.2f * dir;
        const float w = count == 1 ? r.U(0.3f, 0.4f) : r.U(0.2f, 0.26f);
        const float foot = count == 1 ? r.U(0.6f, 0.8f) : r.U(0.45f, 0.55f);
        const float top = 1, ankle = r.U(-0.3f, -0.1f);
        // The outline goes down the back of the leg, round the heel, along the sole, round the toe
        // and up the front. The top stays open; a separate line closes it in some drawings.
        s.Smooth({Point2{ox - w * dir, top}, Point2{ox - w * dir, ankle},
                  Point2{ox - w * dir * 0.8f, -0.85f}, Point2{ox + dir * w * 0.5f, -1},
                  Point2{ox + dir * (w + foot), -0.95f}, Point2{ox + dir * (w + foot + 0.12f), -0.75f},
                  Point2{ox + dir * (w + foot), -0.55f}, Point2{ox + w * dir, ankle + 0.15f},
                  Point2{ox + w * dir, top}},
                 false);
        // The cuff line is symmetrical about ox, so it needs no dir.
        if (r.Chance(0.7f)) s.Line({ox - w, top - 0.2f}, {ox + w, top - 0.2f});
        if (r.Chance(0.3f)) s.Line({ox - w, top}, {ox + w, top});
        if (r.Chance(0.35f)) s.Line({ox + dir * (w + foot - 0.15f), -1}, {ox + dir * (w + foot - 0.1f), -0.55f});
    }
}

void Hammer(Sketch& s) {
    auto& r = s.r;
    // All forms share the height 0.6, where the handle stops and the head begins. Changing it in
    // one form alone would part the two.
    const float hw = r.U(0.07f, 0.12f), headW = r.U(0.55f, 0.8f), headH = r.U(0.2f, 0.3f);
    if (r.Chance(0.5f))
        s.Rect(-hw, -1, hw, 0.6f);
    else
        s.Line({0, -1}, {0, 0.6f});
    if (r.Chance(0.6f)) {  // a block head
        s.Rect(-headW, 0.6f, headW, 0.6f + headH);
    } else {  // striking face one side, claw the other
        s.Poly({{-headW * 0.3f, 0.6f}, {-headW, 0.6f}, {-headW, 0.6f + headH}, {headW * 0.3f, 0.6f + headH}},
               false);
        s.Smooth({{headW * 0.3f, 0.6f + headH}, {headW * 0.8f, 0.65f + headH}, {headW * 1.1f, 0.55f + headH * 0.3f}},
                 false);
        // The claw is two curves, this lower one and the one above, which come closer together
        // away from the handle.
        s.Smooth({{-headW * 0.3f, 0.6f}, {headW * 0.5f, 0.62f}, {headW * 1.0f, 0.4f}}, false);
    }
    if (r.Chance(0.3f)) s.Line({-hw, -0.6f}, {hw, -0.6f});
}

void Axe(Sketch& s) {
    auto& r = s.r;
    const float hw = r.U(0.05f, 0.1f), bend = r.N(0.08f);
    if (r.Chance(0.5f)) {
        // The inner control points bend to opposite sides, giving the handle a slight S. Both
        // edges get the same bend, so their distance stays 2 * hw.
        s.Bezier({-hw, -1}, {-hw + bend, -0.3f}, {-hw - bend, 0.4f}, {-hw, 1});
        s.Bezier({hw, -1}, {hw + bend, -0.3f}, {hw - bend, 0.4f}, {hw, 1});
    } else {
        s.Bezier({0, -1}, {bend, -0.3f}, {-bend, 0.4f}, {0, 1});
    }
    const float bl = r.U(0.65f, 0.9f), bt = r.U(0.45f, 0.65f), bb = r.U(0.2f, 0.4f);
    const bool both = r.Chance(0.25f);
    // A double axe loops over both sides. In the other case a side is drawn at random, and that
    // draw happens for a single blade alone, so the two cases use the generator differently.
    for (float side : both ? std::vector<float>{-1, 1} : std::vector<float>{r.Chance(0.5f) ? 1.0f : -1.0f}) {
        // The blade starts and ends at hw, the edge of the handle, and widens outwards. bt raises
        // its upper corner and bb lowers the other one.
        s.Smooth({Flip({hw, 0.9f}, side), Flip({bl, 1.05f + bt * 0.3f}, side),
                  Flip({bl + 0.12f, 0.65f}, side), Flip({bl, 0.25f - bb * 0.3f}, side),
                  Flip({hw, 0.45f}, side)},
                 false);
    }
}

void Saw(Sketch& s) {
    auto& r = s.r;
    const float dir = r.Chance(0.5f) ? 1 : -1;
    const float bladeTop = r.U(0.2f, 0.35f), tipH = r.U(0.12f, 0.25f);
    // Blade: tapering from the handle to the tip, teeth along the bottom.
    std::vector<Point2> edge{{-0.45f * dir, bladeTop}, {1.0f * dir, tipH - 0.3f}};
    const int teeth = r.I(7, 12);
    // From the tip back to the handle: x goes from 1 to 1 - 1.45 = -0.45, the x at which the
    // blade's top edge began. Odd points are 0.12 lower and form the teeth.
    for (int i = 0; i <= teeth * 2; ++i) {
        const float t = float(i) / (teeth * 2);
        const float x = (1.0f - 1.45f * t) * dir;
        edge.push_back({x, -0.3f - ((i % 2) ? 0.12f : 0.0f)});
    }
    s.Poly(edge, false);
    // Handle with a grip hole.
    const float hx = -0.45f * dir;
    s.Smooth({{hx, bladeTop + 0.1f}, {hx - 0.45f * dir, 0.4f}, {hx - 0.55f * dir, -0.2f},
              {hx - 0.3f * dir, -0.45f}, {hx, -0.3f}},
             false);
    // The hole is centred about halfway across the handle, whose far side is 0.55 from the blade.
    if (r.Chance(0.7f)) s.Ellipse({hx - 0.27f * dir, 0.0f}, 0.12f, 0.18f);
}

void Scissors(Sketch& s) {
    auto& r = s.r;
    const float open = r.U(0.1f, 0.45f), ringR = r.U(0.18f, 0.26f);
    const Point2 pivot{0, r.U(-0.1f, 0.15f)};
    const bool lines = r.Chance(0.35f);
    for (float side : {-1.0f, 1.0f}) {
        // The ring is on one side and its tip, below, on the other, so the two halves cross like
        // real scissors. A larger open moves both rings and both tips outwards.
        const Point2 ring{side * (ringR + 0.08f + open * 0.3f), -0.75f};
        if (r.Chance(0.7f))
            s.Circle(ring, ringR);
        else
            s.Ellipse(ring, ringR * 1.3f, ringR * 0.85f);
        const Point2 tip{-side * (open + 0.05f), 1.0f};
        if (lines) {
            s.Line(ring + Point2{-side * ringR * 0.5f, ringR * 0.8f}, tip);
        } else {  // a blade with some width, crossing its partner at the pivot
            const Point2 a = ring + Point2{-side * ringR * 0.7f, ringR * 0.7f};
            const Point2 b = ring + Point2{0, ringR};
            // The blade passes close to the pivot on both sides, first up to the tip and then back
            // to the ring. It starts and ends at two different points of the ring, which gives it
            // width.
            s.Poly({a, pivot + Point2{side * 0.07f, 0}, tip, pivot + Point2{-side * 0.07f, 0.12f}, b},
                   false);
        }
    }
    if (r.Chance(0.5f)) s.Dot(pivot);
}

void Fork(Sketch& s) {
    auto& r = s.r;
    const int tines = r.I(3, 4);
    const float hw = r.U(0.22f, 0.3f), neck = r.U(0.0f, 0.15f), top = 1.0f;
    const float tineLen = r.U(0.45f, 0.65f);
    // Head: a U that the tines rise from.
    s.Smooth({{-hw, top - tineLen}, {-hw * 0.8f, neck + 0.12f}, {0, neck}, {hw * 0.8f, neck + 0.12f},
              {hw, top - tineLen}},
             false);
    for (int i = 0; i < tines; ++i) {
        // The tines are spaced from edge to edge: 3 give -hw, 0 and hw. tines is at least 3, so
        // the divisor is not zero.
        const float x = -hw + 2 * hw * i / (tines - 1);
        s.Line({x, top - tineLen}, {x, top});
    }
    if (r.Chance(0.5f)) {
        s.Line({0, neck}, {r.N(0.04f), -1.1f});
    } else {
        const float w = r.U(0.05f, 0.09f);
        s.Poly({{-w * 0.6f, neck}, {-w, -1.0f}, {0, -1.1f}, {w, -1.0f}, {w * 0.6f, neck}}, false);
    }
}

void PaperClip(Sketch& s) {
    auto& r = s.r;
    // Three nested straight runs joined by half turns, as the wire is bent.
    const float w0 = r.U(0.3f, 0.4f), w1 = w0 * r.U(0.62f, 0.75f), w2 = w1 * r.U(0.55f, 0.7f);
    const float top = 1, bottom = -1;
    Stroke st;
    // The wire begins inside the clip. With w0 = 0.35, w1 = 0.24 and w2 = 0.15 this first run goes
    // down at x = 0.24, the next up at -0.24.
    Sketch::AppendLine(st, {w1, r.U(0.1f, 0.35f)}, {w1, bottom + w1});
    Stroke u1 = s.ArcPoints({0, bottom + w1}, w1, w1, 0, -PI);
    st.insert(st.end(), u1.begin() + 1, u1.end());
    Sketch::AppendLine(st, st.back(), {-w1, top - w0});
    // The large turn at the top. Its centre is w0 to the right of the run at -w1, so the arc
    // starts exactly where that line ended; its first point is dropped for that reason, as at the
    // other turns.
    Stroke u2 = s.ArcPoints({-w1 + w0, top - w0}, w0, w0, PI, 0);
    st.insert(st.end(), u2.begin() + 1, u2.end());
    // The outer run on the right, one full turn width from the last: -0.24 + 0.7 = 0.46 in the
    // same example.
    const float x2 = -w1 + 2 * w0;
    Sketch::AppendLine(st, st.back(), {x2, bottom + 0.25f + w2});
    // This turn is 0.25 higher than the first one, so the two lower bends do not collide. The wire
    // then ends going up at x2 - 2 * w2 = 0.16, below the large turn.
    Stroke u3 = s.ArcPoints({x2 - w2, bottom + 0.25f + w2}, w2, w2, 0, -PI);
    st.insert(st.end(), u3.begin() + 1, u3.end());
    Sketch::AppendLine(st, st.back(), {x2 - 2 * w2, top - r.U(0.35f, 0.6f)});
    s.Add(std::move(st));
}

void Nail(Sketch& s) {
    auto& r = s.r;
    const float w = r.U(0.06f, 0.1f), head = r.U(0.25f, 0.4f);
    if (r.Chance(0.55f)) {
        // The shank is open at the top, at 0.85, where the head closes it.
        s.Poly({{-w, 0.85f}, {-w, -0.7f}, {0, -1.05f}, {w, -0.7f}, {w, 0.85f}}, false);
    } else {
        s.Line({0, 0.85f}, {0, -1.05f});
    }
    if (r.Chance(0.6f))
        s.Rect(-head, 0.85f, head, 0.85f + r.U(0.07f, 0.14f));
    else
        s.Line({-head, 0.88f}, {head, 0.88f});
    if (r.Chance(0.3f))
        for (int i = 0; i < 3; ++i) s.Line({-w, 0.5f - 0.15f * i}, {w, 0.45f - 0.15f * i});
}

void Pencil(Sketch& s) {
    auto& r = s.r;
    const float w = r.U(0.15f, 0.22f), tip = r.U(0.3f, 0.45f);
    // The sharpened part is tip high and lies between -1 and bodyBottom.
    const float bodyTop = 1.0f, bodyBottom = -1.0f + tip;
    s.Poly({{-w, bodyTop}, {-w, bodyBottom}, {0, -1}, {w, bodyBottom}, {w, bodyTop}}, false);
    if (r.Chance(0.7f)) s.Line({-w, bodyBottom}, {w, bodyBottom});
    // The cone's half width grows evenly from 0 at the point to w, so at 35 percent of its height
    // it is 0.35w. The line for the lead therefore ends exactly on both edges.
    if (r.Chance(0.6f)) s.Line({-w * 0.35f, -1 + tip * 0.35f}, {w * 0.35f, -1 + tip * 0.35f});
    // The third value draws nothing and leaves the upper end open.
    const int v = r.I(0, 2);
    if (v == 0) {  // an eraser end with its band
        s.Smooth({{-w, bodyTop}, {-w, bodyTop + 0.18f}, {0, bodyTop + 0.25f}, {w, bodyTop + 0.18f}, {w, bodyTop}},
                 false);
        s.Line({-w, bodyTop - 0.15f}, {w, bodyTop - 0.15f});
    } else if (v == 1) {
        s.Line({-w, bodyTop}, {w, bodyTop});
    }
    if (r.Chance(0.4f)) s.Line({0, bodyTop - 0.2f}, {0, bodyBottom + 0.05f});
}

void Book(Sketch& s) {
    auto& r = s.r;
    if (r.Chance(0.5f)) {  // open, two pages from a spine
        // h is the height of a page: the lower curve is the upper one moved down by h, and the
        // spine and the outer edges connect the two.
        const float sag = r.U(0.05f, 0.2f), h = r.U(0.9f, 1.2f);
        for (float side : {-1.0f, 1.0f}) {
            s.Smooth({{0, 0.5f - sag}, Flip({0.5f, 0.6f}, side), Flip({1, 0.55f}, side)}, false);
            s.Line(Flip({1, 0.55f}, side), Flip({1, 0.55f - h}, side));
            s.Smooth({{0, 0.5f - h - sag}, Flip({0.5f, 0.6f - h}, side), Flip({1, 0.55f - h}, side)}, false);
        }
        s.Line({0, 0.5f - sag}, {0, 0.5f - h - sag});
        if (r.Chance(0.5f)) {
            for (int i = 0; i < r.I(2, 4); ++i) {
                const float y = 0.25f - i * 0.22f;
                s.Line({-0.8f, y}, {-0.2f, y});
                s.Line({0.2f, y}, {0.8f, y});
            }
        }
    } else {  // closed, drawn with its depth
        const float w = r.U(0.6f, 0.8f), h = r.U(0.85f, 1.0f), d = r.U(0.15f, 0.25f);
        s.Rect(-w, -h, w, h);
        if (r.Chance(0.6f)) {
            // The back of the book is the front moved by (d, d). One stroke leaves the front at
            // its upper left corner and rejoins it at the lower right; the line after it adds the
            // remaining edge at the upper right corner.
            s.Poly({{-w, h}, {-w + d, h + d}, {w + d, h + d}, {w + d, -h + d}, {w, -h}}, false);
            s.Line({w, h}, {w + d, h + d});
        } else {
            s.Line({-w + 0.18f, -h}, {-w + 0.18f, h});  // the spine
        }
        if (r.Chance(0.5f)) s.Rect(-w * 0.45f, h * 0.3f, w * 0.6f, h * 0.6f);
    }
}

void Bed(Sketch& s) {
    auto& r = s.r;
    const float headH = r.U(0.9f, 1.3f), mat = r.U(-0.1f, 0.1f), mh = r.U(0.2f, 0.3f);
    const float dir = r.Chance(0.5f) ? 1 : -1;
    // The headboard stands on the floor at -0.7 and is 0.15 thick. It is open below.
    s.Poly({Flip({-1, -0.7f}, dir), Flip({-1, -0.7f + headH}, dir), Flip({-0.85f, -0.7f + headH}, dir),
            Flip({-0.85f, -0.7f}, dir)},
           false);
    s.Rect(-0.85f, mat, 1, mat + mh);
    if (r.Chance(0.6f)) s.Line(Flip({1, mat + mh * 0.5f}, dir), Flip({1, -0.7f}, dir));  // the foot end
    else s.Poly({Flip({1, mat}, dir), Flip({1, mat - 0.2f}, dir), Flip({-0.85f, mat - 0.2f}, dir)}, false);
    if (r.Chance(0.4f)) s.Line(Flip({1, -0.7f}, dir), Flip({1, -0.3f}, dir));
    if (r.Chance(0.8f))  // pillow
        s.Smooth({Flip({-0.8f, mat + mh}, dir), Flip({-0.75f, mat + mh + 0.25f}, dir),
                  Flip({-0.4f, mat + mh + 0.22f}, dir), Flip({-0.35f, mat + mh}, dir)},
                 false);
    // The blanket starts 0.05 beyond the pillow's end and lies on the same surface, mat + mh.
    if (r.Chance(0.5f)) s.Smooth({Flip({-0.3f, mat + mh}, dir), Flip({-0.2f, mat + mh + 0.15f}, dir),
                                   Flip({1, mat + mh + 0.12f}, dir)},
                                  false);
}

void Chair(Sketch& s) {
    auto& r = s.r;
    const float dir = r.Chance(0.5f) ? 1 : -1, seat = r.U(-0.2f, 0.05f), w = r.U(0.6f, 0.8f);
    if (r.Chance(0.5f)) {  // side view: an h
        s.Poly({Flip({-w, 1}, dir), Flip({-w, -1}, dir)}, false);
        // Seat and front leg are one bent stroke that starts on the back post, which runs the full
        // height; together they form the h.
        s.Poly({Flip({-w, seat}, dir), Flip({w, seat}, dir), Flip({w, -1}, dir)}, false);
        if (r.Chance(0.4f)) s.Line(Flip({-w, 0.6f}, dir), Flip({-w + 0.15f, 0.65f}, dir));
    } else {  // three-quarter view: back, seat, four legs
        // d is the depth: the seat's front edge is the rear one moved left by d and lower by d +
        // 0.1.
        const float d = r.U(0.2f, 0.35f);
        s.Rect(-w, seat + 0.1f, w, 1);
        s.Poly({{-w, seat + 0.1f}, {-w - d, seat - d}, {w - d, seat - d}, {w, seat + 0.1f}}, false);
        // The front legs reach -1 and the rear ones below stop at -0.75, as they stand further
        // back. The rear left one is left out half of the time, as if hidden.
        s.Line({-w - d, seat - d}, {-w - d, -1});
        s.Line({w - d, seat - d}, {w - d, -1});
        s.Line({w, seat + 0.1f}, {w, -0.75f});
        if (r.Chance(0.5f)) s.Line({-w, seat + 0.1f}, {-w, -0.75f});
        if (r.Chance(0.4f)) s.Line({-w, 0.55f}, {w, 0.55f});
    }
}

void Windmill(Sketch& s) {
    auto& r = s.r;
    if (r.Chance(0.65f)) {  // a tower with four sails
        const float bw = r.U(0.4f, 0.55f), tw = bw * r.U(0.5f, 0.7f), top = r.U(0.0f, 0.2f);
        s.Poly({{-tw, top}, {-bw, -1}, {bw, -1}, {tw, top}}, false);
        s.Poly({{-tw - 0.05f, top}, {0, top + 0.35f}, {tw + 0.05f, top}, {-tw - 0.05f, top}}, false);
        // The sails turn about a point 0.15 above the tower, inside the cap, which is 0.35 high.
        const Point2 hub{0, top + 0.15f};
        // Four sails look the same after a quarter turn, so a start angle below PI / 2 covers all
        // positions.
        const float a0 = r.U(0, PI / 2), len = r.U(0.8f, 0.95f);
        const bool framed = r.Chance(0.5f);
        for (int i = 0; i < 4; ++i) {
            const float a = a0 + PI / 2 * i;
            if (framed) {
                // An offset at right angles to the sail. The cloth lies on one side of the arm, as
                // a strip 0.12 wide that stays open near the hub.
                const Point2 n = Polar(0.12f, a + PI / 2);
                s.Poly({hub + Polar(0.2f, a), hub + Polar(len, a), hub + Polar(len, a) + n,
                        hub + Polar(0.25f, a) + n},
                       false);
            } else {
                s.Line(hub, hub + Polar(len, a));
            }
        }
        if (r.Chance(0.5f)) s.Poly({{-0.12f, -1}, {-0.12f, -0.7f}, {0.12f, -0.7f}, {0.12f, -1}}, false);
    } else {  // a turbine: thin mast and three blades
        const Point2 hub{0, 0.35f};
        s.Poly({{-0.04f, hub.y}, {-0.08f, -1}, {0.08f, -1}, {0.04f, hub.y}}, false);
        s.Circle(hub, 0.07f);
        const float a0 = r.U(0, 2 * PI);
        for (int i = 0; i < 3; ++i) {
            const float a = a0 + 2 * PI * i / 3;
            // A thin blade that leaves the hub, swells slightly to one side and returns on the
            // other.
            s.Smooth({hub + Polar(0.08f, a), hub + Polar(0.4f, a + 0.12f), hub + Polar(0.7f, a),
                      hub + Polar(0.35f, a - 0.06f), hub + Polar(0.08f, a - 0.3f)},
                     false);
        }
    }
}

void Lighthouse(Sketch& s) {
    auto& r = s.r;
    const float bw = r.U(0.32f, 0.42f), tw = bw * r.U(0.6f, 0.8f), top = r.U(0.3f, 0.45f);
    s.Poly({{-tw, top}, {-bw, -1}, {bw, -1}, {tw, top}}, false);
    const int stripes = r.I(0, 3);
    for (int i = 1; i <= stripes; ++i) {
        // Equal parts of the tower without its foot and its top. y and the half width w use the
        // same t, so a stripe ends on the slanting walls: halfway up, w is the mean of bw and tw.
        const float t = float(i) / (stripes + 1), y = -1 + (top + 1) * t;
        const float w = bw + (tw - bw) * t;
        s.Line({-w, y}, {w, y});
    }
    s.Line({-tw - 0.08f, top}, {tw + 0.08f, top});
    const float lampTop = top + r.U(0.25f, 0.35f);
    // The lamp room is a little narrower than the gallery line on which it stands.
    s.Poly({{-tw * 0.8f, top}, {-tw * 0.8f, lampTop}, {tw * 0.8f, lampTop}, {tw * 0.8f, top}}, false);
    if (r.Chance(0.6f))
        s.Poly({{-tw, lampTop}, {0, lampTop + 0.3f}, {tw, lampTop}, {-tw, lampTop}}, false);
    else
        s.Arc({0, lampTop}, tw, 0.25f, 0, PI);
    if (r.Chance(0.6f)) {  // beams of light
        // Both beams on a side start from one point at half the height of the lamp room and spread
        // outwards.
        const float ly = (top + lampTop) / 2;
        for (float side : {-1.0f, 1.0f}) {
            s.Line(Flip({tw, ly}, side), Flip({1.1f, ly + 0.25f}, side));
            s.Line(Flip({tw, ly}, side), Flip({1.1f, ly - 0.2f}, side));
        }
    }
    if (r.Chance(0.4f)) s.Smooth({{-1, -1}, {-0.6f, -0.9f}, {-0.3f, -1}, {0.3f, -1}, {0.6f, -0.9f}, {1, -1}}, false);
    if (r.Chance(0.4f)) s.Poly({{-0.1f, -1}, {-0.1f, -0.75f}, {0.1f, -0.75f}, {0.1f, -1}}, false);
}

// A wall top with square teeth from x0 to x1 at height y.
std::vector<Point2> Battlements(float x0, float x1, float y, int teeth, float h) {
    std::vector<Point2> pts;
    // Teeth and gaps are equally wide. There is one gap fewer than teeth, so the wall begins and
    // ends with a tooth.
    const float step = (x1 - x0) / (teeth * 2 - 1);
    for (int i = 0; i < teeth * 2 - 1; ++i) {
        // Neighbouring slots share an x, so joining the points gives upright sides. Two teeth make
        // 3 slots and 6 points: tooth, gap, tooth. Callers can splice the list straight into a
        // longer outline that runs from left to right.
        const float xa = x0 + step * i, xb = xa + step, top = (i % 2 == 0) ? y + h : y;
        pts.push_back({xa, top});
        pts.push_back({xb, top});
    }
    return pts;
}

void Castle(Sketch& s) {
    auto& r = s.r;
    const float wallTop = r.U(0.0f, 0.25f), tw = r.U(0.3f, 0.4f), towerTop = r.U(0.5f, 0.75f);
    const bool cones = r.Chance(0.4f);
    // The outline goes up the left tower, across the wall and down the right tower. Pieces are
    // appended in that order, so a new part has to go in at its place from left to right.
    std::vector<Point2> outline{{-1, -1}, {-1, towerTop}};
    if (!cones) {
        // A tower is 2 * tw wide and has two teeth. Under a cone its top is flat instead.
        auto b = Battlements(-1, -1 + tw * 2, towerTop, 2, 0.15f);
        outline.insert(outline.end(), b.begin(), b.end());
    } else {
        outline.push_back({-1 + tw * 2, towerTop});
    }
    outline.push_back({-1 + tw * 2, wallTop});
    // The wall fills the space between the towers. tw is at most 0.4, so at least 0.4 of width
    // remains for it.
    auto mid = Battlements(-1 + tw * 2, 1 - tw * 2, wallTop, r.I(2, 3), 0.15f);
    outline.insert(outline.end(), mid.begin(), mid.end());
    outline.push_back({1 - tw * 2, towerTop});
    if (!cones) {
        auto b = Battlements(1 - tw * 2, 1, towerTop, 2, 0.15f);
        outline.insert(outline.end(), b.begin(), b.end());
    } else {
        outline.push_back({1, towerTop});
    }
    outline.push_back({1, -1});
    outline.push_back({-1, -1});
    s.Poly(outline, false);
    if (cones) {
        // The cones reach 0.05 past their tower on both sides and rise 0.5 over its centre.
        s.Poly({{-1.05f, towerTop}, {-1 + tw, towerTop + 0.5f}, {-1 + tw * 2 + 0.05f, towerTop}}, false);
        s.Poly({{1 - tw * 2 - 0.05f, towerTop}, {1 - tw, towerTop + 0.5f}, {1.05f, towerTop}}, false);
    }
    // An arched gate.
    const float gw = r.U(0.18f, 0.28f), gh = r.U(0.45f, 0.7f);
    Stroke gate;
    // The gate is gh high in all: straight sides up to gh - gw, then a half circle of radius gw.
    // The highest arch ends at -0.3, below the lowest wall top at 0.
    Sketch::AppendLine(gate, {-gw, -1}, {-gw, -1 + gh - gw});
    Stroke arch = s.ArcPoints({0, -1 + gh - gw}, gw, gw, PI, 0);
    gate.insert(gate.end(), arch.begin() + 1, arch.end());
    Sketch::AppendLine(gate, gate.back(), {gw, -1});
    s.Add(std::move(gate));
    if (r.Chance(0.4f)) {  // a flag
        // The pole stands at a tower's centre line and starts above what crowns it: a cone of 0.5
        // or teeth of 0.15.
        const float fx = r.Chance(0.5f) ? -1 + tw : 1 - tw, base = towerTop + (cones ? 0.5f : 0.15f);
        s.Line({fx, base}, {fx, base + 0.4f});
        s.Poly({{fx, base + 0.4f}, {fx + 0.3f, base + 0.32f}, {fx, base + 0.24f}}, false);
    }
    if (r.Chance(0.4f)) s.Rect(-1 + tw - 0.07f, towerTop - 0.35f, -1 + tw + 0.07f, towerTop - 0.15f);
}

void Bridge(Sketch& s) {
    auto& r = s.r;
    const int v = r.I(0, 2);
    const float deck = r.U(0.0f, 0.25f);
    s.Line({-1.1f, deck}, {1.1f, deck});
    if (v == 0) {  // one or more arches below the deck
        const int arches = r.I(1, 3);
        s.Line({-1.1f, deck - 0.12f}, {1.1f, deck - 0.12f});
        for (int i = 0; i < arches; ++i) {
            const float x0 = -1 + 2.0f * i / arches, x1 = -1 + 2.0f * (i + 1) / arches;
            // An arch takes 90 percent of its section, which leaves piers between them. Its top,
            // at -0.2 + deck / 2, remains below the lower deck line for any deck height drawn.
            s.Arc({(x0 + x1) / 2, -0.8f}, (x1 - x0) / 2 * 0.9f, 0.6f + deck * 0.5f, PI, 0);
        }
    } else if (v == 1) {  // suspension: two towers and hanging cables
        for (float x : {-0.55f, 0.55f}) s.Line({x, -0.7f}, {x, 0.9f});
        s.Smooth({{-1.1f, deck + 0.1f}, {-0.55f, 0.9f}}, false);
        s.Smooth({{-0.55f, 0.9f}, {0, deck + 0.1f}, {0.55f, 0.9f}}, false);
        s.Smooth({{0.55f, 0.9f}, {1.1f, deck + 0.1f}}, false);
        // Hangers divide the span between the towers into six; the ends are left out because the
        // towers stand there.
        for (int i = 1; i < 6; ++i) {
            // A parabola that matches the cable's lowest point, deck + 0.1 in the middle, and
            // rises by 0.8 at the towers. It approximates the smoothed cable, so the hangers end
            // close to it.
            const float x = -0.55f + 1.1f * i / 6, y = deck + 0.1f + 0.8f * std::pow(std::fabs(x) / 0.55f, 2.0f);
            s.Line({x, deck}, {x, y});
        }
    } else {  // a humped footbridge with railings
        s.Smooth({{-1.1f, deck}, {0, deck + 0.45f}, {1.1f, deck}}, false);
        for (int i = 1; i < 6; ++i) {
            const float x = -1.1f + 2.2f * i / 6;
            // 1.21 is 1.1 squared, so the hump is 0 at both ends and 0.45 in the middle, as in the
            // curve above. Each post starts 0.05 below it and ends on the rail, which is the same
            // curve raised by 0.3.
            s.Line({x, deck + 0.45f * (1 - x * x / 1.21f) - 0.05f}, {x, deck + 0.45f * (1 - x * x / 1.21f) + 0.3f});
        }
        s.Smooth({{-1.1f, deck + 0.3f}, {0, deck + 0.75f}, {1.1f, deck + 0.3f}}, false);
    }
    if (r.Chance(0.5f)) {  // water
        for (int k = 0; k < r.I(1, 2); ++k) {
            std::vector<Point2> w;
            // Seven points a third of a unit apart, by turns above and below the line, make one
            // wave; a second one lies 0.2 lower.
            for (int i = 0; i <= 6; ++i) w.push_back({-1 + i / 3.0f, -0.9f - 0.2f * k + ((i % 2) ? 0.06f : -0.06f)});
            s.Smooth(w, false);
        }
    }
}

void Car(Sketch& s) {
    auto& r = s.r;
    const float dir = r.Chance(0.5f) ? 1 : -1;
    const float body = r.U(-0.25f, -0.1f), bh = r.U(0.35f, 0.5f), wr = r.U(0.22f, 0.3f);
    const float cabinL = r.U(-0.6f, -0.4f), cabinR = r.U(0.3f, 0.55f), roof = body + bh + r.U(0.35f, 0.5f);
    const float w1 = -0.6f, w2 = 0.6f;
    if (r.Chance(0.5f)) {  // body and cabin in one outline
        // The stroke runs from the tail over the cabin to the nose and then to the front wheel.
        // The rest of the underside follows as arches and short floor lines between them.
        s.Poly({Flip({-1, body}, dir), Flip({-1, body + bh}, dir), Flip({cabinL - 0.1f, body + bh}, dir),
                Flip({cabinL + 0.15f, roof}, dir), Flip({cabinR - 0.1f, roof}, dir),
                Flip({cabinR + 0.15f, body + bh}, dir), Flip({1, body + bh - 0.05f}, dir), Flip({1, body}, dir),
                Flip({w2 + wr, body}, dir)},
               false);
        // The arch has 1.1 times the wheel's radius, so a narrow gap shows round the wheel.
        s.Arc(Flip({w2, body}, dir), wr * 1.1f, wr * 1.1f, 0, PI);
        s.Line(Flip({w2 - wr, body}, dir), Flip({w1 + wr, body}, dir));
        s.Arc(Flip({w1, body}, dir), wr * 1.1f, wr * 1.1f, 0, PI);
        s.Line(Flip({w1 - wr, body}, dir), Flip({-1, body}, dir));
    } else {
        s.Rect(-1, body, 1, body + bh);
        s.Poly({{cabinL, body + bh}, {cabinL + 0.2f, roof}, {cabinR - 0.15f, roof}, {cabinR, body + bh}}, false);
    }
    // Wheels are centred on the body's lower edge. At 0.6 from the middle and a radius of at most
    // 0.3, they do not stick out past the ends at 1.
    s.Circle(Flip({w1, body}, dir), wr);
    s.Circle(Flip({w2, body}, dir), wr);
    if (r.Chance(0.5f)) s.Line({(cabinL + cabinR) / 2, body + bh}, {(cabinL + cabinR) / 2, roof});
    if (r.Chance(0.3f)) {
        s.Dot(Flip({w1, body}, dir));
        s.Dot(Flip({w2, body}, dir));
    }
}

void Bicycle(Sketch& s) {
    auto& r = s.r;
    const float wr = r.U(0.38f, 0.48f), dir = r.Chance(0.5f) ? 1 : -1;
    // The wheels are 1.1 apart and at most 0.48 in radius, so they do not touch.
    const Point2 back = Flip({-0.55f, -0.35f}, dir), front = Flip({0.55f, -0.35f}, dir);
    s.Circle(back, wr);
    s.Circle(front, wr);
    const Point2 crank = Flip({-0.05f, -0.35f}, dir), seat = Flip({-0.2f, 0.3f}, dir),
                 head = Flip({0.4f, 0.3f}, dir);
    if (r.Chance(0.5f)) {
        // The frame as two triangles that share the tube between seat and crank. The other form is
        // a single stroke round the outside, without that tube.
        s.Poly({back, seat, crank, back}, false);
        s.Poly({seat, head, crank}, false);
    } else {
        s.Poly({back, crank, head, seat, back}, false);
    }
    s.Line(head, front);
    s.Line(seat, seat + Point2{0, 0.15f});
    s.Line(seat + Point2{-0.13f, 0.15f}, seat + Point2{0.13f, 0.15f});
    // The offsets are flipped as well as head itself, so the handlebar points forward in both
    // directions.
    s.Poly({head, head + Flip({0.05f, 0.2f}, dir), head + Flip({0.25f, 0.22f}, dir)}, false);
    if (r.Chance(0.35f)) {
        for (int i = 0; i < 3; ++i) {
            // Three lines through the hub, 60 degrees apart, show as six spokes; both wheels use
            // the same angles.
            const float a = PI / 3 * i;
            s.Line(back + Polar(wr * 0.9f, a), back + Polar(wr * 0.9f, a + PI));
            s.Line(front + Polar(wr * 0.9f, a), front + Polar(wr * 0.9f, a + PI));
        }
    }
    if (r.Chance(0.4f)) s.Circle(crank, 0.08f);
}

void Airplane(Sketch& s) {
    auto& r = s.r;
    if (r.Chance(0.5f)) {  // from above: body, swept wings, tail
        // sweep lowers the wing tips against the roots: at 0 the wing is nearly straight, at 0.3
        // it slants well back.
        const float fw = r.U(0.12f, 0.17f), span = r.U(0.85f, 1.0f), sweep = r.U(0.0f, 0.3f);
        s.Smooth({{0, 1}, {fw, 0.75f}, {fw, -0.75f}, {0, -0.95f}, {-fw, -0.75f}, {-fw, 0.75f}}, true);
        for (float side : {-1.0f, 1.0f}) {
            // The wing is open on the side of the body, whose edge at fw closes it. The tail plane
            // below is made in the same way.
            s.Poly({Flip({fw, 0.25f}, side), Flip({span, -0.05f - sweep}, side),
                    Flip({span, -0.25f - sweep}, side), Flip({fw, -0.15f}, side)},
                   false);
            s.Poly({Flip({fw, -0.6f}, side), Flip({0.38f, -0.85f}, side), Flip({0.38f, -0.97f}, side),
                    Flip({fw * 0.6f, -0.85f}, side)},
                   false);
        }
    } else {  // from the side: body, wing, tail fin, windows
        const float dir = r.Chance(0.5f) ? 1 : -1, bh = r.U(0.2f, 0.28f);
        s.Smooth({Flip({1, 0}, dir), Flip({0.8f, bh}, dir), Flip({-0.6f, bh}, dir), Flip({-1, bh + 0.45f}, dir),
                  Flip({-1, -0.05f}, dir), Flip({-0.7f, -bh}, dir), Flip({0.8f, -bh}, dir)},
                 true);
        s.Poly({Flip({0.2f, -0.05f}, dir), Flip({-0.25f, -0.75f}, dir), Flip({-0.45f, -0.75f}, dir),
                Flip({-0.2f, -0.05f}, dir)},
               false);
        if (r.Chance(0.5f))
            s.Poly({Flip({0.15f, 0.1f}, dir), Flip({-0.2f, 0.55f}, dir), Flip({-0.35f, 0.55f}, dir),
                    Flip({-0.15f, 0.1f}, dir)},
                   false);
        if (r.Chance(0.6f))
            for (int i = 0; i < r.I(3, 6); ++i) s.Dot(Flip({0.6f - i * 0.22f, bh * 0.35f}, dir));
    }
}

// Six legs from a body centre, bent at the knee; `top` adds the ones on the far side.
void InsectLegs(Sketch& s, Point2 c, float spread, bool top) {
    // i - 1 is -1, 0 and 1, so the middle leg goes straight down and the outer ones splay apart.
    // With spread = 0.15 the outer roots are at 0.15 and the feet at 0.55 from the centre.
    for (int i = 0; i < 3; ++i) {
        const float x = c.x + (i - 1) * spread;
        const float out = (i - 1) * 0.25f;
        s.Poly({{x, c.y}, {x + out, c.y - 0.3f}, {x + out * 1.6f, c.y - 0.55f}}, false);
        if (top) s.Poly({{x, c.y}, {x + out, c.y + 0.3f}, {x + out * 1.6f, c.y + 0.55f}}, false);
    }
}

void Ant(Sketch& s) {
    auto& r = s.r;
    const float dir = r.Chance(0.5f) ? 1 : -1, y = r.U(-0.05f, 0.1f);
    const float hr = r.U(0.16f, 0.22f), tr = r.U(0.14f, 0.2f), ax = r.U(0.32f, 0.42f), ay = ax * r.U(0.6f, 0.8f);
    // Fixed centres keep the three parts just touching or nearly so: the largest abdomen ends at
    // -0.03 and the largest thorax begins at 0.04.
    const Point2 head = Flip({0.75f, y + 0.05f}, dir), thorax = Flip({0.3f, y}, dir),
                 abdomen = Flip({-0.45f, y}, dir);
    s.Circle(head, hr);
    s.Ellipse(thorax, tr * 1.3f, tr);
    s.Ellipse(abdomen, ax, ay);
    InsectLegs(s, thorax, 0.15f, r.Chance(0.4f));
    // The two feelers differ just in k: one leans further forward than the other, and both point
    // the way the ant faces.
    for (float k : {-1.0f, 1.0f})
        s.Smooth({head + Point2{0.05f * k, hr}, head + Flip({0.15f + 0.1f * k, hr + 0.25f}, dir),
                  head + Flip({0.35f + 0.05f * k, hr + 0.3f}, dir)},
                 false);
}

void Bee(Sketch& s) {
    auto& r = s.r;
    const float dir = r.Chance(0.5f) ? 1 : -1, bx = r.U(0.55f, 0.7f), by = r.U(0.35f, 0.45f);
    s.Ellipse({0, -0.2f}, bx, by);
    const int stripes = r.I(2, 3);
    for (int i = 0; i < stripes; ++i) {
        // Two stripes are at -0.5bx and 0.4bx, three add one at -0.05bx. The max guards the
        // division in case a single stripe is ever allowed.
        const float x = -bx * 0.5f + bx * i / std::max(1, stripes - 1) * 0.9f;
        // Half the height of the oval at x, so a stripe ends on the outline: at x = -0.5bx it is
        // 0.87by. The lower limit keeps the square root valid if a stripe is moved near the end of
        // the body.
        const float h = by * std::sqrt(std::max(0.05f, 1 - x * x / (bx * bx)));
        s.Line({x, -0.2f - h}, {x, -0.2f + h});
    }
    // Wings on top: two loops, or one figure of eight.
    const float wr = r.U(0.25f, 0.35f);
    // The centre is 0.8wr above the body and the half height is wr, so the wing sinks 0.2wr into
    // it. The second wing is smaller but sinks by the same amount.
    s.Ellipse({-0.15f, -0.2f + by + wr * 0.8f}, wr * 0.8f, wr);
    s.Ellipse({0.25f, -0.2f + by + wr * 0.7f}, wr * 0.7f, wr * 0.9f);
    s.Poly({Flip({-bx, -0.2f}, dir), Flip({-bx - 0.2f, -0.2f}, dir)}, false);  // sting
    // Some bees get a head with a feeler; half of the others get an eye on the body itself.
    if (r.Chance(0.6f)) {
        s.Circle(Flip({bx + 0.1f, -0.1f}, dir), 0.17f);
        s.Smooth({Flip({bx + 0.12f, 0.05f}, dir), Flip({bx + 0.2f, 0.35f}, dir), Flip({bx + 0.35f, 0.4f}, dir)},
                 false);
    } else if (r.Chance(0.5f)) {
        s.Dot(Flip({bx * 0.7f, -0.1f}, dir));
    }
}

void CatEars(Sketch& s, Point2 c, float rad) {
    // An ear's two feet are about 0.98 and 1.01 rad from c, so they stand on a circle of that
    // radius and its outline closes the triangle. Everything scales with rad, which lets Cat use
    // it for heads of 0.75, 0.35 and 0.27.
    for (float side : {-1.0f, 1.0f})
        s.Poly({c + Point2{side * rad * 0.35f, rad * 0.92f}, c + Point2{side * rad * 0.75f, rad * 1.55f},
                c + Point2{side * rad * 0.88f, rad * 0.5f}},
               false);
}

void Whiskers(Sketch& s, Point2 c, float rad) {
    // The number is drawn once, so both sides have the same number of whiskers.
    const int n = s.r.I(2, 3);
    // Whiskers start beside the nose and end outside the face, at 1.15 rad. Their outer ends are
    // spaced 0.25 rad apart against 0.1 at the root, so they fan out.
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < n; ++i)
            s.Line(c + Point2{side * rad * 0.25f, -0.15f * rad - i * 0.1f * rad},
                   c + Point2{side * rad * 1.15f, -0.05f * rad - (i - 0.5f) * 0.25f * rad});
}

void Cat(Sketch& s) {
    auto& r = s.r;
    const int v = r.I(0, 2);
    if (v == 0) {  // the face
        const Point2 c{0, -0.2f};
        const float rad = 0.75f;
        s.Ellipse(c, rad, rad * r.U(0.8f, 0.95f));
        CatEars(s, c, rad);
        s.Dot(c + Point2{-0.3f, 0.15f});
        s.Dot(c + Point2{0.3f, 0.15f});
        s.Poly({c + Point2{-0.07f, -0.05f}, c + Point2{0.07f, -0.05f}, c + Point2{0, -0.15f}}, true);
        if (r.Chance(0.6f)) s.Smooth({c + Point2{-0.2f, -0.3f}, c + Point2{-0.1f, -0.35f}, c + Point2{0, -0.18f},
                                       c + Point2{0.1f, -0.35f}, c + Point2{0.2f, -0.3f}},
                                      false);
        Whiskers(s, c, rad);
    } else if (v == 1) {  // sitting, seen from the front, tail curling round
        const Point2 head{0, 0.55f};
        const float hr = 0.35f;
        s.Circle(head, hr);
        CatEars(s, head, hr);
        s.Smooth({{-0.2f, 0.25f}, {-0.5f, -0.3f}, {-0.45f, -1}, {0.45f, -1}, {0.5f, -0.3f}, {0.2f, 0.25f}}, false);
        const float side = r.Chance(0.5f) ? 1 : -1;
        // The tail leaves the body near the floor and curls up on a random side.
        s.Smooth({Flip({0.45f, -0.9f}, side), Flip({0.85f, -0.8f}, side), Flip({0.9f, -0.35f}, side),
                  Flip({0.75f, -0.1f}, side)},
                 false);
        if (r.Chance(0.6f)) Whiskers(s, head, hr);
        if (r.Chance(0.5f)) {
            s.Dot(head + Point2{-0.13f, 0.05f});
            s.Dot(head + Point2{0.13f, 0.05f});
        }
    } else {  // side on, walking, tail up
        const float dir = r.Chance(0.5f) ? 1 : -1;
        s.Ellipse({0, -0.1f}, 0.65f, 0.3f);
        // The legs start inside the body, whose lower edge is at -0.4, so they do not hang loose
        // under its curved ends.
        for (float x : {-0.45f, -0.3f, 0.3f, 0.45f}) s.Line(Flip({x, -0.3f}, dir), Flip({x, -0.9f}, dir));
        const Point2 head = Flip({0.75f, 0.3f}, dir);
        s.Circle(head, 0.27f);
        CatEars(s, head, 0.27f);
        s.Smooth({Flip({-0.62f, 0}, dir), Flip({-0.9f, 0.25f}, dir), Flip({-0.85f, 0.65f}, dir),
                  Flip({-0.7f, 0.8f}, dir)},
                 false);
        if (r.Chance(0.5f)) Whiskers(s, head, 0.27f);
    }
}

void Dog(Sketch& s) {
    auto& r = s.r;
    if (r.Chance(0.5f)) {  // the face with floppy ears
        const float rad = r.U(0.6f, 0.7f);
        s.Smooth({{-rad * 0.8f, rad * 0.6f}, {0, rad * 0.95f}, {rad * 0.8f, rad * 0.6f}, {rad * 0.9f, -rad * 0.3f},
                  {rad * 0.4f, -rad}, {-rad * 0.4f, -rad}, {-rad * 0.9f, -rad * 0.3f}},
                 true);
        // An ear starts on top of the head, hangs down outside it and comes back in at the side.
        // It is left open, since the head's outline lies behind it.
        for (float side : {-1.0f, 1.0f})
            s.Smooth({Flip({rad * 0.6f, rad * 0.75f}, side), Flip({rad * 1.25f, rad * 0.6f}, side),
                      Flip({rad * 1.35f, -rad * 0.3f}, side), Flip({rad * 1.05f, -rad * 0.45f}, side),
                      Flip({rad * 0.85f, rad * 0.1f}, side)},
                     false);
        s.Dot({-rad * 0.35f, rad * 0.25f});
        s.Dot({rad * 0.35f, rad * 0.25f});
        s.Ellipse({0, -rad * 0.25f}, rad * 0.2f, rad * 0.13f);
        if (r.Chance(0.6f)) s.Smooth({{-rad * 0.3f, -rad * 0.6f}, {0, -rad * 0.45f}, {rad * 0.3f, -rad * 0.6f}}, false);
        if (r.Chance(0.4f)) s.Smooth({{-rad * 0.1f, -rad * 0.62f}, {0, -rad * 0.85f}, {rad * 0.1f, -rad * 0.62f}}, false);
    } else {  // side on: body, four legs, head with a hanging ear, tail
        const float dir = r.Chance(0.5f) ? 1 : -1, bh = r.U(0.25f, 0.35f);
        s.Smooth({Flip({-0.6f, 0}, dir), Flip({-0.55f, bh}, dir), Flip({0.45f, bh}, dir), Flip({0.55f, 0}, dir),
                  Flip({0.45f, -bh}, dir), Flip({-0.55f, -bh}, dir)},
                 true);
        for (float x : {-0.45f, -0.3f, 0.25f, 0.4f}) s.Line(Flip({x, -bh * 0.8f}, dir), Flip({x, -0.9f}, dir));
        const Point2 head = Flip({0.7f, 0.45f}, dir);
        // The head is open at the back near the neck, and the longer part in front is the muzzle.
        // The nose is put at its end, 0.35 ahead of the centre.
        s.Smooth({head + Flip({-0.2f, -0.15f}, dir), head + Flip({-0.15f, 0.2f}, dir),
                  head + Flip({0.15f, 0.2f}, dir), head + Flip({0.35f, 0.0f}, dir),
                  head + Flip({0.35f, -0.12f}, dir), head + Flip({0.05f, -0.15f}, dir)},
                 false);
        s.Smooth({head + Flip({-0.1f, 0.15f}, dir), head + Flip({-0.3f, 0.0f}, dir), head + Flip({-0.25f, -0.25f}, dir)},
                 false);
        s.Dot(head + Flip({0.35f, -0.02f}, dir));
        s.Smooth({Flip({-0.58f, 0.15f}, dir), Flip({-0.8f, 0.35f}, dir), Flip({-0.85f, 0.55f}, dir)}, false);
    }
}

void Pineapple(Sketch& s) {
    auto& r = s.r;
    const float w = r.U(0.5f, 0.62f), h = r.U(0.6f, 0.75f), cy = -0.3f;
    s.Ellipse({0, cy}, w, h);
    const int n = r.I(1, 2);
    for (int i = -n; i <= n; ++i) {  // the criss-cross of scales, clipped to the oval
        // Spreads the lines evenly to both sides of the middle: with n = 1 the offsets are -0.73w,
        // 0 and 0.73w.
        const float off = float(i) / (n + 0.5f) * 1.1f * w;
        for (float slope : {1.0f, -1.0f}) {
            Stroke st;
            for (int k = 0; k <= 30; ++k) {
                const float y = cy - h + 2 * h * k / 30.0f;
                const float x = off + slope * (y - cy) * 0.8f;
                // Inside the oval this expression is below 1, so 0.85 stops the line at about 92
                // percent of the way out. A straight line crosses an oval in one piece, so the
                // points kept are neighbours and form a single stroke.
                if ((x * x) / (w * w) + ((y - cy) * (y - cy)) / (h * h) < 0.85f) st.push_back({x, y});
            }
            // A line that barely clips the oval has too few points to be seen as one and is
            // dropped.
            if (st.size() > 2) s.Add(std::move(st));
        }
    }
    const int leaves = r.I(3, 5);
    if (r.Chance(0.5f)) {  // a spiky crown in one stroke
        std::vector<Point2> pts{{-w * 0.45f, cy + h * 0.95f}};
        for (int i = 0; i < leaves; ++i) {
            const float t = (i + 0.5f) / leaves;
            // The factor 1 - |t - 0.5| favours the middle leaf. The tips spread over 1.2w but the
            // feet just over 0.9w, so the crown opens upwards.
            pts.push_back({-w * 0.6f + 1.2f * w * t, cy + h + r.U(0.45f, 0.8f) * (1 - std::fabs(t - 0.5f))});
            pts.push_back({-w * 0.45f + 0.9f * w * (i + 1) / leaves, cy + h * 1.05f});
        }
        s.Poly(pts, false);
    } else {
        for (int i = 0; i < leaves; ++i) {
            // Leaves are 0.35 radians, or 20 degrees, apart and centred on straight up: three of
            // them stand at 70, 90 and 110 degrees.
            const float a = PI / 2 + (i - (leaves - 1) / 2.0f) * 0.35f;
            const Point2 base{0, cy + h * 0.97f};
            s.Smooth({base, base + Polar(0.35f, a) + Point2{0.06f, 0}, base + Polar(r.U(0.55f, 0.8f), a),
                      base + Polar(0.35f, a) - Point2{0.06f, 0}, base},
                     false);
        }
    }
}

void Bird(Sketch& s) {
    auto& r = s.r;
    const int v = r.I(0, 2);
    if (v == 0) {  // birds in flight, each a flattened m
        const int n = r.Chance(0.5f) ? 1 : r.I(2, 3);
        for (int i = 0; i < n; ++i) {
            // A single bird is large and centred. Several are smaller, each 0.6 below the one
            // before and shifted sideways at random.
            const Point2 c{n == 1 ? 0 : r.U(-0.6f, 0.6f), n == 1 ? 0 : 0.6f - 0.6f * i};
            const float w = n == 1 ? 1 : r.U(0.3f, 0.45f), h = w * r.U(0.25f, 0.45f);
            s.Smooth({c + Point2{-w, -h * 0.2f}, c + Point2{-w * 0.5f, h}, c + Point2{0, 0},
                      c + Point2{w * 0.5f, h}, c + Point2{w, -h * 0.2f}},
                     false);
        }
    } else if (v == 1) {  // perched, side on
        const float dir = r.Chance(0.5f) ? 1 : -1;
        // Beak and eye are measured from the head with flipped offsets, so they follow it when the
        // bird faces left.
        const Point2 head = Flip({0.45f, 0.45f}, dir);
        s.Circle(head, 0.28f);
        s.Smooth({Flip({0.3f, 0.22f}, dir), Flip({0.45f, -0.1f}, dir), Flip({0.1f, -0.45f}, dir),
                  Flip({-0.5f, -0.3f}, dir), Flip({-0.95f, 0.05f}, dir), Flip({-0.45f, 0.05f}, dir),
                  Flip({0.2f, 0.3f}, dir)},
                 false);
        // The beak begins near the head's outline at 0.28 and stays open on that side.
        s.Poly({head + Flip({0.25f, 0.08f}, dir), head + Flip({0.5f, -0.02f}, dir), head + Flip({0.25f, -0.1f}, dir)},
               false);
        s.Dot(head + Flip({0.08f, 0.07f}, dir));
        if (r.Chance(0.6f)) s.Smooth({Flip({0.2f, -0.05f}, dir), Flip({-0.15f, -0.1f}, dir), Flip({-0.4f, 0.0f}, dir)},
                                      false);
        for (float x : {-0.05f, 0.15f}) s.Line(Flip({x, -0.42f}, dir), Flip({x, -0.8f}, dir));
        if (r.Chance(0.4f)) s.Line({-1, -0.8f}, {1, -0.8f});
    } else {  // flying, body with both wings raised
        const float dir = r.Chance(0.5f) ? 1 : -1;
        s.Ellipse({0, -0.2f}, 0.5f, 0.2f);
        s.Circle(Flip({0.55f, -0.05f}, dir), 0.15f);
        s.Poly({Flip({0.68f, -0.02f}, dir), Flip({0.85f, -0.08f}, dir), Flip({0.68f, -0.12f}, dir)}, false);
        s.Smooth({{-0.15f, -0.05f}, {-0.4f, 0.5f}, {-0.2f, 0.9f}, {0.15f, -0.05f}}, false);
        if (r.Chance(0.6f)) s.Smooth({{-0.05f, -0.05f}, {0.2f, 0.45f}, {0.45f, 0.7f}, {0.25f, -0.05f}}, false);
        s.Poly({Flip({-0.5f, -0.2f}, dir), Flip({-0.85f, -0.05f}, dir), Flip({-0.85f, -0.35f}, dir),
                Flip({-0.5f, -0.2f}, dir)},
               false);
    }
}

void Owl(Sketch& s) {
    auto& r = s.r;
    const float w = r.U(0.6f, 0.75f), top = r.U(0.55f, 0.75f);
    if (r.Chance(0.5f)) {  // body outline with ear tufts in one stroke
        s.Smooth({{-w * 0.7f, top}, {-w * 0.85f, top + 0.35f}, {-w * 0.35f, top + 0.05f}, {0, top + 0.1f},
                  {w * 0.35f, top + 0.05f}, {w * 0.85f, top + 0.35f}, {w * 0.7f, top}, {w, 0}, {w * 0.8f, -0.75f},
                  {0, -1}, {-w * 0.8f, -0.75f}, {-w, 0}},
                 true);
    } else {
        s.Ellipse({0, -0.15f}, w, 0.85f);
        for (float side : {-1.0f, 1.0f})
            s.Poly({Flip({w * 0.4f, top + 0.05f}, side), Flip({w * 0.7f, top + 0.4f}, side),
                    Flip({w * 0.8f, top - 0.15f}, side)},
                   false);
    }
    // Eyes hang 0.08 below top, so larger eyes sit lower and do not run into the ears.
    const float er = r.U(0.2f, 0.27f), ey = top - er - 0.08f;
    for (float side : {-1.0f, 1.0f}) {
        // The centre is er + 0.04 from the middle, which leaves 0.08 between the eyes for any
        // size.
        s.Circle({side * (er + 0.04f), ey}, er);
        if (r.Chance(0.75f)) s.Dot({side * (er + 0.04f), ey});
    }
    // The beak is sized by the eyes too: it starts between them and ends below their lower rims.
    s.Poly({{-0.08f, ey - er * 0.6f}, {0, ey - er * 1.3f}, {0.08f, ey - er * 0.6f}}, true);
    if (r.Chance(0.5f)) {  // wings
        for (float side : {-1.0f, 1.0f})
            s.Smooth({Flip({w * 0.75f, -0.05f}, side), Flip({w * 0.45f, -0.4f}, side), Flip({w * 0.6f, -0.75f}, side)},
                     false);
    }
    if (r.Chance(0.4f))
        for (int i = 0; i < 3; ++i) s.Smooth({{-0.15f + i * 0.15f - 0.06f, -0.35f}, {-0.15f + i * 0.15f, -0.42f},
                                               {-0.15f + i * 0.15f + 0.06f, -0.35f}},
                                              false);
    if (r.Chance(0.4f)) s.Line({-1, -1}, {1, -1});
}

void Lantern(Sketch& s) {
    auto& r = s.r;
    if (r.Chance(0.6f)) {  // a camping lantern: handle, cap, glass with bars, base
        const float w = r.U(0.4f, 0.55f), capY = r.U(0.4f, 0.55f);
        // The handle springs from the cap's upper edge at capY + 0.2, a little outside its
        // corners.
        s.Arc({0, capY + 0.2f}, w * 0.6f, 0.35f, 0, PI);
        s.Poly({{-w * 0.5f, capY + 0.2f}, {-w * 1.1f, capY}, {w * 1.1f, capY}, {w * 0.5f, capY + 0.2f},
                {-w * 0.5f, capY + 0.2f}},
               false);
        if (r.Chance(0.5f))
            s.Rect(-w, -0.75f, w, capY);
        else
            s.Smooth({{-w * 0.8f, capY}, {-w * 1.1f, -0.15f}, {-w * 0.8f, -0.75f}, {w * 0.8f, -0.75f},
                      {w * 1.1f, -0.15f}, {w * 0.8f, capY}},
                     false);
        if (r.Chance(0.6f)) {
            s.Line({-w * 0.4f, capY}, {-w * 0.4f, -0.75f});
            s.Line({w * 0.4f, capY}, {w * 0.4f, -0.75f});
        }
        s.Rect(-w * 1.1f, -0.95f, w * 1.1f, -0.75f);
        if (r.Chance(0.6f)) {
            // Two mirrored curves from the burner up to the tip and back; the drawing shows them
            // even when the bars are missing.
            s.Bezier({0, -0.55f}, {-0.2f, -0.4f}, {-0.02f, -0.1f}, {0, 0.05f});
            s.Bezier({0, 0.05f}, {0.02f, -0.1f}, {0.2f, -0.4f}, {0, -0.55f});
        }
    } else {  // a paper lantern: ribbed oval, caps, tassel
        const float w = r.U(0.6f, 0.75f), h = r.U(0.55f, 0.7f);
        s.Ellipse({0, 0}, w, h);
        const int ribs = r.I(1, 2);
        for (int i = -ribs; i <= ribs; ++i) {
            // ribs = 1 gives lines at -0.4w, 0 and 0.4w. Their ends are drawn in to 0.55 of that,
            // so the lines curve like the seams of a ball and the middle one is straight.
            const float x = w * 0.8f * i / (ribs + 1);
            s.Smooth({{x * 0.55f, h * 0.95f}, {x, 0}, {x * 0.55f, -h * 0.95f}}, false);
        }
        s.Rect(-w * 0.45f, h * 0.9f, w * 0.45f, h * 0.9f + 0.15f);
        s.Rect(-w * 0.45f, -h * 0.9f - 0.15f, w * 0.45f, -h * 0.9f);
        s.Line({0, h * 0.9f + 0.15f}, {0, 1.1f});
        s.Line({0, -h * 0.9f - 0.15f}, {0, -1.1f});
    }
}

void FloorLamp(Sketch& s) {
    auto& r = s.r;
    const float shadeTop = r.U(0.25f, 0.35f), shadeBottom = r.U(0.5f, 0.65f), shadeH = r.U(0.4f, 0.55f);
    // The shade hangs from the fixed top, so its height decides where the pole ends, between 0.45
    // and 0.6.
    const float top = 1.0f, poleTop = top - shadeH;
    if (r.Chance(0.7f)) {  // straight pole under a shade
        s.Poly({{-shadeTop, top}, {-shadeBottom, poleTop}, {shadeBottom, poleTop}, {shadeTop, top}, {-shadeTop, top}},
               false);
        s.Line({0, poleTop}, {r.N(0.02f), -0.95f});
    } else {  // an arching pole with the shade hanging from its end
        const float side = r.Chance(0.5f) ? 1 : -1;
        s.Smooth({Flip({-0.5f, -0.95f}, side), Flip({-0.5f, 0.4f}, side), Flip({-0.2f, 1.0f}, side),
                  Flip({0.35f, 0.95f}, side), Flip({0.4f, 0.75f}, side)},
                 false);
        s.Poly({Flip({0.4f - shadeTop * 0.7f, 0.75f}, side), Flip({0.4f - shadeBottom, 0.3f}, side),
                Flip({0.4f + shadeBottom, 0.3f}, side), Flip({0.4f + shadeTop * 0.7f, 0.75f}, side),
                Flip({0.4f - shadeTop * 0.7f, 0.75f}, side)},
               false);
    }
    if (r.Chance(0.5f))
        s.Ellipse({0, -0.97f}, r.U(0.3f, 0.45f), 0.08f);
    else
        s.Line({-0.4f, -0.97f}, {0.4f, -0.97f});
    if (r.Chance(0.3f)) s.Line({0.08f, poleTop}, {0.08f, poleTop - 0.3f});  // pull cord
}

void PowerOutlet(Sketch& s) {
    auto& r = s.r;
    const int v = r.I(0, 2);
    const float w = r.U(0.6f, 0.8f), h = r.U(0.85f, 1.0f);
    if (v == 2)
        s.Circle({0, 0}, 1);
    else
        s.Rect(-w, -h, w, h);
    // One of the three plate styles is a double outlet; its sockets are set 0.45 above and below
    // the middle.
    const int sockets = v == 1 ? 2 : 1;
    for (int k = 0; k < sockets; ++k) {
        const float cy = sockets == 1 ? 0 : (k ? -0.45f : 0.45f);
        if (v == 2) {  // two round pins
            s.Circle({-0.35f, cy}, 0.14f);
            s.Circle({0.35f, cy}, 0.14f);
            // The round plate has pins instead of slots, so the rest of the loop does not apply to
            // it.
            continue;
        }
        // Slots in the double outlet are about half as long, so that two sets fit on a plate of
        // the same size.
        const float sh = sockets == 1 ? 0.28f : 0.15f;
        if (r.Chance(0.5f)) {
            s.Line({-0.22f, cy + sh}, {-0.22f, cy - sh * 0.2f});
            s.Line({0.22f, cy + sh}, {0.22f, cy - sh * 0.2f});
        } else {
            s.Rect(-0.28f, cy - sh * 0.2f, -0.18f, cy + sh);
            s.Rect(0.18f, cy - sh * 0.2f, 0.28f, cy + sh);
        }
        if (r.Chance(0.6f)) s.Arc({0, cy - sh * 0.6f}, 0.1f, 0.1f, PI, 2 * PI);
    }
    if (v != 2 && r.Chance(0.4f)) s.Dot({0, h * 0.85f});
}

void HotAirBalloon(Sketch& s) {
    auto& r = s.r;
    const float w = r.U(0.65f, 0.8f), cy = r.U(0.3f, 0.45f), neck = r.U(0.15f, 0.25f);
    // The envelope: round on top, narrowing to the mouth.
    s.Smooth({{-neck, cy - 0.85f}, {-w * 0.8f, cy - 0.35f}, {-w, cy + 0.15f}, {-w * 0.7f, cy + 0.6f},
              {0, cy + 0.72f}, {w * 0.7f, cy + 0.6f}, {w, cy + 0.15f}, {w * 0.8f, cy - 0.35f}, {neck, cy - 0.85f}},
             false);
    s.Line({-neck, cy - 0.85f}, {neck, cy - 0.85f});
    const int gores = r.I(0, 2);
    for (int i = -gores; i <= gores; ++i) {
        // Without this the loop would still run once, for i = 0, and draw a middle seam. So 0
        // means a plain envelope, while 1 and 2 give 3 and 5 seams.
        if (gores == 0) break;
        const float x = w * 0.7f * i / (gores + 1);
        s.Smooth({{x * 0.4f, cy + 0.7f}, {x, cy + 0.1f}, {x * 0.3f, cy - 0.82f}}, false);
    }
    if (r.Chance(0.3f)) s.Smooth({{-w, cy + 0.1f}, {0, cy}, {w, cy + 0.1f}}, false);
    const float bw = r.U(0.2f, 0.28f);
    // The ropes lead from the corners of the mouth, which is between -0.55 and -0.4, down to the
    // corners of the basket.
    s.Line({-neck, cy - 0.85f}, {-bw, -0.75f});
    s.Line({neck, cy - 0.85f}, {bw, -0.75f});
    s.Rect(-bw, -1, bw, -0.75f);
}

void Parachute(Sketch& s) {
    auto& r = s.r;
    const float w = r.U(0.85f, 1.0f), h = r.U(0.45f, 0.65f), edge = r.U(0.2f, 0.35f);
    Stroke canopy = s.ArcPoints({0, edge}, w, h, 0, PI);
    const int sc = r.I(3, 5);
    for (int i = 0; i < sc; ++i) {  // scalloped lower edge
        const float x0 = -w + 2 * w * i / sc, x1 = -w + 2 * w * (i + 1) / sc;
        // The sweep from PI to 2 * PI goes through the bottom, so these scallops sag downwards.
        // They run from left to right after a canopy drawn from right to left, and the last one
        // ends at its start.
        Stroke bump = s.ArcPoints({(x0 + x1) / 2, edge}, (x1 - x0) / 2, 0.12f, PI, 2 * PI);
        canopy.insert(canopy.end(), bump.begin() + 1, bump.end());
    }
    s.Add(std::move(canopy));
    const Point2 hang{0, -0.45f};
    for (int i = 0; i <= sc; ++i) {
        // The two outer cords are drawn every time; each inner one is left out with a chance of 40
        // percent. The cords begin where two scallops meet.
        if (i > 0 && i < sc && r.Chance(0.4f)) continue;
        s.Line({-w + 2 * w * i / sc, edge}, hang);
    }
    if (r.Chance(0.5f)) {  // a person
        // The top of the head is at -0.55 + 0.1 = -0.45, the point where the cords meet. The
        // crate's lid is at the same height.
        s.Circle({0, -0.55f}, 0.1f);
        s.Line({0, -0.65f}, {0, -0.9f});
        s.Poly({{-0.15f, -1.1f}, {0, -0.9f}, {0.15f, -1.1f}}, false);
        s.Line({-0.15f, -0.7f}, {0.15f, -0.7f});
    } else {  // a crate
        s.Rect(-0.17f, -0.8f, 0.17f, -0.45f);
    }
}

void Snail(Sketch& s) {
    auto& r = s.r;
    const float dir = r.Chance(0.5f) ? 1 : -1, sr = r.U(0.5f, 0.62f);
    const Point2 shell = Flip({-0.1f, 0.0f}, dir);
    if (r.Chance(0.6f)) {
        // The shell is one line winding inwards from sr in either direction. The other form is a
        // ring with a smaller spiral inside it.
        s.Spiral(shell, sr, 0.05f, r.U(2.0f, 3.0f), r.U(0, 2 * PI), r.Chance(0.5f) ? 1 : -1);
    } else {
        s.Circle(shell, sr);
        s.Spiral(shell, sr * 0.7f, 0.05f, r.U(1.5f, 2.2f), r.U(0, 2 * PI), 1);
    }
    // The foot runs along y = -sr, the lowest point of the shell, so the shell rests on it
    // whatever its size.
    s.Smooth({Flip({-0.8f, -sr + 0.02f}, dir), Flip({0.5f, -sr}, dir), Flip({0.8f, -sr + 0.15f}, dir),
              Flip({0.75f, 0.1f}, dir), Flip({0.5f, -0.2f}, dir)},
             false);
    // The second feeler starts a little further forward and its tip moves twice as far, so the two
    // spread apart.
    for (float k : {0.0f, 0.15f}) {
        const Point2 base = Flip({0.6f + k, 0.0f + k * 0.3f}, dir), tip = Flip({0.65f + k * 2, 0.45f}, dir);
        s.Line(base, tip);
        if (r.Chance(0.6f)) s.Dot(tip);
    }
}

void Spider(Sketch& s) {
    auto& r = s.r;
    const float br = r.U(0.25f, 0.35f);
    s.Circle({0, 0}, br);
    if (r.Chance(0.6f)) s.Circle({0, -br - 0.12f}, 0.14f);
    const bool curved = r.Chance(0.5f);
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 4; ++i) {
            // The four legs leave at 0.55, 0.18, -0.19 and -0.56 radians, almost evenly about the
            // horizontal.
            const float a = (0.55f - i * 0.37f);
            const Point2 root = Flip(Polar(br * 0.9f, a), side);
            // The knee is turned up by 0.35 from the leg's own angle and the foot down by as much,
            // so each leg rises before it falls. Flip is applied after all sums, which mirrors the
            // complete leg.
            const Point2 knee = Flip(Polar(br + 0.4f, a + 0.35f), side);
            const Point2 foot = Flip(Polar(br + 0.75f, a - 0.35f) + Point2{0, -0.15f}, side);
            if (curved)
                s.Smooth({root, knee, foot}, false);
            else
                s.Poly({root, knee, foot}, false);
        }
    if (r.Chance(0.4f)) s.Line({0, br}, {0, 1.1f});
    if (r.Chance(0.5f)) {
        s.Dot({-0.1f, br * 0.3f});
        s.Dot({0.1f, br * 0.3f});
    }
}

void Butterfly(Sketch& s) {
    auto& r = s.r;
    const float bh = r.U(0.6f, 0.8f);
    s.Ellipse({0, 0}, 0.08f, bh);
    const bool fourWings = r.Chance(0.7f);
    for (float side : {-1.0f, 1.0f}) {
        if (fourWings) {
            // Wings begin and end at x = 0.06, inside the body's half width of 0.08, so they join
            // it without a gap.
            s.Smooth({Flip({0.06f, 0.1f}, side), Flip({0.5f, 0.9f}, side), Flip({0.95f, 0.7f}, side),
                      Flip({0.8f, 0.1f}, side), Flip({0.06f, 0.0f}, side)},
                     false);
            s.Smooth({Flip({0.06f, -0.05f}, side), Flip({0.7f, -0.15f}, side), Flip({0.65f, -0.7f}, side),
                      Flip({0.25f, -0.65f}, side), Flip({0.06f, -0.2f}, side)},
                     false);
        } else {
            s.Smooth({Flip({0.06f, 0.2f}, side), Flip({0.7f, 0.85f}, side), Flip({0.95f, 0.2f}, side),
                      Flip({0.75f, -0.6f}, side), Flip({0.06f, -0.3f}, side)},
                     false);
        }
        if (r.Chance(0.5f)) s.Circle(Flip({0.55f, 0.4f}, side), 0.12f);
        s.Smooth({Flip({0.02f, bh}, side), Flip({0.12f, bh + 0.2f}, side), Flip({0.25f, bh + 0.3f}, side)}, false);
    }
}

void Octopus(Sketch& s) {
    auto& r = s.r;
    const float hw = r.U(0.55f, 0.7f), hy = r.U(0.1f, 0.3f);
    Stroke head = s.ArcPoints({0, hy}, hw, r.U(0.65f, 0.85f), 0, PI);
    Sketch::AppendLine(head, head.back(), head.front());
    // Dropping the last eighth of the points stops the closing line before it gets back to its
    // start.
    if (r.Chance(0.5f)) head.resize(head.size() - head.size() / 8);  // open at the bottom
    s.Add(std::move(head));
    const int arms = r.I(5, 8);
    const bool wavy = r.Chance(0.7f);
    for (int i = 0; i < arms; ++i) {
        const float x = -hw + 2 * hw * (i + 0.5f) / arms;
        // out grows with the distance from the middle, so outer arms spread and inner ones hang
        // almost straight. With amp = 0 the sideways swing disappears and just the spread is left.
        const float out = x * 0.6f, amp = wavy ? r.U(0.08f, 0.15f) : 0.0f;
        s.Smooth({{x, hy}, {x + out * 0.3f + amp, hy - 0.35f}, {x + out * 0.6f - amp, hy - 0.7f},
                  {x + out + amp, hy - 1.05f}, {x + out * 1.2f + amp * 2, hy - 1.15f}},
                 false);
    }
    s.Dot({-hw * 0.35f, hy + 0.3f});
    s.Dot({hw * 0.35f, hy + 0.3f});
    if (r.Chance(0.4f)) s.Smooth({{-0.15f, hy + 0.12f}, {0, hy + 0.03f}, {0.15f, hy + 0.12f}}, false);
}

void Whale(Sketch& s) {
    auto& r = s.r;
    const float dir = r.Chance(0.5f) ? 1 : -1, bh = r.U(0.4f, 0.55f);
    // Round head, body tapering to the tail root, then the flukes.
    s.Smooth({Flip({0.9f, -0.1f}, dir), Flip({0.75f, bh}, dir), Flip({0.1f, bh + 0.05f}, dir),
              Flip({-0.5f, 0.05f}, dir), Flip({-0.75f, 0.25f}, dir), Flip({-1.0f, 0.45f}, dir),
              Flip({-0.85f, 0.05f}, dir), Flip({-1.0f, -0.3f}, dir), Flip({-0.7f, -0.15f}, dir),
              Flip({-0.45f, -0.25f}, dir), Flip({0.1f, -bh}, dir), Flip({0.7f, -bh * 0.85f}, dir),
              Flip({0.9f, -0.1f}, dir)},
             false);
    s.Dot(Flip({0.6f, 0.05f}, dir));
    if (r.Chance(0.5f)) s.Smooth({Flip({0.9f, -0.15f}, dir), Flip({0.55f, -0.2f}, dir), Flip({0.3f, -0.12f}, dir)},
                                  false);
    if (r.Chance(0.6f)) {  // the spout
        // The spout stands on the back at the height the body's outline has near there, so it
        // follows bh.
        const Point2 sp = Flip({0.35f, bh + 0.05f}, dir);
        s.Line(sp, sp + Point2{0, 0.3f});
        s.Smooth({sp + Point2{0, 0.3f}, sp + Point2{-0.2f, 0.45f}, sp + Point2{-0.3f, 0.35f}}, false);
        s.Smooth({sp + Point2{0, 0.3f}, sp + Point2{0.2f, 0.45f}, sp + Point2{0.3f, 0.35f}}, false);
    }
    if (r.Chance(0.3f)) s.Smooth({{-1, -0.8f}, {-0.5f, -0.7f}, {0, -0.8f}, {0.5f, -0.7f}, {1, -0.8f}}, false);
}

void Rabbit(Sketch& s) {
    auto& r = s.r;
    if (r.Chance(0.55f)) {  // the head with long ears
        const float hr = r.U(0.45f, 0.55f);
        const Point2 c{0, -0.4f};
        s.Circle(c, hr);
        for (float side : {-1.0f, 1.0f}) {
            const float lean = r.U(0.0f, 0.2f);
            // The ear's centre is hr + 0.5 above the head's and its half height about 0.5, so its
            // lower end falls within 0.05 of the top of the head.
            s.Ellipse(c + Point2{side * (hr * 0.4f + lean * 0.5f), hr + 0.5f}, 0.16f, r.U(0.45f, 0.55f));
        }
        s.Dot(c + Point2{-hr * 0.35f, hr * 0.2f});
        s.Dot(c + Point2{hr * 0.35f, hr * 0.2f});
        // The centre is lowered a little so that the whiskers sit below the nose line; they still
        // scale with the head.
        if (r.Chance(0.6f)) Whiskers(s, c + Point2{0, -hr * 0.1f}, hr);
        if (r.Chance(0.5f)) s.Poly({c + Point2{-0.06f, -0.05f}, c + Point2{0.06f, -0.05f}, c + Point2{0, -0.13f}}, true);
    } else {  // sitting, side on, with a puff of a tail
        const float dir = r.Chance(0.5f) ? 1 : -1;
        s.Ellipse({0, -0.45f}, 0.6f, 0.45f);
        const Point2 head = Flip({0.5f, 0.15f}, dir);
        s.Circle(head, 0.27f);
        s.Ellipse(head + Flip({-0.1f, 0.6f}, dir), 0.1f, 0.4f);
        if (r.Chance(0.7f)) s.Ellipse(head + Flip({0.08f, 0.55f}, dir), 0.09f, 0.35f);
        s.Circle(Flip({-0.65f, -0.4f}, dir), 0.12f);
        s.Dot(head + Flip({0.1f, 0.05f}, dir));
        s.Smooth({Flip({0.15f, -0.9f}, dir), Flip({0.4f, -0.92f}, dir), Flip({0.5f, -0.85f}, dir)}, false);
    }
}

void Pig(Sketch& s) {
    auto& r = s.r;
    if (r.Chance(0.6f)) {  // the face: snout with nostrils
        const float hr = r.U(0.75f, 0.9f);
        s.Ellipse({0, 0}, hr, hr * r.U(0.8f, 0.95f));
        for (float side : {-1.0f, 1.0f})
            s.Poly({{side * hr * 0.35f, hr * 0.75f}, {side * hr * 0.75f, hr * 1.1f}, {side * hr * 0.75f, hr * 0.55f}},
                   false);
        const float sw = r.U(0.28f, 0.36f);
        // Snout and nostrils share sw: the nostrils lie at 0.4 of its half width, well inside.
        s.Ellipse({0, -hr * 0.2f}, sw, sw * 0.7f);
        s.Dot({-sw * 0.4f, -hr * 0.2f});
        s.Dot({sw * 0.4f, -hr * 0.2f});
        s.Dot({-hr * 0.4f, hr * 0.3f});
        s.Dot({hr * 0.4f, hr * 0.3f});
    } else {  // side on: round body, short legs, curly tail
        const float dir = r.Chance(0.5f) ? 1 : -1;
        s.Ellipse({0, 0}, 0.8f, 0.5f);
        for (float x : {-0.5f, -0.3f, 0.3f, 0.5f}) s.Line(Flip({x, -0.4f}, dir), Flip({x, -0.75f}, dir));
        s.Ellipse(Flip({0.88f, 0.0f}, dir), 0.1f, 0.18f);
        s.Poly({Flip({0.45f, 0.4f}, dir), Flip({0.55f, 0.7f}, dir), Flip({0.65f, 0.35f}, dir)}, false);
        s.Dot(Flip({0.6f, 0.15f}, dir));
        // Here the radius grows instead of shrinking, from 0.02 to 0.13 in one and a half turns,
        // which gives the curl of the tail.
        s.Spiral(Flip({-0.95f, 0.15f}, dir), 0.02f, 0.13f, 1.5f, 0, 1);
    }
}

void Skull(Sketch& s) {
    auto& r = s.r;
    const float w = r.U(0.7f, 0.85f), jaw = r.U(0.4f, 0.5f);
    s.Smooth({{-jaw, -0.75f}, {-jaw, -0.4f}, {-w, -0.1f}, {-w, 0.4f}, {0, 1}, {w, 0.4f}, {w, -0.1f}, {jaw, -0.4f},
              {jaw, -0.75f}},
             false);
    // Closes the jaw, which the outline above leaves open.
    s.Line({-jaw, -0.75f}, {jaw, -0.75f});
    const int teeth = r.I(2, 4);
    for (int i = 1; i <= teeth; ++i) {
        // Teeth divide the jaw without touching its sides: 3 of them stand at -jaw / 2, 0 and jaw
        // / 2.
        const float x = -jaw + 2 * jaw * i / (teeth + 1);
        s.Line({x, -0.75f}, {x, -0.5f});
    }
    const float er = r.U(0.2f, 0.27f);
    // The sockets are centred 0.33 from the middle and at most 0.27 in radius, so at least 0.12
    // remains between them for the nose.
    for (float side : {-1.0f, 1.0f}) s.Circle({side * 0.33f, 0.15f}, er);
    s.Poly({{0, -0.1f}, {-0.1f, -0.3f}, {0.1f, -0.3f}}, true);
    if (r.Chance(0.3f)) {  // crossed bones behind
        s.Line({-1, -1}, {1, 0.0f});
        s.Line({1, -1}, {-1, 0.0f});
    }
}

void Tooth(Sketch& s) {
    auto& r = s.r;
    // fork is the height to which the gap between the two roots reaches; root sets the width of
    // its flat top.
    const float w = r.U(0.65f, 0.8f), fork = r.U(-0.45f, -0.2f), root = r.U(0.2f, 0.3f);
    s.Smooth({{-w, 0.6f}, {-w * 0.6f, 0.95f}, {-w * 0.2f, 0.8f}, {0, 0.7f}, {w * 0.2f, 0.8f}, {w * 0.6f, 0.95f},
              {w, 0.6f}, {w * 0.85f, 0}, {w * 0.6f, -0.95f}, {w * 0.35f, -0.9f}, {root * 0.4f, fork},
              {-root * 0.4f, fork}, {-w * 0.35f, -0.9f}, {-w * 0.6f, -0.95f}, {-w * 0.85f, 0}},
             true);
    if (r.Chance(0.4f)) s.Smooth({{-w * 0.55f, 0.55f}, {-w * 0.6f, 0.2f}, {-w * 0.5f, 0.0f}}, false);
    if (r.Chance(0.25f)) {
        s.Dot({-0.2f, 0.25f});
        s.Dot({0.2f, 0.25f});
        s.Smooth({{-0.2f, 0.0f}, {0, -0.1f}, {0.2f, 0.0f}}, false);
    }
}

void Hand(Sketch& s) {
    auto& r = s.r;
    const float side = r.Chance(0.5f) ? 1 : -1, spread = r.U(0.12f, 0.3f);
    // An outline traced round spread fingers: a thumb and four fingers over a palm.
    const float lens[4] = {r.U(0.75f, 0.9f), r.U(0.9f, 1.05f), r.U(0.8f, 0.95f), r.U(0.6f, 0.75f)};
    // The outline starts at the wrist under the thumb and ends at the other side of it, so the
    // wrist stays open unless the last line is drawn.
    std::vector<Point2> pts{Flip({-0.4f, -1}, side), Flip({-0.45f, -0.3f}, side)};
    // Thumb out to the side.
    pts.push_back(Flip({-0.8f, 0.05f}, side));
    pts.push_back(Flip({-0.75f, 0.2f}, side));
    pts.push_back(Flip({-0.45f, 0.0f}, side));
    for (int i = 0; i < 4; ++i) {
        // Fingers stand 0.25 apart and lean 1.5, 0.5, -0.5 and -1.5 times spread from upright.
        // With spread = 0.2 they point to about 107, 96, 84 and 73 degrees.
        const float x = -0.38f + 0.25f * i, a = PI / 2 + (1.5f - i) * spread;
        const Point2 base{x, 0.1f};
        const Point2 tip = base + Polar(lens[i] * 0.8f, a);
        // Points to the next finger and gives half the width. The five points below therefore go
        // up the near edge, over the tip and down the far edge, and the next finger continues from
        // there.
        const Point2 n = Polar(0.09f, a - PI / 2);
        pts.push_back(Flip(base - n, side));
        pts.push_back(Flip(tip - n * 0.9f, side));
        pts.push_back(Flip(tip + Polar(0.08f, a), side));
        pts.push_back(Flip(tip + n * 0.9f, side));
        pts.push_back(Flip(base + n, side));
    }
    pts.push_back(Flip({0.45f, -0.3f}, side));
    pts.push_back(Flip({0.4f, -1}, side));
    if (r.Chance(0.6f)) s.Smooth(pts, false);
    else s.Poly(pts, false);
    if (r.Chance(0.3f)) s.Line(Flip({-0.4f, -0.85f}, side), Flip({0.4f, -0.85f}, side));
}

void Moustache(Sketch& s) {
    auto& r = s.r;
    // curl is used as a threshold: above 0.4, so in 60 percent of cases, the moustache is a
    // handlebar.
    const float curl = r.U(0.0f, 1.0f), h = r.U(0.25f, 0.4f);
    for (float side : {-1.0f, 1.0f}) {
        if (curl > 0.4f) {  // handlebar: swept out and curled up at the tips
            // Both halves start above the middle and end below it at the same two points, so they
            // join under the nose.
            s.Smooth({{0, 0.1f}, Flip({0.35f, 0.15f}, side), Flip({0.75f, -0.1f}, side), Flip({1.0f, 0.1f}, side),
                      Flip({0.9f, 0.3f}, side), Flip({0.8f, 0.15f}, side), Flip({0.45f, -h}, side), {0, -0.1f}},
                     false);
        } else {  // bushy: a full lobe with a ragged lower edge
            s.Smooth({{0, 0.15f}, Flip({0.5f, 0.2f}, side), Flip({0.9f, -0.05f}, side), Flip({0.75f, -h}, side),
                      Flip({0.55f, -h + 0.1f}, side), Flip({0.35f, -h - 0.02f}, side), Flip({0.15f, -h + 0.12f}, side),
                      {0, -0.1f}},
                     false);
        }
    }
    if (r.Chance(0.3f)) s.Smooth({{-0.3f, 0.45f}, {0, 0.6f}, {0.3f, 0.45f}}, false);  // a nose above
}

void BirthdayCake(Sketch& s) {
    auto& r = s.r;
    const int tiers = r.Chance(0.6f) ? 1 : 2;
    const float w = r.U(0.8f, 0.95f);
    float top = -1;
    for (int t = 0; t < tiers; ++t) {
        // The second tier is 30 percent narrower. A single tier is 0.7 to 0.9 high, while two are
        // 0.5 each, so the cake's height stays comparable.
        const float tw = w * (1 - 0.3f * t), th = tiers == 1 ? r.U(0.7f, 0.9f) : 0.5f;
        s.Rect(-tw, top, tw, top + th);
        if (r.Chance(0.6f)) {  // icing drips
            std::vector<Point2> pts;
            for (int i = 0; i <= 6; ++i) pts.push_back({-tw + 2 * tw * i / 6, top + th - ((i % 2) ? 0.18f : 0.05f)});
            s.Smooth(pts, false);
        }
        // After the loop top is the upper surface of the highest tier, on which the candles stand:
        // with two tiers it goes from -1 to -0.5 to 0.
        top += th;
    }
    const int candles = r.I(1, 5);
    // The row of candles must fit on the top tier: 0.75w of w for one tier, 0.5w of 0.7w for two.
    const float cw = w * (tiers == 1 ? 0.75f : 0.5f);
    for (int i = 0; i < candles; ++i) {
        // A single candle goes in the middle. It needs its own case because the spacing divides by
        // candles - 1, which would be zero.
        const float x = candles == 1 ? 0 : -cw + 2 * cw * i / (candles - 1);
        if (r.Chance(0.5f))
            s.Line({x, top}, {x, top + 0.35f});
        else
            s.Rect(x - 0.05f, top, x + 0.05f, top + 0.35f);
        s.Smooth({{x, top + 0.4f}, {x - 0.07f, top + 0.5f}, {x, top + 0.65f}, {x + 0.07f, top + 0.5f}, {x, top + 0.4f}},
                 false);
    }
    if (r.Chance(0.35f)) s.Ellipse({0, -1.02f}, w + 0.2f, 0.1f);
}

void Campfire(Sketch& s) {
    auto& r = s.r;
    const bool blocks = r.Chance(0.5f);
    for (float side : {-1.0f, 1.0f}) {  // crossed logs
        // The same log drawn for both sides crosses its mirror image near the middle, rising
        // outwards.
        const Point2 a = Flip({-0.85f, -1.0f}, side), b = Flip({0.75f, -0.45f}, side);
        if (blocks) {
            // Half the log's thickness, taken straight up and down. The oval at its end has the
            // same half height, so it fits the log as a cut face.
            const Point2 n{0.0f, 0.12f};
            s.Poly({a - n, b - n, b + n, a + n, a - n}, false);
            s.Ellipse(b, 0.06f, 0.12f);
        } else {
            s.Line(a, b);
        }
    }
    const int v = r.I(0, 1);
    if (v == 0) {  // one flame with licking tips
        const int tips = r.I(2, 4);
        std::vector<Point2> pts{{-0.55f, -0.55f}};
        for (int i = 0; i < tips; ++i) {
            // The tips are spread evenly between -0.45 and 0.45. Each has a low point to its left,
            // so the smoothed line falls back between two tips.
            const float x = -0.45f + 0.9f * (i + 0.5f) / tips;
            pts.push_back({x - 0.1f, 0.1f});
            pts.push_back({x + r.N(0.05f), r.U(0.5f, 1.0f)});
        }
        pts.push_back({0.45f, 0.1f});
        pts.push_back({0.55f, -0.55f});
        s.Smooth(pts, false);
        if (r.Chance(0.6f)) s.Smooth({{-0.2f, -0.55f}, {-0.15f, -0.1f}, {0, 0.3f}, {0.15f, -0.1f}, {0.2f, -0.55f}},
                                      false);
    } else {  // separate tongues of flame
        for (int i = 0; i < r.I(2, 3); ++i) {
            const float x = -0.35f + 0.35f * i, h = r.U(0.5f, 0.9f);
            s.Smooth({{x - 0.15f, -0.55f}, {x - 0.18f, -0.1f}, {x, -0.55f + h + 0.4f}, {x + 0.18f, -0.1f},
                      {x + 0.15f, -0.55f}},
                     false);
        }
    }
    if (r.Chance(0.3f))
        for (int i = 0; i < 5; ++i) s.Circle({-0.9f + 0.45f * i, -1.05f}, 0.12f);
}

void Tornado(Sketch& s) {
    auto& r = s.r;
    const int v = r.I(0, 2);
    const int rings = r.I(4, 6);
    const float sway = r.U(-0.3f, 0.3f);
    if (v == 0) {  // stacked loops shrinking downwards
        for (int i = 0; i < rings; ++i) {
            // Runs from 0 at the top to 1 at the ground; rings is at least 4, so the division is
            // valid.
            const float t = float(i) / (rings - 1);
            // The sideways shift grows with t * t, so the upper part stays in place and the foot
            // swings out. The width falls from 1 to 0.18.
            s.Ellipse({sway * t * t, 0.8f - 1.7f * t}, 1.0f - 0.82f * t, 0.16f - 0.08f * t);
        }
    } else if (v == 1) {  // one coil
        Stroke st;
        for (int i = 0; i <= rings * 40; ++i) {
            // One angle runs through all turns with 40 samples for each, while the width shrinks
            // and the height falls, so the coil is drawn without lifting.
            const float t = float(i) / (rings * 40), a = 2 * PI * rings * t;
            const float w = 1.0f - 0.85f * t;
            st.push_back({sway * t * t + w * std::cos(a), 0.8f - 1.8f * t + 0.12f * std::sin(a)});
        }
        s.Add(std::move(st));
    } else {  // a funnel outline with streaks across
        s.Smooth({{-1, 0.9f}, {-0.4f, 0.1f}, {-0.15f + sway, -0.6f}, {sway, -1}}, false);
        s.Smooth({{1, 0.9f}, {0.4f, 0.1f}, {0.15f + sway, -0.6f}, {sway, -1}}, false);
        s.Ellipse({0, 0.9f}, 1, 0.12f);
        for (int i = 1; i < rings; ++i) {
            // The streak follows the funnel's narrowing and stops at 0.7 of the width on the
            // right, so it does not cross the whole funnel.
            const float t = float(i) / rings, w = 0.95f - 0.8f * t;
            s.Line({-w + sway * t * t, 0.9f - 1.8f * t}, {w * 0.7f + sway * t * t, 0.85f - 1.8f * t});
        }
    }
}

void Basketball(Sketch& s) {
    auto& r = s.r;
    s.Circle({0, 0}, 1);
    // A turn shared by all seams. GenerateDoodle rotates the drawing again, but this one makes the
    // seams lean more often.
    const float rot = r.N(0.2f);
    s.Line(Polar(0.98f, rot + PI / 2), Polar(0.98f, rot - PI / 2));
    if (r.Chance(0.85f)) s.Line(Polar(0.98f, rot), Polar(0.98f, rot + PI));
    const float bow = r.U(0.4f, 0.6f);
    for (float side : {-1.0f, 1.0f}) {
        // The seams curving in from the upper and lower rim on each side.
        const Point2 a = Polar(0.98f, rot + PI / 2 - side * 0.9f), b = Polar(0.98f, rot - PI / 2 + side * 0.9f);
        // The middle of the seam, nearer to the centre than its ends suggest. With rot = 0 and
        // side = 1 the ends are at 38 degrees above and below the right, with x = 0.77, and this
        // point is at x = 0.4 to 0.6, so the seam bows inwards.
        const Point2 m = Polar(bow, rot + (side < 0 ? PI : 0));
        s.Smooth({a, m, b}, false);
    }
}

void Dumbbell(Sketch& s) {
    auto& r = s.r;
    const float bar = r.U(0.05f, 0.09f), inner = r.U(0.35f, 0.55f);
    if (r.Chance(0.5f)) {
        s.Line({-inner, bar}, {inner, bar});
        s.Line({-inner, -bar}, {inner, -bar});
    } else {
        s.Line({-inner, 0}, {inner, 0});
    }
    const int plates = r.I(1, 2);
    const bool round = r.Chance(0.3f);
    for (float side : {-1.0f, 1.0f})
        for (int p = 0; p < plates; ++p) {
            // Plates are 0.2 wide and 0.22 apart, which leaves a slit of 0.02. The outer one is
            // reduced by a quarter.
            const float x0 = inner + p * 0.22f, h = r.U(0.45f, 0.65f) * (1 - 0.25f * p);
            if (round)
                s.Ellipse(Flip({x0 + 0.15f, 0}, side), 0.16f, h);
            else
                s.Rect(side * x0, -h, side * (x0 + 0.2f), h);
        }
    // The bar's ends start beyond the last plate, so the offset depends on how many there are.
    if (r.Chance(0.3f)) for (float side : {-1.0f, 1.0f}) s.Line(Flip({inner + plates * 0.22f, 0}, side),
                                                               Flip({inner + plates * 0.22f + 0.15f, 0}, side));
}

void Guitar(Sketch& s) {
    auto& r = s.r;
    // Each width is a share of the one before, so the waist is narrower than the upper bout and
    // that is narrower than the lower one.
    const float lower = r.U(0.45f, 0.55f), upper = lower * r.U(0.7f, 0.85f), waist = upper * r.U(0.65f, 0.8f);
    s.Smooth({{0, -1}, {lower, -0.8f}, {lower, -0.4f}, {waist, -0.1f}, {upper, 0.15f}, {upper * 0.7f, 0.4f},
              {0, 0.45f}, {-upper * 0.7f, 0.4f}, {-upper, 0.15f}, {-waist, -0.1f}, {-lower, -0.4f}, {-lower, -0.8f}},
             true);
    s.Circle({0, -0.15f}, r.U(0.12f, 0.18f));
    const float nw = r.U(0.06f, 0.1f);
    // The neck begins at 0.45, the top of the body, and the head sits on its end at 1.0.
    s.Poly({{-nw, 0.45f}, {-nw, 1.0f}, {nw, 1.0f}, {nw, 0.45f}}, false);
    s.Rect(-nw * 1.6f, 1.0f, nw * 1.6f, 1.25f);
    if (r.Chance(0.5f)) s.Line({-0.15f, -0.6f}, {0.15f, -0.6f});
    if (r.Chance(0.4f))
        for (int i = -1; i <= 1; i += 2) s.Line({i * nw * 0.4f, -0.6f}, {i * nw * 0.4f, 1.0f});
    // Two pegs on each side, starting at the edge of the head.
    if (r.Chance(0.4f))
        for (float side : {-1.0f, 1.0f})
            for (int k = 0; k < 2; ++k) s.Line(Flip({nw * 1.6f, 1.07f + k * 0.1f}, side), Flip({nw * 1.6f + 0.1f, 1.07f + k * 0.1f}, side));
}

void Television(Sketch& s) {
    auto& r = s.r;
    const float w = r.U(0.85f, 1.0f), h = r.U(0.6f, 0.75f);
    s.Rect(-w, -h, w, h);
    if (r.Chance(0.7f)) {
        const float m = r.U(0.1f, 0.18f);
        // The screen stops at 0.55w here, which leaves a strip for the knobs drawn at 0.78w
        // further down.
        if (r.Chance(0.5f)) s.Rect(-w + m, -h + m, w * 0.55f, h - m);  // room for knobs on the right
        else s.Rect(-w + m, -h + m, w - m, h - m);
    }
    // A set has an antenna, a stand or legs, and just one of them.
    const int v = r.I(0, 2);
    if (v == 0) {  // rabbit-ear antenna
        s.Line({0, h}, {-0.45f, h + 0.5f});
        s.Line({0, h}, {0.4f, h + 0.55f});
    } else if (v == 1) {  // a stand under a flat screen
        s.Line({0, -h}, {0, -h - 0.2f});
        s.Line({-0.35f, -h - 0.22f}, {0.35f, -h - 0.22f});
    } else {  // little legs
        s.Line({-w * 0.7f, -h}, {-w * 0.8f, -h - 0.2f});
        s.Line({w * 0.7f, -h}, {w * 0.8f, -h - 0.2f});
    }
    if (r.Chance(0.4f)) {
        s.Circle({w * 0.78f, h * 0.35f}, 0.08f);
        s.Circle({w * 0.78f, -h * 0.1f}, 0.08f);
    }
}

void TrafficLight(Sketch& s) {
    auto& r = s.r;
    const float w = r.U(0.32f, 0.42f), top = 1, bottom = r.U(-0.45f, -0.2f);
    if (r.Chance(0.6f))
        s.Rect(-w, bottom, w, top);
    else
        s.Smooth({{-w, top - 0.1f}, {0, top}, {w, top - 0.1f}, {w, bottom + 0.1f}, {0, bottom}, {-w, bottom + 0.1f}},
                 true);
    // The lamps share the height in thirds. With a radius of a seventh, enlarged by at most 1.1, a
    // lamp takes 0.314 of the height against 0.333 for its third, so lamps cannot touch. The other
    // limit keeps them inside the width.
    const float lr = std::min(w * 0.7f, (top - bottom) / 7);
    for (int i = 0; i < 3; ++i) {
        const float y = top - (top - bottom) * (i + 0.5f) / 3;
        s.Circle({0, y}, lr * r.U(0.9f, 1.1f));
        // A hood above the lamp: an arc somewhat larger than it that leaves out 18 degrees at both
        // ends.
        if (r.Chance(0.25f)) s.Arc({0, y}, lr * 1.3f, lr * 1.2f, PI * 0.1f, PI * 0.9f);
    }
    if (r.Chance(0.7f)) s.Line({0, bottom}, {0, -1.1f});
}

void Watermelon(Sketch& s) {
    auto& r = s.r;
    const int v = r.I(0, 2);
    if (v == 0) {  // a half-round slice, rind along the curve
        // The lower half of an oval, from left to right; the line after it closes the flat upper
        // side.
        Stroke st = s.ArcPoints({0, 0.3f}, 1, 0.9f, PI, 2 * PI);
        Sketch::AppendLine(st, st.back(), st.front());
        s.Add(std::move(st));
        // The flesh's edge has the same centre but smaller radii, and is cut slightly short so
        // that it ends below the flat side.
        s.Arc({0, 0.3f}, 0.82f, 0.72f, PI + 0.05f, 2 * PI - 0.05f);
        for (int i = 0; i < r.I(3, 7); ++i) s.Dot(Polar(r.U(0.2f, 0.55f), PI + r.U(0.3f, PI - 0.3f)) + Point2{0, 0.3f});
    } else if (v == 1) {  // a triangle wedge
        Stroke st;
        Sketch::AppendLine(st, {0, 1}, {-0.75f, -0.6f});
        // The rind is the lower part of a circle about a point inside the wedge. It starts near
        // (-0.53, -0.47), so the line before it leads from the wedge's corner to the curve.
        Stroke rind = s.ArcPoints({0, 0.2f}, 0.85f, 0.85f, PI + 0.9f, 2 * PI - 0.9f);
        Sketch::AppendLine(st, st.back(), rind.front());
        st.insert(st.end(), rind.begin() + 1, rind.end());
        Sketch::AppendLine(st, st.back(), {0, 1});
        s.Add(std::move(st));
        s.Arc({0, 0.2f}, 0.68f, 0.68f, PI + 0.95f, 2 * PI - 0.95f);
        for (int i = 0; i < r.I(3, 6); ++i) s.Dot({r.U(-0.25f, 0.25f), r.U(-0.3f, 0.5f)});
    } else {  // whole, with stripes
        const float h = r.U(0.6f, 0.75f);
        s.Ellipse({0, 0}, 1, h);
        for (int i = -2; i <= 2; ++i) {
            // The stripes stand 0.3 apart and close in to 0.6 of that at the ends. The outermost
            // end is at 0.36, and the oval is still 0.39 wide at that height, so it stays inside.
            const float x = i * 0.3f;
            s.Smooth({{x * 0.6f, h * 0.92f}, {x + 0.05f, 0.3f * h}, {x - 0.05f, -0.3f * h}, {x * 0.6f, -h * 0.92f}},
                     false);
        }
    }
}

void Strawberry(Sketch& s) {
    auto& r = s.r;
    const float w = r.U(0.65f, 0.8f), top = r.U(0.4f, 0.55f);
    s.Smooth({{0, top}, {w * 0.8f, top + 0.05f}, {w, top - 0.35f}, {w * 0.5f, -0.6f}, {0, -1}, {-w * 0.5f, -0.6f},
              {-w, top - 0.35f}, {-w * 0.8f, top + 0.05f}},
             true);
    const int leaves = r.I(3, 5);
    std::vector<Point2> crown{{-w * 0.7f, top + 0.05f}};
    // Each leaf goes down to a point and back up to the edge. 4 leaves make 9 points that run from
    // -0.7w to 0.7w.
    for (int i = 0; i < leaves; ++i) {
        const float x = -w * 0.7f + 1.4f * w * (i + 0.5f) / leaves;
        crown.push_back({x, top - r.U(0.15f, 0.3f)});
        crown.push_back({-w * 0.7f + 1.4f * w * (i + 1) / leaves, top + 0.05f});
    }
    s.Poly(crown, false);
    s.Line({0, top + 0.05f}, {r.N(0.05f), top + 0.35f});
    const bool dashes = r.Chance(0.4f);
    for (int i = 0; i < r.I(5, 9); ++i) {
        // Seeds stay below top - 0.4, while the longest leaf ends at top - 0.3, so leaves and
        // seeds keep apart.
        const Point2 p{r.U(-0.45f, 0.45f) * w, r.U(-0.6f, top - 0.4f)};
        if (dashes)
            s.Line(p, p + Point2{0.03f, 0.08f});
        else
            s.Dot(p);
    }
}

void Popsicle(Sketch& s) {
    auto& r = s.r;
    const float w = r.U(0.4f, 0.55f), bottom = r.U(-0.35f, -0.2f);
    // Left side, rounded top, right side and lower edge are one stroke, so each piece has to begin
    // where the last one ended.
    Stroke body;
    Sketch::AppendLine(body, {-w, bottom}, {-w, 0.6f});
    Stroke dome = s.ArcPoints({0, 0.6f}, w, 0.4f, PI, 0);
    body.insert(body.end(), dome.begin() + 1, dome.end());
    Sketch::AppendLine(body, body.back(), {w, bottom});
    if (r.Chance(0.3f)) {  // dripping lower edge
        std::vector<Point2> pts;
        // Goes from right to left, because the body has just come down on the right. The odd
        // points hang 0.12 lower and form two drips.
        for (int i = 0; i <= 4; ++i) pts.push_back({w - 2 * w * i / 4, bottom - ((i % 2) ? 0.12f : 0.0f)});
        // The points are fetched rather than drawn, so that they can continue the body's stroke.
        // The first repeats its last point and is skipped.
        Stroke drip = s.SmoothPoints(pts, false);
        body.insert(body.end(), drip.begin() + 1, drip.end());
    } else {
        Sketch::AppendLine(body, body.back(), {-w, bottom});
    }
    s.Add(std::move(body));
    const float sw = r.U(0.08f, 0.13f);
    if (r.Chance(0.6f)) {
        s.Poly({{-sw, bottom}, {-sw, -1}, {sw, -1}, {sw, bottom}}, false);
    } else {
        s.Line({0, bottom}, {0, -1});
    }
    if (r.Chance(0.4f)) s.Smooth({{-w * 0.5f, 0.6f}, {-w * 0.55f, 0.1f}, {-w * 0.5f, -0.1f}}, false);
    if (r.Chance(0.25f)) {  // a bite out of the corner
        s.Arc({w, 0.8f}, 0.2f, 0.2f, PI, 1.5f * PI);
    }
}

void Feather(Sketch& s) {
    auto& r = s.r;
    // Long, narrow and curved, with a bare quill below the vanes: a leaf is wider and straighter.
    const float bend = (r.Chance(0.5f) ? 1 : -1) * r.U(0.15f, 0.35f), w = r.U(0.15f, 0.23f);
    // A single curve for the quill, the vanes and the barbs, so all of them bend together. t = 0
    // is the lower end at -1 and t = 1 the tip at 1.1; the bend is greatest halfway.
    auto spine = [&](float t) { return Point2{bend * std::sin(PI * t), -1 + 2.1f * t}; };
    s.Smooth({spine(0), spine(0.35f), spine(0.7f), spine(1.0f)}, false);
    // Vanes on both sides, with the odd notch where the barbs part.
    for (float side : {-1.0f, 1.0f}) {
        std::vector<Point2> pts;
        const int n = 6;
        // -1 matches no index, so that side has no notch. The range leaves out both ends of the
        // vane, where it is narrow anyway.
        const int notch = r.Chance(0.6f) ? r.I(1, n - 2) : -1;
        for (int i = 0; i <= n; ++i) {
            // The vane starts at 0.32 of the length, which leaves the lower third of the quill
            // bare.
            const float t = 0.32f + 0.68f * i / n;
            // The width follows half a sine wave: about 0.09w at both ends and the full w near t =
            // 0.66. At the notch it drops to 0.3 of its value.
            const float width = w * std::sin(PI * std::min(1.0f, (t - 0.3f) / 0.72f)) * (i == notch ? 0.3f : 1.0f);
            pts.push_back(spine(t) + Point2{side * width, -0.08f});
        }
        s.Smooth(pts, false);
        if (r.Chance(0.5f))
            for (int i = 1; i < n; i += 2) {
                const float t = 0.32f + 0.68f * i / n;
                s.Line(spine(t), spine(t) + Point2{side * w * 0.8f, -0.1f});
            }
    }
}

void EiffelTower(Sketch& s) {
    auto& r = s.r;
    // base and curve shape the legs, and the arch and the platforms are worked out from the same
    // two values, so the parts fit for any draw.
    const float base = r.U(0.65f, 0.8f), curve = r.U(0.0f, 0.15f);
    for (float side : {-1.0f, 1.0f})
        s.Smooth({Flip({base, -1}, side), Flip({base * 0.45f + curve, -0.4f}, side), Flip({0.18f, 0.3f}, side),
                  Flip({0.05f, 1.0f}, side)},
                 false);
    s.Line({0, 1.0f}, {0, 1.2f});
    // The arch between the legs and the platforms.
    s.Arc({0, -1}, base * 0.55f, r.U(0.3f, 0.45f), 0, PI);
    const float levels[2] = {-0.45f, 0.25f};
    for (float y : levels) {
        // Estimates the legs' spread at the platform's height. With base = 0.7 and curve = 0.1 the
        // lower one has x = 0.53, where the legs are about 0.42 to 0.45 out, so it sticks out a
        // little.
        const float x = y < 0 ? base * 0.5f + curve + 0.08f : 0.25f;
        s.Line({-x - 0.08f, y}, {x + 0.08f, y});
    }
    if (r.Chance(0.4f)) {  // criss-cross lattice in the lower part
        s.Line({-base * 0.5f, -0.45f}, {base * 0.25f, -0.85f});
        s.Line({base * 0.5f, -0.45f}, {-base * 0.25f, -0.85f});
        s.Line({-0.22f, 0.25f}, {0.25f, -0.4f});
        s.Line({0.22f, 0.25f}, {-0.25f, -0.4f});
    }
}

void Jail(Sketch& s) {
    auto& r = s.r;
    const float w = r.U(0.8f, 1.0f), h = r.U(0.75f, 1.0f);
    const int v = r.I(0, 2);
    if (v == 2) {  // a barred window in a wall with a roof
        s.Rect(-w, -h, w, h * 0.6f);
        s.Poly({{-w - 0.1f, h * 0.6f}, {0, h}, {w + 0.1f, h * 0.6f}}, false);
        s.Rect(-w * 0.45f, -h * 0.2f, w * 0.45f, h * 0.35f);
        for (int i = 1; i <= 3; ++i) {
            // The bars divide the window into four: -0.225w, 0 and 0.225w.
            const float x = -w * 0.45f + 0.9f * w * i / 4;
            s.Line({x, -h * 0.2f}, {x, h * 0.35f});
        }
        // The small building has its own bars, so the full-size grid below is skipped.
        return;
    }
    s.Rect(-w, -h, w, h);
    const int bars = r.I(4, 7);
    for (int i = 1; i <= bars; ++i) {
        // Dividing by bars + 1 keeps the bars off the frame: 4 of them stand at -0.6w, -0.2w, 0.2w
        // and 0.6w.
        const float x = -w + 2 * w * i / (bars + 1);
        s.Line({x, -h}, {x, h});
    }
    if (v == 1) s.Line({-w, r.N(0.1f)}, {w, r.N(0.1f)});
}

}  // namespace

// The position in this list is the class index. GenerateDoodle looks the recipe up with at(),
// which throws for an index out of range, and ClassNames() copies the labels in the same order.
// SampleSeed mixes the index into the seed, so moving or removing an entry changes the drawings of
// those behind it; adding at the end does not.
const std::vector<std::pair<std::string, Recipe>>& Recipes() {
    // Built on the first call and kept until the program ends. Labels have to be spelled exactly
    // as callers ask for them: the bot's source compares whole strings and returns no strokes for
    // a word that is not here.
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
        {"octagon", Octagon},
        {"squiggle", Squiggle},
        {"snowflake", Snowflake},
        {"banana", Banana},
        {"pear", Pear},
        {"grapes", Grapes},
        {"cookie", Cookie},
        {"pizza", Pizza},
        {"cactus", Cactus},
        {"palm tree", PalmTree},
        {"grass", Grass},
        {"rain", Rain},
        {"hat", Hat},
        {"crown", Crown},
        {"socks", Socks},
        {"hammer", Hammer},
        {"axe", Axe},
        {"saw", Saw},
        {"scissors", Scissors},
        {"fork", Fork},
        {"paper clip", PaperClip},
        {"nail", Nail},
        {"pencil", Pencil},
        {"book", Book},
        {"bed", Bed},
        {"chair", Chair},
        {"windmill", Windmill},
        {"lighthouse", Lighthouse},
        {"castle", Castle},
        {"bridge", Bridge},
        {"car", Car},
        {"bicycle", Bicycle},
        {"airplane", Airplane},
        {"ant", Ant},
        {"bee", Bee},
        {"cat", Cat},
        {"dog", Dog},
        {"pineapple", Pineapple},
        {"bird", Bird},
        {"owl", Owl},
        {"lantern", Lantern},
        {"floor lamp", FloorLamp},
        {"power outlet", PowerOutlet},
        {"hot air balloon", HotAirBalloon},
        {"parachute", Parachute},
        {"snail", Snail},
        {"spider", Spider},
        {"butterfly", Butterfly},
        {"octopus", Octopus},
        {"whale", Whale},
        {"rabbit", Rabbit},
        {"pig", Pig},
        {"skull", Skull},
        {"tooth", Tooth},
        {"hand", Hand},
        {"moustache", Moustache},
        {"birthday cake", BirthdayCake},
        {"campfire", Campfire},
        {"tornado", Tornado},
        {"basketball", Basketball},
        {"dumbbell", Dumbbell},
        {"guitar", Guitar},
        {"television", Television},
        {"traffic light", TrafficLight},
        {"watermelon", Watermelon},
        {"strawberry", Strawberry},
        {"popsicle", Popsicle},
        {"feather", Feather},
        {"the eiffel tower", EiffelTower},
        {"jail", Jail},
    };
    // The reference stays valid because the list is static, so callers such as ClassNames() can
    // loop over it without a copy.
    return recipes;
}

}  // namespace DoodleGen
