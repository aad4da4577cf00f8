// Scene-file registration of the animator and its asset types.
#include "engine/animation/Animator.h"
#include "engine/scene/Registry.h"

namespace Engine {

// Pairs each enumerator with the text that stands for it in a scene file.
INKSTORY_ENUM(AnimatorUpdateMode, "AnimatorUpdateMode", {"normal", AnimatorUpdateMode::normal},
              {"unscaledTime", AnimatorUpdateMode::unscaledTime});

// Nothing here reads the flag; it exists so that its initialiser registers the loader during
// static initialisation. The lambda passes the error text of Load back to whoever asked for the
// asset.
[[maybe_unused]] static const bool clipLoaderRegistered = RegisterAssetLoader<AnimationClip>(
    "animation clip", [](const std::string& path, std::string& error) { return AnimationClip::Load(path, error); });
[[maybe_unused]] static const bool controllerLoaderRegistered = RegisterAssetLoader<AnimatorController>(
    "animator controller", [](const std::string& path, std::string& error) { return AnimatorController::Load(path, error); });

INKSTORY_COMPONENT(Animator, "Animator") {
    // The strings are the names scene files use, so a renamed member should keep its string here.
    // Play is overloaded, and the cast picks the form that takes just a state name.
    type.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("updateMode", &Animator::updateMode)
        .Field("restartOnEnable", &Animator::restartOnEnable)
        .Operation("SetTrigger", &Animator::SetTrigger)
        .Operation("ResetTrigger", &Animator::ResetTrigger)
        .Operation("SetBoolTrue", &Animator::SetBoolTrue)
        .Operation("SetBoolFalse", &Animator::SetBoolFalse)
        .Operation("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play))
        .Operation("Rebind", &Animator::Rebind);
}

}  // namespace Engine
