#pragma once
// Text in the world, on its object's local x-y plane: shaped and broken into lines by the
// text engine (Text.h), so Arabic joins and reads right to left and Japanese wraps between
// characters. `fontSize` and `boxSize` are in world units; the box is centred on the object
// (a zero box is as large as the text, a zero width never wraps). Characters that no installed
// font has are drawn as boxes, and the text engine logs them once per text.
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/Text.h"

namespace Engine {

class PlannedComponent;

class TextLabel final : public Renderer {
public:
    std::string text;
    float fontSize = 0.5f;
    Color color = Color::Black();
    Vec2 boxSize{0, 0};
    TextAlignment alignment = TextAlignment::center;
    TextVerticalAlignment verticalAlignment = TextVerticalAlignment::middle;
    bool bold = false;
    std::string fontFamily = DEFAULT_FONT_FAMILIES;
    std::string language;  // BCP 47; empty: the language of the player's texts
    bool balanceLines = false;
    int visibleCharacters = -1;  // -1: all
    bool shrinkToFit = true;     // smaller (to half at most) rather than spill out of boxSize

    void SetText(std::string value) { text = std::move(value); }
    float alpha() const { return color.a; }
    void SetAlpha(float value) { color.a = value; }

    // Characters of the current text without a glyph (after it has been laid out once).
    int missingGlyphs() const { return missingGlyphs_; }

    void Render(RenderContext& context) override;

private:
    TextLayout layout_;
    bool laidOut_ = false;
    std::string laidText_;
    TextStyle laidStyle_;
    float laidScale_ = 0;
    Vec2 laidBox_{};
    int missingGlyphs_ = 0;
};

// For a scene being prepared: lays a planned label's text out once at the size it will show
// (a short sample when its text comes later), so the fonts, their sizes and the fitting of
// the text are ready before its first frame.
void ReadyPlannedTextLabel(const PlannedComponent& planned);

template <>
struct ColorAccess<TextLabel> : ColorFieldAccess<TextLabel> {};

}  // namespace Engine
