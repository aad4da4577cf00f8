#pragma once
// Internal to engine/tween: the storage behind Tween handles. Records live in one process-wide
// table of generational slots (like Object ids), so a handle can be checked without knowing
// its World and reads empty once the World is gone. Game code never includes this header.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/TweenManager.h"

namespace Engine {

namespace detail {

struct TweenPath {
    std::vector<Vec3> points;    // the start position first, once the tween has started
    std::vector<float> lengths;  // length from the start to each point
};

struct TweenRecord {
    // Read on every advance; kept together at the front.
    ObjectId guard, target;
    double elapsed = 0;
    uint64_t startFrame = 0;
    Transform* transform = nullptr;
    TweenValue from, end;
    float duration = 0;
    float delay = 0;
    int loops = 1;  // < 0: forever
    TweenKind kind = TweenKind::interval;
    Ease ease = Ease::linear;
    LoopType loopType = LoopType::restart;
    bool ignoreTimeScale = false;
    bool started = false;  // the delay has passed and the start value was read
    // Rotations: the arc between from and end, fixed when the tween starts.
    float arc = 0, inverseSinArc = 0;
    std::function<void()> onUpdate;

    // Read when the tween starts or ends.
    TweenManager* manager = nullptr;
    std::unique_ptr<TweenPath> path;
    TweenGetter getter;
    TweenSetter setter;
    std::function<void()> onComplete;
};

struct TweenSlot {
    uint32_t generation = 1;
    bool live = false;
    TweenRecord rec;
};

}  // namespace detail

// The tween machinery shared by the handle and the manager.
struct TweenAccessor {
    // The slot of a tween that has not ended, or null.
    static detail::TweenSlot* Resolve(TweenId id);
    static bool GuardsAlive(const detail::TweenRecord& r);
    // Ends the tween as the table in Tween.h says; false when it had already ended.
    static bool End(TweenId id, bool toEnd, bool callOnComplete);
    // Ends the tween without writing or calling anything.
    static void Retire(TweenId id);
};

}  // namespace Engine
