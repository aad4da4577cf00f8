#pragma once
// Helpers for the render tests: colour comparisons that print values, and image files made
// and read with libpng and libjpeg directly, so the decoders are checked against the
// libraries rather than against themselves.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Picture.h"

namespace Engine::RenderTesting {

inline constexpr Color CLEAR{0, 0, 0, 0};
inline constexpr Color BLACK{0, 0, 0, 1};
inline constexpr Color WHITE{1, 1, 1, 1};
inline constexpr Color RED{1, 0, 0, 1};
inline constexpr Color GREEN{0, 1, 0, 1};
inline constexpr Color BLUE{0, 0, 1, 1};
inline constexpr Color CYAN{0, 1, 1, 1};
inline constexpr Color MAGENTA{1, 0, 1, 1};

void ExpectColorNear(const Color& actual, const Color& expected, float tolerance);

// Straight 8-bit RGBA rows, top row first (file order).
struct RawImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    struct Pixel {
        uint8_t r, g, b, a;
    };
    Pixel At(int x, int fileRow) const;
};

RawImage DecodeWithLibpng(const std::vector<uint8_t>& png);
// PNG bytes from straight rows of 4 (RGBA), 3 (RGB), 2 (grey, alpha) or 1 (grey) channels.
std::vector<uint8_t> EncodeWithLibpng(const RawImage& image, int channels = 4);

enum class JpegScans {
    baseline,
    progressive,
    // Every coefficient first sent and then refined on its own: over three hundred scans,
    // each a full pass over the data. Grey only.
    hundreds,
};
// A JPEG from RGB rows (3 channels), grey rows (1) or Adobe-style inverted CMYK (4).
std::vector<uint8_t> EncodeWithLibjpeg(int width, int height, int channels,
                                       const std::vector<uint8_t>& samples,
                                       JpegScans scans = JpegScans::baseline);

// A PNG that holds only a signature, an IHDR with these fields, a short IDAT and IEND, with
// valid checksums: enough for a decoder to read the header.
std::vector<uint8_t> PngWithHeader(uint32_t width, uint32_t height, uint8_t bitDepth = 8,
                                   uint8_t colourType = 6);

// Counts the pixels whose alpha (or, for opaque pictures, distance from `background`) shows
// ink, and the bounds of the ink in surface coordinates (top-left origin).
struct InkBounds {
    int count = 0;
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
};
InkBounds FindInk(const Picture& picture, const Color& background, float threshold = 0.25f);

}  // namespace Engine::RenderTesting
