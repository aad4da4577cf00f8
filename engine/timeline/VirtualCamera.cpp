/*
 * Chooses which virtual camera to show and moves the brain's own object to it. Cameras join and
 * leave a list shared by their World as they are enabled and disabled; in LateUpdate a brain asks
 * that list for the best one, notes any change, then blends or copies position, rotation and lens.
 * The list holds Refs, so an entry that reads empty is skipped until a later removal drops it.
 */
#include "engine/timeline/VirtualCamera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Registry.h"

namespace Engine {

void VirtualCameraSystem::Add(VirtualCamera& camera) {
    // Numbered before the duplicate check, so adding a listed camera again keeps one entry but
    // makes it the newest for ties.
    camera.enableOrder_ = nextOrder_++;
    for (const auto& c : cameras_) {
        if (c.Get() == &camera) return;
    }
    cameras_.emplace_back(&camera);
}

void VirtualCameraSystem::Remove(VirtualCamera& camera) {
    std::erase_if(cameras_, [&](const Ref<VirtualCamera>& c) { return !c || c.Get() == &camera; });
}

VirtualCamera* VirtualCameraSystem::Best() const {
    VirtualCamera* best = nullptr;
    for (const auto& ref : cameras_) {
        VirtualCamera* c = ref.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->enableOrder_ > best->enableOrder_)) {
            best = c;
        }
    }
    return best;
}

bool VirtualCameraSystem::IsShown(const VirtualCamera& camera) const { return shown_.Get() == &camera; }

bool VirtualCamera::isLive() const {
    auto* system = world().FindSubsystem<VirtualCameraSystem>();
    return system && system->IsShown(*this);
}

void VirtualCamera::OnEnable() { world().Subsystem<VirtualCameraSystem>().Add(*this); }

void VirtualCamera::OnDisable() {
    if (auto* system = world().FindSubsystem<VirtualCameraSystem>()) system->Remove(*this);
}

namespace {
float EaseInOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
}  // namespace

void CameraBrain::LateUpdate() {
    auto& system = world().Subsystem<VirtualCameraSystem>();
    VirtualCamera* best = system.Best();
    VirtualCamera* previous = live_.Get();
    Transform& self = transform();
    if (best != previous) {
        // A null id means no camera has been live yet, and then the first one is taken without a
        // blend.
        bool first = live_.Id().isNull();
        live_ = best;
        // Noted before the event below, so a handler that asks isLive() already gets the answer
        // for the new camera.
        system.NoteLive(best);
        if (best) {
            blending_ = !first && defaultBlend > 0;
            blendTime_ = 0;
            // The blend starts from the brain's present pose, not the previous camera's, so a
            // change in the middle of a blend does not jump.
            fromPosition_ = self.position();
            fromRotation_ = self.rotation();
            fromLens_ = lens_;
        }
        cameraActivated.Raise(best, previous);
    }
    if (!best) return;
    const Transform& target = best->transform();
    if (blending_) {
        blendTime_ += ignoreTimeScale ? world().time().unscaledDeltaTime : world().time().deltaTime;
        // After 0.5 s of a 2 s blend t is 0.25, and s is 0.0625 * 2.5 = 0.156. The target is read
        // afresh each frame, so the blend follows a moving camera.
        float s = EaseInOut(blendTime_ / defaultBlend);
        self.SetPosition(Vec3::LerpUnclamped(fromPosition_, target.position(), s));
        self.SetRotation(Quat::Slerp(fromRotation_, target.rotation(), s));
        lens_.orthographicSize = Mathf::LerpUnclamped(fromLens_.orthographicSize, best->lens.orthographicSize, s);
        lens_.fieldOfView = Mathf::LerpUnclamped(fromLens_.fieldOfView, best->lens.fieldOfView, s);
        if (blendTime_ >= defaultBlend) blending_ = false;
        return;
    }
    self.SetPosition(target.position());
    self.SetRotation(target.rotation());
    lens_ = best->lens;
}

INKSTORY_STRUCT(CameraLens, "CameraLens") {
    s.Field("orthographicSize", &CameraLens::orthographicSize).Field("fieldOfView", &CameraLens::fieldOfView);
}

INKSTORY_COMPONENT(VirtualCamera, "VirtualCamera") {
    type.Field("priority", &VirtualCamera::priority).Field("lens", &VirtualCamera::lens);
}

INKSTORY_COMPONENT(CameraBrain, "CameraBrain") {
    type.Field("defaultBlend", &CameraBrain::defaultBlend).Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

}  // namespace Engine
