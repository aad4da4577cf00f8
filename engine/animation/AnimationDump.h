#pragma once
// Readable listings of animation assets for content authors (the scene-dump tool): what a
// controller or clip file loads as, with every name resolved.
#include <string>

namespace Engine {

class AnimationClip;
class AnimatorController;

std::string DumpController(const AnimatorController& controller);
std::string DumpClip(const AnimationClip& clip);

}  // namespace Engine
