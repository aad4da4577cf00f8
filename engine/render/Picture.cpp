/*
 * Implements pictures as owners of cairo image surfaces: allocation, pixel access, copying, format
 * conversion and scaling. A picture without data is the empty state, which the methods answer with
 * defaults or by doing nothing. Code that touches pixel memory directly flushes the surface first,
 * so pending cairo drawing is in memory, and marks it dirty after writing, so cairo notices the
 * change. Scaling is left to cairo and needs equal formats, so CopyScaled converts first, by way
 * of CopyRect.
 */
#include "engine/render/Picture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/PictureAccess.h"

namespace Engine {

namespace {

// Paints `source` scaled over all of `target`; both must share a storage format.
void PaintScaled(const PictureData& source, const PictureData& target, SampleFilter filter) {
    cairo_surface_flush(source.surface);
    cairo_t* cr = cairo_create(target.surface);
    // Set before the source, so the source is stretched with it: 32 pixels onto 64 gives a factor
    // of 2.
    cairo_scale(cr, static_cast<double>(target.Width()) / source.Width(),
                static_cast<double>(target.Height()) / source.Height());
    cairo_set_source_surface(cr, source.surface, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Repeats the border pixels outwards; otherwise bilinear filtering would blend the edges with
    // transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(
        pattern, filter == SampleFilter::nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    // Replaces the target's pixels, alpha included, instead of blending over what was there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target.surface);
}

}  // namespace

// The 64-bit parameters keep the product exact: 50000 by 50000 is already beyond a 32-bit int. The
// side limits are tested before multiplying.
bool IsPictureSizeAllowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE &&
           width * height <= MAX_PICTURE_PIXELS;
}

// CAIRO_FORMAT_RGB24 still stores 4 bytes per pixel, with the top byte unused; just A8 uses one.
// The byte counts in Fill and CopyRect depend on this.
cairo_format_t CairoFormat(PictureFormat format) {
    switch (format) {
        case PictureFormat::rgba32:
            return CAIRO_FORMAT_ARGB32;
        case PictureFormat::rgb24:
            return CAIRO_FORMAT_RGB24;
        case PictureFormat::r8:
            return CAIRO_FORMAT_A8;
    }
    return CAIRO_FORMAT_ARGB32;
}

// The surface passes to the new PictureData; Allocate does not release it after this call.
Picture PictureAccess::Adopt(cairo_surface_t* surface, PictureFormat format) {
    return Picture(std::make_unique<PictureData>(surface, format));
}

Picture PictureAccess::Allocate(int width, int height, PictureFormat format,
                                std::string_view what) {
    if (!IsPictureSizeAllowed(width, height)) {
        Log::Error(std::string(what) + ": refused a picture of " + std::to_string(width) + "x" +
                   std::to_string(height) + " pixels (allowed: 1 to " +
                   std::to_string(MAX_PICTURE_SIDE) + " per side, at most " +
                   std::to_string(MAX_PICTURE_PIXELS) + " pixels)");
        return {};
    }
    cairo_surface_t* surface = cairo_image_surface_create(CairoFormat(format), width, height);
    // Cairo reports failure through the status of the returned surface, not with a null pointer,
    // and that surface is still handed to destroy.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        Log::Error(std::string(what) + ": could not allocate a " + std::to_string(width) + "x" +
                   std::to_string(height) +
                   " picture: " + cairo_status_to_string(cairo_surface_status(surface)));
        cairo_surface_destroy(surface);
        return {};
    }
    return Adopt(surface, format);
}

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;
Picture::Picture(std::unique_ptr<PictureData> data) : data_(std::move(data)) {}

Picture Picture::Create(int width, int height, PictureFormat format, Color fill) {
    Picture picture = PictureAccess::Allocate(width, height, format, "Picture::Create");
    // A new cairo image surface starts zeroed, so a clear fill would be wasted work.
    if (picture && fill != Color::Clear()) picture.Fill(fill);
    return picture;
}

Picture Picture::Placeholder(int width, int height) {
    Picture picture = Create(std::clamp(width, 1, 1024), std::clamp(height, 1, 1024));
    const PictureData& d = *picture.data_;
    const uint32_t magenta = 0xffff00ffu, black = 0xff000000u;
    for (int y = 0; y < d.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(d.Pixels() + y * d.Stride());
        // Squares of 8 pixels: (8, 0) gives 1 and is black, (8, 8) gives 2 and is magenta. The
        // constants are whole ARGB values written as 4-byte pixels.
        for (int x = 0; x < d.Width(); ++x) row[x] = ((x / 8 + y / 8) % 2) ? black : magenta;
    }
    cairo_surface_mark_dirty(d.surface);
    return picture;
}

