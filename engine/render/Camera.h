#pragma once
// Cameras: each enabled camera draws the world objects of the layers in its culling mask into
// its target, the screen or a render texture, as seen from its object's position and rotation
// (looking along the object's +z, y up). The render system draws cameras with a target texture
// first and then the screen's cameras, each group in order of `depth` (lower first), so a
// camera of higher depth draws over one of lower depth.
//
// Screen positions are pixels of the camera's target from its bottom-left corner, y up (the
// way touches arrive); a screen point's z is the distance from the camera along its view.
//
// A CameraBrain on the camera's object (virtual cameras, engine/timeline) moves the object and
// supplies the lens: while it has a live virtual camera, its orthographic size and field of
// view are used instead of the camera's own.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/ScreenToWorld.h"
#include "engine/render/CameraView.h"

namespace Engine {

class RenderTexture;

inline constexpr float DEFAULT_ORTHOGRAPHIC_SIZE = 5.0f;

enum class CameraClearFlags {
    solidColor,  // fill the target with backgroundColor first
    depth,       // keep the colours already there (draw over the previous camera or frame)
    nothing,     // the same for colours: this renderer keeps no depth buffer
};

class Camera final : public Component {
public:
    bool orthographic = true;
    float orthographicSize = DEFAULT_ORTHOGRAPHIC_SIZE;  // half of the view's height, in world units
    float fieldOfView = 60.0f;      // vertical, in degrees (perspective)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::solidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0.0f;
    int cullingMask = -1;  // one bit per layer; every layer by default
    // Null: the screen.
    std::shared_ptr<RenderTexture> targetTexture;

    // The enabled camera whose object is tagged "MainCamera" (the first one enabled when there
    // are several), or null: the camera touches and screen conversions use.
    static Camera* main();
    // Every enabled camera, in drawing order.
    static std::vector<Camera*> allCameras();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    bool SeesLayer(int layer) const {
        return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1);
    }

    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Viewport positions: 0..1 across the target, bottom-left origin.
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    // The ray from the camera through a screen point (straight ahead for orthographic views,
    // from the near plane).
    Ray ScreenPointToRay(Vec3 screen) const;

    // This camera's projection now, onto its target.
    CameraView View() const;
    // The lens in use: the live virtual camera's, else the fields above.
    float currentOrthographicSize() const;
    float currentFieldOfView() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    uint64_t enableOrder_ = 0;
};

}  // namespace Engine
