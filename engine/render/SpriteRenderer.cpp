/*
 * Places a sprite on its object's plane and has it drawn, and readies vector art for scenes still
 * being prepared. Render and CoversTarget both go through Place, which yields the rectangle in
 * local units and its map to the surface, so the covering test judges the same geometry that gets
 * drawn. The functions for planned components work out a pixel size from plan data instead of a
 * live renderer.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteDraw.h"
#include "engine/render/Texture.h"
#include "engine/scene/PlanPreparation.h"

namespace Engine {

Vec2 SpriteRenderer::DrawnSize() const {
    // Both sides must be positive for `size` to count: {3, 0} falls back to the sprite's natural
    // size.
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
    // With pivot.x 0.25 and a width of 4 the rectangle runs from -1 to 3; flipped it starts at
    // (0.25 - 1) * 4 = -3 and ends at 1, so the pivot stays at 0.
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
    // The determinant is the surface area of one square local unit, whatever the turn or skew. At
    // 100 pixels per unit a 2 x 3 sprite fills 60000 pixels, far below the 2073600 of a 1920 x
    // 1080 target.
    const float area = std::fabs(toSurface.xx * toSurface.yy - toSurface.xy * toSurface.yx) *
                       rect.width * rect.height;
    if (!(area >= static_cast<float>(context.surface.Width()) * context.surface.Height()))
        return false;
    return SpriteRectCoversSurface(context.surface, *sprite, toSurface, rect, color, flipX, flipY);
}

float PlannedPixelsPerUnit(const PlannedComponent& planned) {
    // A scene with its own main camera is drawn by that one on the screen, a scene without by
    // the camera there is now.
    float orthographicSize = 0;
    int pixelHeight = 0;
    if (const auto camera = planned.Find("Camera", "MainCamera")) {
        if (!camera->Get("orthographic", true)) return 0;
        const std::any target = camera->Field("targetTexture");
        // A camera that draws into a texture gives no scale for the screen. The pointer form of
        // any_cast yields null for another type instead of throwing.
        if (const auto* t = std::any_cast<std::shared_ptr<RenderTexture>>(&target); t && *t) return 0;
        orthographicSize = camera->Get("orthographicSize", DEFAULT_ORTHOGRAPHIC_SIZE);
        pixelHeight = Screen::height();
    } else if (const Camera* current = Camera::main(); current && current->orthographic) {
        orthographicSize = current->currentOrthographicSize();
        pixelHeight = current->pixelHeight();
    }
    if (!(orthographicSize > 0) || pixelHeight <= 0) return 0;
    // orthographicSize is half the visible height: 1080 pixels at size 5 give 1080 / 10 = 108
    // pixels per unit.
    return static_cast<float>(pixelHeight) / (2.0f * orthographicSize);
}

void ReadyPlannedSpriteRenderer(const PlannedComponent& planned) {
    if (!planned.isShown()) return;
    const std::any spriteValue = planned.Field("sprite");
    const auto* sprite = std::any_cast<std::shared_ptr<Sprite>>(&spriteValue);
    if (!sprite || !*sprite || !(*sprite)->isVector()) return;
    const Vec2 size = planned.Get("size", Vec2{0, 0});
    const Vec2 drawn = size.x > 0 && size.y > 0 ? size : (*sprite)->worldSize();
    const auto axes = planned.PlaneToWorld();
    if (!axes || !(drawn.x > 0) || !(drawn.y > 0)) return;
    const float pixelsPerUnit = PlannedPixelsPerUnit(planned);
    if (!(pixelsPerUnit > 0)) return;
    const float w = std::hypot(axes->x.x, axes->x.y) * pixelsPerUnit * drawn.x;
    const float h = std::hypot(axes->y.x, axes->y.y) * pixelsPerUnit * drawn.y;
    // The same quarter-pixel limit and rounding as WantedSize, so the size prepared can match the
    // one DrawSpriteRect asks for later.
    if (!(w >= 0.25f) || !(h >= 0.25f) || !std::isfinite(w) || !std::isfinite(h)) return;
    (*sprite)->PrepareAhead(std::max(1, static_cast<int>(std::lround(w))),
                            std::max(1, static_cast<int>(std::lround(h))));
}

}  // namespace Engine
