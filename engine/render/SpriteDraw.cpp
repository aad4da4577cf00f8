#include "engine/render/SpriteDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Sprite.h"

namespace Engine {

namespace {

// The raster size DrawSpriteRect asks for: the nearest whole size, within half a pixel of the
// one wanted, so unturned art can be placed on whole pixels at its own size. False when the
// rectangle shows as less than a quarter pixel (or not at all).
bool WantedSize(const Affine2D& p, const DrawRect& rect, Color color, int& wantW, int& wantH) {
    if (!(color.a > 0) || !(rect.width > 0) || !(rect.height > 0)) return false;
    const float onSurfaceW = std::hypot(p.xx, p.yx) * rect.width;
    const float onSurfaceH = std::hypot(p.xy, p.yy) * rect.height;
    if (!(onSurfaceW >= 0.25f) || !(onSurfaceH >= 0.25f) || !std::isfinite(onSurfaceW) ||
        !std::isfinite(onSurfaceH))
        return false;
    wantW = std::max(1, static_cast<int>(std::lround(onSurfaceW)));
    wantH = std::max(1, static_cast<int>(std::lround(onSurfaceH)));
    return true;
}

// Raster pixels (top-left origin, y down) onto the rectangle, then onto the surface.
Affine2D Placement(const Affine2D& p, const DrawRect& rect, const Picture& art, bool flipX,
                   bool flipY) {
    const float rw = static_cast<float>(art.Width()), rh = static_cast<float>(art.Height());
    const float sx = flipX ? -1.0f : 1.0f, sy = flipY ? -1.0f : 1.0f;
    const Affine2D pictureToPlane{sx * rect.width / rw,
                                  0,
                                  0,
                                  -sy * rect.height / rh,
                                  rect.x + (flipX ? rect.width : 0),
                                  rect.y + (flipY ? 0 : rect.height)};
    Affine2D m = p * pictureToPlane;
    // Art drawn at its own pixel size and unturned lands on whole pixels: sharp and fast.
    if (std::fabs(m.xy) < 1e-4f && std::fabs(m.yx) < 1e-4f &&
        std::fabs(m.xx - 1.0f) * rw <= 0.501f && std::fabs(m.yy - 1.0f) * rh <= 0.501f) {
        m = Affine2D::Translation(std::round(m.x0), std::round(m.y0));
    }
    return m;
}

}  // namespace

bool SpriteRectCoversSurface(const DrawSurface& surface, Sprite& sprite,
                             const Affine2D& planeToSurface, const DrawRect& rect, Color color,
                             bool flipX, bool flipY) {
    int wantW = 0, wantH = 0;
    if (!WantedSize(planeToSurface, rect, color, wantW, wantH)) return false;
    // The size DrawSpriteRect will ask for only when it is kept: a render or a stand-in to
    // come is not known yet. A tint keeps an opaque picture opaque.
    const Sprite::Kept kept = sprite.PeekRaster(wantW, wantH);
    if (!kept.picture || !*kept.picture) return false;
    return surface.PictureCoversTarget(*kept.picture,
                                       Placement(planeToSurface, rect, *kept.picture, flipX, flipY),
                                       color.a, *kept.opacity);
}

void DrawSpriteRect(DrawSurface& surface, Sprite& sprite, SpriteDrawState& state,
                    const Affine2D& planeToSurface, const DrawRect& rect, Color color, bool flipX,
                    bool flipY, std::span<const Vec2> clip) {
    const Affine2D& p = planeToSurface;
    int wantW = 0, wantH = 0;
    if (!WantedSize(p, rect, color, wantW, wantH)) return;
    const bool first = state.lastWidth == 0;
    state.steadyFrames =
        wantW == state.lastWidth && wantH == state.lastHeight ? state.steadyFrames + 1 : 0;
    state.lastWidth = wantW;
    state.lastHeight = wantH;
    // The first drawing and a size held for two frames get an exact render.
    const Sprite::Raster raster = sprite.RasterFor(wantW, wantH, first || state.steadyFrames >= 2);
    if (!raster.picture || !*raster.picture) return;
    const Picture& art = *raster.picture;
    const Affine2D m = Placement(p, rect, art, flipX, flipY);
    const Picture& tinted = state.tint.Get(art, raster.version, color);
    if (clip.empty()) {
        surface.DrawPicture(tinted, m, color.a);
        return;
    }
    if (clip.size() < 3) return;
    DrawPath path;
    for (size_t i = 0; i < clip.size(); ++i)
        i == 0 ? path.MoveTo(p.Apply(clip[i])) : path.LineTo(p.Apply(clip[i]));
    path.Close();
    surface.FillPathWithPicture(path, tinted, m, color.a);
}

}  // namespace Engine
