#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteDraw.h"

namespace Engine {

Vec2 SpriteRenderer::DrawnSize() const {
    if (size.x > 0 && size.y > 0) return size;
    return sprite ? sprite->worldSize() : Vec2{};
}

void SpriteRenderer::Render(RenderContext& context) {
    if (!sprite || !(color.a > 0)) return;
    const Vec2 drawn = DrawnSize();
    if (!(drawn.x > 0) || !(drawn.y > 0)) return;
    Affine2D toSurface;
    if (!context.view.LocalToSurface(transform(), toSurface)) return;
    // Flips mirror around the pivot: the rectangle swaps sides and the art turns inside it.
    const Vec2 pivot = sprite->pivot;
    const DrawRect rect{(flipX ? pivot.x - 1.0f : -pivot.x) * drawn.x,
                        (flipY ? pivot.y - 1.0f : -pivot.y) * drawn.y, drawn.x, drawn.y};
    DrawSpriteRect(context.surface, *sprite, draw_, toSurface, rect, color, flipX, flipY);
}

}  // namespace Engine