int Picture::Width() const {
    return data_ ? data_->Width() : 0;
}
int Picture::Height() const {
    return data_ ? data_->Height() : 0;
}
PictureFormat Picture::Format() const {
    return data_ ? data_->format : PictureFormat::rgba32;
}

bool Picture::IsOpaque() const {
    return IsOpaqueIn(0, 0, Width(), Height());
}

// The end coordinates are exclusive, and the rectangle is clipped to the picture. An empty result
// counts as not opaque, and so does any r8 picture.
bool Picture::IsOpaqueIn(int x0, int y0, int x1, int y1) const {
    if (!data_ || data_->format == PictureFormat::r8) return false;
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, data_->Width()), y1 = std::min(y1, data_->Height());
    if (x0 >= x1 || y0 >= y1) return false;
    if (data_->format == PictureFormat::rgb24) return true;
    cairo_surface_flush(data_->surface);
    for (int y = y0; y < y1; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data_->Pixels() + static_cast<size_t>(y) * data_->Stride());
        // ANDing the pixels keeps the top byte at 0xff only if every alpha in the row is 0xff; a
        // single 0xfe clears a bit. Testing per row ends the scan at the first row that fails.
        uint32_t all = 0xffffffffu;
        for (int x = x0; x < x1; ++x) all &= row[x];
        if ((all >> 24) != 0xff) return false;
    }
    return true;
}

// Coordinates outside the picture read the nearest edge pixel, whereas SetPixel ignores them.
Color Picture::GetPixel(int x, int y) const {
    if (!data_) return Color::Clear();
    cairo_surface_flush(data_->surface);
    x = std::clamp(x, 0, data_->Width() - 1);
    y = std::clamp(y, 0, data_->Height() - 1);
    return FromBytes(ReadPixel(data_->format, data_->Row(y), x));
}

// Flushes and marks the whole surface for a single pixel; SetPixels does so once for all.
void Picture::SetPixel(int x, int y, Color color) {
    if (!data_ || x < 0 || y < 0 || x >= data_->Width() || y >= data_->Height()) return;
    cairo_surface_flush(data_->surface);
    WritePixel(data_->format, data_->Row(y), x, ToBytes(color));
    cairo_surface_mark_dirty(data_->surface);
}

// Row by row from y = 0, with index y * width + x, the layout SetPixels expects back.
std::vector<Color> Picture::GetPixels() const {
    std::vector<Color> colors;
    if (!data_) return colors;
    cairo_surface_flush(data_->surface);
    const int w = data_->Width(), h = data_->Height();
    colors.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = data_->Row(y);
        for (int x = 0; x < w; ++x) colors.push_back(FromBytes(ReadPixel(data_->format, row, x)));
    }
    return colors;
}

void Picture::SetPixels(std::span<const Color> colors) {
    if (!data_) return;
    const int w = data_->Width(), h = data_->Height();
    if (colors.size() != static_cast<size_t>(w) * h) {
        Log::Error("Picture::SetPixels: got " + std::to_string(colors.size()) + " colours for a " +
                   std::to_string(w) + "x" + std::to_string(h) + " picture; nothing written");
        return;
    }
    cairo_surface_flush(data_->surface);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = data_->Row(y);
        for (int x = 0; x < w; ++x)
            WritePixel(data_->format, row, x, ToBytes(colors[static_cast<size_t>(y) * w + x]));
    }
    cairo_surface_mark_dirty(data_->surface);
}

void Picture::Fill(Color color) {
    if (!data_) return;
    cairo_surface_flush(data_->surface);
    const Rgba8 c = ToBytes(color);
    const int w = data_->Width(), h = data_->Height();
    // One pixel encoded, then copied across the first row and down the rows.
    uint8_t* first = data_->Row(h - 1);
    WritePixel(data_->format, first, 0, c);
    const int bytesPerPixel = data_->format == PictureFormat::r8 ? 1 : 4;
    for (int x = 1; x < w; ++x) std::memcpy(first + x * bytesPerPixel, first, bytesPerPixel);
    // Copies the pixel bytes of a row and not its stride, which can be longer: an r8 row of 5
    // pixels occupies 8 bytes.
    for (int y = 0; y < h - 1; ++y)
        std::memcpy(data_->Row(y), first, static_cast<size_t>(w) * bytesPerPixel);
    cairo_surface_mark_dirty(data_->surface);
}

