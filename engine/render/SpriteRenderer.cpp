#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"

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

    // The size the sprite covers on the target, to render vector art at.
    const float onScreenW = std::hypot(toSurface.xx, toSurface.yx) * drawn.x;
    const float onScreenH = std::hypot(toSurface.xy, toSurface.yy) * drawn.y;
    if (!(onScreenW >= 0.25f) || !(onScreenH >= 0.25f) || !std::isfinite(onScreenW) ||
        !std::isfinite(onScreenH))
        return;
    const Sprite::Raster raster = sprite->RasterFor(static_cast<int>(std::ceil(onScreenW - 0.01f)),
                                                    static_cast<int>(std::ceil(onScreenH - 0.01f)));
    if (!raster.picture || !*raster.picture) return;
    const Picture& art = *raster.picture;
    const float rw = static_cast<float>(art.Width()), rh = static_cast<float>(art.Height());

    // Raster pixels (top-left origin) to the local plane, pivot at the origin, y up.
    const float sx = flipX ? -1.0f : 1.0f, sy = flipY ? -1.0f : 1.0f;
    const Vec2 pivot = sprite->pivot;
    const Affine2D pictureToLocal{sx * drawn.x / rw,
                                  0,
                                  0,
                                  -sy * drawn.y / rh,
                                  -sx * pivot.x * drawn.x,
                                  sy * (1.0f - pivot.y) * drawn.y};
    Affine2D m = toSurface * pictureToLocal;
    // Art drawn at its own pixel size and unturned lands on whole pixels: sharp and fast.
    if (std::fabs(m.xy) < 1e-4f && std::fabs(m.yx) < 1e-4f && std::fabs(m.xx - 1.0f) * rw < 0.5f &&
        std::fabs(m.yy - 1.0f) * rh < 0.5f) {
        m = Affine2D::Translation(std::round(m.x0), std::round(m.y0));
    }
    const Picture& tinted = tint_.Get(art, raster.version, color);
    context.surface.DrawPicture(tinted, m, color.a);
}

}  // namespace Engine
