#pragma once
// A picture in a UI rectangle: the sprite is a content path (an SVG or PNG the renderer loads),
// drawn stretched over the rectangle (or fitted, keeping its aspect, with preserveAspect),
// multiplied by color. A filled image shows only the part FillShape describes:
//   horizontal  fillOrigin 0 left, 1 right; vertical 0 bottom, 1 top
//   radial90    pivot at a corner: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right
//   radial180   pivot at an edge's middle: 0 bottom, 1 left, 2 top, 3 right
//   radial360   pivot at the centre, starting towards an edge: 0 bottom, 1 right, 2 top, 3 left
// Radial fills sweep clockwise on screen when fillClockwise, over the fraction fillAmount of
// their range; angles are measured in the rectangle's normalised square, so a radial360 fill
// of 0.25 shows exactly a quarter of the rectangle.
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiGeometry.h"

namespace Engine::UI {

enum class ImageType { simple, filled };
enum class FillMethod { horizontal, vertical, radial90, radial180, radial360 };

class Image : public Graphic {
public:
    std::string sprite;
    ImageType type = ImageType::simple;
    FillMethod fillMethod = FillMethod::radial360;
    int fillOrigin = 0;
    float fillAmount = 1;  // clamped to [0, 1] when used
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Set by a Selectable's sprite transition; empty: the sprite.
    std::string overrideSprite;

    const std::string& activeSprite() const {
        return overrideSprite.empty() ? sprite : overrideSprite;
    }
    // The visible part of `rect` as a polygon (counter-clockwise); the whole rectangle for a
    // simple image, nothing for a fill of 0.
    std::vector<Vec2> FillShape(const UiRect& rect) const;
};

// The fill polygon of any rectangle, for renderers and tests.
std::vector<Vec2> FillPolygon(const UiRect& rect, FillMethod method, int origin, float amount,
                              bool clockwise);

}  // namespace Engine::UI

template <>
struct Engine::AlphaAccess<Engine::UI::Image> : Engine::UI::GraphicAlphaAccess<Engine::UI::Image> {
};
template <>
struct Engine::ColorAccess<Engine::UI::Image> : Engine::UI::GraphicColorAccess<Engine::UI::Image> {
};
template <>
struct Engine::FillAmountAccess<Engine::UI::Image> {
    static float Get(Engine::UI::Image& g) { return g.fillAmount; }
    static void Set(Engine::UI::Image& g, float v) { g.fillAmount = v; }
};
