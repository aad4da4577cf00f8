/*
 * Paints on a cairo image surface in two ways: shapes, text and awkward pictures go through cairo,
 * while pictures under a plain box clip are blitted straight into the target's pixels. Blits may
 * be held back and run later in bands, so the cairo drawing calls flush the held ones first to
 * keep the drawing order. The clip and the collapsed flag are tracked beside cairo's own state and
 * saved and restored in step with it. Groups render to a separate cairo layer, and the direct path
 * stays off while one is open.
 */
#include "engine/render/DrawSurface.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/PictureAccess.h"
#include "engine/render/SpriteBlit.h"
#include "engine/render/TextInternal.h"
#include "engine/render/Tint.h"

namespace Engine {

// The clip as far as the direct sprite path can follow it: a box of whole device pixels.
// Any other clip (rotated, fractional) sends drawing through cairo alone.
struct ClipState {
    // Once false it stays false through further clipping; restoring a state saved before the odd
    // clip brings it back.
    bool simple = true;
    BlitClip box;
};

// The state behind a DrawSurface. It owns the cairo context and one reference to the source
// surface of each held picture.
struct DrawSurfaceData {
    cairo_t* cr = nullptr;
    int width = 0, height = 0;
    // True while the transform squashes the plane to a line or a point (a sprite scaled to 0):
    // cairo would enter a permanent error state, so nothing is drawn until the state changes.
    bool collapsed = false;
    // Not part of the saved states, so popping a state leaves it as it is.
    bool discarding = false;
    // Nothing to paint: a collapsed transform, or drawing that a later one will cover.
    bool Idle() const { return collapsed || discarding; }
    // Has to describe the same area as cairo's clip while it is simple, because blits obey this
    // box and never ask cairo.
    ClipState clip;
    struct Saved {
        bool collapsed;
        ClipState clip;
    };
    // One entry per PushState.
    std::vector<Saved> savedStates;
    // One entry per open group: the number of saved states when it began.
    std::vector<size_t> groupMarks;
    // Pictures held back to be drawn band by band, each with a reference to its pixels, in
    // the order they were drawn.
    struct Held {
        cairo_surface_t* source;
        BlitPlan plan;
    };
    // Each plan was made with the clip and transform of its own draw call, so later changes to
    // either need no flush.
    std::vector<Held> held;
    // Must be above zero while anything is held, since Flush advances by it; DrawInBands flushes
    // before changing it.
    int bandRows = 0;
    // The rows touched by the held plans together, meaningful only while something is held.
    int heldTop = 0, heldBottom = 0;

    // Releases held pictures without drawing them; the DrawSurface destructor flushes beforehand
    // so that none are lost this way.
    ~DrawSurfaceData() {
        for (Held& h : held) cairo_surface_destroy(h.source);
        cairo_destroy(cr);
    }

    // Describes the surface the context was created on. Cairo returns that one even while a group
    // is open, so the result is not the group's layer.
    BlitImage Target() const {
        cairo_surface_t* target = cairo_get_target(cr);
        return {cairo_image_surface_get_data(target), width, height,
                cairo_image_surface_get_stride(target), false};
    }

    // Runs the held plans and lets go of their sources. Rows 10 to 50 with 16 rows to a band are
    // drawn as 10-26, 26-42 and 42-58. Cairo's pending work is flushed first, as the blits read
    // and write the same memory.
    void Flush() {
        if (held.empty()) return;
        cairo_surface_t* targetSurface = cairo_get_target(cr);
        cairo_surface_flush(targetSurface);
        BlitImage target = Target();
        // Bands hold no pixel in common, and within one the pictures keep their order, so
        // every pixel sees the same blends in the same order as drawn at once.
        for (int band = heldTop; band < heldBottom; band += bandRows)
            for (const Held& h : held) RunBlit(h.plan, target, band, band + bandRows);
        // Cairo must be told of pixels written behind its back, or it may go on using stale
        // contents.
        cairo_surface_mark_dirty_rectangle(targetSurface, 0, heldTop, width, heldBottom - heldTop);
        for (Held& h : held) cairo_surface_destroy(h.source);
        held.clear();
    }

