/*
 * Finds which world objects lie under a screen point. Areas sign up with the EventSystem's
 * raycaster while they are enabled, and the raycaster sends one camera ray through the point and
 * asks each touchable area to intersect it. Spheres are tested in world space, discs and boxes in
 * the object's local space, and a negative distance means a miss throughout. ListTargets goes the
 * other way and projects each area's centre to the screen.
 */
#include "engine/input/TouchArea.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/scene/Registry.h"

namespace Engine {

INKSTORY_ENUM(TouchShape, "TouchShape", {"circle", TouchShape::circle},
              {"sphere", TouchShape::sphere}, {"box", TouchShape::box});

INKSTORY_COMPONENT(TouchArea, "TouchArea") {
    type.Field("shape", &TouchArea::shape)
        .Field("radius", &TouchArea::radius)
        .Field("size", &TouchArea::size)
        .Field("center", &TouchArea::center)
        .Field("sortingOrder", &TouchArea::sortingOrder);
}

namespace {

// Solves t*t + 2*b*t + q = 0, which holds only for a ray direction of length 1. From (0, 0, -5)
// along +z to a unit sphere at the origin: b = -5, q = 24, disc = 1, so t = 5 - 1 = 4. With the
// sphere behind the ray both roots are negative and so is the result.
float RaySphere(const Ray& ray, Vec3 c, float r) {
    Vec3 oc = ray.origin - c;
    float b = Vec3::Dot(oc, ray.direction);
    float q = oc.SqrLength() - r * r;
    float disc = b * b - q;
    if (disc < 0) return -1;
    float s = std::sqrt(disc);
    float t = -b - s;
    if (t < 0) t = -b + s;  // the ray starts inside the sphere
    return t;
}

// Slab test in the box's own space; a zero-thickness axis is hit only where the ray crosses it.
float RayBox(Vec3 o, Vec3 d, Vec3 lo, Vec3 hi) {
    // tmin starts at 0, so a ray starting inside the box hits at distance 0, and a box behind the
    // ray leaves tmax below tmin, a miss.
    float tmin = 0, tmax = INFINITY;
    const float* os = &o.x;
    const float* ds = &d.x;
    const float* los = &lo.x;
    const float* his = &hi.x;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(ds[a]) < 1e-9f) {
            if (os[a] < los[a] || os[a] > his[a]) return -1;
            continue;
        }
        float t1 = (los[a] - os[a]) / ds[a], t2 = (his[a] - os[a]) / ds[a];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return -1;
    }
    return tmin;
}

// A disc in the plane z = c.z of local space.
float RayDisc(Vec3 o, Vec3 d, Vec3 c, float r) {
    if (std::fabs(d.z) < 1e-9f) return -1;
    float t = (c.z - o.z) / d.z;
    if (t < 0) return -1;
    Vec3 p = o + d * t;
    float dx = p.x - c.x, dy = p.y - c.y;
    return dx * dx + dy * dy <= r * r ? t : -1;
}

}  // namespace

float TouchArea::Intersect(const Ray& ray, Vec3* hitPoint) const {
    const Transform& t = transform();
    float distance;
    if (shape == TouchShape::sphere) {
        Vec3 s = t.lossyScale();
        float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        distance = RaySphere(ray, t.TransformPoint(center), radius * scale);
    } else {
        // The ray's parameter is the same in local space because the mapping is affine.
        Vec3 o = t.InverseTransformPoint(ray.origin);
        Vec3 d = t.InverseTransformPoint(ray.origin + ray.direction) - o;
        if (shape == TouchShape::circle) {
            distance = RayDisc(o, d, center, radius);
        } else {
            // Absolute values keep the low corner below the high one, which RayBox's test for a
            // ray parallel to an axis relies on.
            Vec3 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
            distance = RayBox(o, d, center - half, center + half);
        }
    }
    if (distance >= 0 && hitPoint) *hitPoint = ray.GetPoint(distance);
    return distance;
}

void TouchArea::OnEnable() {
    world().Subsystem<EventSystem>().touchAreas().Add(*this);
}

void TouchArea::OnDisable() {
    // Looked up with a null check, since the world may have no EventSystem at this point.
    if (auto* events = world().FindSubsystem<EventSystem>()) events->touchAreas().Remove(*this);
}

void TouchAreaRaycaster::Add(TouchArea& area) {
    for (const auto& a : areas_) {
        if (a.Get() == &area) return;
    }
    areas_.emplace_back(&area);
}

void TouchAreaRaycaster::Remove(TouchArea& area) {
    // Drops refs whose area no longer exists along the way.
    std::erase_if(areas_, [&](const Ref<TouchArea>& a) { return a.Id() == area.Id() || !a; });
}

std::vector<TouchArea*> TouchAreaRaycaster::Touchable(const ScreenToWorld& camera) const {
    std::vector<TouchArea*> out;
    // A layer must be set in both masks: layer 3 needs the bit of value 8 in eventMask and in the
    // camera's culling mask.
    uint32_t mask = eventMask & camera.cullingMask();
    for (const Ref<TouchArea>& ref : areas_) {
        TouchArea* area = ref.Get();
        if (!area || !area->isActiveAndEnabled()) continue;
        if (mask & (1u << (static_cast<unsigned>(area->gameObject().layer()) & 31u))) out.push_back(area);
    }
    return out;
}

void TouchAreaRaycaster::Raycast(Vec2 screenPosition, std::vector<RaycastResult>& out) {
    if (areas_.empty()) return;
    Input& input = areas_.front()->world().Subsystem<Input>();
    const ScreenToWorld& camera = input.camera();
    Ray ray = camera.ScreenPointToRay(screenPosition, input.screenSize());
    for (TouchArea* area : Touchable(camera)) {
        GameObject& g = area->gameObject();
        Vec3 hit;
        float distance = area->Intersect(ray, &hit);
        if (distance < 0) continue;
        RaycastResult r;
        r.gameObject = &g;
        r.distance = distance;
        r.worldPosition = hit;
        // The normal faces back along the ray; it is not the surface's own normal at the hit.
        r.worldNormal = -ray.direction;
        r.sortGroup = RaycastResult::WORLD;
        r.sortingOrder = area->sortingOrder;
        out.push_back(r);
    }
}

void TouchAreaRaycaster::ListTargets(std::vector<TouchTarget>& out) {
    if (areas_.empty()) return;
    Input& input = areas_.front()->world().Subsystem<Input>();
    const ScreenToWorld& camera = input.camera();
    for (TouchArea* area : Touchable(camera)) {
        Vec3 p = camera.WorldToScreenPoint(area->transform().TransformPoint(area->center), input.screenSize());
        if (p.z < 0) continue;  // behind the camera
        out.push_back({&area->gameObject(), {p.x, p.y}});
    }
}

}  // namespace Engine
