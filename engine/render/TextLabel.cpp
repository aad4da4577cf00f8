#include "engine/render/TextLabel.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Engine {

void TextLabel::Render(RenderContext& context) {
    if (text.empty() || !(color.a > 0) || !(fontSize > 0)) return;
    Affine2D toSurface;
    if (!context.view.LocalToSurface(transform(), toSurface)) return;
    // Pixels per local unit: the text is shaped at its size on the target, so it stays crisp.
    const float k = std::hypot(toSurface.xy, toSurface.yy);
    if (!(k * fontSize >= 1.0f) || !std::isfinite(k)) return;

    const bool rescaled = !laidOut_ || std::fabs(k - laidScale_) > 0.01f * laidScale_;
    const float scale = rescaled ? k : laidScale_;
    TextStyle style;
    style.fontFamily = fontFamily;
    style.fontSize = fontSize * scale;
    style.bold = bold;
    style.color = color;
    style.alignment = alignment;
    style.verticalAlignment = verticalAlignment;
    style.wrap = boxSize.x > 0;
    style.language = language.empty() ? TextLanguage() : language;
    style.balanceLines = balanceLines;
    style.visibleCharacters = visibleCharacters;
    style.shrinkToFit = shrinkToFit;
    const bool styleChanged =
        rescaled || style.fontFamily != laidStyle_.fontFamily || style.bold != laidStyle_.bold ||
        style.alignment != laidStyle_.alignment ||
        style.verticalAlignment != laidStyle_.verticalAlignment || style.wrap != laidStyle_.wrap ||
        style.language != laidStyle_.language || style.fontSize != laidStyle_.fontSize ||
        style.balanceLines != laidStyle_.balanceLines || style.visibleCharacters != laidStyle_.visibleCharacters ||
        style.shrinkToFit != laidStyle_.shrinkToFit;
    if (styleChanged || text != laidText_ || !(boxSize == laidBox_)) {
        laidScale_ = scale;
        layout_ = TextLayout(text, style, boxSize.x * laidScale_, boxSize.y * laidScale_);
        laidText_ = text;
        laidStyle_ = style;
        laidBox_ = boxSize;
        laidOut_ = true;
        missingGlyphs_ = layout_.MissingGlyphCount();
        // The text engine reports missing glyphs itself, once per text.
    } else if (!(style.color == laidStyle_.color)) {
        // A fade changes only the colour, which the layout takes without shaping again.
        layout_.SetColor(style.color);
        laidStyle_.color = style.color;
    }
    const float s = laidScale_;
    const Vec2 size = layout_.Size();
    const float boxW = boxSize.x > 0 ? boxSize.x : size.x / s;
    const float boxH = boxSize.y > 0 ? boxSize.y : size.y / s;
    // Layout pixels (top-left of the box, y down) onto the local plane, box centred.
    const Affine2D layoutToLocal{1.0f / s, 0, 0, -1.0f / s, -boxW / 2, boxH / 2};
    context.surface.PushState();
    context.surface.SetTransform(toSurface * layoutToLocal);
    context.surface.DrawText(layout_, {0, 0});
    context.surface.PopState();
}

}  // namespace Engine
