#pragma once
// Inside engine/render only: the pango layout behind a TextLayout.
#include <pango/pangocairo.h>

#include <string>

#include "engine/render/Text.h"

namespace Engine {

struct TextLayoutData {
    PangoLayout* layout = nullptr;
    std::string text;
    TextStyle style;
    float boxWidth = 0, boxHeight = 0;
    int missingGlyphs = 0;
    float fontSize = 0;  // drawn at: the style's, or less when shrunk to fit
    // Where the layout's own origin goes inside the box (alignment not done by pango).
    float offsetX = 0, offsetY = 0;

    TextLayoutData();
    ~TextLayoutData();
    TextLayoutData(const TextLayoutData&) = delete;
    TextLayoutData& operator=(const TextLayoutData&) = delete;

    // Applies text, style and box to the pango layout and measures it again.
    void Relayout();
};

}  // namespace Engine
