/*
 * Keeps the registered canvases and computes layout, draw lists and pointer hits from the live
 * objects on each call. Walk goes through the root canvases in sorting order, parents before
 * children, and hands out elements with their rectangle, map and group state already combined.
 * Drawing, raycasting and target listing are filters over that one walk, so they agree on layout
 * and order. Resolve serves a single object: it climbs to the canvas, then comes back down the
 * same chain with the StepDown that Walk uses.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

namespace {

// One level down the hierarchy: a child's rectangle and map from its parent's.
void StepDown(const GameObject& child, const UiRect& parentRect, const UiMatrix& parentToScreen,
              UiRect& rect, UiMatrix& toScreen) {
    if (const auto* rt = child.GetComponent<RectTransform>()) {
        rect = rt->RectIn(parentRect.size());
        // The child's map is on the right because it applies first: from the child's space to the
        // parent's, then to the screen.
        toScreen = parentToScreen * rt->LocalToParent(parentRect);
    } else {
        rect = parentRect;
        toScreen = parentToScreen;
    }
}

// An object contributes one graphic at most, the first enabled one; disabled ones before it are
// skipped.
Graphic* EnabledGraphic(const GameObject& g) {
    for (Graphic* graphic : g.GetComponents<Graphic>()) {
        if (graphic->isActiveAndEnabled()) return graphic;
    }
    return nullptr;
}

void Visit(GameObject& object, const Canvas& canvas, UiElement element,
           const GroupState& parentGroup, const std::function<void(const UiElement&)>& visit) {
    // The object's own group is applied before the visit, so it affects the object itself as well
    // as its children. The caller has already filled in the element's rectangle and map.
    GroupState group = GroupState::Apply(parentGroup, object);
    element.object = &object;
    element.graphic = EnabledGraphic(object);
    element.canvas = &canvas;
    element.alpha = group.alpha;
    element.interactable = group.interactable;
    element.blocksRaycasts = group.blocksRaycasts;
    visit(element);
    for (const auto& child : object.children()) {
        // activeSelf is enough because everything above has been found active on the way down. An
        // inactive child cuts off its whole subtree, while a disabled graphic hides only itself.
        if (!child->activeSelf()) continue;
        UiElement next;
        StepDown(*child, element.rect, element.localToScreen, next.rect, next.localToScreen);
        Visit(*child, canvas, next, group, visit);
    }
}

}  // namespace

UiSystem::UiSystem(World& world) : world_(world) {
    world.Subsystem<EventSystem>().AddRaycaster(*this);
}

UiSystem::~UiSystem() = default;  // the Raycaster base leaves the event system

void UiSystem::Add(Canvas& canvas) {
    // Adding a canvas twice must not list it twice, or Walk would visit its elements twice.
    for (const auto& c : canvases_) {
        if (c.Get() == &canvas) return;
    }
    canvases_.emplace_back(&canvas);
}

void UiSystem::Remove(Canvas& canvas) {
    // Also sweeps out references whose canvas is gone.
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

std::vector<Canvas*> UiSystem::SortedCanvases() const {
    std::vector<Canvas*> out;
    for (const auto& ref : canvases_) {
        Canvas* c = ref.Get();
        // Nested canvases are left out: the walk from their root reaches them as ordinary
        // descendants.
        if (c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    }
    // The stable sort keeps canvases of equal sortingOrder in the order they were added.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

void UiSystem::Walk(Vec2 screenSize, const std::function<void(const UiElement&)>& visit) const {
    for (Canvas* canvas : SortedCanvases()) {
        GameObject& root = canvas->gameObject();
        UiElement element;
        element.rect = canvas->RootRect(screenSize);
        element.localToScreen = canvas->RootToScreen(screenSize);
        // Groups above the canvas object still apply to it.
        GroupState above = root.parent() ? GroupState::At(*root.parent()) : GroupState{};
        Visit(root, *canvas, element, above, visit);
    }
}

std::vector<UiDrawItem> UiSystem::BuildDrawList(Vec2 screenSize) const {
    std::vector<UiDrawItem> items;
    Walk(screenSize, [&](const UiElement& e) {
        if (!e.graphic) return;
        const Color& c = e.graphic->color;
        const Color& t = e.graphic->tint;
        UiDrawItem item;
        item.graphic = e.graphic;
        item.canvas = e.canvas;
        item.localToScreen = e.localToScreen;
        item.rect = e.rect;
        // Group alpha scales only the alpha: 0.5 in the color, 0.5 in the tint and 0.5 from the
        // groups give 0.125.
        item.color = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * e.alpha};
        item.scaleFactor = e.canvas->ScaleFactorFor(screenSize);
        items.push_back(item);
    });
    return items;
}

std::vector<UiDrawItem> UiSystem::BuildDrawList() const {
    return BuildDrawList(world_.Subsystem<Input>().screenSize());
}

void UiSystem::Raycast(Vec2 screenPosition, std::vector<RaycastResult>& out) {
    Vec2 screenSize = world_.Subsystem<Input>().screenSize();
    int depth = 0;
    Walk(screenSize, [&](const UiElement& e) {
        // Counted before the filters and across all canvases, so an element visited later has the
        // greater depth even when those between gave no result.
        ++depth;
        if (!e.graphic || !e.graphic->raycastTarget || !e.blocksRaycasts) return;
        UiMatrix inverse;
        // An element squashed flat by a zero scale cannot be hit.
        if (!e.localToScreen.Invert(inverse)) return;
        // The point is taken into the element's own space, so a plain rectangle test also works
        // for turned and scaled elements.
        Vec2 local = inverse.Apply(screenPosition);
        if (!e.rect.Contains(local)) return;
        RaycastResult r;
        r.gameObject = e.object;
        float k = e.canvas->ScaleFactorFor(screenSize);
        // Converts pixels to canvas units: at a scale factor of 1.5, pixel 300 becomes 200.
        r.worldPosition = {screenPosition.x / k, screenPosition.y / k, 0};
        r.worldNormal = {0, 0, -1};
        r.sortGroup = RaycastResult::SCREEN_UI;
        r.sortingOrder = e.canvas->sortingOrder;
        r.depth = depth;
        out.push_back(r);
    });
}

void UiSystem::ListTargets(std::vector<TouchTarget>& out) {
    Walk(world_.Subsystem<Input>().screenSize(), [&](const UiElement& e) {
        // Stricter than Raycast, which still reports elements whose groups turn interaction off.
        if (!e.graphic || !e.graphic->raycastTarget || !e.blocksRaycasts || !e.interactable) return;
        out.push_back({e.object, e.localToScreen.Apply(e.rect.center())});
    });
}

bool UiSystem::Resolve(const GameObject& object, Vec2 screenSize, UiRect& rect,
                       UiMatrix& toScreen) {
    // On either early return rect and toScreen are left untouched.
    if (!object.activeInHierarchy()) return false;
    Canvas* canvas = RootCanvasOf(object);
    if (!canvas) return false;
    std::vector<const GameObject*> chain;
    // Collects the objects from the element up to the canvas, which is not included. For the
    // canvas object itself the chain is empty and the result is the root rectangle and map.
    for (const GameObject* g = &object; g != &canvas->gameObject(); g = g->parent())
        chain.push_back(g);
    rect = canvas->RootRect(screenSize);
    toScreen = canvas->RootToScreen(screenSize);
    // The chain runs upwards, so it is read backwards. i-- > 0 tests before it decrements, which
    // keeps the unsigned index from wrapping: a chain of 2 gives 1, then 0.
    for (size_t i = chain.size(); i-- > 0;) {
        // Separate outputs are needed: StepDown writes the child's rectangle while it still has to
        // read the parent's.
        UiRect childRect;
        UiMatrix childToScreen;
        StepDown(*chain[i], rect, toScreen, childRect, childToScreen);
        rect = childRect;
        toScreen = childToScreen;
    }
    return true;
}

}  // namespace Engine::UI
