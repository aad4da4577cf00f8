#pragma once
// Inside engine/render only: drawing a picture under a rotation or scale straight into the
// target's pixels. Cairo's general transformed path costs about 16 ns a pixel, too slow for
// a frame of many rotated sprites; this loop gives the same result (samples at pixel centres,
// transparent outside the picture, source-over) at a fraction of that.
#include <cstdint>

namespace Engine {

struct BlitImage {
    uint8_t* pixels;  // premultiplied ARGB words, rows top first
    int width, height, stride;
    bool opaque;  // rgb24: the alpha byte is not meaningful and reads as 255
};

struct BlitClip {
    int x0, y0, x1, y1;  // device pixels, end exclusive
};

// `m` maps source pixel space to target pixel space: (xx, yx, xy, yy, x0, y0) as in Affine2D.
// `opacity` in 1..256 (256 = fully opaque). Returns false, drawing nothing, when the transform
// cannot be inverted. Touched rows are reported through dirtyTop/dirtyBottom.
bool BlitTransformed(const BlitImage& source, BlitImage& target, const double m[6], BlitClip clip,
                     unsigned opacity, bool bilinear, int& dirtyTop, int& dirtyBottom);

}  // namespace Engine
