/*
 * Turns the public tween calls into settings for a TweenManager and forwards later calls to the
 * record behind the handle. Starting picks a World, fills a TweenSettings and hands it to that
 * World's manager, which returns the handle. Settings and queries look the id up again on each
 * call, so a handle whose tween has ended finds no record and changes nothing. Kill and Complete
 * go through the one shared End routine, while KillAll and IsTweening ask the manager of the
 * target's World.
 */
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRecord.h"

namespace Engine {
namespace {

using detail::TweenKind;
using detail::TweenSettings;
using detail::TweenValue;

// A null object fails both casts and, like an object that is neither a component nor a GameObject,
// falls back to the current World, which may be null.
World* WorldOf(const Object* object) {
    if (auto* c = dynamic_cast<const Component*>(object)) return &c->world();
    if (auto* g = dynamic_cast<const GameObject*>(object)) return &g->world();
    return World::Current();
}

Tween StartOn(Transform& transform, TweenKind kind, TweenValue end, float duration,
              std::vector<Vec3> points = {}) {
    TweenSettings settings;
    settings.kind = kind;
    settings.duration = duration;
    settings.transform = &transform;
    // The guard is the object written to and the target is what KillAll matches. They start out
    // equal, but SetTarget later changes the target alone.
    settings.guard = settings.target = transform.Id();
    settings.end = end;
    settings.points = std::move(points);
    return transform.world().Subsystem<TweenManager>().Start(std::move(settings));
}

}  // namespace

// ---- starting ------------------------------------------------------------------------------

Tween Tween::Move(Transform& t, Vec3 end, float duration) {
    return StartOn(t, TweenKind::position, TweenValue::Of(end), duration);
}
Tween Tween::MoveLocal(Transform& t, Vec3 end, float duration) {
    return StartOn(t, TweenKind::localPosition, TweenValue::Of(end), duration);
}
Tween Tween::Rotate(Transform& t, Quat end, float duration) {
    // Normalised here because the turn is worked out from a dot product that is only a cosine for
    // unit quaternions.
    return StartOn(t, TweenKind::rotation, TweenValue::Of(end.Normalized()), duration);
}
Tween Tween::Rotate(Transform& t, Vec3 endEuler, float duration) {
    return Rotate(t, Quat::Euler(endEuler), duration);
}
Tween Tween::RotateLocal(Transform& t, Quat end, float duration) {
    return StartOn(t, TweenKind::localRotation, TweenValue::Of(end.Normalized()), duration);
}
Tween Tween::RotateLocal(Transform& t, Vec3 endEuler, float duration) {
    return RotateLocal(t, Quat::Euler(endEuler), duration);
}
Tween Tween::Scale(Transform& t, Vec3 end, float duration) {
    return StartOn(t, TweenKind::localScale, TweenValue::Of(end), duration);
}
Tween Tween::Scale(Transform& t, float end, float duration) {
    return Scale(t, Vec3{end, end, end}, duration);
}
Tween Tween::Path(Transform& t, std::vector<Vec3> points, float duration) {
    // Copied before points is moved away below. With no points the path later consists of its
    // start position alone, so the object stays where it is.
    Vec3 last = points.empty() ? Vec3{} : points.back();
    return StartOn(t, TweenKind::path, TweenValue::Of(last), duration, std::move(points));
}
Tween Tween::PathLocal(Transform& t, std::vector<Vec3> points, float duration) {
    Vec3 last = points.empty() ? Vec3{} : points.back();
    return StartOn(t, TweenKind::localPath, TweenValue::Of(last), duration, std::move(points));
}

Tween Tween::Interval(float duration) {
    World* world = World::Current();
    if (!world) {
        Log::Error("A tween cannot start while no World exists.");
        return {};
    }
    TweenSettings settings;
    // Only the duration is set; the kind and everything else keep the defaults of TweenSettings.
    settings.duration = duration;
    return world->Subsystem<TweenManager>().Start(std::move(settings));
}

Tween Tween::Start(TweenValue end, detail::TweenGetter getter, detail::TweenSetter setter,
                   float duration, Object* target) {
    World* world = WorldOf(target);
    if (!world) {
        Log::Error("A tween cannot start while no World exists.");
        return {};
    }
    TweenSettings settings;
    settings.kind = TweenKind::value;
    settings.duration = duration;
    // Without a target no id is set, so the accessors are called with no check that what they use
    // still exists.
    if (target) settings.guard = settings.target = target->Id();
    settings.end = end;
    settings.getter = std::move(getter);
    settings.setter = std::move(setter);
    return world->Subsystem<TweenManager>().Start(std::move(settings));
}

// ---- settings ------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    // The record is changed in place, so a setting made while the tween runs takes effect from its
    // next evaluation. It replaces the manager's default ease, which every new tween is given.
    if (auto* s = TweenAccessor::Resolve(id_)) s->rec.ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Negative delays count as 0. The delay is subtracted from the elapsed time at each advance,
    // so changing it during a run also shifts the tween's progress.
    if (auto* s = TweenAccessor::Resolve(id_)) s->rec.delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* s = TweenAccessor::Resolve(id_)) {
        // A negative count is stored as it is and means no end; 0 would otherwise never meet the
        // test for a finished tween, which needs loops > 0.
        s->rec.loops = loops == 0 ? 1 : loops;
        s->rec.loopType = type;
    }
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (auto* s = TweenAccessor::Resolve(id_)) s->rec.ignoreTimeScale = ignore;
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    // The guard stays as it was: after Move(a, ...).SetTarget(b) the death of either object ends
    // the tween, but KillAll finds it through b only.
    if (auto* s = TweenAccessor::Resolve(id_)) s->rec.target = target ? target->Id() : ObjectId{};
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* s = TweenAccessor::Resolve(id_)) s->rec.onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto* s = TweenAccessor::Resolve(id_)) s->rec.onUpdate = std::move(callback);
    return *this;
}

// ---- state and ending ----------------------------------------------------------------------

bool Tween::isActive() const {
    auto* s = TweenAccessor::Resolve(id_);
    // The guards are checked too, so a tween whose target has died reads as ended before the next
    // advance retires its record.
    return s && TweenAccessor::GuardsAlive(s->rec);
}

float Tween::Duration() const {
    // The second lookup needs no null check, as isActive has just found the same record.
    return isActive() ? TweenAccessor::Resolve(id_)->rec.duration : 0.0f;
}

float Tween::Elapsed() const {
    return isActive() ? static_cast<float>(TweenAccessor::Resolve(id_)->rec.elapsed) : 0.0f;
}

void Tween::Kill(bool complete) const {
    // One flag drives both choices: moving to the end value and running OnComplete go together
    // here, while Complete can separate them.
    TweenAccessor::End(id_, complete, complete);
}

void Tween::Complete(bool withCallbacks) const {
    TweenAccessor::End(id_, true, withCallbacks);
}

int Tween::KillAll(const Object* target, bool complete) {
    if (!target) return 0;
    World* world = WorldOf(target);
    // Looked up without creating a manager: a World that has none has no tweens to end, and the
    // answer is 0.
    auto* manager = world ? world->FindSubsystem<TweenManager>() : nullptr;
    return manager ? manager->KillAll(target->Id(), complete) : 0;
}

bool Tween::IsTweening(const Object* target) {
    if (!target) return false;
    World* world = WorldOf(target);
    auto* manager = world ? world->FindSubsystem<TweenManager>() : nullptr;
    return manager && manager->CountOf(target->Id()) > 0;
}

}  // namespace Engine
