#pragma once
// The base of everything a camera draws in the world: sprites, polylines, meshes and text
// labels. A renderer is drawn while it is enabled and its object is active, by every camera
// whose culling mask has the object's layer, in order of `sortingOrder` (lower first), then of
// distance from the camera (farther first), then of when it was enabled.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/render/CameraView.h"
#include "engine/render/DrawSurface.h"

namespace Engine {

class Camera;

// What a renderer draws with, for one camera.
struct RenderContext {
    DrawSurface& surface;
    const CameraView& view;
    const Camera* camera = nullptr;  // null for a view made outside any camera (tests)
};

class Renderer : public Component {
public:
    ~Renderer() override;

    int sortingOrder = 0;

    // True when a camera drew it in the last rendered frame.
    bool isVisible() const { return visible_; }

    // Draws for one camera; the surface's transform is the identity (target pixels, y down).
    virtual void Render(RenderContext& context) = 0;
    // True when Render, called next with this context, will paint every pixel of the target
    // with opaque pixels whatever was under them; the camera then paints nothing before it.
    // Must not change anything. The default knows nothing and says no.
    virtual bool CoversTarget(const RenderContext& context) {
        (void)context;
        return false;
    }

protected:
    Renderer() = default;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    bool visible_ = false;
    int32_t slot_ = -1;         // place in the render system's list
    uint64_t enableOrder_ = 0;  // ties in sorting go by this
};

// Tween::ColorTo through a renderer's `color` field:
//   template <> struct ColorAccess<SpriteRenderer> : ColorFieldAccess<SpriteRenderer> {};
template <class T>
struct ColorAccess;
template <class T>
struct ColorFieldAccess {
    static Color Get(T& r) { return r.color; }
    static void Set(T& r, Color c) { r.color = c; }
};

}  // namespace Engine
