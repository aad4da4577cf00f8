#pragma once
// Inside engine/render only: what rendering one SVG document may cost, read from its markup
// before librsvg or cairo see it. A few hundred bytes can ask cairo for gigabytes (geometry
// transformed beyond cairo's fixed-point range, millions of dashes) or for minutes (a `<use>`
// tree that multiplies, a filter with a million octaves), and librsvg's own measuring walks
// the same paths, so the bounds are estimated here, conservatively, from the document alone.
#include <cstdint>
#include <span>
#include <string>

namespace Engine {

inline constexpr size_t MAX_SVG_BYTES = 4u << 20;
// Drawn elements once every `<use>` and every url(#...) reference (pattern, marker, mask,
// clip path) is expanded where it is used; art made by hand draws a few hundred.
inline constexpr int64_t MAX_SVG_ELEMENTS = 20000;
// Element nesting, `<use>` expansions included.
inline constexpr int MAX_SVG_DEPTH = 128;
// Dashes over all dashed strokes (user-space length bound over the dash period).
inline constexpr double MAX_SVG_DASHES = 200000;
// How far from the picture's origin geometry may land, in pixels: well inside the range of
// cairo's fixed-point coordinates (2^23), beyond which strokes go wild.
inline constexpr double MAX_SVG_EXTENT_PIXELS = 1 << 20;
// Rendered pixels per picture (a 2048 x 2048 sprite).
inline constexpr int64_t MAX_SVG_RENDER_PIXELS = int64_t{2048} * 2048;
// Filter work: pixels times a per-primitive weight (a blur 3, turbulence its octaves, a
// morphology its diameter in pixels), summed over every filtered element.
inline constexpr double MAX_SVG_FILTER_WORK = 128e6;

// The markup's costs in root user units (viewBox units); the render size scales some of them.
struct SvgCost {
    int64_t elements = 0;
    int depth = 0;
    double dashes = 0;
    // Largest distance from the origin any geometry can reach, stroke widths included.
    double extent = 0;
    // Filter weight per rendered pixel, and the part of it that grows with the render scale.
    double filterWeight = 0;
    double filterScaledWeight = 0;
};

// Empty when the markup is within the budgets, else why not (one sentence, no trailing
// period). Markup libxml2 cannot read is left to librsvg to report.
std::string MeasureSvgMarkup(std::span<const uint8_t> bytes, SvgCost& cost);

// Empty when rendering at `width` x `height` with `scale` pixels per user unit is within the
// budgets, else why not.
std::string CheckSvgRender(const SvgCost& cost, int width, int height, double scale);

}  // namespace Engine
