/*
 * Strokes a list of points as one line. Rendering takes each point through view space to the
 * surface and collects the results in a scratch buffer that later frames reuse, while the same
 * pass finds the pixel width for the stroke.
 */
#include "engine/render/PolylineRenderer.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace Engine {

void PolylineRenderer::SetPositionCount(int count) {
    points.resize(static_cast<size_t>(std::max(count, 0)));
}

void PolylineRenderer::SetPosition(int index, Vec3 position) {
    if (index < 0 || static_cast<size_t>(index) >= points.size()) {
        Log::Error("PolylineRenderer on '" + gameObject().name + "': SetPosition(" +
                   std::to_string(index) + ") is outside its " + std::to_string(points.size()) +
                   " points; ignored");
        return;
    }
    points[static_cast<size_t>(index)] = position;
}

Vec3 PolylineRenderer::GetPosition(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= points.size()) return {};
    return points[static_cast<size_t>(index)];
}

void PolylineRenderer::Render(RenderContext& context) {
    // The negated comparisons also catch NaN, so such a width or alpha draws nothing.
    if (points.empty() || !(width > 0) || !(color.a > 0)) return;
    const CameraView& view = context.view;
    scratch_.clear();
    float pixelWidth = 0;
    const Transform& t = transform();
    for (const Vec3& p : points) {
        const Vec3 world = useWorldSpace ? p : t.TransformPoint(p);
        const Vec3 v = view.ToView(world);
        Vec2 s;
        if (!view.ViewToSurface(v, s)) continue;  // behind a perspective camera
        scratch_.push_back(s);
        // A stroke has one width, so under perspective the point with the most pixels per unit
        // sets it.
        pixelWidth = std::max(pixelWidth, width * view.PixelsPerUnitAt(v.z));
    }
    if (scratch_.empty()) return;
    StrokeStyle style;
    style.color = color;
    style.width = pixelWidth;
    // Closing needs three points that survived projection, not three in the list.
    context.surface.StrokePolyline(scratch_, style, loop && scratch_.size() > 2);
}

}  // namespace Engine
