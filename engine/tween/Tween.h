#pragma once
// Tweens: a property moves from its value when the tween starts to an end value over a
// duration, along an easing curve. A Tween is a handle, like Ref: it reads empty once the
// tween has ended, and every call on an empty handle does nothing.
//
//   moveTween = Tween::Move(transform(), target, 1.0f).SetEase(Ease::linear)
//                   .OnComplete([this] { EndMovement(); });
//   Tween::To([this] { return fill; }, [this](float v) { fill = v; }, 0.5f, 0.3f).SetTarget(this);
//
// Timing. Tweens advance in the frame's tween phase (World.h), in the order they were
// started, on scaled time unless SetIgnoreTimeScale. A tween's first advance is in the frame
// after the one it was started in, so a 1 s tween started at any point of frame N ends in
// frame N + 60 at 60 frames a second, like a 1 s routine wait. The start value is read when
// the delay has passed. OnUpdate runs after every advance that moved the property. Tweens run
// whether or not their target is active.
//
// Targets. A tween of a Transform or of a component hook (Fade, Volume, FillAmount, ColorTo)
// targets that object; a generic To has no target until SetTarget. When the target (or the
// object a tween writes to) is destroyed, the tween ends quietly: nothing is written, no
// callback runs, nothing is logged. KillAll matches targets exactly: the target of a
// Transform tween is the Transform, not its GameObject.
//
// Ending a tween. Every call below is synchronous and re-entrant: when it returns the tween
// has ended, its handle reads empty and the OnComplete it runs (if any) has run. A tween
// ends once; any later call on it does nothing.
//
//   call                 | property ends at       | OnComplete
//   ---------------------+------------------------+---------------------------------------
//   Kill()               | where it is now        | no
//   Kill(true)           | the end value          | yes, once, before the call returns
//   Complete()           | the end value          | yes, once, before the call returns
//   Complete(false)      | the end value          | no
//   KillAll(t[, true])   | each tween of t as Kill() or Kill(true), in start order
//   (runs to its end)    | the end value          | yes, once, in the tween phase
//   (target destroyed)   | untouched              | no; this row wins over every other
//
// The table holds wherever the call comes from: outside code, a routine, another tween's
// callback, or the tween's own OnUpdate (the advance in progress stops there; Kill() in
// the OnUpdate of the last frame leaves the end value and skips OnComplete). Inside its own
// OnComplete a tween has already ended: its handle reads empty and calls on it do nothing,
// so the callback may start a new tween of the same property and keep it in the same handle.
// "The end value" of a looping tween is where its last loop ends (the start value after an
// even number of yoyo loops); for infinite loops, where the current loop ends.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"

namespace Engine {

class Transform;
class World;
class TweenManager;

enum class LoopType : uint8_t {
    restart,  // every loop runs from the start value to the end value
    yoyo,     // loops alternate forwards and backwards
};

struct TweenId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is the null id
    bool isNull() const { return generation == 0; }
    bool operator==(const TweenId&) const = default;
};

namespace detail {
// Up to four floats; every tweened value type travels in one.
struct TweenValue {
    float v[4] = {0, 0, 0, 0};

    static TweenValue Of(float f) { return {{f, 0, 0, 0}}; }
    static TweenValue Of(Vec2 p) { return {{p.x, p.y, 0, 0}}; }
    static TweenValue Of(Vec3 p) { return {{p.x, p.y, p.z, 0}}; }
    static TweenValue Of(Quat q) { return {{q.x, q.y, q.z, q.w}}; }
    static TweenValue Of(Color c) { return {{c.r, c.g, c.b, c.a}}; }

    template <class T>
    T As() const {
        if constexpr (std::is_same_v<T, float>)
            return v[0];
        else if constexpr (std::is_same_v<T, Vec2>)
            return Vec2{v[0], v[1]};
        else if constexpr (std::is_same_v<T, Vec3>)
            return Vec3{v[0], v[1], v[2]};
        else if constexpr (std::is_same_v<T, Quat>)
            return Quat{v[0], v[1], v[2], v[3]};
        else
            return Color{v[0], v[1], v[2], v[3]};
    }
};
using TweenGetter = std::function<TweenValue()>;
using TweenSetter = std::function<void(const TweenValue&)>;
}  // namespace detail

// Hooks for the render, UI and audio components. A component type plugs into Tween::Fade,
// Tween::Volume, Tween::FillAmount and Tween::ColorTo by having these accessors, or by
// specialising the struct for the names it has:
//   template <> struct Engine::AlphaAccess<CanvasGroup> {
//       static float Get(CanvasGroup& g) { return g.alpha; }
//       static void Set(CanvasGroup& g, float a) { g.alpha = a; }
//   };
template <class T>
struct AlphaAccess {
    static float Get(T& t) { return t.alpha(); }
    static void Set(T& t, float v) { t.SetAlpha(v); }
};
template <class T>
struct VolumeAccess {
    static float Get(T& t) { return t.volume(); }
    static void Set(T& t, float v) { t.SetVolume(v); }
};
template <class T>
struct FillAmountAccess {
    static float Get(T& t) { return t.fillAmount(); }
    static void Set(T& t, float v) { t.SetFillAmount(v); }
};
template <class T>
struct ColorAccess {
    static Color Get(T& t) { return t.color(); }
    static void Set(T& t, Color v) { t.SetColor(v); }
};

struct WaitForTween;

