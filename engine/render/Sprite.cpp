#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"

namespace Engine {

namespace {

bool IsSvgPath(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

// Sizes a zooming sprite is rendered at: steps of a quarter octave (about 19 %), so a sprite
// growing smoothly renders a few times, not every frame.
int QuarterOctaveAbove(int size) {
    const double steps = std::ceil(std::log2(std::max(size, 1)) * 4.0 - 1e-9);
    return static_cast<int>(std::ceil(std::pow(2.0, steps / 4.0) - 1e-9));
}

struct PreparedTake {
    bool whenReady = false;
    int asks = SPRITE_PREPARE_ASKS;
};
PreparedTake g_preparedTake;

}  // namespace

void SetSpritePreparedTakeWhenReady(bool enabled, int asks) {
    g_preparedTake = enabled ? PreparedTake{true, std::max(1, asks)} : PreparedTake{};
}

std::shared_ptr<Sprite> Sprite::FromSvg(SvgArt art, float pixelsPerUnit) {
    if (!art.isValid()) return Placeholder("invalid SVG art");
    std::shared_ptr<Sprite> sprite(new Sprite());
    sprite->name_ = art.SourceName();
    const float w = art.IntrinsicWidth(), h = art.IntrinsicHeight();
    sprite->pixelSize_ = (w > 0 && h > 0) ? Vec2{w, h} : Vec2{100, 100};
    sprite->svg_ = std::move(art);
    sprite->pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::FromPicture(Picture picture, std::string name,
                                            float pixelsPerUnit) {
    if (!picture) return Placeholder(name.empty() ? "empty picture" : name);
    std::shared_ptr<Sprite> sprite(new Sprite());
    sprite->name_ = std::move(name);
    sprite->pixelSize_ = {static_cast<float>(picture.Width()),
                          static_cast<float>(picture.Height())};
    sprite->picture_ = std::move(picture);
    sprite->pictureVersion_ = sprite->nextVersion_++;
    sprite->pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, PixelRect rect,
                                            Vec2 pivot, float pixelsPerUnit) {
    if (!texture || !texture->picture()) return Placeholder("empty texture");
    const int tw = texture->width(), th = texture->height();
    rect.x = std::clamp(rect.x, 0, tw - 1);
    rect.y = std::clamp(rect.y, 0, th - 1);
    rect.width = std::clamp(rect.width, 1, tw - rect.x);
    rect.height = std::clamp(rect.height, 1, th - rect.y);
    std::shared_ptr<Sprite> sprite(new Sprite());
    sprite->name_ = texture->name();
    sprite->texture_ = std::move(texture);
    sprite->textureRect_ = rect;
    sprite->pixelSize_ = {static_cast<float>(rect.width), static_cast<float>(rect.height)};
    sprite->pivot = pivot;
    sprite->pixelsPerUnit = pixelsPerUnit;
    sprite->placeholder_ = sprite->texture_->isPlaceholder();
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Placeholder(std::string name) {
    std::shared_ptr<Sprite> sprite(new Sprite());
    sprite->name_ = std::move(name);
    sprite->picture_ = Picture::Placeholder(64, 64);
    sprite->pixelSize_ = {64, 64};
    sprite->pictureVersion_ = sprite->nextVersion_++;
    sprite->placeholder_ = true;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& contentPath) {
    auto bytes = ReadAssetBytes(contentPath);
    if (!bytes) {
        Log::Error("Sprite '" + contentPath + "' cannot be read (" + bytes.Error() +
                   "); it is drawn as the placeholder");
        return Placeholder(contentPath);
    }
    // The decoders log the reason for broken data themselves, naming the path.
    if (IsSvgPath(contentPath)) {
        SvgArt art = SvgArt::Parse(bytes.Value(), contentPath);
        if (!art.isValid()) return Placeholder(contentPath);
        return FromSvg(std::move(art));
    }
    Picture picture = DecodeImage(bytes.Value(), contentPath);
    if (!picture) return Placeholder(contentPath);
    return FromPicture(std::move(picture), contentPath);
}

Vec2 Sprite::worldSize() const {
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : DEFAULT_PIXELS_PER_UNIT;
    return pixelSize_ / ppu;
}

Sprite::Raster Sprite::Cached(int width, int height, bool render) {
    for (Entry& e : rasters_) {
        if (e.width == width && e.height == height) {
            e.lastUse = useClock_;
            return {&e.picture, e.version};
        }
    }
    if (!render) return {};
    Entry entry;
    entry.width = width;
    entry.height = height;
    if (svg_.isValid()) {
        entry.picture = svg_.Render(width, height);
        ++renderCount_;
        // Art that fails once (the reason is logged) is the placeholder from now on, at
        // every size: rendering it again would fail again, every frame.
        if (!entry.picture) {
            svg_ = SvgArt();
            rasters_.clear();
            rasterBytes_ = 0;
            picture_ = Picture::Placeholder(64, 64);
            pictureVersion_ = nextVersion_++;
            placeholder_ = true;
            return {&picture_, pictureVersion_};
        }
    } else {
        // Halve until the next halving would be smaller than wanted: each step averages
        // 2x2 texels, so a large reduction does not skip detail the way one bilinear step does.
        const Picture* from = &picture_;
        Picture step;
        while (from->Width() / 2 >= width && from->Height() / 2 >= height && from->Width() > 1 &&
               from->Height() > 1) {
            step = from->Scaled(std::max(1, from->Width() / 2), std::max(1, from->Height() / 2));
            if (!step) break;
            from = &step;
        }
        entry.picture = from == &picture_ ? picture_.Clone() : std::move(step);
    }
    if (!entry.picture) return {};
    return Keep(width, height, std::move(entry.picture));
}

Sprite::Raster Sprite::Keep(int width, int height, Picture picture) {
    Entry entry;
    entry.width = width;
    entry.height = height;
    entry.picture = std::move(picture);
    entry.version = nextVersion_++;
    entry.lastUse = useClock_;
    rasterBytes_ += static_cast<size_t>(entry.picture.Width()) * entry.picture.Height() * 4;
    rasters_.push_back(std::move(entry));
    // Over the budget: the least recently used renders go, never the one just made.
    while (rasterBytes_ > MAX_SPRITE_RASTER_BYTES && rasters_.size() > 1) {
        auto oldest =
            std::min_element(rasters_.begin(), rasters_.end() - 1,
                             [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        rasterBytes_ -= static_cast<size_t>(oldest->picture.Width()) * oldest->picture.Height() * 4;
        rasters_.erase(oldest);
    }
    return {&rasters_.back().picture, rasters_.back().version};
}

Sprite::Raster Sprite::Nearest(int width, int height) {
    Entry* best = nullptr;
    double bestRatio = 0;
    for (Entry& e : rasters_) {
        const double ratio = std::fabs(std::log(static_cast<double>(e.width) * e.height / (double(width) * height)));
        if (!best || ratio < bestRatio) best = &e, bestRatio = ratio;
    }
    if (!best) return {};
    best->lastUse = useClock_;
    return {&best->picture, best->version};
}

// A large exact render comes from the preparing thread; until it is taken, a quarter-size
// render (kept like any other size) stands in.
Sprite::Raster Sprite::Prepared(int width, int height) {
    if (preparing_ && (preparing_->width() != width || preparing_->height() != height)) {
        preparing_.reset();
    }
    if (!preparing_) {
        preparing_ = svg_.Prepare(width, height);
        preparingAsks_ = 0;
        if (!preparing_) return Cached(width, height, true);  // refused: Render says why
    }
    ++preparingAsks_;
    if (preparingAsks_ > g_preparedTake.asks || (g_preparedTake.whenReady && preparing_->Ready())) {
        Picture picture = preparing_->Take();
        preparing_.reset();
        if (!picture) return Cached(width, height, true);  // failed there: fails here, logged
        ++renderCount_;
        return Keep(width, height, std::move(picture));
    }
    if (Raster r = Nearest(width, height); r.picture) return r;
    const int standInW = std::max(1, width / 4), standInH = std::max(1, height / 4);
    if (Raster r = Cached(standInW, standInH, true); r.picture) return r;
    return {};
}

void Sprite::PrepareAhead(int width, int height) {
    if (!svg_.isValid()) return;
    FitVectorSize(width, height);
    // Looked for without touching what is kept, whose order of use decides what goes first.
    for (const Entry& e : rasters_)
        if (e.width == width && e.height == height) return;
    if (preparing_ && preparing_->width() == width && preparing_->height() == height) return;
    for (const auto& render : ahead_)
        if (render->width() == width && render->height() == height) return;
    // The preparing thread logs nothing: a render that fails there is made again, and said,
    // by the request.
    auto render = svg_.Prepare(width, height);
    if (!render) return;
    // Readied sizes the scene never asks for are not kept without end.
    constexpr size_t MAX_AHEAD = 4;
    if (ahead_.size() >= MAX_AHEAD) ahead_.erase(ahead_.begin());
    ahead_.push_back(std::move(render));
}

void Sprite::FitVectorSize(int& width, int& height) const {
    width = std::clamp(width, 1, MAX_SPRITE_RASTER_SIDE);
    height = std::clamp(height, 1, MAX_SPRITE_RASTER_SIDE);
    // SVG keeps its aspect when rendered; art stretched to another shape is rendered at its
    // own shape with as many pixels, and the drawing stretches it.
    const double aspect = static_cast<double>(pixelSize_.x) / pixelSize_.y;
    if (std::fabs(static_cast<double>(width) / height / aspect - 1.0) > 0.01) {
        const double area = static_cast<double>(width) * height;
        width = std::clamp(static_cast<int>(std::lround(std::sqrt(area * aspect))), 1,
                           MAX_SPRITE_RASTER_SIDE);
        height = std::clamp(static_cast<int>(std::lround(std::sqrt(area / aspect))), 1,
                            MAX_SPRITE_RASTER_SIDE);
    }
}

void Sprite::ReducedSize(int& width, int& height) const {
    width = std::clamp(width, 1, MAX_SPRITE_RASTER_SIDE);
    height = std::clamp(height, 1, MAX_SPRITE_RASTER_SIDE);
    // Picture art is drawn from its own pixels unless it shrinks to under half its size.
    int w = picture_.Width(), h = picture_.Height();
    if (width * 2 <= w && height * 2 <= h) {
        while (w / 2 >= width && h / 2 >= height && w > 1 && h > 1) w /= 2, h /= 2;
    }
    width = w, height = h;
}

bool Sprite::TextureChanged() const {
    return texture_ && (textureVersion_ != texture_->version() || !picture_);
}

Sprite::Kept Sprite::PeekRaster(int width, int height) {
    if (svg_.isValid()) {
        FitVectorSize(width, height);
    } else {
        if (TextureChanged() || !picture_) return {};
        ReducedSize(width, height);
        if (width == picture_.Width() && height == picture_.Height()) {
            if (opacityVersion_ != pictureVersion_) {
                pictureOpacity_ = {};
                opacityVersion_ = pictureVersion_;
            }
            return {&picture_, &pictureOpacity_};
        }
    }
    for (Entry& e : rasters_)
        if (e.width == width && e.height == height) return {&e.picture, &e.opacity};
    return {};
}

Sprite::Raster Sprite::RasterFor(int width, int height, bool steady) {
    ++useClock_;
    if (svg_.isValid()) {
        FitVectorSize(width, height);
        if (Raster r = Cached(width, height, false); r.picture) return r;
        // Only a request that would render this exact size takes a readied render, so what a
        // frame shows never depends on how far the preparing thread got, and a zoom in
        // passing shows what it showed before.
        for (auto it = ahead_.begin(); steady && it != ahead_.end(); ++it) {
            if ((*it)->width() != width || (*it)->height() != height) continue;
            Picture picture = (*it)->Take();
            ahead_.erase(it);
            if (!picture) break;  // failed there: the usual path fails alike and says why
            ++renderCount_;
            if (preparing_ && preparing_->width() == width && preparing_->height() == height)
                preparing_.reset();
            return Keep(width, height, std::move(picture));
        }
        if (!steady) {
            const int side = std::max(width, height);
            const double k =
                static_cast<double>(std::min(QuarterOctaveAbove(side), MAX_SPRITE_RASTER_SIDE)) /
                side;
            width = std::clamp(static_cast<int>(std::lround(width * k)), 1, MAX_SPRITE_RASTER_SIDE);
            height =
                std::clamp(static_cast<int>(std::lround(height * k)), 1, MAX_SPRITE_RASTER_SIDE);
        }
        if (int64_t{width} * height >= SPRITE_PREPARE_MIN_PIXELS) {
            // A large size in passing (a zoom) makes do with the nearest render kept.
            if (!steady)
                if (Raster r = Nearest(width, height); r.picture) return r;
            return Prepared(width, height);
        }
        if (Raster r = Cached(width, height, true); r.picture) return r;
        return {};
    }
    width = std::clamp(width, 1, MAX_SPRITE_RASTER_SIDE);
    height = std::clamp(height, 1, MAX_SPRITE_RASTER_SIDE);
    if (TextureChanged()) {
        picture_ = Picture::Create(textureRect_.width, textureRect_.height);
        picture_.CopyRect(texture_->picture(), textureRect_, 0, 0);
        textureVersion_ = texture_->version();
        pictureVersion_ = nextVersion_++;
        rasters_.clear();
        rasterBytes_ = 0;
    }
    if (!picture_) return {};
    int w = width, h = height;
    ReducedSize(w, h);
    if (w != picture_.Width() || h != picture_.Height())
        if (Raster r = Cached(w, h, true); r.picture) return r;
    return {&picture_, pictureVersion_};
}

}  // namespace Engine
