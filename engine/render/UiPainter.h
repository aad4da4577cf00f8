#pragma once
// Inside engine/render only: draws the UI canvases (engine/ui's draw list, back to front) over
// the screen: images with their sprite, colour, fill and the pressed look their Selectable
// gives them (tint or swapped sprite), texture images (a rectangle of a run-time texture), and
// text labels. A CanvasGroup's alpha is already
// multiplied into each item's colour. Sprites, tinted copies and text layouts are kept per
// element between frames and dropped when the element stops being drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/DrawSurface.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteDraw.h"
#include "engine/render/Text.h"

namespace Engine {

class Sprite;
namespace UI {
class UiSystem;
struct UiDrawItem;
}  // namespace UI

class UiPainter {
public:
    // Notes the slowest graphic in `stats`, whose frame is the one being drawn.
    void Paint(DrawSurface& surface, const UI::UiSystem& ui, RenderSystem::FrameStats& stats);
    size_t CachedElements() const { return elements_.size(); }

private:
    struct Element {
        uint64_t lastFrame = 0;
        std::string spritePath;
        std::shared_ptr<Sprite> sprite;
        // A texture image's sprite shows this texture's rectangle.
        std::weak_ptr<const void> texture;
        PixelRect textureRect;
        SpriteDrawState draw;
        bool laidOut = false;
        std::string text;
        TextStyle style;
        float boxWidth = 0, boxHeight = 0;
        TextLayout layout;
    };
    void PaintImage(DrawSurface& surface, const UI::UiDrawItem& item, const Affine2D& toSurface,
                    Element& e);
    void PaintTextureImage(DrawSurface& surface, const UI::UiDrawItem& item,
                           const Affine2D& toSurface, Element& e);
    void PaintText(DrawSurface& surface, const UI::UiDrawItem& item, const Affine2D& toSurface,
                   Element& e);

    std::unordered_map<uint64_t, Element> elements_;
};

}  // namespace Engine
