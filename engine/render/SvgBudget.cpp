/*
 * Estimates what an SVG document could cost to draw, without drawing it. MeasureSvgMarkup parses
 * the bytes with libxml2 and gives the tree to a Walker, which first indexes ids, filters and
 * style sheet declarations, then visits the elements from the root, following references at each
 * place of use and adding to one SvgCost. The free functions before the Walker turn attribute text
 * into numbers, stretches, dash periods and path bounds. The cost is held in the root's user
 * units, so CheckSvgRender can test it against any picture size without another parse. Both entry
 * points return an empty string for no objection, else the reason as text.
 */
#include "engine/render/SvgBudget.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {

namespace {

// Stands both for "not dashed" in a dash period and for a size that overflowed. The limit checks
// are written so that an infinite cost fails them.
constexpr double INF = std::numeric_limits<double>::infinity();

// A sign or dot counts only with a digit or another dot after it, so the hyphen in ordinary text
// is passed over. The caller keeps i inside s.
bool IsNumberStart(std::string_view s, size_t i) {
    const char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) return true;
    if ((c == '-' || c == '+' || c == '.') && i + 1 < s.size())
        return std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '.';
    return false;
}

// The next number at or after `at` (skipping separators and any other text), advancing `at`
// past it; false at the end. "1.5.5" reads as 1.5 and .5, as path data means it.
bool NextNumber(std::string_view s, size_t& at, double& value) {
    while (at < s.size() && !IsNumberStart(s, at)) ++at;
    // From here at least one character is consumed, so callers that loop on this function make
    // progress on each number.
    if (at >= s.size()) return false;
    size_t end = at;
    if (s[end] == '-' || s[end] == '+') ++end;
    bool dot = false;
    while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) ||
                              (s[end] == '.' && !dot))) {
        // A second dot ends the number, which leaves it as the start of the next one.
        dot = dot || s[end] == '.';
        ++end;
    }
    // An exponent is taken only when a digit follows it. In "2em" the number is 2 and "em" stays
    // unread, while "2e3" is read whole.
    if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
        size_t e = end + 1;
        if (e < s.size() && (s[e] == '-' || s[e] == '+')) ++e;
        if (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) {
            while (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
            end = e;
        }
    }
    // strtod needs a terminated string, which a view does not promise, hence the copy of just this
    // number.
    value = std::strtod(std::string(s.substr(at, end - at)).c_str(), nullptr);
    // An overflowing number such as 1e999 becomes 1e300: still huge enough to fail a limit, but
    // finite, so comparisons and signs keep working.
    if (!std::isfinite(value)) value = value < 0 ? -1e300 : 1e300;
    at = end;
    return true;
}

// Units and separators fall away: "10px, 20%" gives 10 and 20. Callers that care about units
// search the text for them separately.
std::vector<double> Numbers(std::string_view s) {
    std::vector<double> out;
    size_t at = 0;
    double v;
    while (NextNumber(s, at, v)) out.push_back(v);
    return out;
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A transform's worst stretch (largest singular value) and how far it moves the origin.
struct Stretch {
    // The neutral values 1 and 0 describe a transform that changes nothing. The shift is in the
    // units outside the transform.
    double scale = 1;
    double shift = 0;
};

// Laid out as SVG's matrix(a b c d e f): x' = a*x + c*y + e and y' = b*x + d*y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // The matrix product this * m, so a point passes through m first and this second.
    // translate(10) followed by scale(2) gives a = 2 and e = 10, which takes x = 1 to 12.
    Affine Then(const Affine& m) const {  // this, then m applied after it in the list
        return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
    }
    Stretch Measure() const {
        // t is the sum of the squares of the two singular values and det is their product up to
        // sign, so the larger square solves z*z - t*z + det*det = 0. For scale(2 3), t = 13 and
        // det = 6, the inner root is 5, (13 + 5) / 2 = 9 and the stretch is 3.
        const double t = a * a + b * b + c * c + d * d, det = a * d - b * c;
        // The clamps at zero keep rounding from putting a tiny negative number under a square
        // root.
        const double s = std::sqrt(std::max(0.0, (t + std::sqrt(std::max(0.0, t * t - 4 * det * det))) / 2));
        const double shift = std::hypot(e, f);
        // Entries near 1e300 overflow once squared; reporting them as INF lets the extent check
        // turn the art down.
        return {std::isfinite(s) ? s : INF, std::isfinite(shift) ? shift : INF};
    }
};

// Gives degrees. A bare number and "deg" both fall through to the value itself.
double Angle(std::string_view arg, double value, bool css) {
    const std::string unit = Lower(std::string(arg));
    // Must be tested before "rad", which is also found inside "grad". 100grad is 90 degrees.
    if (unit.find("grad") != std::string::npos) return value * 0.9;
    if (unit.find("rad") != std::string::npos) return value * 180 / std::numbers::pi;
    if (unit.find("turn") != std::string::npos) return value * 360;
    (void)css;
    return value;
}

