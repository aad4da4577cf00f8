/*
 * Maps world and view points to target pixels through two values that Prepare derives: a pixel
 * scale and the inverse rotation. Prepare has to run again after a change to the rotation, lens or
 * target size, since the mapping methods read the stored results. LocalToSurface reduces an object
 * to an origin and two axes, and PlaneToSurface turns those into the affine map.
 */
#include "engine/render/CameraView.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace Engine {

void CameraView::Prepare() {
    inverseRotation = rotation.Inverse();
    if (orthographic) {
        const float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
        // A height of 600 pixels and a size of 5 give 600 / 10 = 60 pixels per unit.
        scale = targetHeight / (2.0f * size);
    } else {
        const float fov = std::clamp(fieldOfView, 1e-3f, 179.0f);
        scale = targetHeight / (2.0f * std::tan(fov * 0.5f * DEG2RAD));
    }
}

float CameraView::PixelsPerUnitAt(float depth) const {
    if (orthographic) return scale;
    return depth > 1e-6f ? scale / depth : 0.0f;
}

bool CameraView::ViewToSurface(Vec3 view, Vec2& surface) const {
    // Written as a negation so that a NaN depth is refused too.
    if (!orthographic && !(view.z > 1e-6f)) return false;
    const float k = PixelsPerUnitAt(view.z);
    surface = {targetWidth * 0.5f + view.x * k, targetHeight * 0.5f - view.y * k};
    return true;
}

bool CameraView::LocalToSurface(const Transform& transform, Affine2D& out, float* depth) const {
    const Vec3 origin = transform.TransformPoint({0, 0, 0});
    return PlaneToSurface(origin, transform.TransformPoint({1, 0, 0}) - origin,
                          transform.TransformPoint({0, 1, 0}) - origin, out, depth);
}

bool CameraView::PlaneToSurface(Vec3 origin, Vec3 axisX, Vec3 axisY, Affine2D& out,
                                float* depth) const {
    const Vec3 ex = inverseRotation * axisX;
    const Vec3 ey = inverseRotation * axisY;
    const Vec3 o = ToView(origin);
    if (depth) *depth = o.z;
    if (!orthographic && (o.z < nearClip || o.z > farClip)) return false;
    const float k = PixelsPerUnitAt(o.z);
    Vec2 c;
    if (!ViewToSurface(o, c)) return false;
    // The y terms are negated because view y points up and surface y down.
    out = {k * ex.x, -k * ex.y, k * ey.x, -k * ey.y, c.x, c.y};
    return true;
}

}  // namespace Engine