bool Picture::LoadImage(std::span<const uint8_t> bytes, std::string_view sourceName) {
    // Decoded into a separate picture, so a failure leaves the current one untouched. Success
    // replaces size and format too.
    Picture decoded = DecodeImage(bytes, sourceName);
    if (!decoded) return false;
    *this = std::move(decoded);
    return true;
}

Picture Picture::Clone() const {
    if (!data_) return {};
    Picture copy = PictureAccess::Allocate(Width(), Height(), data_->format, "Picture::Clone");
    if (!copy) return copy;
    cairo_surface_flush(data_->surface);
    // Copies all rows as one block, padding included, which relies on both surfaces having the
    // same stride.
    std::memcpy(copy.data_->Pixels(), data_->Pixels(),
                static_cast<size_t>(data_->Stride()) * data_->Height());
    cairo_surface_mark_dirty(copy.data_->surface);
    return copy;
}

Picture Picture::Converted(PictureFormat format) const {
    if (!data_) return {};
    if (format == data_->format) return Clone();
    Picture result = PictureAccess::Allocate(Width(), Height(), format, "Picture::Converted");
    if (result) result.CopyRect(*this, {0, 0, Width(), Height()}, 0, 0);
    return result;
}

Picture Picture::Scaled(int width, int height, SampleFilter filter) const {
    if (!data_) return {};
    Picture result = PictureAccess::Allocate(width, height, data_->format, "Picture::Scaled");
    if (result) CopyScaled(*this, result, filter);
    return result;
}

// Stretches the source over the whole destination without keeping its proportions.
void Picture::CopyScaled(const Picture& source, Picture& destination, SampleFilter filter) {
    if (!source.data_ || !destination.data_) {
        Log::Error("Picture::CopyScaled: source or destination picture is empty; nothing copied");
        return;
    }
    if (source.data_->format == destination.data_->format) {
        PaintScaled(*source.data_, *destination.data_, filter);
        return;
    }
    // Converted at source size, because PaintScaled needs both pictures in one format.
    const Picture converted = source.Converted(destination.data_->format);
    if (converted) PaintScaled(*converted.data_, *destination.data_, filter);
}

void Picture::CopyRect(const Picture& source, PixelRect rect, int destX, int destY) {
    if (!source.data_ || !data_) return;
    // The recursion goes one level deep, as the clone is a different object. If cloning fails, the
    // inner call sees an empty source and returns.
    if (&source == this) {
        // Overlapping rows of one picture would be read after they were written.
        const Picture copy = Clone();
        CopyRect(copy, rect, destX, destY);
        return;
    }
    const PictureData& src = *source.data_;
    const PictureData& dst = *data_;
    // Clip the rectangle to the source, then to the destination, moving the target with it.
    int x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    // Cutting columns on one side shifts the other side equally. With a source and destination
    // both 10 wide, a rectangle at x = -3 of width 8 going to 5 becomes columns 0 to 4 going to 8,
    // and the right-hand limit below then leaves columns 0 and 1.
    if (x0 < 0) destX -= x0, x0 = 0;
    if (y0 < 0) destY -= y0, y0 = 0;
    x1 = std::min(x1, src.Width());
    y1 = std::min(y1, src.Height());
    if (destX < 0) x0 -= destX, destX = 0;
    if (destY < 0) y0 -= destY, destY = 0;
    x1 = std::min(x1, x0 + dst.Width() - destX);
    y1 = std::min(y1, y0 + dst.Height() - destY);
    // Also catches rectangles with zero or negative size.
    if (x1 <= x0 || y1 <= y0) return;

    cairo_surface_flush(src.surface);
    cairo_surface_flush(dst.surface);
    const int bytesPerPixel = src.format == PictureFormat::r8 ? 1 : 4;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* from = src.Row(y);
        uint8_t* to = dst.Row(destY + (y - y0));
        if (src.format == dst.format) {
            std::memcpy(to + destX * bytesPerPixel, from + x0 * bytesPerPixel,
                        static_cast<size_t>(x1 - x0) * bytesPerPixel);
        } else {
            // Differing formats cannot be copied as bytes, so each pixel is decoded and encoded
            // again.
            for (int x = x0; x < x1; ++x)
                WritePixel(dst.format, to, destX + (x - x0), ReadPixel(src.format, from, x));
        }
    }
    cairo_surface_mark_dirty(dst.surface);
}

}  // namespace Engine