// Both the attribute syntax ("skewX(90) scale(2 3)") and the property syntax
// ("skewX(90deg) translate(3px, 4px)"); an unknown function stretches nothing.
Stretch MeasureTransform(std::string_view text) {
    Affine m;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('(', at);
        // Text with no complete pair of parentheses left ends the list; the functions read before
        // it still count.
        if (open == std::string_view::npos) break;
        const size_t close = text.find(')', open);
        if (close == std::string_view::npos) break;
        std::string name = Lower(Trim(text.substr(at, open - at)));
        // The name is cut from just after the previous ')', so a separating comma comes with it:
        // "scale(2), rotate(9)" yields ", rotate" for the second function.
        while (!name.empty() && (name.front() == ',' || std::isspace(static_cast<unsigned char>(name.front()))))
            name.erase(name.begin());
        const std::string_view args = text.substr(open + 1, close - open - 1);
        const std::vector<double> n = Numbers(args);
        // Arguments left out take the fallback given at the call, which is how the optional ones
        // get their defaults.
        auto arg = [&](size_t i, double fallback) { return i < n.size() ? n[i] : fallback; };
        constexpr double DEG = std::numbers::pi / 180;
        Affine t;
        if (name == "matrix" && n.size() >= 6) {
            t = {n[0], n[1], n[2], n[3], n[4], n[5]};
        } else if (name == "translate") {
            t.e = arg(0, 0), t.f = arg(1, 0);
        } else if (name == "translatex") {
            t.e = arg(0, 0);
        } else if (name == "translatey") {
            t.f = arg(0, 0);
        } else if (name == "scale") {
            // With one argument both axes get it: t.a is set first and then serves as the fallback
            // for t.d.
            t.a = arg(0, 1), t.d = arg(1, t.a);
        } else if (name == "scalex") {
            t.a = arg(0, 1);
        } else if (name == "scaley") {
            t.d = arg(0, 1);
        } else if (name == "rotate") {
            const double r = Angle(args, arg(0, 0), false) * DEG;
            const double cx = arg(1, 0), cy = arg(2, 0);
            t = {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            // Moves the centre to the origin, turns, and moves back. The stretch stays 1 but the
            // origin travels: rotate(180 10 0) carries it to (20, 0), a shift of 20.
            t = Affine{1, 0, 0, 1, cx, cy}.Then(t).Then({1, 0, 0, 1, -cx, -cy});
        } else if (name == "skewx" || name == "skew") {
            // A skew stretches without any large number in the text, because the tangent explodes
            // near 90 degrees. At 45 degrees c is 1 and the measured stretch is about 1.618.
            t.c = std::tan(Angle(args, arg(0, 0), true) * DEG);
            if (name == "skew") t.b = std::tan(arg(1, 0) * DEG);
        } else if (name == "skewy") {
            t.b = std::tan(Angle(args, arg(0, 0), true) * DEG);
        }
        m = m.Then(t);
        at = close + 1;
    }
    return m.Measure();
}

// A dash array's period; infinite for none, a zero sum or a negative entry (not dashed).
double DashPeriod(std::string_view text, double percentOf) {
    const std::string t = Lower(Trim(text));
    if (t.empty() || t == "none" || t == "inherit") return INF;
    const std::vector<double> n = Numbers(t);
    double sum = 0;
    for (double v : n) {
        if (v < 0) return INF;
        sum += v;
    }
    // A list of odd length is run through twice before dashes and gaps line up again, so "5 3 2"
    // has a period of 20.
    if (n.size() % 2 == 1) sum *= 2;
    // A percentage of the viewport is taken at its smallest reading.
    if (t.find('%') != std::string::npos) sum *= percentOf / 100;
    // The walker divides outline length by this period, so a zero must not get out.
    return sum > 0 ? sum : INF;
}

// A length attribute in user units; percentages of `percentOf`, absolute units converted.
double Length(const std::string& text, double percentOf) {
    // Only the first number counts; text without one measures 0, which callers treat as not given.
    const std::vector<double> n = Numbers(text);
    if (n.empty()) return 0;
    const std::string t = Lower(text);
    // Units are found by searching the text, and a bare number or "px" keeps the factor 1. "1in"
    // gives 96, and "2em" gives 32 whatever the font size in force.
    double k = 1;
    if (t.find('%') != std::string::npos) k = percentOf / 100;
    else if (t.find("in") != std::string::npos) k = 96;
    else if (t.find("cm") != std::string::npos) k = 96 / 2.54;
    else if (t.find("mm") != std::string::npos) k = 96 / 25.4;
    else if (t.find("pt") != std::string::npos) k = 96.0 / 72;
    else if (t.find("pc") != std::string::npos) k = 16;
    else if (t.find("em") != std::string::npos || t.find("ex") != std::string::npos) k = 16;
    return n[0] * k;
}

