#pragma once
// A screen-space canvas: the root of a UI hierarchy drawn over the world. Its size in canvas
// units follows the screen: with scaleWithScreenSize the scale factor blends the width and
// height ratios to referenceResolution (logarithmically, by matchWidthOrHeight: 0 follows the
// width, 1 the height), so a layout made for 720x1280 keeps its proportions; otherwise the
// fixed scaleFactor applies. Canvases draw in ascending sortingOrder (equal orders: in the
// order they were enabled), and the topmost is hit first. A canvas under another canvas is
// part of its parent's hierarchy; its own settings are not used.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiGeometry.h"

namespace Engine::UI {

class Canvas : public Component {
public:
    int sortingOrder = 0;
    bool scaleWithScreenSize = true;
    Vec2 referenceResolution{720, 1280};
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1;  // when not scaling with the screen size

    float ScaleFactorFor(Vec2 screenSize) const;
    Vec2 SizeFor(Vec2 screenSize) const;  // canvas units
    // The canvas's own rectangle (origin at its centre) and its canvas-to-screen map.
    UiRect RootRect(Vec2 screenSize) const;
    UiMatrix RootToScreen(Vec2 screenSize) const;
    bool isRootCanvas() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// The outermost active canvas at or above an object (the one that lays it out and draws it).
Canvas* RootCanvasOf(const GameObject& object);

}  // namespace Engine::UI
