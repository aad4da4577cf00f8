/*
 * Maps pixels to an orthographic world view and back, using one scale about the screen's centre.
 */
#include "engine/input/ScreenToWorld.h"

namespace Engine {

namespace {
// World units per pixel; a degenerate screen maps everything onto the camera's axis.
float UnitsPerPixel(float orthographicSize, Vec2 screenSize) {
    // Half-height 5 on 1280 pixels gives 10 / 1280 = 0.0078125 units; x uses it too.
    return screenSize.y > 0 ? 2 * orthographicSize / screenSize.y : 0;
}
}  // namespace

Ray OrthographicScreenToWorld::ScreenPointToRay(Vec2 s, Vec2 screenSize) const {
    float k = UnitsPerPixel(orthographicSize, screenSize);
    Vec3 origin{position.x + (s.x - screenSize.x * 0.5f) * k,
                position.y + (s.y - screenSize.y * 0.5f) * k, position.z};
    return {origin, {0, 0, 1}};
}

Vec3 OrthographicScreenToWorld::WorldToScreenPoint(Vec3 w, Vec2 screenSize) const {
    float k = UnitsPerPixel(orthographicSize, screenSize);
    // No height or zero size: the centre is returned instead of dividing by zero.
    if (k == 0) return {screenSize.x * 0.5f, screenSize.y * 0.5f, w.z - position.z};
    return {screenSize.x * 0.5f + (w.x - position.x) / k,
            screenSize.y * 0.5f + (w.y - position.y) / k, w.z - position.z};
}

}  // namespace Engine