// The ids named by url(#id) in a property value.
std::string Figure(double v) {
    char text[32];
    // Three significant digits keep messages short: 12345678 prints as 1.23e+07, and an infinite
    // value as inf.
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// One value may hold several url() terms, as a filter list does, and each gives its id in order.
std::vector<std::string> UrlIds(std::string_view value) {
    std::vector<std::string> ids;
    size_t at = 0;
    while ((at = value.find("url(", at)) != std::string_view::npos) {
        const size_t close = value.find(')', at);
        if (close == std::string_view::npos) break;
        std::string inside = Trim(value.substr(at + 4, close - at - 4));
        // Drops the opening quote and the last character. A lone quote has no closing partner, so
        // its length is checked before subtracting 2.
        if (!inside.empty() && (inside.front() == '"' || inside.front() == '\''))
            inside = inside.substr(1, inside.size() >= 2 ? inside.size() - 2 : 0);
        const size_t hash = inside.find('#');
        // Only what follows '#' is kept, and the callers look it up in this document alone. A
        // url() without '#' adds nothing.
        if (hash != std::string::npos) ids.push_back(inside.substr(hash + 1));
        at = close + 1;
    }
    return ids;
}

// Declarations "name: value" of a style attribute or a style sheet's rule bodies.
template <typename F>
void ForEachDeclaration(std::string_view css, F&& f) {
    size_t at = 0;
    while (at < css.size()) {
        // Braces end a piece just as semicolons do, so no selector parsing is needed. In
        // "a{fill:red;stroke:blue}" the piece "a" has no colon and is dropped, then fill and
        // stroke are reported. Names are lowered for comparing; values keep their case because ids
        // depend on it.
        size_t end = css.find_first_of(";{}", at);
        if (end == std::string_view::npos) end = css.size();
        const std::string_view decl = css.substr(at, end - at);
        const size_t colon = decl.find(':');
        if (colon != std::string_view::npos)
            f(Lower(Trim(decl.substr(0, colon))), Trim(decl.substr(colon + 1)));
        at = end + 1;
    }
}

// The points a path's data visits (control points included), the length of the polygon
// through them (never shorter than the curves) and the farthest of them from the origin.
struct PathShape {
    double reach = 0, length = 0;
    int64_t points = 0;
};

PathShape MeasurePath(std::string_view d) {
    PathShape shape;
    // The current point, and the start of the current subpath to which 'z' returns.
    double x = 0, y = 0, startX = 0, startY = 0;
    char command = 0;
    size_t at = 0;
    // Adds the straight step from the current point, then makes the new point current. Control
    // points go through here as well, which is what makes the length that of the control polygon.
    auto visit = [&](double nx, double ny) {
        shape.length += std::hypot(nx - x, ny - y);
        x = nx, y = ny;
        shape.reach = std::max(shape.reach, std::hypot(x, y));
        ++shape.points;
    };
    auto number = [&](double& v) { return NextNumber(d, at, v); };
    // Arc flags are a single 0 or 1 and may touch the next number, so NextNumber would read too
    // much. In "a5 5 0 0110 10" the flags are 0 and 1 and the end point is 10 10.
    auto flag = [&](double& v) {
        while (at < d.size() && (std::isspace(static_cast<unsigned char>(d[at])) || d[at] == ','))
            ++at;
        if (at < d.size() && (d[at] == '0' || d[at] == '1')) {
            v = d[at++] - '0';
            return true;
        }
        return false;
    };
    while (at < d.size()) {
        const char c = d[at];
        // 'e' is left out because it belongs to exponents and names no path command.
        if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') {
            command = c;
            ++at;
            // Closing draws an edge back to the subpath's start, so its length counts, and a
            // relative command that follows is based there.
            if (command == 'z' || command == 'Z') visit(startX, startY);
            continue;
        }
        if (!IsNumberStart(d, at)) {
            ++at;
            continue;
        }
        const bool rel = std::islower(static_cast<unsigned char>(command));
        // Taken once, before visit() moves x and y. All the pairs of a relative curve are measured
        // from the segment's start, not from the pair before them.
        const double bx = rel ? x : 0, by = rel ? y : 0;
        double v[6] = {};
        bool ok = true;
        switch (std::toupper(static_cast<unsigned char>(command))) {
        case 'M':
        case 'L':
        case 'T':
            ok = number(v[0]) && number(v[1]);
            if (ok) visit(bx + v[0], by + v[1]);
            if (ok && (command == 'M' || command == 'm')) {
                startX = x, startY = y;
                // More pairs after a moveto are lines, so the command changes after the first. In
                // "M0 0 10 0" the second pair is a line, and the subpath's start stays at 0 0.
                command = command == 'M' ? 'L' : 'l';
            }
            break;
        case 'H':
            ok = number(v[0]);
            if (ok) visit(bx + v[0], y);
            break;
        case 'V':
            ok = number(v[0]);
            if (ok) visit(x, by + v[0]);
            break;
        case 'C':
            ok = number(v[0]) && number(v[1]) && number(v[2]) && number(v[3]) && number(v[4]) &&
                 number(v[5]);
            if (ok) visit(bx + v[0], by + v[1]), visit(bx + v[2], by + v[3]), visit(bx + v[4], by + v[5]);
            break;
        case 'S':
        case 'Q':
            ok = number(v[0]) && number(v[1]) && number(v[2]) && number(v[3]);
            if (ok) visit(bx + v[0], by + v[1]), visit(bx + v[2], by + v[3]);
            break;
        case 'A': {
            double f1, f2;
            ok = number(v[0]) && number(v[1]) && number(v[2]) && flag(f1) && flag(f2) &&
                 number(v[3]) && number(v[4]);
            if (ok) {
                // An arc bulges at most its larger radius beyond its chord.
                const double r = std::max(std::fabs(v[0]), std::fabs(v[1]));
                shape.length += std::numbers::pi * r;
                shape.reach = std::max(shape.reach, std::hypot(x, y) + 2 * r);
                visit(bx + v[3], by + v[4]);
            }
            break;
        }
        default:
            // Reading the number also moves `at` forward, without which the loop would stand still
            // here.
            ok = number(v[0]);  // numbers without a command are an error librsvg reports
            break;
        }
        // A segment cut short adds nothing and ends the measuring; the segments before it stay
        // counted.
        if (!ok) break;
    }
    return shape;
}

