/*
 * Draws the UI's items in the order BuildDrawList gives them, keeping for each graphic an Element
 * with its loaded sprite, prepared drawing data and text layout. Paint finds the Element, sends
 * the item to the painter for its kind, and afterwards drops the Elements not touched in this
 * frame. The painters compare what the Element was built from with the present values and rebuild
 * only on a difference. Geometry stays in UI space, y up, until the toSurface matrix takes it to
 * surface pixels.
 */
#include "engine/render/UiPainter.h"

#include <chrono>
#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteDraw.h"
#include "engine/render/Texture.h"
#include "engine/scene/FieldCodec.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextureImage.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

namespace {

// Index 5 of generation 2 gives 0x200000005. With the generation in the key, an object that reuses
// an index cannot pick up the sprite or layout of the one before it.
uint64_t KeyOf(const Object& o) {
    return (uint64_t{o.Id().generation} << 32) | o.Id().index;
}

// Left and right follow the reading direction, so an Arabic line in a label laid out for
// English starts at the right edge.
TextAlignment Horizontal(UI::TextAnchor a) {
    switch (a) {
        case UI::TextAnchor::upperLeft:
        case UI::TextAnchor::middleLeft:
        case UI::TextAnchor::lowerLeft:
            return TextAlignment::start;
        case UI::TextAnchor::upperRight:
        case UI::TextAnchor::middleRight:
        case UI::TextAnchor::lowerRight:
            return TextAlignment::end;
        default:
            return TextAlignment::center;
    }
}

TextVerticalAlignment Vertical(UI::TextAnchor a) {
    switch (a) {
        case UI::TextAnchor::upperLeft:
        case UI::TextAnchor::upperCenter:
        case UI::TextAnchor::upperRight:
            return TextVerticalAlignment::top;
        case UI::TextAnchor::lowerLeft:
        case UI::TextAnchor::lowerCenter:
        case UI::TextAnchor::lowerRight:
            return TextVerticalAlignment::bottom;
        default:
            return TextVerticalAlignment::middle;
    }
}

// Everything but the colour, which a layout takes without laying out again.
bool SameShaping(const TextStyle& a, const TextStyle& b) {
    // Decides whether PaintText may keep a layout. A TextStyle field that affects layout has to be
    // compared here, or changing it would leave the old layout on screen.
    return a.fontFamily == b.fontFamily && a.fontSize == b.fontSize && a.bold == b.bold &&
           a.italic == b.italic && a.alignment == b.alignment &&
           a.verticalAlignment == b.verticalAlignment && a.wrap == b.wrap &&
           a.lineSpacing == b.lineSpacing && a.language == b.language &&
           a.balanceLines == b.balanceLines && a.visibleCharacters == b.visibleCharacters &&
           a.shrinkToFit == b.shrinkToFit;
}

}  // namespace

void UiPainter::Paint(DrawSurface& surface, const UI::UiSystem& ui,
                      RenderSystem::FrameStats& stats) {
    const uint64_t frame = stats.frame;
    const float height = static_cast<float>(surface.Height());
    for (const UI::UiDrawItem& item :
         ui.BuildDrawList({static_cast<float>(surface.Width()), height})) {
        if (!item.graphic || !(item.color.a > 0)) continue;
        // UI space has y up; the surface y down.
        const UI::UiMatrix& m = item.localToScreen;
        // Negating m.b and m.d and subtracting m.ty from the height flips y: on a surface 720
        // high, an origin at y 100 lands at 620.
        const Affine2D toSurface{m.a, -m.b, m.c, -m.d, m.tx, height - m.ty};
        Element& e = elements_[KeyOf(*item.graphic)];
        // Marks the entry as used, so the sweep at the end of Paint keeps it.
        e.lastFrame = frame;
        const auto start = std::chrono::steady_clock::now();
        // Saved and restored here and not in the painters, so their early returns cannot leave a
        // transform behind for the next item.
        surface.PushState();
        if (dynamic_cast<const UI::Image*>(item.graphic))
            PaintImage(surface, item, toSurface, e);
        else if (dynamic_cast<const UI::TextureImage*>(item.graphic))
            PaintTextureImage(surface, item, toSurface, e);
        else if (dynamic_cast<const UI::Text*>(item.graphic))
            PaintText(surface, item, toSurface, e);
        surface.PopState();
        stats.Note(item.graphic->gameObject().name,
                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                       .count());
    }
    // Items skipped above for having no opacity were not marked either, so their cached work goes
    // too and is made again when they reappear.
    std::erase_if(elements_,
                  [frame](const auto& entry) { return entry.second.lastFrame != frame; });
}

