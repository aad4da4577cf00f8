#pragma once
// The directors of one World, evaluated in the frame's timelines phase in the order they were
// enabled. Only directors that are playing when the phase begins evaluate in it.
#include <vector>

#include "engine/core/World.h"

namespace Engine {

class PlayableDirector;

class TimelineSystem final : public WorldSubsystem {
public:
    explicit TimelineSystem(World& world);
    ~TimelineSystem() override;
    TimelineSystem(const TimelineSystem&) = delete;
    TimelineSystem& operator=(const TimelineSystem&) = delete;

    void Add(PlayableDirector& director);
    void Remove(PlayableDirector& director);
    size_t Count() const { return directors_.size(); }

    // The timelines phase; public for tools that drive evaluation themselves.
    void EvaluateAll();

private:
    World& world_;
    int handlerId_ = 0;
    std::vector<Ref<PlayableDirector>> directors_;
};

}  // namespace Engine
