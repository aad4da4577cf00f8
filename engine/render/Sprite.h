#pragma once
// Sprites: art for sprite renderers and UI images. Vector art (SVG) is rendered again at the
// size it takes on screen, so it stays sharp at any zoom; picture art (PNG, JPEG, a texture's
// rectangle) is drawn from its pixels. A sprite's natural size in world units is its pixel
// size divided by `pixelsPerUnit`; `pivot` (0..1 from the bottom-left corner) is the point that
// sits on its object's position.
//
// Sprites are shared assets: every scene field naming the same content path gets the same one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawSurface.h"
#include "engine/render/Picture.h"
#include "engine/render/Svg.h"

namespace Engine {

class Texture;

inline constexpr float DEFAULT_PIXELS_PER_UNIT = 100.0f;
// The largest raster a sprite makes; beyond it the raster is stretched.
inline constexpr int MAX_SPRITE_RASTER_SIDE = 2048;
// The pixel memory one sprite keeps for its renders at different sizes.
inline constexpr size_t MAX_SPRITE_RASTER_BYTES = 16u << 20;
// Vector renders of at least this many pixels are drawn on the preparing thread; meanwhile a
// quarter-size render stands in, for SPRITE_PREPARE_ASKS requests of that size (frames, when
// one renderer draws it), after which the render is waited for. A fixed count, so that a
// headless run shows the same pictures in the same frames however fast the thread was.
inline constexpr int64_t SPRITE_PREPARE_MIN_PIXELS = 256 * 256;
inline constexpr int SPRITE_PREPARE_ASKS = 12;

// For runs on the wall clock (a window, a paced headless run): a prepared render is taken
// as soon as it is finished, and waited for only after `asks` requests. Off (the default):
// taken at exactly SPRITE_PREPARE_ASKS, as repeatable runs need.
void SetSpritePreparedTakeWhenReady(bool enabled, int asks = 60);

class Sprite {
public:
    static std::shared_ptr<Sprite> FromSvg(SvgArt art,
                                           float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);
    static std::shared_ptr<Sprite> FromPicture(Picture picture, std::string name = {},
                                               float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);
    // Shows `rect` of the texture (pixel API coordinates, bottom-left origin, clamped to the
    // texture); it follows later changes of the texture's pixels.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, PixelRect rect,
                                               Vec2 pivot = {0.5f, 0.5f},
                                               float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);
    // The visible stand-in (magenta and black squares) for art that could not be read.
    static std::shared_ptr<Sprite> Placeholder(std::string name);
    // Art by content path: ".svg" as vector art, PNG or JPEG as a picture. Never null: a
    // missing or broken file logs one error line naming the path and gives the placeholder.
    static std::shared_ptr<Sprite> Load(const std::string& contentPath);

    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT;

    const std::string& name() const { return name_; }
    // The art's own size in pixels (an SVG's stated size, 100 by 100 when it states none).
    Vec2 pixelSize() const { return pixelSize_; }
    Vec2 worldSize() const;
    bool isPlaceholder() const { return placeholder_; }
    bool isVector() const { return svg_.isValid(); }

    // The art as a picture for drawing about `width` x `height` pixels on screen (stretched to
    // that shape by the caller when the art has another one). Vector art is rendered at exactly
    // that size when `steady` (the caller has drawn this size for a few frames running), and
    // otherwise comes from a nearby size (quarter-octave steps) so that a zoom does not render
    // every frame. Renders are kept per size, the least recently used dropped beyond
    // MAX_SPRITE_RASTER_BYTES, so one sprite drawn at many sizes keeps each of them. `version`
    // changes whenever a different picture is handed out (for TintCache). The picture stays
    // valid until the next RasterFor call on this sprite. Vector art whose render fails (the
    // reason logged once) is the placeholder from then on and is not rendered again.
    struct Raster {
        const Picture* picture = nullptr;
        uint64_t version = 0;
    };
    Raster RasterFor(int width, int height, bool steady = true);

    // The picture RasterFor(width, height) would hand out now if it is already kept, found
    // without rendering, keeping or forgetting anything; null when RasterFor would have to
    // make one. `opacity`: what is known of its opaque parts, kept with the picture.
    struct Kept {
        const Picture* picture = nullptr;
        DrawSurface::OpaqueMemo* opacity = nullptr;
    };
    Kept PeekRaster(int width, int height);

    // Readies the render RasterFor(width, height) will want, before the first frame that shows
    // it: drawn on the preparing thread and taken (waited for, if need be) by the first steady
    // RasterFor of exactly that size, which then needs no stand-in and renders nothing in its
    // frame. For scenes being prepared, whose art is not on screen yet. Picture art has
    // nothing to ready.
    void PrepareAhead(int width, int height);

    // How many times vector art was rendered, stand-ins and prepared renders included (tests,
    // statistics).
    int renderCount() const { return renderCount_; }

private:
    Sprite() = default;
    struct Entry {
        int width = 0, height = 0;
        Picture picture;
        uint64_t version = 0;
        uint64_t lastUse = 0;
        DrawSurface::OpaqueMemo opacity;
    };
    Raster Cached(int width, int height, bool render);
    Raster Keep(int width, int height, Picture picture);
    Raster Prepared(int width, int height);
    Raster Nearest(int width, int height);
    // The size vector art is rendered at for a request of width x height.
    void FitVectorSize(int& width, int& height) const;
    // The reduced copy of picture art drawn for width x height, or the picture's own size.
    void ReducedSize(int& width, int& height) const;
    bool TextureChanged() const;

    std::string name_;
    Vec2 pixelSize_{100, 100};
    bool placeholder_ = false;
    SvgArt svg_;
    Picture picture_;                   // picture art (own pixels or a texture's copy)
    std::shared_ptr<Texture> texture_;  // for texture rectangles
    PixelRect textureRect_;
    uint64_t textureVersion_ = 0;
    std::vector<Entry> rasters_;  // vector renders or reduced copies
    size_t rasterBytes_ = 0;
    uint64_t useClock_ = 0;
    uint64_t nextVersion_ = 1;
    uint64_t pictureVersion_ = 0;
    uint64_t opacityVersion_ = 0;  // the picture version `pictureOpacity_` was found for
    DrawSurface::OpaqueMemo pictureOpacity_;
    int renderCount_ = 0;
    std::shared_ptr<SvgPreparedRender> preparing_;
    int preparingAsks_ = 0;
    // Renders readied for a scene to come on the preparing thread, each taken only by a
    // request of its own size.
    std::vector<std::shared_ptr<SvgPreparedRender>> ahead_;
};

}  // namespace Engine