// Measured in the element's own units, before any transform; Visit scales the result into root
// units.
struct ElementShape {
    double reach = 0;   // farthest point from the element's origin
    double length = 0;  // outline length bound
    // Also the number of places a mid marker is drawn. Zero, as for text, means the element takes
    // no markers.
    int64_t vertices = 0;
};

// Good for a single Run. A reason in refusal_ doubles as the stop signal: the recursive methods
// test it and unwind without further work.
class Walker {
public:
    // The document is borrowed: it has to outlive the walker, and the caller frees it.
    explicit Walker(xmlDoc* doc) : doc_(doc) {}

    std::string Run(SvgCost& cost) {
        xmlNode* root = xmlDocGetRootElement(doc_);
        if (!root) return {};
        // Has to finish before the visit, since a reference may name an element further on and a
        // style sheet may affect elements that come before it.
        Index(root);
        if (!refusal_.empty()) return refusal_;
        // The root viewport: percentages and the extent of the viewBox origin are read in it.
        const std::vector<double> vb = Numbers(Attr(root, "viewBox"));
        double originShift = 0;
        // The larger side serves for percentages of lengths and the smaller for dash periods, so
        // both lean towards a higher cost. With a viewBox of 0 0 200 50, a width of 50% is 100
        // while a dash of 10% is 5.
        if (vb.size() == 4 && vb[2] > 0 && vb[3] > 0) {
            viewSize_ = std::max(vb[2], vb[3]);
            minViewSide_ = std::min(vb[2], vb[3]);
            originShift = std::hypot(vb[0], vb[1]);
        } else {
            // Without a usable viewBox the stated size takes its place; if that is missing too,
            // the default of 100 stays.
            const double w = Length(Attr(root, "width"), 100), h = Length(Attr(root, "height"), 100);
            if (w > 0 && h > 0) viewSize_ = std::max(w, h), minViewSide_ = std::min(w, h);
        }
        Frame frame;
        frame.shift = originShift;
        Visit(root, frame);
        cost = cost_;
        return refusal_;
    }

private:
    // What an element passes down. It travels by value, so changes made for one element reach its
    // children and references but not its siblings.
    struct Frame {
        double scale = 1;       // root user units per local unit, at most
        double shift = 0;       // how far the local origin can sit from the root's
        double dashPeriod = INF;
        double strokeWidth = 1;
        int depth = 0;
    };
    // Work per pixel in two parts: weight holds at any render size, while scaledWeight grows with
    // the number of pixels per unit.
    struct FilterCost {
        double weight = 0, scaledWeight = 0;
    };

    static std::string Name(const xmlNode* node) {
        return node && node->name ? reinterpret_cast<const char*>(node->name) : "";
    }

    static std::string Attr(xmlNode* node, const char* name) {
        // libxml2 allocates the returned string, so it is copied and released here. Missing and
        // empty attributes both come back empty. xmlGetProp ignores namespaces, so asking for
        // "href" also finds xlink:href.
        xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
        if (!v) return {};
        std::string s = reinterpret_cast<const char*>(v);
        xmlFree(v);
        return s;
    }

    // A property from the style attribute, else the presentation attribute.
    static std::string Property(xmlNode* node, const std::string& name) {
        // Each match overwrites the one before, so the last declaration wins as in CSS. The name
        // asked for must be lower case, because the keys arrive lowered.
        std::string fromStyle;
        ForEachDeclaration(Attr(node, "style"), [&](const std::string& key, const std::string& value) {
            if (key == name) fromStyle = value;
        });
        return !fromStyle.empty() ? fromStyle : Attr(node, name.c_str());
    }

    void Index(xmlNode* node) {
        for (xmlNode* n = node; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            const std::string id = Attr(n, "id");
            // emplace keeps the first element that carries an id; later duplicates are not
            // reachable through Find.
            if (!id.empty()) ids_.emplace(id, n);
            const std::string name = Name(n);
            if (name == "style") ReadStyleSheet(n);
            if (name == "filter" && !id.empty()) filters_[id] = MeasureFilter(n);
            Index(n->children);
        }
    }

