#include "engine/render/TextLabel.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/PlanPreparation.h"

namespace Engine {

namespace {

// The style a label is laid out with at `scale` pixels per local unit: from a live label or
// from a planned one's values, which carry the same names.
template <class Label>
TextStyle LabelStyle(const Label& label, float scale) {
    TextStyle style;
    style.fontFamily = label.fontFamily;
    style.fontSize = label.fontSize * scale;
    style.bold = label.bold;
    style.color = label.color;
    style.alignment = label.alignment;
    style.verticalAlignment = label.verticalAlignment;
    style.wrap = label.boxSize.x > 0;
    style.language = label.language.empty() ? TextLanguage() : label.language;
    style.balanceLines = label.balanceLines;
    style.visibleCharacters = label.visibleCharacters;
    style.shrinkToFit = label.shrinkToFit;
    return style;
}

}  // namespace

void TextLabel::Render(RenderContext& context) {
    if (text.empty() || !(color.a > 0) || !(fontSize > 0)) return;
    Affine2D toSurface;
    if (!context.view.LocalToSurface(transform(), toSurface)) return;
    // Pixels per local unit: the text is shaped at its size on the target, so it stays crisp.
    const float k = std::hypot(toSurface.xy, toSurface.yy);
    if (!(k * fontSize >= 1.0f) || !std::isfinite(k)) return;

    const bool rescaled = !laidOut_ || std::fabs(k - laidScale_) > 0.01f * laidScale_;
    const float scale = rescaled ? k : laidScale_;
    const TextStyle style = LabelStyle(*this, scale);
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

void ReadyPlannedTextLabel(const PlannedComponent& planned) {
    if (!planned.isShown()) return;
    // TextLabel's own defaults, for the fields the plan leaves out (a label made here would
    // take an object id, and the ids of the run must not depend on when this runs).
    struct {
        std::string text, fontFamily, language;
        float fontSize;
        Color color;
        Vec2 boxSize;
        TextAlignment alignment;
        TextVerticalAlignment verticalAlignment;
        bool bold, balanceLines, shrinkToFit;
        int visibleCharacters;
    } label{planned.Get("text", std::string()),
            planned.Get("fontFamily", std::string(DEFAULT_FONT_FAMILIES)),
            planned.Get("language", std::string()),
            planned.Get("fontSize", 0.5f),
            planned.Get("color", Color::Black()),
            planned.Get("boxSize", Vec2{0, 0}),
            planned.Get("alignment", TextAlignment::center),
            planned.Get("verticalAlignment", TextVerticalAlignment::middle),
            planned.Get("bold", false),
            planned.Get("balanceLines", false),
            planned.Get("shrinkToFit", true),
            planned.Get("visibleCharacters", -1)};
    const auto axes = planned.PlaneToWorld();
    const float pixelsPerUnit = PlannedPixelsPerUnit(planned);
    if (!axes || !(pixelsPerUnit > 0) || !(label.fontSize > 0)) return;
    const float k = std::hypot(axes->y.x, axes->y.y) * pixelsPerUnit;
    if (!(k * label.fontSize >= 1.0f) || !std::isfinite(k)) return;
    // A text set later (a count, a name) is seldom known here; a sample in the same face and
    // size readies the fonts, which is most of a first layout's cost.
    const TextLayout layout(label.text.empty() ? "0123 Ag" : label.text, LabelStyle(label, k),
                            label.boxSize.x * k, label.boxSize.y * k);
    (void)layout;
}

}  // namespace Engine
