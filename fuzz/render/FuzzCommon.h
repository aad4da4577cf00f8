#pragma once
// Checks every fuzz target makes of a decoded picture: within the bounds, every pixel
// readable, and it survives a PNG round trip with its size.
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"

namespace Engine::Fuzz {

inline void QuietLogs() {
    static const bool once = (Log::SetConsoleEnabled(false), true);
    (void)once;
}

inline void CheckPicture(const Picture& picture) {
    if (picture.isEmpty()) return;
    if (!IsPictureSizeAllowed(picture.Width(), picture.Height())) std::abort();
    volatile float sink = 0;
    for (const Color& c : picture.GetPixels()) sink = sink + c.r + c.a;
    if (int64_t(picture.Width()) * picture.Height() <= 64 * 64) {
        const Picture again = DecodePng(EncodePng(picture));
        if (again.Width() != picture.Width() || again.Height() != picture.Height()) std::abort();
    }
}

}  // namespace Engine::Fuzz