    // Needs at least one saved state. Cairo's state and our copy are popped together so that the
    // two stacks keep the same depth.
    void Restore() {
        cairo_restore(cr);
        collapsed = savedStates.back().collapsed;
        clip = savedStates.back().clip;
        savedStates.pop_back();
    }
};

namespace {

// Cairo takes the matrix column by column: xx, yx, then xy, yy, then the offset.
cairo_matrix_t ToCairo(const Affine2D& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
    return c;
}

// Cairo refuses (for good) a transform that cannot be inverted or holds a NaN.
bool IsUsable(const cairo_matrix_t& m) {
    // A NaN or infinity among the four factors makes the determinant non-finite, so one test
    // covers them. A scale of (0, 1) gives 0 and is refused.
    const double det = m.xx * m.yy - m.xy * m.yx;
    return std::isfinite(det) && det != 0.0 && std::isfinite(m.x0) && std::isfinite(m.y0);
}

// Cairo expects straight alpha here and premultiplies by itself, so the colour passes unchanged.
void SetColor(cairo_t* cr, Color c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Replaces cairo's current path. Points are transformed as they are added, so the transform meant
// for the path must already be set.
void BuildPath(cairo_t* cr, const DrawPath& path) {
    cairo_new_path(cr);
    for (const DrawPath::Segment& s : path.Segments()) {
        const Vec2* p = s.points;
        switch (s.kind) {
            case DrawPath::Kind::moveTo:
                cairo_move_to(cr, p[0].x, p[0].y);
                break;
            case DrawPath::Kind::lineTo:
                cairo_line_to(cr, p[0].x, p[0].y);
                break;
            case DrawPath::Kind::cubicTo:
                cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                break;
            case DrawPath::Kind::arc:
                // The direction follows the order of the angles. From 90 to 0 degrees, cairo_arc
                // would raise the end to 360 and sweep 270 degrees forward; the negative form
                // sweeps the 90 degrees back.
                if (s.endDegrees >= s.startDegrees)
                    cairo_arc(cr, p[0].x, p[0].y, s.radius, s.startDegrees * DEG2RAD,
                              s.endDegrees * DEG2RAD);
                else
                    cairo_arc_negative(cr, p[0].x, p[0].y, s.radius, s.startDegrees * DEG2RAD,
                                       s.endDegrees * DEG2RAD);
                break;
            case DrawPath::Kind::close:
                cairo_close_path(cr);
                break;
        }
    }
}

// The width is in current coordinates, so the transform in force at the stroke scales the line as
// well.
void ApplyStroke(cairo_t* cr, const StrokeStyle& style) {
    cairo_set_line_width(cr, style.width);
    cairo_set_line_cap(cr, style.cap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                           : style.cap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, style.join == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                            : style.join == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_MITER);
    SetColor(cr, style.color);
}

// A colour surface to draw `picture` from: its own, or a converted copy for one channel.
cairo_surface_t* SourceSurface(const Picture& picture, Picture& converted) {
    const PictureData* d = PictureAccess::Data(picture);
    // The returned surface is borrowed. For a one-channel picture it belongs to `converted`, which
    // the caller must keep alive while drawing.
    if (d->format != PictureFormat::r8) return d->surface;
    converted = picture.Converted(PictureFormat::rgba32);
    return converted ? PictureAccess::Data(converted)->surface : nullptr;
}

// The colour surface to draw `picture` from under `transform` (its matrix in `m`), or null
// when nothing would show: no surface, a collapsed or unusable transform, no opacity.
cairo_surface_t* PrepareSource(const DrawSurfaceData* data, const Picture& picture,
                               const Affine2D& transform, float opacity, cairo_matrix_t& m,
                               Picture& converted) {
    // Tested before the conversion, so a draw that shows nothing makes no copy. The negated
    // comparison also turns away a NaN opacity.
    if (!data || data->Idle() || !picture || !(opacity > 0.0f)) return nullptr;
    m = ToCairo(transform);
    if (!IsUsable(m)) return nullptr;
    return SourceSurface(picture, converted);
}

// Paints `source` placed by `m` (after the current transform) with the given filter, edge
// rule and opacity. The caller saves and restores the state around it.
void PaintSource(cairo_t* cr, cairo_surface_t* source, const cairo_matrix_t& m, SampleFilter filter,
                 cairo_extend_t extend, float opacity) {
    // The transform has to come before the source is set, because cairo fixes a pattern to the
    // coordinates in force at that moment.
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, source, 0, 0);
    // Setting a source surface creates a new pattern with default settings, so edge rule and
    // filter are applied afterwards, on each call.
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_extend(pattern, extend);
    cairo_pattern_set_filter(
        pattern, filter == SampleFilter::nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    if (opacity >= 1.0f)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, opacity);
}

// Pictures go the direct way when nothing (a group, an odd clip, a picture too large for its
// fixed point) needs cairo's own compositing.
bool Direct(const DrawSurfaceData& data, cairo_surface_t* source) {
    // Inside a group a blit would land on the base target instead of the group's layer, and so
    // escape the group's opacity.
    return data.groupMarks.empty() && data.clip.simple &&
           cairo_image_surface_get_width(source) <= BLIT_MAX_SOURCE_SIDE &&
           cairo_image_surface_get_height(source) <= BLIT_MAX_SOURCE_SIDE;
}

}  // namespace

// On a refused target data_ stays null, which the drawing methods check first and treat as nothing
// to do.
DrawSurface::DrawSurface(Picture& target) {
    const PictureData* d = PictureAccess::Data(target);
    if (!d) {
        Log::Error("DrawSurface: the target picture is empty; nothing will be drawn");
        return;
    }
    if (d->format == PictureFormat::r8) {
        Log::Error(
            "DrawSurface: cannot draw on a one-channel (r8) picture; draw on an rgba32 "
            "or rgb24 picture and copy it over");
        return;
    }
    auto data = std::make_unique<DrawSurfaceData>();
    data->cr = cairo_create(d->surface);  // holds its own reference to the surface
    data->width = d->Width();
    data->height = d->Height();
    // The clip starts as the whole target; ClipRect can only shrink it from there.
    data->clip.box = {0, 0, data->width, data->height};
    data_ = std::move(data);
}

DrawSurface::~DrawSurface() {
    if (!data_) return;
    // Pictures still held belong to the finished drawing, so they are painted before anything is
    // torn down.
    data_->Flush();
    if (!data_->groupMarks.empty()) {
        Log::Error("DrawSurface destroyed with " + std::to_string(data_->groupMarks.size()) +
                   " group(s) still open: every BeginGroup needs an EndGroup; their drawing "
                   "is lost");
        while (!data_->groupMarks.empty()) {
            while (data_->savedStates.size() > data_->groupMarks.back()) data_->Restore();
            // Popping hands over the group's pattern, and destroying it drops the layer unseen.
            // States saved inside the group are restored first because cairo demands proper
            // nesting.
            cairo_pattern_destroy(cairo_pop_group(data_->cr));
            data_->groupMarks.pop_back();
        }
    }
    // Makes cairo finish its pending drawing so that the pixels are complete for direct readers.
    cairo_surface_flush(cairo_get_target(data_->cr));
}

int DrawSurface::Width() const {
    return data_ ? data_->width : 0;
}
int DrawSurface::Height() const {
    return data_ ? data_->height : 0;
}

// Works under a collapsed transform too, since a paint fills the clip whatever the matrix.
void DrawSurface::Clear(Color color) {
    if (!data_ || data_->discarding) return;
    data_->Flush();
    cairo_t* cr = data_->cr;
    cairo_save(cr);
    // The source operator overwrites the alpha as well, so clearing to a transparent colour really
    // empties the pixels. The save and restore around it keep the operator from leaking into later
    // drawing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetColor(cr, color);
    cairo_paint(cr);
    cairo_restore(cr);
}

void DrawSurface::PushState() {
    if (!data_) return;
    cairo_save(data_->cr);
    // Pushed alongside cairo_save, one entry for one save, which Restore relies on.
    data_->savedStates.push_back({data_->collapsed, data_->clip});
}

// With two states saved when the group began, a pop at a depth of two does nothing, and one at
// three returns to two.
void DrawSurface::PopState() {
    if (!data_ || data_->savedStates.empty()) return;
    // A group's saved states end with the group.
    if (!data_->groupMarks.empty() && data_->savedStates.size() == data_->groupMarks.back()) return;
    data_->Restore();
}

// An unusable matrix never reaches cairo, which keeps the last good one. As this call replaces the
// transform outright, a usable matrix also ends the collapsed state.
void DrawSurface::SetTransform(const Affine2D& transform) {
    if (!data_) return;
    const cairo_matrix_t m = ToCairo(transform);
    data_->collapsed = !IsUsable(m);
    if (!data_->collapsed) cairo_set_matrix(data_->cr, &m);
}

void DrawSurface::Transform(const Affine2D& transform) {
    // A collapsed plane cannot be opened again by composing with it, so only SetTransform or a
    // restored state gets out.
    if (!data_ || data_->collapsed) return;
    const cairo_matrix_t m = ToCairo(transform);
    cairo_matrix_t product;
    cairo_get_matrix(data_->cr, &product);
    // Cairo applies the first operand first. Under a current scale of 2, a translation by (10, 0)
    // moves the point (0, 0) to 10 and then to 20 on the surface. The result may share storage
    // with an operand.
    cairo_matrix_multiply(&product, &m, &product);
    data_->collapsed = !IsUsable(product);
    if (!data_->collapsed) cairo_set_matrix(data_->cr, &product);
}

// While collapsed this gives the last usable transform, not the one that was refused.
Affine2D DrawSurface::GetTransform() const {
    if (!data_) return {};
    cairo_matrix_t m;
    cairo_get_matrix(data_->cr, &m);
    return {static_cast<float>(m.xx), static_cast<float>(m.yx), static_cast<float>(m.xy),
            static_cast<float>(m.yy), static_cast<float>(m.x0), static_cast<float>(m.y0)};
}

void DrawSurface::ClipRect(const DrawRect& rect) {
    if (!data_) return;
    cairo_t* cr = data_->cr;
    cairo_new_path(cr);
    if (data_->collapsed) {
        // The rectangle has no area on the surface: clip everything away.
        cairo_matrix_t current;
        cairo_get_matrix(cr, &current);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, 0, 0, 0, 0);
        cairo_clip(cr);
        // Put back so that later drawing and GetTransform see the transform from before the call.
        cairo_set_matrix(cr, &current);
        data_->clip.box = {0, 0, 0, 0};
        return;
    }
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);

    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The rectangle's edges in device pixels. With a scale of 2 and an offset of 10, x = 5 and
    // width = 20 give edges at 20 and 60.
    const double ax = m.xx * rect.x + m.x0, bx = m.xx * (rect.x + rect.width) + m.x0;
    const double ay = m.yy * rect.y + m.y0, by = m.yy * (rect.y + rect.height) + m.y0;
    // The tolerance absorbs float error in edges meant to be whole. The size limit keeps the later
    // casts within int, and NaN fails both tests.
    auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-4 && std::fabs(v) < 1e9; };
    // Any rotation or shear counts as odd here, even a quarter turn that would still give a box.
    if (m.xy != 0 || m.yx != 0 || !whole(ax) || !whole(bx) || !whole(ay) || !whole(by)) {
        data_->clip.simple = false;
        return;
    }
    BlitClip& box = data_->clip.box;
    // A mirroring transform swaps the edges, hence the min and max. The box is intersected with
    // the former one, as cairo does with its clip; a rectangle beside the box leaves x0 at or
    // beyond x1.
    box.x0 = std::max(box.x0, static_cast<int>(std::round(std::min(ax, bx))));
    box.x1 = std::min(box.x1, static_cast<int>(std::round(std::max(ax, bx))));
    box.y0 = std::max(box.y0, static_cast<int>(std::round(std::min(ay, by))));
    box.y1 = std::min(box.y1, static_cast<int>(std::round(std::max(ay, by))));
}

