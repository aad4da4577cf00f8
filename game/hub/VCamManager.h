#pragma once
// The camera track of the HUB's story timelines ("CamerasControllerTrack", clips
// "VCamManagerClip"), bound to a VCamManager: while a clip is active its target camera gets
// the live priority and every other camera under the manager the idle one, so the camera
// brain cuts or blends to it by its own settings.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/timeline/TimelineExtensions.h"

namespace Engine {
class VirtualCamera;
}

namespace Timeline {

class VCamManager : public Engine::Component {
public:
    static constexpr int LIVE_PRIORITY = 5;
    static constexpr int IDLE_PRIORITY = 0;

    std::vector<Engine::Ref<Engine::VirtualCamera>> vCams;

    // vCams = the active virtual cameras on this object and its descendants.
    void FindCams();
    // `targetCam` gets LIVE_PRIORITY, every other camera of vCams IDLE_PRIORITY; a target that
    // is not among them leaves them all idle. Finds the cameras first if none are listed.
    void SetVCam(Engine::VirtualCamera* targetCam);

protected:
    void Start() override { FindCams(); }
};

class VCamManagerBehaviour : public Engine::ClipBehaviour {
public:
    Engine::Ref<Engine::VirtualCamera> targetVCam;  // one of the director's references

    void ProcessFrame(const Engine::ClipFrame& frame) override;
};

}  // namespace Timeline