void UiPainter::PaintImage(DrawSurface& surface, const UI::UiDrawItem& item,
                           const Affine2D& toSurface, Element& e) {
    const auto& image = static_cast<const UI::Image&>(*item.graphic);
    const std::string& path = image.activeSprite();
    // Besides a changed path, this catches a path whose sprite is still null, so a load that gave
    // nothing is tried again at the next paint. The drawing data is cleared with the sprite it was
    // made for.
    if (path != e.spritePath || (!path.empty() && !e.sprite)) {
        e.spritePath = path;
        e.sprite.reset();
        e.draw.Clear();
        if (!path.empty()) {
            std::string error;
            e.sprite = std::static_pointer_cast<Sprite>(
                AssetLibrary::Instance().Load(typeid(Sprite), path, error));
        }
    }
    UI::UiRect rect = item.rect;
    if (image.preserveAspect && e.sprite) {
        const Vec2 size = e.sprite->pixelSize();
        const float aspect = size.x / size.y;
        // Fits the sprite inside the rectangle and centres it. A square sprite in a 200x100
        // rectangle has aspect 1 against 2, so the width becomes 100 and x moves right by 50.
        if (rect.width / rect.height > aspect) {
            const float w = rect.height * aspect;
            rect = {rect.x + (rect.width - w) / 2, rect.y, w, rect.height};
        } else {
            const float h = rect.width / aspect;
            rect = {rect.x, rect.y + (rect.height - h) / 2, rect.width, h};
        }
    }
    std::vector<Vec2> shape;
    // Worked out after the aspect fit, so the fill covers a share of the fitted rectangle. For
    // other image types `shape` stays empty.
    if (image.type == UI::ImageType::filled) {
        shape = image.FillShape(rect);
        if (shape.size() < 3) return;  // a fill of nothing
    }
    if (!e.sprite) {
        // An image without a sprite is a plain rectangle of its colour.
        if (shape.empty())
            shape = {rect.min(), {rect.xMax(), rect.y}, rect.max(), {rect.x, rect.yMax()}};
        // The points are taken to surface pixels one by one, so this path needs no SetTransform.
        DrawPath fill;
        for (size_t i = 0; i < shape.size(); ++i)
            i == 0 ? fill.MoveTo(toSurface.Apply(shape[i]))
                   : fill.LineTo(toSurface.Apply(shape[i]));
        fill.Close();
        surface.FillPath(fill, item.color);
        return;
    }
    DrawSpriteRect(surface, *e.sprite, e.draw, toSurface, {rect.x, rect.y, rect.width, rect.height},
                   item.color, false, false, shape);
}

