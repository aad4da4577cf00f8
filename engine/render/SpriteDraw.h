#pragma once
// Inside engine/render only: drawing a sprite over a rectangle of a plane, shared by sprite
// renderers and UI images.
#include <span>

#include "engine/render/DrawSurface.h"
#include "engine/render/Tint.h"

namespace Engine {

class Sprite;

// What one drawer of a sprite keeps between frames: its tinted copy, and how long the size it
// draws at has held still (a size that holds gets an exact render of vector art).
struct SpriteDrawState {
    TintCache tint;
    int lastWidth = 0, lastHeight = 0;
    int steadyFrames = 0;
    void Clear() { *this = {}; }
};

// Draws `sprite` over `rect` of a plane (plane units, y up, (rect.x, rect.y) its bottom-left
// corner) that `planeToSurface` maps onto the surface: vector art rendered at the size it
// covers there, multiplied by `color`, mirrored inside the rectangle by the flips. With `clip`
// (a polygon in plane units) only the part inside the polygon shows.
void DrawSpriteRect(DrawSurface& surface, Sprite& sprite, SpriteDrawState& state,
                    const Affine2D& planeToSurface, const DrawRect& rect, Color color,
                    bool flipX = false, bool flipY = false, std::span<const Vec2> clip = {});

// True when DrawSpriteRect with these arguments (and no clip) would cover every pixel of the
// surface with opaque art, so nothing drawn before it shows. Asks the sprite only for what it
// keeps already: changes nothing.
bool SpriteRectCoversSurface(const DrawSurface& surface, Sprite& sprite,
                             const Affine2D& planeToSurface, const DrawRect& rect, Color color,
                             bool flipX = false, bool flipY = false);

}  // namespace Engine
