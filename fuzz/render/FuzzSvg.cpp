/*
 * Parses the input as SVG and, if it is valid, renders it twice, at 32 by 32 and at its own size
 * limited to 1 to 128 per side, checking both pictures.
 */
#include <algorithm>

#include "engine/render/Svg.h"
#include "fuzz/render/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::Fuzz::QuietLogs();
    const Engine::SvgArt art = Engine::SvgArt::Parse({data, size}, "fuzz");
    if (!art.isValid()) return 0;
    Engine::Fuzz::CheckPicture(art.Render(32, 32));
    // The document's own size, kept small so each run stays fast.
    const int w = int(std::clamp(art.IntrinsicWidth(), 1.0f, 128.0f));
    const int h = int(std::clamp(art.IntrinsicHeight(), 1.0f, 128.0f));
    Engine::Fuzz::CheckPicture(art.Render(w, h));
    return 0;
}
