#pragma once
// A 2D drawing surface over a colour picture (rgba32 or rgb24): the one drawing path for
// headless runs and the window. Coordinates are surface pixels, origin top-left, y down
// (DrawTypes.h); a transform set with SetTransform applies to everything drawn after it.
// Colours are straight alpha; drawing blends over what is there (source-over) and is
// antialiased.
//
// The surface keeps the target's pixels alive by itself, so destroying or replacing the
// Picture while a surface draws into it is safe (the drawing then goes nowhere visible).
// Pixel reads on the target see everything drawn so far. Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/render/DrawTypes.h"
#include "engine/render/Picture.h"
#include "engine/render/Text.h"

namespace Engine {

struct DrawSurfaceData;

class DrawSurface {
public:
    // A single-channel target cannot be drawn on: the surface logs an error and draws nothing.
    explicit DrawSurface(Picture& target);
    ~DrawSurface();
    DrawSurface(const DrawSurface&) = delete;
    DrawSurface& operator=(const DrawSurface&) = delete;

    bool isValid() const { return data_ != nullptr; }
    int Width() const;
    int Height() const;

    // Replaces every pixel inside the clip with `color` (no blending, transform ignored).
    void Clear(Color color = Color::Clear());

    // Transform and clip are saved and restored in pairs; unbalanced pops are ignored.
    void PushState();
    void PopState();
    void SetTransform(const Affine2D& transform);
    // Applies `transform` before the current one (to coordinates given from now on).
    void Transform(const Affine2D& transform);
    Affine2D GetTransform() const;
    // Narrows the clip to the rectangle (in current coordinates) until the state is popped.
    void ClipRect(const DrawRect& rect);

    void FillRect(const DrawRect& rect, Color color);
    void FillPath(const DrawPath& path, Color color, FillRule rule = FillRule::nonZero);
    void StrokePath(const DrawPath& path, const StrokeStyle& style);
    void FillPolygon(std::span<const Vec2> points, Color color);
    void StrokePolyline(std::span<const Vec2> points, const StrokeStyle& style,
                        bool closed = false);

    // Draws `picture` with its top-left pixel corner at (0, 0) and its size in pixels, mapped by
    // `transform` (then by the surface transform). Pixels outside the picture stay untouched;
    // edges are antialiased by the filter. A one-channel picture draws as its colour read-back.
    void DrawPicture(const Picture& picture, const Affine2D& transform, float opacity = 1.0f,
                     SampleFilter filter = SampleFilter::bilinear);
    // Stretches the picture over `rect`.
    void DrawPicture(const Picture& picture, const DrawRect& rect, float opacity = 1.0f,
                     SampleFilter filter = SampleFilter::bilinear);
    // Multiplies every pixel by `tint` (straight colour; its alpha is the opacity). A white
    // tint costs nothing extra; any other colour makes a tinted copy first, so callers that
    // draw the same tinted picture every frame should keep their own (TintedPicture).
    void DrawPicture(const Picture& picture, const Affine2D& transform, Color tint,
                     SampleFilter filter = SampleFilter::bilinear);

    // Fills `path` with `picture` laid on the plane by `pictureTransform` (picture pixels, top
    // left origin, to current coordinates), repeated across the plane or transparent outside
    // it: how a textured mesh is drawn.
    void FillPathWithPicture(const DrawPath& path, const Picture& picture,
                             const Affine2D& pictureTransform, float opacity = 1.0f,
                             bool repeat = false, SampleFilter filter = SampleFilter::bilinear);

    // Draws the layout with its box's top-left corner at `boxOrigin`.
    void DrawText(const TextLayout& layout, Vec2 boxOrigin);
    // Lays out and draws in one go; keep a TextLayout for text drawn every frame.
    void DrawText(std::string_view utf8, const DrawRect& box, const TextStyle& style);

    // Draws everything up to the matching EndGroup off to the side, then blends it with
    // `opacity` as one layer: overlapping parts of a fading panel do not show through each other.
    void BeginGroup();
    void EndGroup(float opacity = 1.0f);

    // From now on pictures that go straight into the target's pixels are held back and drawn
    // band by band, `rows` rows of the target at a time, when anything else is drawn, at
    // Flush or at the end: a band stays in the cache while every picture over it is drawn.
    // The pixels are the same as drawn at once; reads of the target see them after a Flush.
    // 0 (the default) draws each picture at once.
    void DrawInBands(int rows);
    void Flush();
    bool holdsPictures() const;

    // While on, nothing is painted; states, transforms, clips and groups still follow the
    // calls. For drawing that a later opaque one will cover whole: its drawer still keeps
    // what it keeps between frames, so later frames come out the same.
    void SetDiscarding(bool discarding);
    bool discarding() const;
    // True when DrawPicture(picture, transform, opacity) would replace every pixel of the
    // target, so nothing drawn before it can show: it reaches past every edge, and the part of
    // the picture the target samples is opaque. `memo` keeps the part last looked at and what
    // was found, so a picture that stays put is looked at once; it belongs to this picture.
    struct OpaqueMemo {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int8_t opaque = -1;  // -1: nothing looked at yet
    };
    bool PictureCoversTarget(const Picture& picture, const Affine2D& transform, float opacity,
                             OpaqueMemo& memo) const;

private:
    std::unique_ptr<DrawSurfaceData> data_;
};

}  // namespace Engine
