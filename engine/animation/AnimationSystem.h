#pragma once
// The animators of one World, evaluated in the frame's animators phase in the order they were
// enabled. An animator enabled during the phase waits for the next frame.
#include <vector>

#include "engine/core/World.h"

namespace Engine {

class Animator;

class AnimationSystem final : public WorldSubsystem {
public:
    explicit AnimationSystem(World& world);
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void Add(Animator& animator);
    void Remove(Animator& animator);
    size_t Count() const { return animators_.size(); }

    // The animators phase; public for tools that drive evaluation themselves.
    void EvaluateAll();

private:
    World& world_;
    int handlerId_ = 0;
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animator>> running_;  // kept between frames so the phase allocates nothing
};

}  // namespace Engine
