/*
 * Converts between world, screen and viewport positions for a camera and registers it with the
 * world's render system while enabled. Each conversion builds a fresh CameraView from the current
 * transform, target size and lens, so results follow changes at once. The viewport methods only
 * rescale the screen ones, and the ray is built from unprojected screen points.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/timeline/VirtualCamera.h"

namespace Engine {

Camera* Camera::main() {
    World* world = World::Current();
    RenderSystem* system = world ? world->FindSubsystem<RenderSystem>() : nullptr;
    return system ? system->MainCamera() : nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    World* world = World::Current();
    RenderSystem* system = world ? world->FindSubsystem<RenderSystem>() : nullptr;
    return system ? system->Cameras() : std::vector<Camera*>{};
}

int Camera::pixelWidth() const {
    // A target texture counts only once it has a picture; until then the screen's size is used.
    return targetTexture && targetTexture->picture() ? targetTexture->width() : Screen::width();
}

int Camera::pixelHeight() const {
    return targetTexture && targetTexture->picture() ? targetTexture->height() : Screen::height();
}

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

CameraView Camera::View() const {
    CameraView view;
    view.targetWidth = pixelWidth();
    view.targetHeight = pixelHeight();
    view.orthographic = orthographic;
    view.orthographicSize = currentOrthographicSize();
    view.fieldOfView = currentFieldOfView();
    view.nearClip = nearClipPlane;
    view.farClip = farClipPlane;
    view.position = transform().position();
    view.rotation = transform().rotation();
    view.Prepare();
    return view;
}

float Camera::currentOrthographicSize() const {
    const CameraBrain* brain = GetComponent<CameraBrain>();
    // A brain without a live virtual camera falls back to the camera's own field.
    return brain && brain->activeVirtualCamera() ? brain->lens().orthographicSize
                                                 : orthographicSize;
}

float Camera::currentFieldOfView() const {
    const CameraBrain* brain = GetComponent<CameraBrain>();
    return brain && brain->activeVirtualCamera() ? brain->lens().fieldOfView : fieldOfView;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const CameraView view = View();
    const float k = orthographic ? view.scale : view.PixelsPerUnitAt(screen.z);
    // Written as a negated test so that NaN is caught along with zero and negative scales; the
    // camera's position is the answer then.
    if (!(k > 0)) return view.position;
    // Offsets are taken from the target's centre: at width 1920 and 100 pixels per unit, x = 1160
    // gives (1160 - 960) / 100 = 2 units right.
    const Vec3 local{(screen.x - view.targetWidth * 0.5f) / k,
                     (screen.y - view.targetHeight * 0.5f) / k, screen.z};
    return view.FromView(local);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const CameraView view = View();
    const Vec3 v = view.ToView(world);
    // Behind a perspective camera the point mirrors through the centre, as a projection does.
    const float k = orthographic ? view.scale : (std::fabs(v.z) > 1e-6f ? view.scale / v.z : 0.0f);
    return {view.targetWidth * 0.5f + v.x * k, view.targetHeight * 0.5f + v.y * k, v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    return ScreenToWorldPoint({viewport.x * pixelWidth(), viewport.y * pixelHeight(), viewport.z});
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Vec3 s = WorldToScreenPoint(world);
    return {s.x / pixelWidth(), s.y / pixelHeight(), s.z};
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
    const Vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    // Orthographic rays are parallel, so the camera's forward serves all of them. In perspective
    // the direction comes from two points on the same pixel, one unit of depth apart.
    if (orthographic) return {nearPoint, transform().forward().Normalized()};
    const Vec3 farPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1.0f});
    return {nearPoint, (farPoint - nearPoint).Normalized()};
}

void Camera::OnEnable() {
    RenderSystem::Of(world()).Add(*this);
}

void Camera::OnDisable() {
    // The world may have no render system at this point, and then there is no registration to
    // undo.
    if (auto* system = world().FindSubsystem<RenderSystem>()) system->Remove(*this);
}

}  // namespace Engine
