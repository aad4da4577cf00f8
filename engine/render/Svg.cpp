#include "engine/render/Svg.h"

#include <librsvg/rsvg.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/PictureAccess.h"

namespace Engine {

struct SvgArtData {
    RsvgHandle* handle = nullptr;
    std::string sourceName;
    double width = 0, height = 0;

    ~SvgArtData() {
        if (handle) g_object_unref(handle);
    }
};

namespace {

std::string TakeMessage(GError*& error) {
    std::string text = error && error->message ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

const std::string EMPTY_NAME;

}  // namespace

SvgArt::SvgArt() = default;
SvgArt::~SvgArt() = default;
SvgArt::SvgArt(SvgArt&&) noexcept = default;
SvgArt& SvgArt::operator=(SvgArt&&) noexcept = default;

SvgArt SvgArt::Parse(std::span<const uint8_t> bytes, std::string_view sourceName) {
    SvgArt art;
    if (bytes.empty()) {
        Log::Error("Cannot read SVG '" + std::string(sourceName) + "': no data");
        return art;
    }
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error);
    if (!handle) {
        Log::Error("Cannot read SVG '" + std::string(sourceName) + "': " + TakeMessage(error));
        return art;
    }
    rsvg_handle_set_dpi(handle, 96.0);
    auto data = std::make_unique<SvgArtData>();
    data->handle = handle;
    data->sourceName = std::string(sourceName);
    gdouble w = 0, h = 0;
    // Sizes beyond any picture are kept as "none stated" rather than as nonsense.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) && w > 0 && h > 0 && w <= 1e6 &&
        h <= 1e6) {
        data->width = w;
        data->height = h;
    }
    art.data_ = std::move(data);
    return art;
}

SvgArt SvgArt::LoadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) return {};
    return Parse(bytes, path);
}

const std::string& SvgArt::SourceName() const {
    return data_ ? data_->sourceName : EMPTY_NAME;
}
float SvgArt::IntrinsicWidth() const {
    return data_ ? static_cast<float>(data_->width) : 0.0f;
}
float SvgArt::IntrinsicHeight() const {
    return data_ ? static_cast<float>(data_->height) : 0.0f;
}

Picture SvgArt::Render(int width, int height) const {
    if (!data_) {
        Log::Error("Cannot render SVG: the art was not loaded");
        return {};
    }
    Picture picture = PictureAccess::Allocate(width, height, PictureFormat::rgba32,
                                              "SVG '" + data_->sourceName + "'");
    if (!picture) return picture;
    const PictureData& d = *PictureAccess::Data(picture);
    cairo_t* cr = cairo_create(d.surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    GError* error = nullptr;
    const bool ok = rsvg_handle_render_document(data_->handle, cr, &viewport, &error);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(d.surface);
    if (!ok || status != CAIRO_STATUS_SUCCESS) {
        Log::Error("Cannot render SVG '" + data_->sourceName + "': " +
                   (!ok ? TakeMessage(error) : std::string(cairo_status_to_string(status))));
        return {};
    }
    return picture;
}

Picture SvgArt::RenderOrPlaceholder(int width, int height) const {
    Picture picture = Render(width, height);
    return picture ? std::move(picture) : Picture::Placeholder(width, height);
}

Picture RenderSvg(std::span<const uint8_t> bytes, int width, int height,
                  std::string_view sourceName) {
    const SvgArt art = SvgArt::Parse(bytes, sourceName);
    return art.IsValid() ? art.Render(width, height) : Picture{};
}

Picture RenderSvgOrPlaceholder(std::span<const uint8_t> bytes, int width, int height,
                               std::string_view sourceName) {
    Picture picture = RenderSvg(bytes, width, height, sourceName);
    return picture ? std::move(picture) : Picture::Placeholder(width, height);
}

}  // namespace Engine
