#pragma once
// The canvases of a World: the UI raycaster of the event system (screen UI is hit before the
// world) and the draw list the renderer walks.
//
// Walking order: root canvases by ascending sortingOrder, then each canvas's hierarchy depth
// first, parent before children, siblings in order; that is back to front. Inactive objects
// and their subtrees are skipped. A pointer hits the frontmost graphic that is active and
// enabled, has raycastTarget set, lies under no CanvasGroup that stops blocking raycasts, and
// contains the point; a Selectable receives events through the graphic it (or a child) has.
#include <functional>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiGeometry.h"

namespace Engine::UI {

// One object of a canvas hierarchy, as the walk sees it.
struct UiElement {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;  // its enabled Graphic, if it has one
    const Canvas* canvas = nullptr;
    UiMatrix localToScreen;  // the element's own space (origin at its pivot) to screen pixels
    UiRect rect;             // in the element's own space
    float alpha = 1;         // the CanvasGroups' alpha product
    bool interactable = true;
    bool blocksRaycasts = true;
};

// What the renderer draws, back to front. color is graphic.color * graphic.tint with the
// groups' alpha multiplied into its alpha. The graphic is an Image or a Text (dynamic_cast).
struct UiDrawItem {
    Graphic* graphic = nullptr;
    const Canvas* canvas = nullptr;
    UiMatrix localToScreen;
    UiRect rect;
    Color color;
    float scaleFactor = 1;  // the canvas's, for font sizes and line widths
};

class UiSystem final : public WorldSubsystem, public Raycaster {
public:
    explicit UiSystem(World& world);
    ~UiSystem() override;

    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    // Root canvases that are active and enabled, back to front.
    std::vector<Canvas*> SortedCanvases() const;

    // Visits every active object of every root canvas, back to front.
    void Walk(Vec2 screenSize, const std::function<void(const UiElement&)>& visit) const;
    std::vector<UiDrawItem> BuildDrawList(Vec2 screenSize) const;
    // With the Input subsystem's screen size.
    std::vector<UiDrawItem> BuildDrawList() const;

    void Raycast(Vec2 screenPosition, std::vector<RaycastResult>& out) override;
    // Every graphic a pointer can hit, at its rectangle's centre.
    void ListTargets(std::vector<TouchTarget>& out) override;

    // The rectangle and local-to-screen map of an object under a root canvas; false when it
    // is under none.
    static bool Resolve(const GameObject& object, Vec2 screenSize, UiRect& rect,
                        UiMatrix& toScreen);

private:
    World& world_;
    std::vector<Ref<Canvas>> canvases_;  // in enabling order
};

}  // namespace Engine::UI