void UiPainter::PaintTextureImage(DrawSurface& surface, const UI::UiDrawItem& item,
                                  const Affine2D& toSurface, Element& e) {
    const auto& image = static_cast<const UI::TextureImage&>(*item.graphic);
    const std::shared_ptr<Texture>& texture = image.texture;
    // Forgetting the sprite here means it is made afresh once the image has a usable texture
    // again.
    if (!texture || !texture->picture()) {
        e.sprite.reset();
        e.texture.reset();
        return;
    }
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    const UI::UiRect& uv = image.uvRect;
    // Turns the fractions of uvRect into whole pixels: on a texture 256 wide, x 0.25 and width 0.5
    // give 64 and 128. A cell that rounds to nothing is not drawn.
    const PixelRect rect{static_cast<int>(std::lround(uv.x * w)),
                         static_cast<int>(std::lround(uv.y * h)),
                         static_cast<int>(std::lround(uv.width * w)),
                         static_cast<int>(std::lround(uv.height * h))};
    if (rect.width <= 0 || rect.height <= 0) return;
    // The sprite follows the texture's pixels by itself; only another texture or another cell
    // needs a new one.
    const bool sameTexture = !e.texture.owner_before(texture) && !texture.owner_before(e.texture) &&
                             !e.texture.expired();
    // e.texture is a weak reference, so sameness is judged by owner: neither ordered before the
    // other means one owner. The expired test also covers an Element that has had no texture yet.
    if (!e.sprite || !sameTexture || rect.x != e.textureRect.x || rect.y != e.textureRect.y ||
        rect.width != e.textureRect.width || rect.height != e.textureRect.height) {
        e.sprite = Sprite::FromTexture(texture, rect);
        e.texture = texture;
        e.textureRect = rect;
        e.draw.Clear();
    }
    const UI::UiRect& r = item.rect;
    DrawSpriteRect(surface, *e.sprite, e.draw, toSurface, {r.x, r.y, r.width, r.height},
                   item.color);
}

void UiPainter::PaintText(DrawSurface& surface, const UI::UiDrawItem& item,
                          const Affine2D& toSurface, Element& e) {
    const auto& label = static_cast<const UI::Text&>(*item.graphic);
    if (label.text.empty()) return;
    // Pixels per UI unit: the canvas's scale and any scale of the element itself.
    const float k = std::hypot(toSurface.xy, toSurface.yy);
    // Written as negated comparisons so that NaN is turned away too, along with text smaller than
    // one pixel.
    if (!(k > 0) || !std::isfinite(k) || !(label.fontSize * k >= 1.0f)) return;
    TextStyle style;
    if (!label.font.empty()) style.fontFamily = label.font;
    // Shaped at its final pixel size: fontSize 20 at k 2 is laid out at 40 pixels, and the box is
    // scaled by the same k.
    style.fontSize = label.fontSize * k;
    style.bold =
        label.fontStyle == UI::FontStyle::bold || label.fontStyle == UI::FontStyle::boldAndItalic;
    style.italic =
        label.fontStyle == UI::FontStyle::italic || label.fontStyle == UI::FontStyle::boldAndItalic;
    style.color = item.color;
    style.alignment = Horizontal(label.alignment);
    style.verticalAlignment = Vertical(label.alignment);
    style.wrap = label.wrap;
    style.lineSpacing = label.lineSpacing;
    style.balanceLines = label.balanceLines;
    style.visibleCharacters = label.visibleCharacters;
    style.language = TextLanguage();
    style.shrinkToFit = label.shrinkToFit;
    const float boxW = item.rect.width * k, boxH = item.rect.height * k;
    // Sizes are compared exactly, so any change of scale or box shapes the text again. The text is
    // compared first by content, not by the label's identity.
    if (!e.laidOut || e.text != label.text || !SameShaping(e.style, style) || e.boxWidth != boxW ||
        e.boxHeight != boxH) {
        e.layout = TextLayout(label.text, style, boxW, boxH);
        e.text = label.text;
        e.style = style;
        e.boxWidth = boxW;
        e.boxHeight = boxH;
        e.laidOut = true;
    } else if (!(e.style.color == style.color)) {
        // The remembered style takes the new colour as well; otherwise this branch would run again
        // in each later frame.
        e.layout.SetColor(style.color);
        e.style.color = style.color;
    }
    // Layout pixels (top-left of the box, y down) onto the element's rectangle.
    const Affine2D layoutToElement{1.0f / k, 0, 0, -1.0f / k, item.rect.x, item.rect.yMax()};
    // The 1/k here cancels the scale inside toSurface, so a layout pixel covers one surface pixel
    // vertically. Starting at yMax with a negative y scale puts the layout's top at the element's
    // top edge.
    surface.SetTransform(toSurface * layoutToElement);
    surface.DrawText(e.layout, {0, 0});
}

}  // namespace Engine
