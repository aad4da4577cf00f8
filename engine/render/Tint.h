#pragma once
// Colour tints: every channel of a picture multiplied by a colour, the way a sprite's or a
// material's colour shows. Alpha is better left to the drawing call's opacity, which is free;
// only a coloured tint needs a copy, and TintCache keeps that copy between frames.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/Picture.h"

namespace Engine {

// True when the colour part is white, so only its alpha would change a picture.
inline bool IsWhite(const Color& c) {
    return c.r >= 1.0f && c.g >= 1.0f && c.b >= 1.0f;
}

// An rgba32 copy with every channel (alpha too) multiplied by `tint`, clamped to 0..1.
// An rgb24 or r8 picture is read as its colour read-back (opaque).
Picture TintedPicture(const Picture& source, Color tint);

// One tinted copy of one source, rebuilt only when the source, its version or the tint's
// colour changes. The tint's alpha is ignored: pass it as the opacity when drawing.
class TintCache {
public:
    // `source` itself when the colour is white; otherwise the cached copy. The reference is
    // valid until the next call or until `source` changes.
    const Picture& Get(const Picture& source, uint64_t sourceVersion, Color tint);
    void Clear();

private:
    const Picture* source_ = nullptr;
    uint64_t version_ = 0;
    uint32_t key_ = 0;
    Picture tinted_;
};

}  // namespace Engine
