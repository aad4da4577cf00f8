#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteDraw.h"

namespace Engine {

Vec2 SpriteRenderer::DrawnSize() const {
    if (size.x > 0 && size.y > 0) return size;
    return sprite ? sprite->worldSize() : Vec2{};
}

bool SpriteRenderer::Place(const RenderContext& context, Affine2D& toSurface,
                           DrawRect& rect) const {
    if (!sprite || !(color.a > 0)) return false;
    const Vec2 drawn = DrawnSize();
    if (!(drawn.x > 0) || !(drawn.y > 0)) return false;
    if (!context.view.LocalToSurface(transform(), toSurface)) return false;
    // Flips mirror around the pivot: the rectangle swaps sides and the art turns inside it.
    const Vec2 pivot = sprite->pivot;
    rect = {(flipX ? pivot.x - 1.0f : -pivot.x) * drawn.x,
            (flipY ? pivot.y - 1.0f : -pivot.y) * drawn.y, drawn.x, drawn.y};
    return true;
}

void SpriteRenderer::Render(RenderContext& context) {
    Affine2D toSurface;
    DrawRect rect;
    if (!Place(context, toSurface, rect)) return;
    DrawSpriteRect(context.surface, *sprite, draw_, toSurface, rect, color, flipX, flipY);
}

bool SpriteRenderer::CoversTarget(const RenderContext& context) {
    // Only a drawing as large as the target can cover it; most sprites stop at this test.
    const Vec2 drawn = DrawnSize();
    if (!(drawn.x * drawn.y > 0)) return false;
    Affine2D toSurface;
    DrawRect rect;
    if (!Place(context, toSurface, rect)) return false;
    const float area = std::fabs(toSurface.xx * toSurface.yy - toSurface.xy * toSurface.yx) *
                       rect.width * rect.height;
    if (!(area >= static_cast<float>(context.surface.Width()) * context.surface.Height()))
        return false;
    return SpriteRectCoversSurface(context.surface, *sprite, toSurface, rect, color, flipX, flipY);
}

}  // namespace Engine
