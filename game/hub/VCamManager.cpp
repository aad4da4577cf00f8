/*
 * Turns the target of a running clip into camera priorities: ProcessFrame passes it to the bound
 * manager, which rewrites the priorities of the cameras it has listed.
 */
#include "game/hub/VCamManager.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/timeline/VirtualCamera.h"

namespace Timeline {

void VCamManager::FindCams() {
    vCams.clear();
    for (Engine::VirtualCamera* camera :
         gameObject().GetComponentsInChildren<Engine::VirtualCamera>()) {
        vCams.emplace_back(camera);
    }
}

void VCamManager::SetVCam(Engine::VirtualCamera* targetCam) {
    // An empty list is searched again on each call, so a clip processed before Start still finds
    // its cameras. A filled list is used as it stands.
    if (vCams.empty()) FindCams();
    for (const auto& ref : vCams) {
        if (Engine::VirtualCamera* camera = ref.Get()) {
            camera->priority = camera == targetCam ? LIVE_PRIORITY : IDLE_PRIORITY;
        }
    }
}

void VCamManagerBehaviour::ProcessFrame(const Engine::ClipFrame& frame) {
    if (auto* manager = frame.BindingAs<VCamManager>()) manager->SetVCam(targetVCam.Get());
}

INKSTORY_CLIP_BEHAVIOUR(VCamManagerBehaviour, "VCamManagerClip") {
    s.Field("targetVCam", &VCamManagerBehaviour::targetVCam);
}

}  // namespace Timeline

INKSTORY_COMPONENT(Timeline::VCamManager, "VCamManager") {
    type.Field("vCams", &Timeline::VCamManager::vCams)
        .Operation("FindCams", &Timeline::VCamManager::FindCams);
}
