#pragma once
// Inside engine/render only: the cairo surface behind a Picture and the pixel conversions
// every part of the module shares. Never include this from game code.
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/render/Picture.h"

namespace Engine {

// Owns one reference to an image surface whose cairo format matches `format`.
struct PictureData {
    cairo_surface_t* surface = nullptr;
    PictureFormat format = PictureFormat::rgba32;

    PictureData(cairo_surface_t* s, PictureFormat f) : surface(s), format(f) {}
    ~PictureData() { cairo_surface_destroy(surface); }
    PictureData(const PictureData&) = delete;
    PictureData& operator=(const PictureData&) = delete;

    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    int Stride() const { return cairo_image_surface_get_stride(surface); }
    uint8_t* Pixels() const { return cairo_image_surface_get_data(surface); }
    // Memory rows run top first; the pixel API counts rows from the bottom.
    uint8_t* Row(int bottomUpY) const { return Pixels() + (Height() - 1 - bottomUpY) * Stride(); }
};

// A straight (not premultiplied) 8-bit colour, the form image files use.
struct Rgba8 {
    uint8_t r, g, b, a;
};

cairo_format_t CairoFormat(PictureFormat format);

// A float channel as a byte: clamped to 0..1 (NaN reads as 0), rounded to nearest.
inline uint8_t ChannelToByte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return static_cast<uint8_t>(std::lround(value * 255.0f));
}

inline Rgba8 ToBytes(Color c) {
    return {ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b), ChannelToByte(c.a)};
}

inline Color FromBytes(Rgba8 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// x * a / 255, rounded to nearest, exact for all byte inputs.
inline uint8_t MulDiv255(unsigned x, unsigned a) {
    const unsigned t = x * a + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

inline uint32_t PackPremultiplied(Rgba8 c) {
    return (uint32_t{c.a} << 24) | (uint32_t{MulDiv255(c.r, c.a)} << 16) |
           (uint32_t{MulDiv255(c.g, c.a)} << 8) | MulDiv255(c.b, c.a);
}

inline Rgba8 UnpackPremultiplied(uint32_t p) {
    const unsigned a = p >> 24;
    if (a == 0) return {0, 0, 0, 0};
    auto un = [a](unsigned v) {
        const unsigned s = (v * 255 + a / 2) / a;
        return static_cast<uint8_t>(s > 255 ? 255 : s);
    };
    return {un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff), static_cast<uint8_t>(a)};
}

// Reads and writes one pixel of a row in the picture's storage format.
inline Rgba8 ReadPixel(PictureFormat format, const uint8_t* row, int x) {
    switch (format) {
        case PictureFormat::rgba32:
            return UnpackPremultiplied(reinterpret_cast<const uint32_t*>(row)[x]);
        case PictureFormat::rgb24: {
            const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
            return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                    static_cast<uint8_t>(p), 255};
        }
        case PictureFormat::r8:
            return {row[x], 255, 255, 255};
    }
    return {0, 0, 0, 0};
}

inline void WritePixel(PictureFormat format, uint8_t* row, int x, Rgba8 c) {
    switch (format) {
        case PictureFormat::rgba32:
            reinterpret_cast<uint32_t*>(row)[x] = PackPremultiplied(c);
            break;
        case PictureFormat::rgb24:
            reinterpret_cast<uint32_t*>(row)[x] =
                0xff000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
            break;
        case PictureFormat::r8:
            row[x] = c.r;
            break;
    }
}

struct PictureAccess {
    static PictureData* Data(const Picture& picture) { return picture.data_.get(); }
    // Takes over the caller's reference to `surface`.
    static Picture Adopt(cairo_surface_t* surface, PictureFormat format);
    // A zeroed picture, or an empty one (with an error naming `what`) when the size is not
    // allowed or memory runs out.
    static Picture Allocate(int width, int height, PictureFormat format, std::string_view what);
};

}  // namespace Engine
