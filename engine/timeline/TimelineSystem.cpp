/*
 * Advances the playing directors of a World once per timelines phase. Directors join and leave
 * through Add and Remove, and EvaluateAll works from a copy of the list.
 */
#include "engine/timeline/TimelineSystem.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/timeline/PlayableDirector.h"

namespace Engine {

TimelineSystem::TimelineSystem(World& world) : world_(world) {
    // The handler captures `this`, so the destructor has to remove it, and the World must outlive
    // this object.
    handlerId_ = world_.AddPhaseHandler(FramePhase::timelines, [this] { EvaluateAll(); });
}

TimelineSystem::~TimelineSystem() { world_.RemovePhaseHandler(handlerId_); }

void TimelineSystem::Add(PlayableDirector& director) {
    for (const auto& d : directors_) {
        if (d.Get() == &director) return;
    }
    directors_.emplace_back(&director);
}

void TimelineSystem::Remove(PlayableDirector& director) {
    // Also sweeps out references whose director is already gone.
    std::erase_if(directors_, [&](const Ref<PlayableDirector>& d) { return !d || d.Get() == &director; });
}

void TimelineSystem::EvaluateAll() {
    struct Entry {
        Ref<PlayableDirector> director;
        uint64_t generation;
    };
    // Directors that start playing during this phase wait for the next frame.
    std::vector<Entry> playing;
    // Copied first because advancing a director may add or remove others, which would invalidate
    // iteration over `directors_`.
    for (const auto& d : directors_) {
        if (d && d->state_ == PlayState::playing) playing.push_back({d, d->generation_});
    }
    const TimeState& time = world_.time();
    for (const auto& e : playing) {
        PlayableDirector* d = e.director.Get();
        // Checked again since an earlier director in this loop may have destroyed, stopped or
        // disabled this one; a changed generation also skips it.
        if (!d || d->generation_ != e.generation || d->state_ != PlayState::playing ||
            !d->isActiveAndEnabled()) {
            continue;
        }
        double frame = d->timeUpdateMode == DirectorUpdateMode::gameTime ? time.deltaTime : time.unscaledDeltaTime;
        // One director's exception is logged so that the rest still advance.
        try {
            d->Advance(frame);
        } catch (const std::exception& ex) {
            Log::Error(std::string("Exception while evaluating the director on '") + d->gameObject().name +
                       "': " + ex.what());
        }
    }
}

}  // namespace Engine
