#pragma once
// The base of everything a canvas draws (Image, Text): its colour, and whether it can be hit
// by pointers. `tint` is run-time state set by a Selectable that targets the graphic (its
// colour transition); the renderer draws color * tint, with the alpha of the CanvasGroups
// above multiplied in (UiSystem's draw list does the multiplying).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace Engine::UI {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    Color tint = Color::White();

    Canvas* canvas() const;  // the root canvas above, or nullptr
    RectTransform* rectTransform() const;

protected:
    Graphic() = default;
};

// Tween hooks (Tween::Fade, Tween::ColorTo) for graphics: they fade and tint `color`.
template <class G>
struct GraphicAlphaAccess {
    static float Get(G& g) { return g.color.a; }
    static void Set(G& g, float a) { g.color.a = a; }
};
template <class G>
struct GraphicColorAccess {
    static Color Get(G& g) { return g.color; }
    static void Set(G& g, Color c) { g.color = c; }
};

}  // namespace Engine::UI
