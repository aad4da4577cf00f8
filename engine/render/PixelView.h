#pragma once
// Read-only access to a picture's pixel memory, for hosts that hand frames to a window without
// a conversion pass.
#include <cstdint>

#include "engine/render/Picture.h"

namespace Engine {

struct PixelView {
    const uint8_t* data = nullptr;
    int width = 0, height = 0, stride = 0;  // stride in bytes
    PictureFormat format = PictureFormat::rgba32;
    explicit operator bool() const { return data != nullptr; }
};

// rgba32: premultiplied 32-bit words 0xAARRGGBB in native byte order, rows top first (the
// layout SDL calls ARGB8888). rgb24: the same words with an undefined alpha byte. r8: one byte
// a pixel. Valid until the picture is drawn on, changed, moved or destroyed; empty for an
// empty picture.
PixelView ViewPixels(const Picture& picture);

}  // namespace Engine
