#pragma once
// Pictures: the engine's textures and render targets, held in main memory.
//
// Pixel coordinates at this API have their origin at the bottom-left pixel (row 0 is the
// bottom row), as a mainstream engine's textures do; GetPixels/SetPixels order rows bottom
// first. Drawing (DrawSurface) works in surface coordinates with the origin at the top-left.
//
// Storage: rgba32 pixels are kept premultiplied (what cairo draws with); colours at the API
// are straight and converted at the boundary, so a pixel with alpha 0 reads back as (0,0,0,0)
// and low-alpha colours lose precision. rgb24 has no alpha (reads back as 1). r8 keeps one
// unsigned-normalised channel: writing a colour stores its red channel, reading gives
// (value, 1, 1, 1), the way a one-channel texture fills its missing channels.
//
// A Picture owns its pixels and is move-only; Clone() copies. A default Picture is empty.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

enum class PictureFormat { rgba32, rgb24, r8 };

enum class SampleFilter { nearest, bilinear };

// Decompression bombs and runaway sizes are refused before anything is allocated.
inline constexpr int MAX_PICTURE_SIDE = 8192;
inline constexpr int64_t MAX_PICTURE_PIXELS = 16 * 1024 * 1024;

// True when a picture of this size may be created.
bool IsPictureSizeAllowed(int64_t width, int64_t height);

// A rectangle of whole pixels, bottom-left origin like the pixel API.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PictureData;

class Picture {
public:
    Picture();
    ~Picture();
    Picture(Picture&&) noexcept;
    Picture& operator=(Picture&&) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // A picture cleared to `fill`. A size outside 1..MAX_PICTURE_SIDE per side or above
    // MAX_PICTURE_PIXELS logs an error and gives an empty picture.
    static Picture Create(int width, int height, PictureFormat format = PictureFormat::rgba32,
                          Color fill = Color::Clear());

    // The visible stand-in for art that failed to load: a magenta and black checker.
    static Picture Placeholder(int width = 64, int height = 64);

    bool isEmpty() const { return data_ == nullptr; }
    explicit operator bool() const { return data_ != nullptr; }
    int Width() const;
    int Height() const;
    PictureFormat Format() const;
    // Every pixel has full alpha: always for rgb24, never for an empty or r8 picture.
    bool IsOpaque() const;
    // The same for the pixels x0..x1-1 of rows y0..y1-1 counted from the top, clamped to the
    // picture (an area wholly outside it is not opaque).
    bool IsOpaqueIn(int x0, int y0, int x1, int y1) const;

    // Reads outside the picture clamp to the nearest edge pixel; writes outside are ignored.
    // An empty picture reads as clear.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);
    // All pixels, rows bottom first, left to right within a row.
    std::vector<Color> GetPixels() const;
    // Needs exactly Width() * Height() colours; otherwise logs an error and changes nothing.
    void SetPixels(std::span<const Color> colors);
    void Fill(Color color);

    // Decodes PNG or JPEG bytes into this picture, taking the image's own size and format.
    // On failure logs why, leaves the picture as it was and returns false.
    bool LoadImage(std::span<const uint8_t> bytes, std::string_view sourceName = "image");

    Picture Clone() const;
    // The same picture in another format (conversions as for SetPixel(GetPixel)).
    Picture Converted(PictureFormat format) const;
    // A resized copy in the same format. Samples at pixel centres, edges clamp.
    Picture Scaled(int width, int height, SampleFilter filter = SampleFilter::bilinear) const;

    // Scales `source` to fill all of `destination` (converting formats); both keep their size.
    static void CopyScaled(const Picture& source, Picture& destination,
                           SampleFilter filter = SampleFilter::bilinear);
    // Copies `sourceRect` of `source` into this picture with its bottom-left pixel at
    // (destX, destY), converting formats. Parts outside either picture are skipped.
    void CopyRect(const Picture& source, PixelRect sourceRect, int destX, int destY);

private:
    explicit Picture(std::unique_ptr<PictureData> data);
    std::unique_ptr<PictureData> data_;
    friend struct PictureAccess;
};

}  // namespace Engine
