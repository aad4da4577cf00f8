#pragma once
// A text label in a UI rectangle. fontSize is in canvas units (the renderer multiplies by the
// canvas's scale factor); font is a family list as the renderer's text layout takes it (empty:
// the default families, which cover Latin, Arabic and CJK). Lines wrap at the rectangle's
// width when wrap is set; alignment places the block in the rectangle.
#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

enum class TextAnchor {
    upperLeft,
    upperCenter,
    upperRight,
    middleLeft,
    middleCenter,
    middleRight,
    lowerLeft,
    lowerCenter,
    lowerRight
};
enum class FontStyle { normal, bold, italic, boldAndItalic };

class Text : public Graphic {
public:
    Text() { color = Color::Black(); }

    std::string text;
    std::string font;
    float fontSize = 32;
    FontStyle fontStyle = FontStyle::normal;
    TextAnchor alignment = TextAnchor::upperLeft;
    float lineSpacing = 1;
    bool wrap = true;
    bool balanceLines = false;   // even lines, no word alone on the last one
    int visibleCharacters = -1;  // draws only the first this many characters of the whole layout
    // Drawn smaller (to half its size at most) when it would spill out of the rectangle.
    bool shrinkToFit = true;
};

}  // namespace Engine::UI

template <>
struct Engine::AlphaAccess<Engine::UI::Text> : Engine::UI::GraphicAlphaAccess<Engine::UI::Text> {};
template <>
struct Engine::ColorAccess<Engine::UI::Text> : Engine::UI::GraphicColorAccess<Engine::UI::Text> {};