    // A style sheet can reach any element, so what it sets is taken as set everywhere.
    void ReadStyleSheet(xmlNode* node) {
        xmlChar* text = xmlNodeGetContent(node);
        if (!text) return;
        const std::string css = reinterpret_cast<const char*>(text);
        xmlFree(text);
        ForEachDeclaration(css, [&](const std::string& key, const std::string& value) {
            if (key == "transform") {
                const Stretch s = MeasureTransform(value);
                // The largest scale and the largest shift are kept separately, and may come from
                // different rules. They are not multiplied together, since one transform value is
                // in effect on an element.
                sheetStretch_.scale = std::max(sheetStretch_.scale, s.scale);
                sheetStretch_.shift = std::max(sheetStretch_.shift, s.shift);
            } else if (key == "stroke-dasharray") {
                // The view size is not known yet while indexing, so percentages are taken of 1:
                // "10%" becomes a period of 0.1, which errs towards more dashes.
                sheetDashPeriod_ = std::min(sheetDashPeriod_, DashPeriod(value, 1));
            } else if (key == "stroke-width") {
                sheetStrokeWidth_ = std::max(sheetStrokeWidth_, std::fabs(Length(value, 100)));
            }
            // References are gathered from all properties here, filters included; Visit tells
            // filters apart from drawable targets.
            for (std::string& id : UrlIds(value)) sheetRefs_.push_back(std::move(id));
        });
    }

    FilterCost MeasureFilter(xmlNode* filter) {
        FilterCost cost;
        for (xmlNode* p = filter->children; p; p = p->next) {
            if (p->type != XML_ELEMENT_NODE) continue;
            const std::string name = Name(p);
            if (name == "feTurbulence") {
                const std::vector<double> n = Numbers(Attr(p, "numOctaves"));
                // Each octave is another round of noise per pixel, and at least one is charged.
                cost.weight += std::max(1.0, n.empty() ? 1.0 : n[0]);
            } else if (name == "feMorphology") {
                const std::vector<double> r = Numbers(Attr(p, "radius"));
                const double rx = r.empty() ? 0 : std::fabs(r[0]);
                // One radius stands for both axes. "3 2" adds 2 * (3 + 2) = 10 to the scaled part,
                // because the window widens in pixels as the render grows.
                const double ry = r.size() > 1 ? std::fabs(r[1]) : rx;
                cost.weight += 1;
                cost.scaledWeight += 2 * (rx + ry);
            } else if (name == "feConvolveMatrix") {
                const std::vector<double> o = Numbers(Attr(p, "order"));
                // A missing order means a 3 by 3 kernel, 9 products per pixel; "5 3" makes 15.
                const double ox = o.empty() ? 3 : std::fabs(o[0]), oy = o.size() > 1 ? std::fabs(o[1]) : ox;
                cost.weight += std::max(1.0, ox * oy);
            } else if (name == "feGaussianBlur" || name == "feDropShadow") {
                cost.weight += 3;
            } else if (name == "feDiffuseLighting" || name == "feSpecularLighting") {
                cost.weight += 9;
            } else {
                cost.weight += 1;
            }
        }
        return cost;
    }

    // Elements not named here, such as groups, measure as nothing; their children are measured on
    // their own visits.
    ElementShape MeasureShape(xmlNode* node, const std::string& name) {
        ElementShape s;
        // Signs are dropped so that a negative position adds distance instead of cancelling the
        // width or height added to it.
        auto len = [&](const char* attr) { return std::fabs(Length(Attr(node, attr), viewSize_)); };
        if (name == "path") {
            const PathShape p = MeasurePath(Attr(node, "d"));
            s = {p.reach, p.length, p.points};
        } else if (name == "polyline" || name == "polygon") {
            const std::vector<double> n = Numbers(Attr(node, "points"));
            // Starting from the first point makes the first step zero long. An odd number at the
            // end is ignored.
            double px = n.size() >= 2 ? n[0] : 0, py = n.size() >= 2 ? n[1] : 0;
            for (size_t i = 0; i + 1 < n.size(); i += 2) {
                s.length += std::hypot(n[i] - px, n[i + 1] - py);
                px = n[i], py = n[i + 1];
                s.reach = std::max(s.reach, std::hypot(px, py));
                ++s.vertices;
            }
            // The closing edge is counted for an open polyline too, which can only raise the
            // bound.
            if (n.size() >= 2) s.length += std::hypot(n[0] - px, n[1] - py);
        } else if (name == "rect" || name == "image" || name == "foreignObject") {
            const double x = len("x"), y = len("y"), w = len("width"), h = len("height");
            // The distance to the far corner, and the perimeter: a 3 by 4 rectangle at the origin
            // reaches 5 and is 14 long.
            s = {std::hypot(x + w, y + h), 2 * (w + h), 4};
        } else if (name == "circle" || name == "ellipse") {
            // Absent radii measure 0, so the maximum serves circles and ellipses alike, and a
            // circle of the larger radius bounds an ellipse's outline.
            const double r = std::max({len("r"), len("rx"), len("ry")});
            s = {std::hypot(len("cx"), len("cy")) + r, 2 * std::numbers::pi * r, 4};
        } else if (name == "line") {
            // The signs matter here, unlike in len(): a line from -5 to 5 is 10 long, and absolute
            // values would make it 0.
            const double x1 = Length(Attr(node, "x1"), viewSize_), y1 = Length(Attr(node, "y1"), viewSize_);
            const double x2 = Length(Attr(node, "x2"), viewSize_), y2 = Length(Attr(node, "y2"), viewSize_);
            s = {std::max(std::hypot(x1, y1), std::hypot(x2, y2)), std::hypot(x2 - x1, y2 - y1), 2};
        } else if (name == "text" || name == "tspan" || name == "textPath") {
            // Counts bytes of UTF-8, nested text included, so the count is not below the number of
            // characters. Three letters at size 10 with no offsets reach 40 and have 240 of
            // outline.
            xmlChar* content = xmlNodeGetContent(node);
            const double chars = content ? static_cast<double>(xmlStrlen(content)) : 0;
            if (content) xmlFree(content);
            double size = std::fabs(Length(Property(node, "font-size"), viewSize_));
            if (!(size > 0)) size = 16;
            double at = 0;
            for (const char* attr : {"x", "y", "dx", "dy"})
                for (double v : Numbers(Attr(node, attr))) at = std::max(at, std::fabs(v));
            // Glyph outlines are taken as a few em each.
            s = {at + size * (chars + 1), size * chars * 8, 0};
        }
        return s;
    }

