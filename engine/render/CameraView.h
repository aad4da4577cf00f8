#pragma once
// The projection of one camera onto its target picture: world space to view space (the
// camera at the origin looking along +z, y up) to target pixels (origin top-left, y down, the
// way DrawSurface counts). Orthographic views keep sizes; perspective views shrink things with
// their distance. Objects are flat: a sprite, mesh or label lies in its object's local x-y
// plane, and a perspective view draws it at the scale of its origin's distance.
#include "engine/core/Math.h"
#include "engine/render/DrawTypes.h"

namespace Engine {

class Transform;

struct CameraView {
    int targetWidth = 0, targetHeight = 0;
    bool orthographic = true;
    float orthographicSize = 5;  // half the view's height in world units
    float fieldOfView = 60;      // vertical, degrees
    float nearClip = 0.3f, farClip = 1000;
    Vec3 position{};
    Quat rotation = Quat::Identity();

    // Derived by Prepare(): pixels per world unit (orthographic) or per unit at distance 1.
    float scale = 1;
    Quat inverseRotation = Quat::Identity();
    void Prepare();

    Vec3 ToView(Vec3 world) const { return inverseRotation * (world - position); }
    Vec3 FromView(Vec3 view) const { return position + rotation * view; }
    // Pixels per world unit at a distance along the view (the same everywhere when orthographic).
    float PixelsPerUnitAt(float depth) const;
    // View space to target pixels (y down); false when the point is not in front of a
    // perspective camera.
    bool ViewToSurface(Vec3 view, Vec2& surface) const;
    bool WorldToSurface(Vec3 world, Vec2& surface) const {
        return ViewToSurface(ToView(world), surface);
    }
    // The affine map from the object's local x-y plane to target pixels, exact for orthographic
    // views and taken at the object's origin for perspective ones. False (draw nothing) when the
    // origin lies outside the near and far planes of a perspective view.
    bool LocalToSurface(const Transform& transform, Affine2D& out, float* depth = nullptr) const;
    // The same for a plane given by its world origin and the world images of its unit x and y.
    bool PlaneToSurface(Vec3 origin, Vec3 axisX, Vec3 axisY, Affine2D& out,
                        float* depth = nullptr) const;
};

}  // namespace Engine
