#pragma once
// The shape a world object is touched by, in the object's local space, so it moves, turns and
// scales with the object: a flat circle in the local XY plane (2D scenes), a sphere, or a box
// (a box of depth 0 is a flat rectangle). Tested against the camera ray through each pointer;
// the nearest hit wins (to a thousandth of a unit), and among equally near hits the higher
// sortingOrder. Physics colliders come as another raycaster later.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/EventSystem.h"
#include "engine/input/ScreenToWorld.h"

namespace Engine {

enum class TouchShape { circle, sphere, box };

class TouchArea : public Component {
public:
    TouchShape shape = TouchShape::circle;
    float radius = 0.5f;  // circle and sphere (a sphere scales by the object's largest scale)
    Vec3 size{1, 1, 0};   // box, local units; a 0 depth makes a flat rectangle
    Vec3 center;          // local offset of the shape
    int sortingOrder = 0;

    // The distance along the ray to the shape, or a negative number when the ray misses.
    float Intersect(const Ray& ray, Vec3* hitPoint = nullptr) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// The world raycaster: every enabled TouchArea of the World, through Input's camera.
class TouchAreaRaycaster final : public Raycaster {
public:
    void Raycast(Vec2 screenPosition, std::vector<RaycastResult>& out) override;
    // Each enabled area on a touchable layer, at its shape's centre.
    void ListTargets(std::vector<TouchTarget>& out) override;
    void Add(TouchArea& area);
    void Remove(TouchArea& area);
    size_t Count() const { return areas_.size(); }
    // Layers that can be touched; the camera's culling mask applies too.
    uint32_t eventMask = ~0u;

private:
    // The enabled areas on layers both this raycaster and the camera touch.
    std::vector<TouchArea*> Touchable(const ScreenToWorld& camera) const;
    std::vector<Ref<TouchArea>> areas_;
};

}  // namespace Engine
