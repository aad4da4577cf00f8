#pragma once
// The mapping between screen positions and the world that touches are tested in. The
// renderer's cameras implement ScreenToWorld; until a scene has one, the default orthographic
// view is used: the screen shows a world 10 units high centred on the origin, seen from
// z = -10 looking along +z (a 720x1280 screen shows x in [-2.8125, 2.8125], y in [-5, 5]).
//
// Screen positions are pixels, origin at the bottom-left corner, y up, as everywhere in input.
#include <cstdint>

#include "engine/core/Math.h"

namespace Engine {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class ScreenToWorld {
public:
    virtual ~ScreenToWorld() = default;
    // The ray from the camera through a screen position.
    virtual Ray ScreenPointToRay(Vec2 screenPosition, Vec2 screenSize) const = 0;
    // The screen position of a world point (z: distance in front of the camera).
    virtual Vec3 WorldToScreenPoint(Vec3 worldPoint, Vec2 screenSize) const = 0;
    // Layers (bit per layer) the camera sees; objects on other layers are never touched.
    virtual uint32_t cullingMask() const { return ~0u; }

    // The world point `screenPoint.z` units along the ray through (x, y).
    Vec3 ScreenToWorldPoint(Vec3 screenPoint, Vec2 screenSize) const {
        return ScreenPointToRay({screenPoint.x, screenPoint.y}, screenSize).GetPoint(screenPoint.z);
    }
};

// An axis-aligned orthographic view looking along +z.
class OrthographicScreenToWorld final : public ScreenToWorld {
public:
    OrthographicScreenToWorld() = default;
    OrthographicScreenToWorld(float orthographicSize, Vec3 position)
        : orthographicSize(orthographicSize), position(position) {}

    float orthographicSize = 5;  // half the visible height, in world units
    Vec3 position{0, 0, -10};
    uint32_t layers = ~0u;

    uint32_t cullingMask() const override { return layers; }

    Ray ScreenPointToRay(Vec2 screenPosition, Vec2 screenSize) const override;
    Vec3 WorldToScreenPoint(Vec3 worldPoint, Vec2 screenSize) const override;
};

}  // namespace Engine