void DrawSurface::FillRect(const DrawRect& rect, Color color) {
    if (!data_ || data_->Idle()) return;
    // Held pictures were drawn earlier and must end up beneath this fill. The other cairo drawing
    // calls flush for the same reason.
    data_->Flush();
    cairo_new_path(data_->cr);
    cairo_rectangle(data_->cr, rect.x, rect.y, rect.width, rect.height);
    SetColor(data_->cr, color);
    cairo_fill(data_->cr);
}

void DrawSurface::FillPath(const DrawPath& path, Color color, FillRule rule) {
    if (!data_ || data_->Idle()) return;
    data_->Flush();
    cairo_t* cr = data_->cr;
    BuildPath(cr, path);
    // Set on each call because the rule stays in cairo's state from one fill to the next.
    cairo_set_fill_rule(
        cr, rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    SetColor(cr, color);
    cairo_fill(cr);
}

void DrawSurface::StrokePath(const DrawPath& path, const StrokeStyle& style) {
    // The first width test drops zero, negative and NaN widths, the second an infinite one.
    if (!data_ || data_->Idle() || !(style.width > 0.0f) || !std::isfinite(style.width)) return;
    data_->Flush();
    BuildPath(data_->cr, path);
    ApplyStroke(data_->cr, style);
    cairo_stroke(data_->cr);
}

void DrawSurface::FillPolygon(std::span<const Vec2> points, Color color) {
    // Fewer than three points enclose no area. The fill uses the default nonzero rule, so the
    // middle of a five-pointed star drawn in one line is filled.
    if (!data_ || points.size() < 3) return;
    DrawPath path;
    path.AddPolyline(points, true);
    FillPath(path, color);
}

void DrawSurface::StrokePolyline(std::span<const Vec2> points, const StrokeStyle& style,
                                 bool closed) {
    if (!data_ || points.empty()) return;
    DrawPath path;
    path.AddPolyline(points, closed);
    // A single point still shows as a dot with round or square caps.
    if (points.size() == 1) path.LineTo(points[0]);
    StrokePath(path, style);
}

void DrawSurface::DrawPicture(const Picture& picture, const Affine2D& transform, float opacity,
                              SampleFilter filter) {
    cairo_matrix_t m;
    // Lives to the end of the call because `source` may point into it.
    Picture converted;
    cairo_surface_t* source = PrepareSource(data_.get(), picture, transform, opacity, m, converted);
    if (!source) return;
    cairo_t* cr = data_->cr;

    cairo_matrix_t full;
    cairo_get_matrix(cr, &full);
    // Picture pixels go through `m` first and then through the surface transform, giving one
    // matrix straight to device pixels.
    cairo_matrix_multiply(&full, &m, &full);
    // Compared exactly: a pure shift by whole pixels maps pixels one to one, so it takes the
    // simpler plan that needs no filter.
    const bool wholePixelMove = full.xx == 1 && full.yy == 1 && full.xy == 0 && full.yx == 0 &&
                                full.x0 == std::round(full.x0) && full.y0 == std::round(full.y0);
    if (Direct(*data_, source)) {
        // Cairo may have unfinished drawing on the source, which must reach memory before its
        // pixels are read.
        cairo_surface_flush(source);
        const BlitImage src{cairo_image_surface_get_data(source), cairo_image_surface_get_width(source),
                            cairo_image_surface_get_height(source),
                            cairo_image_surface_get_stride(source),
                            cairo_image_surface_get_format(source) == CAIRO_FORMAT_RGB24};
        const double matrix[6] = {full.xx, full.yx, full.xy, full.yy, full.x0, full.y0};
        // Opacity in 256ths: 0.5 becomes 128 and 1 becomes 256. An opacity of 0.001 rounds to 0,
        // and the call ends there.
        const unsigned alpha = static_cast<unsigned>(std::lround(std::min(opacity, 1.0f) * 256));
        if (alpha == 0) return;
        BlitPlan plan;
        // The limit keeps the offsets within int for the casts; larger ones go through the general
        // plan.
        const BlitPlaced placed =
            wholePixelMove && std::fabs(full.x0) < 1e9 && std::fabs(full.y0) < 1e9
                ? PlanMoved(src, static_cast<int>(full.x0), static_cast<int>(full.y0),
                            data_->clip.box, alpha, plan)
                : PlanTransformed(src, matrix, data_->clip.box, alpha,
                                  filter == SampleFilter::bilinear, plan);
        if (placed != BlitPlaced::some) return;
        if (data_->bandRows > 0) {
            // The first held picture starts the row range afresh, as the values left from the last
            // flush no longer apply.
            if (data_->held.empty()) data_->heldTop = plan.y0, data_->heldBottom = plan.y1;
            data_->heldTop = std::min(data_->heldTop, plan.y0);
            data_->heldBottom = std::max(data_->heldBottom, plan.y1);
            // The extra reference keeps the pixels alive after the call, even those of a converted
            // or tinted copy that is about to go away.
            data_->held.push_back({cairo_surface_reference(source), plan});
            return;
        }
        // Nothing can be held here, since bandRows is 0 and DrawInBands flushed on the way to it,
        // so blitting at once keeps the order.
        cairo_surface_t* targetSurface = cairo_get_target(cr);
        cairo_surface_flush(targetSurface);
        BlitImage dst = data_->Target();
        RunBlit(plan, dst, plan.y0, plan.y1);
        cairo_surface_mark_dirty_rectangle(targetSurface, 0, plan.y0, data_->width, plan.y1 - plan.y0);
        return;
    }

    data_->Flush();
    cairo_save(cr);
    PaintSource(cr, source, m, filter, CAIRO_EXTEND_NONE, opacity);
    cairo_restore(cr);
}

void DrawSurface::DrawPicture(const Picture& picture, const DrawRect& rect, float opacity,
                              SampleFilter filter) {
    // An empty picture must stop here, before the division by its size. A picture 64 wide in a
    // rectangle 128 wide is scaled by 2.
    if (!picture) return;
    DrawPicture(picture,
                Affine2D::Translation(rect.x, rect.y) *
                    Affine2D::Scale(rect.width / picture.Width(), rect.height / picture.Height()),
                opacity, filter);
}

void DrawSurface::DrawPicture(const Picture& picture, const Affine2D& transform, Color tint,
                              SampleFilter filter) {
    // Leaves before a tinted copy is made that would not be painted.
    if (!picture || !(tint.a > 0.0f) || discarding()) return;
    if (IsWhite(tint)) {
        DrawPicture(picture, transform, tint.a, filter);
        return;
    }
    // The copy is tinted with full alpha because the opacity is applied when drawing. Using it in
    // both places would turn 0.5 into 0.25.
    const Picture tinted = TintedPicture(picture, {tint.r, tint.g, tint.b, 1.0f});
    DrawPicture(tinted, transform, tint.a, filter);
}

void DrawSurface::FillPathWithPicture(const DrawPath& path, const Picture& picture,
                                      const Affine2D& pictureTransform, float opacity, bool repeat,
                                      SampleFilter filter) {
    cairo_matrix_t m;
    Picture converted;
    cairo_surface_t* source =
        PrepareSource(data_.get(), picture, pictureTransform, opacity, m, converted);
    if (!source) return;
    data_->Flush();
    cairo_t* cr = data_->cr;
    cairo_save(cr);
    // The path is built and made the clip before PaintSource changes the transform, so it stays in
    // current coordinates while the picture gets its own. The clip ends with the restore below, so
    // our copy of the clip need not follow it.
    BuildPath(cr, path);
    cairo_clip(cr);
    PaintSource(cr, source, m, filter, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE, opacity);
    cairo_restore(cr);
}

void DrawSurface::DrawText(const TextLayout& layout, Vec2 boxOrigin) {
    if (!data_ || data_->Idle()) return;
    data_->Flush();
    const TextLayoutData& text = *layout.data_;
    cairo_t* cr = data_->cr;
    cairo_new_path(cr);
    // Pango places the layout's top-left corner at the current point, so the layout's own offset
    // is added to the box corner.
    cairo_move_to(cr, boxOrigin.x + text.offsetX, boxOrigin.y + text.offsetY);
    SetColor(cr, text.style.color);
    pango_cairo_show_layout(cr, text.layout);
}

void DrawSurface::DrawText(std::string_view utf8, const DrawRect& box, const TextStyle& style) {
    if (!data_) return;
    const TextLayout layout(utf8, style, box.width, box.height);
    DrawText(layout, {box.x, box.y});
}

void DrawSurface::DrawInBands(int rows) {
    if (!data_) return;
    // Flushed under the old band height: with pictures held and a height of 0, the loop in Flush
    // would not advance. Negative rows count as 0.
    data_->Flush();
    data_->bandRows = std::max(rows, 0);
}

void DrawSurface::Flush() {
    if (data_) data_->Flush();
}

bool DrawSurface::holdsPictures() const {
    return data_ && !data_->held.empty();
}

// Pictures already held are not dropped when this is turned on; the next flush still paints them.
void DrawSurface::SetDiscarding(bool discarding) {
    if (data_) data_->discarding = discarding;
}

bool DrawSurface::discarding() const {
    return data_ && data_->discarding;
}

bool DrawSurface::PictureCoversTarget(const Picture& picture, const Affine2D& transform,
                                      float opacity, OpaqueMemo& memo) const {
    // Tests only for a collapsed transform, not for discarding, so the question can be asked while
    // discarding is on.
    if (!data_ || data_->collapsed || !picture || picture.Format() == PictureFormat::r8) return false;
    // The blit's opacity is the nearest 256th: anything less than all of it lets the target through.
    if (std::lround(std::min(opacity, 1.0f) * 256) < 256) return false;
    const BlitClip& box = data_->clip.box;
    // A narrower clip would leave pixels outside it showing what was drawn before.
    if (box.x0 != 0 || box.y0 != 0 || box.x1 != data_->width || box.y1 != data_->height) return false;
    cairo_surface_t* source = PictureAccess::Data(picture)->surface;
    const cairo_matrix_t m = ToCairo(transform);
    // The answer holds for the direct blit, so a picture that would go through cairo is reported
    // as not covering.
    if (!IsUsable(m) || !Direct(*data_, source)) return false;
    cairo_matrix_t full;
    cairo_get_matrix(data_->cr, &full);
    cairo_matrix_multiply(&full, &m, &full);
    const double matrix[6] = {full.xx, full.yx, full.xy, full.yy, full.x0, full.y0};
    BlitClip needed;
    if (!BlitCoversClip(picture.Width(), picture.Height(), matrix, box, true, needed)) return false;
    // The opacity scan runs again only if the sampled part has changed. Changed pixels within the
    // same part go unnoticed, so the caller must reset the memo when it edits the picture.
    if (memo.opaque < 0 || memo.x0 != needed.x0 || memo.y0 != needed.y0 || memo.x1 != needed.x1 ||
        memo.y1 != needed.y1) {
        memo = {needed.x0, needed.y0, needed.x1, needed.y1,
                static_cast<int8_t>(picture.IsOpaqueIn(needed.x0, needed.y0, needed.x1, needed.y1))};
    }
    return memo.opaque == 1;
}

void DrawSurface::BeginGroup() {
    if (!data_) return;
    // Held pictures belong under the group, and once it is open they must not wait for its end.
    data_->Flush();
    cairo_push_group(data_->cr);
    // Marks the depth that PopState may not go below and that EndGroup unwinds to. Nested groups
    // each have their own mark.
    data_->groupMarks.push_back(data_->savedStates.size());
}

void DrawSurface::EndGroup(float opacity) {
    if (!data_) return;
    if (data_->groupMarks.empty()) {
        Log::Error("DrawSurface::EndGroup without a BeginGroup; ignored");
        return;
    }
    // States pushed inside the group are popped with it, as cairo requires.
    while (data_->savedStates.size() > data_->groupMarks.back()) data_->Restore();
    data_->groupMarks.pop_back();
    data_->Flush();
    cairo_t* cr = data_->cr;
    // Popped even when nothing will be painted, so that cairo's groups stay matched with the
    // marks.
    cairo_pop_group_to_source(cr);
    if (opacity > 0.0f && !data_->discarding) cairo_paint_with_alpha(cr, std::min(opacity, 1.0f));
    cairo_set_source_rgb(cr, 0, 0, 0);  // release the group's pixels now
}

}  // namespace Engine
