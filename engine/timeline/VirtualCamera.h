#pragma once
// Virtual cameras: placeholders a designer puts in a scene, each with a priority. The
// CameraBrain on the real camera's object makes the best one live every LateUpdate: the
// active and enabled virtual camera of highest priority, the most recently enabled on a tie.
// The brain moves its own object to the live camera's world position and rotation and keeps
// the live camera's lens values; when the live camera changes it blends from where it is over
// `defaultBlend` seconds (ease in and out), a blend of 0 cuts. The very first live camera is
// taken at once.
//
// The lens values are not pushed into a render camera here: a renderer reads them from
// CameraBrain::lens() (the engine's render camera lives in another module).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace Engine {

struct CameraLens {
    float orthographicSize = 5.0f;
    float fieldOfView = 60.0f;
};

class VirtualCamera : public Component {
public:
    int priority = 10;
    CameraLens lens;

    // True while a brain shows this camera (or blends towards it).
    bool isLive() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CameraBrain;
    friend class VirtualCameraSystem;
    uint64_t enableOrder_ = 0;
};

class CameraBrain : public Component {
public:
    float defaultBlend = 2.0f;       // seconds
    bool ignoreTimeScale = false;    // blend on real time instead of game time

    VirtualCamera* activeVirtualCamera() const { return live_.Get(); }
    bool isBlending() const { return blending_; }
    const CameraLens& lens() const { return lens_; }
    // Raised when the live camera changes, with the new one and the one before (may be null).
    Event<VirtualCamera*, VirtualCamera*> cameraActivated;

protected:
    void LateUpdate() override;

private:
    Ref<VirtualCamera> live_;
    bool blending_ = false;
    float blendTime_ = 0;
    Vec3 fromPosition_{};
    Quat fromRotation_{};
    CameraLens fromLens_{};
    CameraLens lens_{};
};

// The enabled virtual cameras of one World.
class VirtualCameraSystem final : public WorldSubsystem {
public:
    explicit VirtualCameraSystem(World&) {}
    void Add(VirtualCamera& camera);
    void Remove(VirtualCamera& camera);
    // The camera a brain should show now, or null.
    VirtualCamera* Best() const;
    bool IsShown(const VirtualCamera& camera) const;
    void NoteLive(VirtualCamera* camera) { shown_ = camera; }

private:
    std::vector<Ref<VirtualCamera>> cameras_;
    uint64_t nextOrder_ = 1;
    Ref<VirtualCamera> shown_;
};

}  // namespace Engine