    bool Refuse(std::string why) {
        // The first reason is the one reported. The false result lets a caller refuse and return
        // in one statement.
        if (refusal_.empty()) refusal_ = std::move(why);
        return false;
    }

    // Draws `target` where it is referenced; a reference back into itself is refused, as
    // librsvg refuses it, before it can multiply.
    bool Expand(xmlNode* target, const Frame& frame, int64_t times = 1) {
        if (std::find(expanding_.begin(), expanding_.end(), target) != expanding_.end())
            return Refuse("it refers to '#" + Attr(target, "id") + "' from inside itself");
        // Holds the targets being drawn right now, not all those seen: using a shape twice side by
        // side is fine, and only a target still on this stack counts as a loop.
        expanding_.push_back(target);
        // Repeats are visited one by one so that each adds to the element and dash counts. A very
        // large count stops as soon as a limit is crossed.
        for (int64_t i = 0; i < times && refusal_.empty(); ++i) Visit(target, frame);
        expanding_.pop_back();
        return refusal_.empty();
    }

    xmlNode* Find(const std::string& id) {
        auto it = ids_.find(id);
        return it == ids_.end() ? nullptr : it->second;
    }

    // A viewBox maps its box onto its viewport; the stretch is the larger of the two ratios.
    void ApplyViewBox(xmlNode* node, Frame& frame, double viewportWidth, double viewportHeight) {
        const std::vector<double> vb = Numbers(Attr(node, "viewBox"));
        if (vb.size() != 4 || !(vb[2] > 0) || !(vb[3] > 0)) return;
        // For a 10 by 20 box in a 100 by 100 viewport the ratios are 10 and 5, so 10 is used; that
        // also covers art that fills its viewport and is cropped.
        const double k = std::max(viewportWidth / vb[2], viewportHeight / vb[3]);
        // The scale goes first because the box's origin is given in the inner units. An origin of
        // 5 0 at ratio 10 moves things by 50.
        frame.scale *= k;
        frame.shift += frame.scale * std::hypot(vb[0], vb[1]);
    }

