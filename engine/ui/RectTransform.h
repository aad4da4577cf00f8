#pragma once
// The layout of a UI element inside its parent's rectangle, in canvas units:
//   anchors   the corners of the anchor box, as fractions of the parent's rectangle;
//             equal anchors pin the element to a point, apart anchors stretch it
//   sizeDelta the element's size minus the anchor box's size (its size when anchors meet)
//   pivot     the point of the element, as a fraction of its own rectangle, that sits at the
//             anchor reference point plus anchoredPosition, and that it scales and turns about
// The object's Transform contributes its local scale (x, y) and its rotation about z; its
// position is not used: UI elements are placed by anchoredPosition. An object of a canvas
// without a RectTransform fills its parent's rectangle.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiGeometry.h"

namespace Engine::UI {

class Canvas;

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    // The rectangle in the element's own space (origin at the pivot) for a parent size.
    UiRect RectIn(Vec2 parentSize) const;
    // Where the pivot sits in the parent's space, given the parent's own rectangle.
    Vec2 PivotPositionIn(const UiRect& parentRect) const;
    // The element's own space to the parent's space.
    UiMatrix LocalToParent(const UiRect& parentRect) const;

    // Queries against the layout as it is now (walks up to the canvas; the screen size is the
    // Input subsystem's). nullptr/false/empty when the object is under no active canvas.
    Canvas* canvas() const;
    UiRect rect() const;
    UiMatrix LocalToScreen() const;
    // Bottom-left, top-left, top-right, bottom-right, in screen pixels.
    void GetScreenCorners(Vec2 corners[4]) const;
    bool ContainsScreenPoint(Vec2 screenPoint) const;
    // Sets the size, keeping the anchors (sizeDelta = size - anchor box size).
    void SetSizeWithCurrentAnchors(Vec2 size);

private:
    friend class UiSystem;
    // The element's rectangle and local-to-screen map, walking up the hierarchy.
    bool Resolve(UiRect& rect, UiMatrix& toScreen) const;
};

}  // namespace Engine::UI
