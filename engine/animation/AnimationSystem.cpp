/*
 * Advances the animators of a world during its animators phase. Animators join through Add and
 * leave through Remove, while EvaluateAll walks a copy of the list. The phase handler captures
 * this, so the destructor has to take it out of the world again.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>
#include <exception>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"

namespace Engine {

AnimationSystem::AnimationSystem(World& world) : world_(world) {
    handlerId_ = world_.AddPhaseHandler(FramePhase::animators, [this] { EvaluateAll(); });
}

AnimationSystem::~AnimationSystem() { world_.RemovePhaseHandler(handlerId_); }

void AnimationSystem::Add(Animator& animator) {
    for (const auto& a : animators_) {
        if (a.Get() == &animator) return;
    }
    animators_.emplace_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    // Entries whose animator is gone are cleared out on the same pass.
    std::erase_if(animators_, [&](const Ref<Animator>& a) { return !a || a.Get() == &animator; });
}

void AnimationSystem::EvaluateAll() {
    // Advance can call events that enable or disable animators and so change animators_, which
    // must not happen to the list being walked.
    running_ = animators_;
    const TimeState& time = world_.time();
    for (const auto& ref : running_) {
        Animator* a = ref.Get();
        if (!a || !a->isActiveAndEnabled()) continue;
        float frame = a->updateMode == AnimatorUpdateMode::unscaledTime ? time.unscaledDeltaTime : time.deltaTime;
        // An exception from one animator is logged and the others still get their frame.
        try {
            a->Advance(frame);
        } catch (const std::exception& ex) {
            Log::Error("Exception while evaluating the animator on '" + a->gameObject().name + "': " + ex.what());
        }
    }
    running_.clear();
}

}  // namespace Engine