    void Visit(xmlNode* node, Frame frame) {
        if (!refusal_.empty()) return;
        // Elements reached through references count again at each use, so a few nested uses that
        // multiply into a huge picture are stopped here.
        if (++cost_.elements > MAX_SVG_ELEMENTS) {
            Refuse("it draws more than " + std::to_string(MAX_SVG_ELEMENTS) +
                   " elements once its references are expanded");
            return;
        }
        // Depth grows through references as well as through nesting in the document, so this also
        // bounds the recursion of Visit.
        if (++frame.depth > MAX_SVG_DEPTH) {
            Refuse("it nests elements more than " + std::to_string(MAX_SVG_DEPTH) + " deep");
            return;
        }
        cost_.depth = std::max(cost_.depth, frame.depth);
        const std::string name = Name(node);

        for (const std::string& transform : {Attr(node, "transform"), Property(node, "transform")}) {
            const Stretch s = MeasureTransform(transform);
            // The shift is in the units outside this transform, so it is multiplied by the scale
            // before that scale is updated.
            frame.shift += frame.scale * s.shift;
            frame.scale *= s.scale;
        }
        if (sheetStretch_.scale != 1 || sheetStretch_.shift != 0) {
            frame.shift += frame.scale * sheetStretch_.shift;
            frame.scale *= sheetStretch_.scale;
        }
        // On these elements x and y act as a translation of the content, so they move the origin
        // for what is drawn inside.
        if (name == "use" || name == "svg" || name == "symbol" || name == "image") {
            const double x = Length(Attr(node, "x"), viewSize_), y = Length(Attr(node, "y"), viewSize_);
            frame.shift += frame.scale * std::hypot(x, y);
        }
        // The outermost svg is left out: its user units are the ones everything is measured in,
        // and CheckSvgRender's scale takes them to pixels.
        if ((name == "svg" && node->parent && node->parent->type == XML_ELEMENT_NODE) ||
            name == "symbol") {
            double w = Length(Attr(node, "width"), viewSize_), h = Length(Attr(node, "height"), viewSize_);
            ApplyViewBox(node, frame, w > 0 ? w : viewSize_, h > 0 ? h : viewSize_);
        }
        const std::string width = Property(node, "stroke-width");
        // A width of the element's own replaces the inherited one, even by a smaller value; the
        // style sheet's widest then acts as a floor.
        if (!width.empty()) frame.strokeWidth = std::fabs(Length(width, viewSize_));
        frame.strokeWidth = std::max(frame.strokeWidth, sheetStrokeWidth_);
        const std::string dash = Property(node, "stroke-dasharray");
        if (!dash.empty()) frame.dashPeriod = DashPeriod(dash, minViewSide_);
        // The style sheet's shortest period may apply to any element, so it wins over a longer one
        // stated here.
        frame.dashPeriod = std::min(frame.dashPeriod, sheetDashPeriod_);

        const ElementShape shape = MeasureShape(node, name);
        const double reach = frame.shift + frame.scale * (shape.reach + frame.strokeWidth);
        // An infinite scale times a zero size is not a number, and std::max would then keep the
        // old extent. Turning it into INF makes the render check fail instead.
        cost_.extent = std::max(cost_.extent, std::isfinite(reach) ? reach : INF);
        if (shape.length > 0 && std::isfinite(frame.dashPeriod)) {
            // Length and period are both in local units, so the scale cancels: 1000 units at a
            // period of 2 add 500 dashes. The outline is counted whether or not a stroke is set.
            cost_.dashes += shape.length / frame.dashPeriod;
            // Negated so that a sum that is not a number is refused as well.
            if (!(cost_.dashes <= MAX_SVG_DASHES))
                return void(Refuse("its dashed strokes make more than " +
                                   std::to_string(static_cast<int64_t>(MAX_SVG_DASHES)) + " dashes"));
        }

        // What the element draws by reference, where it draws it.
        std::vector<std::string> refs;
        for (const char* prop : {"fill", "stroke", "clip-path", "mask"})
            for (std::string& id : UrlIds(Property(node, prop))) refs.push_back(std::move(id));
        // A style sheet's references are charged to elements with a measured shape and to groups
        // and uses, since any of them might match a rule.
        if (shape.reach > 0 || name == "use" || name == "g")
            refs.insert(refs.end(), sheetRefs_.begin(), sheetRefs_.end());
        for (const std::string& id : refs) {
            xmlNode* target = Find(id);
            if (!target) continue;
            // Style sheet references can name filters; those are charged per pixel instead of
            // being visited as drawn content.
            if (filters_.count(id)) {
                AddFilter(filters_[id], frame);
                continue;
            }
            Frame inner = frame;
            if (Name(target) == "pattern") {
                const Stretch s = MeasureTransform(Attr(target, "patternTransform"));
                inner.shift += inner.scale * s.shift;
                inner.scale *= s.scale;
                const double w = std::fabs(Length(Attr(target, "width"), viewSize_));
                const double h = std::fabs(Length(Attr(target, "height"), viewSize_));
                // The tile's own width and height are the viewport for its viewBox, so a small box
                // in a large tile enlarges the content.
                ApplyViewBox(target, inner, w, h);
            }
            if (!Expand(target, inner)) return;
        }
        for (const std::string& id : UrlIds(Property(node, "filter"))) {
            auto it = filters_.find(id);
            // Ids that name no filter of this document cost nothing.
            if (it != filters_.end()) AddFilter(it->second, frame);
        }
        for (const char* prop : {"marker-start", "marker-mid", "marker-end", "marker"}) {
            for (const std::string& id : UrlIds(Property(node, prop))) {
                xmlNode* target = Find(id);
                if (!target || shape.vertices == 0) continue;
                // Markers are scaled by the stroke width and drawn at every vertex.
                Frame inner = frame;
                // The floor keeps the scale above zero when the stroke width is 0.
                inner.scale *= std::max(frame.strokeWidth, 1e-9);
                // When no size is given, 3 is used, the default of SVG for markerWidth and
                // markerHeight.
                const double mw = Length(Attr(target, "markerWidth"), viewSize_);
                const double mh = Length(Attr(target, "markerHeight"), viewSize_);
                ApplyViewBox(target, inner, mw > 0 ? mw : 3, mh > 0 ? mh : 3);
                const std::string p = prop;
                // The shorthand is charged at each vertex, like marker-mid. A marker with 10
                // children on a line of 500 points makes 500 * 11 = 5500 element visits.
                if (!Expand(target, inner, (p == "marker-mid" || p == "marker") ? shape.vertices : 1))
                    return;
            }
        }

        if (name == "use" || name == "feImage" || name == "pattern" || name == "linearGradient" ||
            name == "radialGradient" || name == "textPath") {
            std::string href = Attr(node, "href");
            // Only references within the document are followed; an id that is not found is passed
            // over.
            if (!href.empty() && href.front() == '#') {
                if (xmlNode* target = Find(href.substr(1))) {
                    Frame inner = frame;
                    if (name == "use" && Name(target) == "symbol") {
                        const double w = Length(Attr(node, "width"), viewSize_);
                        const double h = Length(Attr(node, "height"), viewSize_);
                        ApplyViewBox(target, inner, w > 0 ? w : viewSize_, h > 0 ? h : viewSize_);
                    }
                    if (!Expand(target, inner)) return;
                }
            }
        }
        // Definitions are children too, so their content is counted once where it stands and again
        // at each use.
        for (xmlNode* child = node->children; child && refusal_.empty(); child = child->next)
            if (child->type == XML_ELEMENT_NODE) Visit(child, frame);
    }

