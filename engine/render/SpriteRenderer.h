#pragma once
// Draws a sprite on its object's local x-y plane: centred on the sprite's pivot, `size` world
// units wide and high (the sprite's natural size when zero), multiplied by `color`, mirrored
// by the flips. A renderer without a sprite draws nothing; a sprite that failed to load is
// the visible placeholder.
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteDraw.h"

namespace Engine {

class Sprite;
class PlannedComponent;

class SpriteRenderer final : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    Vec2 size{0, 0};
    bool flipX = false;
    bool flipY = false;

    // The size drawn, in the object's local units.
    Vec2 DrawnSize() const;

    // Tween::Fade works on the colour's alpha.
    float alpha() const { return color.a; }
    void SetAlpha(float value) { color.a = value; }

    void Render(RenderContext& context) override;
    bool CoversTarget(const RenderContext& context) override;

private:
    bool Place(const RenderContext& context, Affine2D& toSurface, DrawRect& rect) const;
    SpriteDrawState draw_;
};

// For a scene being prepared: the pixels per world unit the main camera will show it at (the
// plan's own main camera, else the one on screen); 0 when no orthographic camera will.
float PlannedPixelsPerUnit(const PlannedComponent& planned);

// For a scene being prepared: readies the render of a planned sprite renderer's vector art at
// the size the main camera will show it (the plan's own main camera, else the one on screen),
// so its first frames need no stand-in.
void ReadyPlannedSpriteRenderer(const PlannedComponent& planned);

template <>
struct ColorAccess<SpriteRenderer> : ColorFieldAccess<SpriteRenderer> {};

}  // namespace Engine
