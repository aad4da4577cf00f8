/*
 * Hands out a picture's own pixel memory without copying, after flushing cairo so finished drawing
 * is in the bytes.
 */
#include "engine/render/PixelView.h"

#include "engine/render/PictureAccess.h"

namespace Engine {

PixelView ViewPixels(const Picture& picture) {
    const PictureData* d = PictureAccess::Data(picture);
    if (!d) return {};
    cairo_surface_flush(d->surface);
    return {d->Pixels(), d->Width(), d->Height(), d->Stride(), d->format};
}

}  // namespace Engine
