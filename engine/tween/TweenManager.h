#pragma once
// The tweens of one World: started through Tween's factories, advanced in the frame's tween
// phase, ended without callbacks when the World goes away.
#include <cstddef>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace Engine {

namespace detail {
enum class TweenKind : uint8_t {
    interval,
    position,
    localPosition,
    rotation,
    localRotation,
    localScale,
    path,
    localPath,
    value
};

// What a factory hands the manager to start a tween.
struct TweenSettings {
    TweenKind kind = TweenKind::interval;
    float duration = 0;
    Transform* transform = nullptr;  // for the Transform kinds
    ObjectId guard;                  // the object written to; its death ends the tween
    ObjectId target;                 // what KillAll finds the tween by
    TweenValue end;
    std::vector<Vec3> points;  // path kinds
    TweenGetter getter;        // value kind
    TweenSetter setter;
};
}  // namespace detail

class TweenManager final : public WorldSubsystem {
public:
    explicit TweenManager(World& world);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    World& world() const { return world_; }

    // Tweens of this world that have not ended (one whose target died leaves at the next
    // advance).
    size_t Count() const { return live_; }
    int CountOf(ObjectId target) const;
    // Tween::KillAll for this world.
    int KillAll(ObjectId target, bool complete = false);
    // Ends every tween of this world; tweens their callbacks start are not touched.
    int KillEverything(bool complete = false);

    // The ease of tweens that set none; out-quad, as mainstream tween libraries start with.
    Ease defaultEase = Ease::outQuad;

    Tween Start(detail::TweenSettings settings);

private:
    friend struct TweenAccessor;

    void Advance();
    int EndMatching(bool all, ObjectId target, bool complete);
    void Compact();

    World& world_;
    int handlerId_ = 0;
    std::vector<TweenId> active_;  // start order; ended entries are dropped at compaction
    size_t live_ = 0;
    bool stale_ = false;
};

}  // namespace Engine
