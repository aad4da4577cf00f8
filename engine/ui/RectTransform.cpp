/*
 * Turns anchors, pivot and offsets into a rectangle and an affine map. RectIn, PivotPositionIn and
 * LocalToParent describe a single level and take the parent's size or rectangle from the caller.
 * The rectangle and screen queries go through Resolve, where UiSystem steps down from the canvas
 * using those same functions. Nothing is cached, so each query repeats the walk and sees the
 * current fields.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace Engine::UI {

INKSTORY_COMPONENT(RectTransform, "RectTransform") {
    type.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("pivot", &RectTransform::pivot);
}

UiRect RectTransform::RectIn(Vec2 parentSize) const {
    // With anchors 0 and 1, a parent 800 wide and sizeDelta.x -40, the width is 760; a pivot of
    // 0.5 then puts the left edge at -380.
    Vec2 size{(anchorMax.x - anchorMin.x) * parentSize.x + sizeDelta.x,
              (anchorMax.y - anchorMin.y) * parentSize.y + sizeDelta.y};
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::PivotPositionIn(const UiRect& parent) const {
    Vec2 lo{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
    Vec2 hi{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
    // The pivot fraction picks the reference point inside the anchor box: a box from -200 to 200
    // with pivot 0.5 gives 0, and anchoredPosition is added to that.
    return Vec2{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y} + anchoredPosition;
}

UiMatrix RectTransform::LocalToParent(const UiRect& parentRect) const {
    const Transform& t = transform();
    Vec3 scale = t.localScale();
    // The rightmost factor applies first: scale, then turn, then move. The element's origin is its
    // pivot, so scale and rotation leave the pivot in place.
    return UiMatrix::Translate(PivotPositionIn(parentRect)) *
           UiMatrix::Rotate(t.localEulerAngles().z) * UiMatrix::Scale({scale.x, scale.y});
}

bool RectTransform::Resolve(UiRect& r, UiMatrix& toScreen) const {
    return UiSystem::Resolve(gameObject(), world().Subsystem<Input>().screenSize(), r, toScreen);
}

Canvas* RectTransform::canvas() const {
    return RootCanvasOf(gameObject());
}

UiRect RectTransform::rect() const {
    UiRect r;
    UiMatrix m;
    return Resolve(r, m) ? r : UiRect{};
}

UiMatrix RectTransform::LocalToScreen() const {
    UiRect r;
    UiMatrix m;
    return Resolve(r, m) ? m : UiMatrix{};
}

void RectTransform::GetScreenCorners(Vec2 corners[4]) const {
    UiRect r;
    UiMatrix m;
    if (!Resolve(r, m)) {
        for (int i = 0; i < 4; ++i) corners[i] = {};
        return;
    }
    corners[0] = m.Apply({r.x, r.y});
    corners[1] = m.Apply({r.x, r.yMax()});
    corners[2] = m.Apply({r.xMax(), r.yMax()});
    corners[3] = m.Apply({r.xMax(), r.y});
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
    UiRect r;
    UiMatrix m, inverse;
    // The order matters: m must be resolved before it is inverted, and inverted before the point
    // is mapped. An element squashed flat by a zero scale contains no point.
    return Resolve(r, m) && m.Invert(inverse) && r.Contains(inverse.Apply(screenPoint));
}

void RectTransform::SetSizeWithCurrentAnchors(Vec2 size) {
    // The anchor box's size is the rectangle's size minus sizeDelta.
    Vec2 current = rect().size();
    // Needs a resolved layout, as the anchor box is worked out from rect(). A width of 760 with
    // sizeDelta.x -40 means a box of 800; asking for 500 then stores -300.
    Vec2 anchorBox = current - sizeDelta;
    sizeDelta = size - anchorBox;
}

}  // namespace Engine::UI