class Tween {
public:
    Tween() = default;
    explicit Tween(TweenId id) : id_(id) {}

    // ---- starting ---------------------------------------------------------------------------
    // Transform tweens. Rotations take the shorter arc; Euler targets (degrees) are turned
    // into a rotation first, so 0 -> 270 turns by -90. A path runs from the position at the
    // start through every point on straight segments at an even speed (parameterised by
    // length, then eased).
    static Tween Move(Transform& transform, Vec3 end, float duration);
    static Tween MoveLocal(Transform& transform, Vec3 end, float duration);
    static Tween Rotate(Transform& transform, Quat end, float duration);
    static Tween Rotate(Transform& transform, Vec3 endEuler, float duration);
    static Tween RotateLocal(Transform& transform, Quat end, float duration);
    static Tween RotateLocal(Transform& transform, Vec3 endEuler, float duration);
    static Tween Scale(Transform& transform, Vec3 end, float duration);
    static Tween Scale(Transform& transform, float end, float duration);
    static Tween Path(Transform& transform, std::vector<Vec3> points, float duration);
    static Tween PathLocal(Transform& transform, std::vector<Vec3> points, float duration);

    // A value read and written through accessors, in the current World: a float (any number
    // as the end), Vec2, Vec3 or Color. Without SetTarget nothing guards the accessors: give
    // the tween a target whose death should end it.
    template <class G, class S, class V>
    static Tween To(G getter, S setter, V end, float duration) {
        using T = std::conditional_t<std::is_arithmetic_v<V>, float, V>;
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, Vec2> ||
                          std::is_same_v<T, Vec3> || std::is_same_v<T, Color>,
                      "tweened values are float, Vec2, Vec3 or Color");
        return Generic<T>(std::move(getter), std::move(setter), static_cast<T>(end), duration);
    }

    // Component hooks (see AlphaAccess above); the component is the target.
    template <class T>
    static Tween Fade(T& target, float end, float duration) {
        return Hook<AlphaAccess, float>(target, end, duration);
    }
    template <class T>
    static Tween Volume(T& target, float end, float duration) {
        return Hook<VolumeAccess, float>(target, end, duration);
    }
    template <class T>
    static Tween FillAmount(T& target, float end, float duration) {
        return Hook<FillAmountAccess, float>(target, end, duration);
    }
    template <class T>
    static Tween ColorTo(T& target, Color end, float duration) {
        return Hook<ColorAccess, Color>(target, end, duration);
    }

    // Moves nothing: a timer for OnComplete, delays and loops included.
    static Tween Interval(float duration);

    // ---- settings (each returns the handle for chaining; nothing on an empty handle) --------
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // loops < 0: forever; 0 counts as 1. Yoyo counts each way as one loop.
    Tween& SetLoops(int loops, LoopType type = LoopType::restart);
    // Runs on real time, for fades that play while the game's time scale is 0.
    Tween& SetIgnoreTimeScale(bool ignore = true);
    // The object whose death ends the tween and that KillAll finds it by (null: none).
    Tween& SetTarget(Object* target);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);

    // ---- state and ending (see the table above) ---------------------------------------------
    bool isActive() const;
    explicit operator bool() const { return isActive(); }
    float Duration() const;  // one loop, without the delay; 0 once ended
    float Elapsed() const;   // seconds advanced, the delay included; 0 once ended
    TweenId Id() const { return id_; }
    bool operator==(const Tween&) const = default;

    void Kill(bool complete = false) const;
    void Complete(bool withCallbacks = true) const;
    // Routine wait: resumes once the tween has ended in any way (at once if it already has).
    WaitForTween WaitForCompletion() const;

    // Ends every tween targeting this object (see the table); returns how many it ended.
    // Tweens that their callbacks start are not touched.
    static int KillAll(const Object* target, bool complete = false);
    static bool IsTweening(const Object* target);

private:
    template <class V, class G, class S>
    static Tween Generic(G getter, S setter, V end, float duration) {
        return Start(
            detail::TweenValue::Of(end),
            [g = std::move(getter)]() { return detail::TweenValue::Of(static_cast<V>(g())); },
            [s = std::move(setter)](const detail::TweenValue& v) { s(v.template As<V>()); },
            duration, nullptr);
    }
    template <template <class> class Access, class V, class T>
    static Tween Hook(T& target, V end, float duration) {
        static_assert(std::is_base_of_v<Object, T>, "a hooked tween targets an engine object");
        // The references stay valid: the tween checks the target is alive before each use.
        return Start(
            detail::TweenValue::Of(end),
            [&target]() { return detail::TweenValue::Of(static_cast<V>(Access<T>::Get(target))); },
            [&target](const detail::TweenValue& v) { Access<T>::Set(target, v.template As<V>()); },
            duration, &target);
    }
    static Tween Start(detail::TweenValue end, detail::TweenGetter getter,
                       detail::TweenSetter setter, float duration, Object* target);

    TweenId id_;
};

// co_await tween.WaitForCompletion() inside a routine.
struct WaitForTween {
    Tween tween;
    bool await_ready() const { return !tween.isActive(); }
    void await_suspend(Routine::Handle h) {
        RoutineState& s = *h.promise().state;
        s.wait = RoutineWait::condition;
        s.condition = [t = tween] { return !t.isActive(); };
    }
    void await_resume() const noexcept {}
};

inline WaitForTween Tween::WaitForCompletion() const {
    return WaitForTween{*this};
}

}  // namespace Engine