    void AddFilter(const FilterCost& filter, const Frame& frame) {
        // Charged again for each element that uses the filter. A morphology radius of 5 has a
        // scaled weight of 20; under a frame scale of 2 it adds 40, and a render at scale 3 makes
        // that 120.
        cost_.filterWeight += filter.weight;
        cost_.filterScaledWeight += filter.scaledWeight * frame.scale;
    }

    xmlDoc* doc_;
    // The node pointers belong to the document and stay valid while it does.
    std::unordered_map<std::string, xmlNode*> ids_;
    std::unordered_map<std::string, FilterCost> filters_;
    std::vector<xmlNode*> expanding_;
    // Starts neutral and is only raised, so a style sheet that shrinks things does not lower the
    // estimate.
    Stretch sheetStretch_;
    double sheetDashPeriod_ = INF;
    double sheetStrokeWidth_ = 0;
    std::vector<std::string> sheetRefs_;
    double viewSize_ = 100, minViewSide_ = 100;
    SvgCost cost_;
    std::string refusal_;
};

// Has the signature libxml2 expects of a message handler and drops what it is given.
void IgnoreXmlMessage(void*, const char*, ...) {}

}  // namespace

// Markup that libxml2 cannot read also gives an empty string, with a zero cost, so an empty result
// does not prove that the document is readable.
std::string MeasureSvgMarkup(std::span<const uint8_t> bytes, SvgCost& cost) {
    cost = {};
    if (bytes.size() > MAX_SVG_BYTES)
        return "it is " + std::to_string(bytes.size()) + " bytes (at most " +
               std::to_string(MAX_SVG_BYTES) + ")";
    // Entities are expanded as librsvg expands them, within libxml2's own expansion limits;
    // nothing is fetched from outside.
    // libxml2 writes some faults (a bad encoding) straight to standard error; the one line
    // about a refused document is ours to write.
    const xmlGenericErrorFunc oldHandler = xmlGenericError;
    // The handler and its context are a pair and are put back together right after the parse. A
    // return added between the two calls would leave libxml2 silenced.
    void* const oldContext = xmlGenericErrorContext;
    xmlSetGenericErrorFunc(nullptr, IgnoreXmlMessage);
    // Entities have to be substituted here so that the walk counts the elements they expand to.
    // CDATA is merged into plain text.
    xmlDoc* doc = xmlReadMemory(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<int>(bytes.size()), "svg", nullptr,
                                XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR |
                                    XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
    xmlSetGenericErrorFunc(oldContext, oldHandler);
    if (!doc) return {};
    // The walker is a temporary that is gone before the document is freed, and the reason it
    // returns is a string of its own.
    std::string why = Walker(doc).Run(cost);
    xmlFreeDoc(doc);
    return why;
}

// The scale is pixels per root user unit, which converts the size-independent cost to this render.
// Pixel count, extent and filter work are tested in that order, and the first over its limit is
// reported.
std::string CheckSvgRender(const SvgCost& cost, int width, int height, double scale) {
    // Widened before multiplying, because the product of two ints may not fit in an int.
    const int64_t pixels = int64_t{width} * height;
    if (pixels > MAX_SVG_RENDER_PIXELS)
        return "a render of " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels is more than " + std::to_string(MAX_SVG_RENDER_PIXELS) + " pixels";
    const double reach = cost.extent * scale;
    // Written as a negation so that a reach that is not a number is refused along with one that is
    // too large.
    if (!(reach <= MAX_SVG_EXTENT_PIXELS))
        return "its transforms and sizes place geometry up to " +
               Figure(reach) + " pixels away (at most " +
               std::to_string(static_cast<int64_t>(MAX_SVG_EXTENT_PIXELS)) + ")";
    // Each filter is charged for the whole picture, not for its element's area. At 1000x1000 and
    // scale 2, a weight of 4 and a scaled weight of 20 make 1e6 * (4 + 40) = 4.4e7 operations.
    const double work = static_cast<double>(pixels) * (cost.filterWeight + cost.filterScaledWeight * scale);
    if (!(work <= MAX_SVG_FILTER_WORK))
        return "its filters would take " + Figure(work) +
               " pixel operations (at most " +
               std::to_string(static_cast<int64_t>(MAX_SVG_FILTER_WORK)) + ")";
    return {};
}

}  // namespace Engine
