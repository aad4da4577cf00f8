/*
 * Stores, advances and ends tweens. One static table holds the records for all managers, and a
 * handle is a slot index plus a generation that changes when its tween ends, so old handles stop
 * matching at once. Each manager keeps its ids in start order; Start fills a slot, Advance runs
 * once per tween phase, and End serves the kill and complete calls. Getters, setters and callbacks
 * may start or end tweens at nearly any step, so the code checks the generation after running
 * them. Clearing a record and compacting the list wait until no tween code is on the call stack.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenRecord.h"

namespace Engine {
namespace {

using detail::TweenKind;
using detail::TweenRecord;
using detail::TweenSlot;
using detail::TweenValue;

// A finished tween must not fall short of its end because 60 float frame times add up to a
// hair under one second.
constexpr double END_EPSILON = 1e-6;

// Slots live in fixed-size chunks: addresses stay put as the table grows (a record may be in
// use on the call stack while a callback starts new tweens) and neighbours share cache lines.
class SlotStore {
public:
    static constexpr uint32_t CHUNK = 256;
    // Index 300 is entry 44 of chunk 1. Only the vector of chunk pointers is reallocated on
    // growth, never the slots themselves.
    TweenSlot& operator[](uint32_t i) { return chunks_[i / CHUNK][i % CHUNK]; }
    uint32_t size() const { return size_; }
    uint32_t Grow() {
        // A chunk is added whenever the size is a multiple of 256, the empty store included; the
        // old size is then the index of the new slot.
        if (size_ % CHUNK == 0) chunks_.push_back(std::make_unique<TweenSlot[]>(CHUNK));
        return size_++;
    }

private:
    std::vector<std::unique_ptr<TweenSlot[]>> chunks_;
    uint32_t size_ = 0;
};

struct TweenTable {
    TweenTable() { slots.Grow(); }  // slot 0 stays unused
    SlotStore slots;
    std::vector<uint32_t> freeSlots;
    // While tween code is on the call stack (a setter, a callback) ended records are not
    // cleared, so the setter or callback that ended its own tween keeps running on live data.
    std::vector<uint32_t> pendingFree;
    // Counts the open TweenScopes, which nest when a callback ends another tween.
    int depth = 0;
};

TweenTable& Table() {
    static TweenTable table;
    return table;
}

void Free(uint32_t index) {
    TweenTable& t = Table();
    // Resets the record only: the generation sits in the slot and must survive, or old handles
    // could match again. The slot is offered for reuse after the reset, so code run by destructors
    // of captured objects cannot be given it halfway.
    t.slots[index].rec = TweenRecord{};
    t.freeSlots.push_back(index);
}

struct TweenScope {
    TweenScope() { ++Table().depth; }
    ~TweenScope() {
        TweenTable& t = Table();
        // An inner scope frees nothing, because an outer call may still be using a record that
        // ended inside it.
        if (--t.depth > 0) return;
        while (!t.pendingFree.empty()) {
            uint32_t index = t.pendingFree.back();
            t.pendingFree.pop_back();
            Free(index);
        }
    }
    TweenScope(const TweenScope&) = delete;
    TweenScope& operator=(const TweenScope&) = delete;
};

bool Same(const TweenSlot& s, TweenId id) {
    // Enough to tell whether a tween has ended while its slot is at hand, since Retire changes the
    // generation. Resolve also checks the index and the live flag.
    return s.generation == id.generation;
}

Vec3 Lerp3(const TweenValue& a, const TweenValue& b, float t) {
    // a(1 - t) + bt lands exactly on a at 0 and on b at 1.
    float u = 1.0f - t;
    return {a.v[0] * u + b.v[0] * t, a.v[1] * u + b.v[1] * t, a.v[2] * u + b.v[2] * t};
}

TweenValue Lerp4(const TweenValue& a, const TweenValue& b, float t) {
    float u = 1.0f - t;
    return {{a.v[0] * u + b.v[0] * t, a.v[1] * u + b.v[1] * t, a.v[2] * u + b.v[2] * t,
             a.v[3] * u + b.v[3] * t}};
}

// Fixes the arc of a rotation: the end is flipped onto the start's side for the shorter way.
void PrepareTurn(TweenRecord& r) {
    Quat a = r.from.As<Quat>().Normalized(), b = r.end.As<Quat>().Normalized();
    float d = Quat::Dot(a, b);
    // A quaternion and its negative are the same rotation. For 0 to 270 degrees about one axis the
    // dot product is cos 135 = -0.707; flipping the end makes it 0.707, an arc of 45 degrees in
    // quaternion space, which is a turn of -90.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    r.from = TweenValue::Of(a);
    r.end = TweenValue::Of(b);
    // Nearly equal rotations interpolate linearly (the sine formula divides by ~0).
    r.arc = d > 0.9995f ? 0.0f : std::acos(std::min(d, 1.0f));
    r.inverseSinArc = r.arc > 0 ? 1.0f / std::sin(r.arc) : 0.0f;
}

Quat Turn(const TweenRecord& r, float t) {
    // The exact ends skip the sines and their rounding. Values of t outside [0, 1], as the back
    // curves give, carry on past the ends of the arc.
    if (t == 0.0f) return r.from.As<Quat>();
    if (t == 1.0f) return r.end.As<Quat>();
    float wa, wb;
    if (r.arc > 0) {
        wa = std::sin((1.0f - t) * r.arc) * r.inverseSinArc;
        wb = std::sin(t * r.arc) * r.inverseSinArc;
    } else {
        wa = 1.0f - t;
        wb = t;
    }
    const float* a = r.from.v;
    const float* b = r.end.v;
    // The linear weights give a quaternion slightly shorter than 1, so the length is restored.
    return Quat{a[0] * wa + b[0] * wb, a[1] * wa + b[1] * wb, a[2] * wa + b[2] * wb,
                a[3] * wa + b[3] * wb}
        .Normalized();
}

Vec3 PointOnPath(const detail::TweenPath& path, float t) {
    const auto& pts = path.points;
    const auto& len = path.lengths;
    float total = len.back();
    // Covers a path with no points of its own and one whose points all coincide; dividing by a
    // zero length is avoided.
    if (total <= 0.0f) return pts.back();
    // The clamp keeps an overshooting curve on the path: it waits at an end instead of running
    // past it.
    float d = Mathf::Clamp01(t) * total;
    // The search starts at index 1 so that i - 1 exists. With lengths 0, 3, 5 and t = 0.8, d is 4,
    // i is 2 and u is (4 - 3) / 2, halfway along the second segment.
    auto it = std::lower_bound(len.begin() + 1, len.end(), d);
    if (it == len.end()) return pts.back();
    size_t i = static_cast<size_t>(it - len.begin());
    float seg = len[i] - len[i - 1];
    if (seg <= 0.0f) return pts[i];
    float u = (d - len[i - 1]) / seg;
    return pts[i - 1] * (1.0f - u) + pts[i] * u;
}

// Reads the start value. Runs user code for value tweens (the getter).
void Begin(TweenRecord& r) {
    // Set before the getter runs, so a getter that completes its own tween does not make End call
    // Begin again.
    r.started = true;
    switch (r.kind) {
        case TweenKind::interval:
            break;
        case TweenKind::position:
            r.from = TweenValue::Of(r.transform->position());
            break;
        case TweenKind::localPosition:
            r.from = TweenValue::Of(r.transform->localPosition());
            break;
        case TweenKind::localScale:
            r.from = TweenValue::Of(r.transform->localScale());
            break;
        case TweenKind::rotation:
            r.from = TweenValue::Of(r.transform->rotation());
            PrepareTurn(r);
            break;
        case TweenKind::localRotation:
            r.from = TweenValue::Of(r.transform->localRotation());
            PrepareTurn(r);
            break;
        case TweenKind::path:
        case TweenKind::localPath: {
            auto& path = *r.path;
            Vec3 start =
                r.kind == TweenKind::path ? r.transform->position() : r.transform->localPosition();
            // The start becomes point 0, so lengths[i] is the distance travelled from the start to
            // point i. This must happen once only, or the start would be inserted twice.
            path.points.insert(path.points.begin(), start);
            path.lengths.assign(path.points.size(), 0.0f);
            for (size_t i = 1; i < path.points.size(); ++i) {
                path.lengths[i] =
                    path.lengths[i - 1] + Vec3::Distance(path.points[i - 1], path.points[i]);
            }
            break;
        }
        case TweenKind::value:
            r.from = r.getter();
            break;
    }
}

// Writes the property at eased progress e.
void Apply(TweenRecord& r, float e) {
    // A setter here may end this very tween or destroy its target, so a caller that goes on using
    // the tween must check it again afterwards.
    switch (r.kind) {
        case TweenKind::interval:
            return;
        case TweenKind::position:
            r.transform->SetPosition(Lerp3(r.from, r.end, e));
            return;
        case TweenKind::localPosition:
            r.transform->SetLocalPosition(Lerp3(r.from, r.end, e));
            return;
        case TweenKind::localScale:
            r.transform->SetLocalScale(Lerp3(r.from, r.end, e));
            return;
        case TweenKind::rotation:
            r.transform->SetRotation(Turn(r, e));
            return;
        case TweenKind::localRotation:
            r.transform->SetLocalRotation(Turn(r, e));
            return;
        case TweenKind::path:
            r.transform->SetPosition(PointOnPath(*r.path, e));
            return;
        case TweenKind::localPath:
            r.transform->SetLocalPosition(PointOnPath(*r.path, e));
            return;
        case TweenKind::value:
            r.setter(Lerp4(r.from, r.end, e));
            return;
    }
}

// Normalised time (before easing) where the tween ends: its last loop's end.
float FinalTime(const TweenRecord& r) {
    if (r.loopType == LoopType::restart) return 1.0f;
    // Two yoyo loops finish at 0, back at the start value, and three at 1.
    if (r.loops > 0) return r.loops % 2 == 1 ? 1.0f : 0.0f;
    double play = std::max(0.0, r.elapsed - r.delay);
    // The loop in progress decides for an endless yoyo: with a 1 s duration and 2.5 s played, pass
    // is 2, a forward loop, so it ends at 1. A tween still in its delay counts as being in pass 0.
    int64_t pass = r.duration > 0 ? static_cast<int64_t>(play / r.duration) : 0;
    return pass % 2 == 0 ? 1.0f : 0.0f;
}

void LogThrow(const char* what) {
    Log::Error(std::string("A tween's accessor or callback threw, and the tween has ended: ") +
               what);
}

}  // namespace

// ---- shared machinery ----------------------------------------------------------------------

void TweenAccessor::Retire(TweenId id) {
    TweenTable& t = Table();
    TweenSlot& s = t.slots[id.index];
    // Makes a second call harmless, which the catch blocks rely on when the tween had already
    // ended before the exception.
    if (!s.live || !Same(s, id)) return;
    s.live = false;
    // This one step empties all handles to the tween. 0 is skipped on wrap-around because it marks
    // the null id.
    if (++s.generation == 0) s.generation = 1;
    TweenManager* m = s.rec.manager;
    --m->live_;
    // The id stays in the manager's list for now; the flag tells Compact there is something to
    // drop.
    m->stale_ = true;
    if (t.depth > 0) {
        t.pendingFree.push_back(id.index);
    } else {
        Free(id.index);
    }
}

detail::TweenSlot* TweenAccessor::Resolve(TweenId id) {
    TweenTable& t = Table();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    TweenSlot& s = t.slots[id.index];
    return s.live && Same(s, id) ? &s : nullptr;
}

bool TweenAccessor::GuardsAlive(const TweenRecord& r) {
    // A null guard or target means nothing to check. When both are the same object, it is looked
    // up once.
    if (!r.guard.isNull() && !Object::IsAlive(r.guard)) return false;
    return r.target.isNull() || r.target == r.guard || Object::IsAlive(r.target);
}

bool TweenAccessor::End(TweenId id, bool toEnd, bool callOnComplete) {
    TweenSlot* s = Resolve(id);
    if (!s) return false;
    TweenScope scope;
    TweenRecord& r = s->rec;
    // A plain kill, or a dead guard, ends the tween with nothing written or called. It still
    // counts as ended by this call.
    if (!toEnd || !GuardsAlive(r)) {
        TweenAccessor::Retire(id);
        return true;
    }
    try {
        // A tween completed during its delay has no start value yet. It is read now because a yoyo
        // may end on it, and paths and rotations need their preparation.
        if (!r.started) {
            Begin(r);
            if (!Same(*s, id)) return true;
        }
        float e = Easing::Evaluate(r.ease, FinalTime(r));
        // Taken out first so that the callback no longer depends on the record.
        std::function<void()> onComplete = std::move(r.onComplete);
        r.onComplete = nullptr;
        // Ended before anything runs, so a call on it from the setter or OnComplete is a no-op.
        // The record stays intact until the scope closes.
        TweenAccessor::Retire(id);
        // Checked again because the getter may have destroyed the target since the first check.
        if (!GuardsAlive(r)) return true;
        Apply(r, e);
        if (callOnComplete && onComplete) onComplete();
    } catch (const std::exception& e) {
        LogThrow(e.what());
        // Needed when Begin threw, as the tween is still live then; otherwise it does nothing.
        TweenAccessor::Retire(id);
    }
    return true;
}

// ---- the manager ---------------------------------------------------------------------------

TweenManager::TweenManager(World& world) : world_(world) {
    handlerId_ = world_.AddPhaseHandler(FramePhase::tweens, [this] { Advance(); });
}

TweenManager::~TweenManager() {
    // Removed first, as the handler holds a pointer to this manager.
    world_.RemovePhaseHandler(handlerId_);
    // The World is going away: its tweens end without writing or calling anything.
    for (TweenId id : active_) {
        if (TweenAccessor::Resolve(id)) TweenAccessor::Retire(id);
    }
}

Tween TweenManager::Start(detail::TweenSettings settings) {
    TweenTable& t = Table();
    uint32_t index;
    if (!t.freeSlots.empty()) {
        // The slot's generation was already raised when its last tween ended, so handles to that
        // one do not match the new tween.
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = t.slots.Grow();
    }
    TweenSlot& s = t.slots[index];
    s.live = true;
    TweenRecord& r = s.rec;
    r.manager = this;
    r.kind = settings.kind;
    r.ease = defaultEase;
    r.duration = std::max(0.0f, settings.duration);
    // Lets Advance skip the tween for the rest of this frame, even if it was started before the
    // tween phase.
    r.startFrame = world_.time().frameCount;
    r.guard = settings.guard;
    r.target = settings.target;
    r.transform = settings.transform;
    r.end = settings.end;
    if (settings.kind == TweenKind::path || settings.kind == TweenKind::localPath) {
        r.path = std::make_unique<detail::TweenPath>();
        r.path->points = std::move(settings.points);
    }
    r.getter = std::move(settings.getter);
    r.setter = std::move(settings.setter);

    TweenId id{index, s.generation};
    // Appended at the back, which gives the start order that Advance and KillAll follow.
    active_.push_back(id);
    // The test below weighs the list against this count: with 10 live tweens it is compacted once
    // it holds more than 84 ids. It must not happen at a depth above 0, where a loop may be
    // walking the list by index.
    ++live_;
    // Tweens started and ended between frames would otherwise pile up until the next advance.
    if (stale_ && t.depth == 0 && active_.size() > 2 * live_ + 64) Compact();
    return Tween(id);
}

void TweenManager::Advance() {
    TweenTable& t = Table();
    {
        TweenScope scope;
        const TimeState& time = world_.time();
        const double scaledDelta = time.deltaTime;
        const double realDelta = time.unscaledDeltaTime;
        const uint64_t frame = time.frameCount;
        // Tweens started during this pass wait for the next frame, so n is fixed here.
        for (size_t i = 0, n = active_.size(); i < n; ++i) {
            // Copied, because a callback that starts a tween may reallocate active_.
            const TweenId id = active_[i];
            TweenSlot& s = t.slots[id.index];
            // Skips a tween that ended earlier, for instance in another tween's callback, even if
            // its slot has been reused.
            if (!Same(s, id)) continue;
            TweenRecord& r = s.rec;
            if (r.startFrame >= frame) continue;
            if (!TweenAccessor::GuardsAlive(r)) {
                TweenAccessor::Retire(id);
                continue;
            }
            // Elapsed time includes the delay. It is summed as double, so long tweens gather
            // little rounding error.
            r.elapsed += r.ignoreTimeScale ? realDelta : scaledDelta;
            const double play = r.elapsed - r.delay;
            // Still in the delay. Time beyond it is not lost: a 0.5 s delay passed at 0.51 s
            // starts the tween with 0.01 s played.
            if (play < 0) continue;
            try {
                if (!r.started) {
                    Begin(r);
                    if (!Same(s, id)) continue;
                }
                // Measured over all loops together, so 3 loops of 2 s finish at 6 s played.
                // Endless tweens never finish here.
                const bool finished =
                    r.loops > 0 && play + END_EPSILON >= double(r.duration) * r.loops;
                float time01;
                if (finished) {
                    time01 = FinalTime(r);
                } else if (r.duration <= 0) {
                    time01 = 1.0f;
                } else {
                    // With a 2 s duration and 2.5 s played this is 1.25: pass 1, time 0.25. A
                    // restart loop uses 0.25, a yoyo is on its way back and uses 0.75.
                    const double loopsSoFar = play / r.duration;
                    const int64_t pass = static_cast<int64_t>(loopsSoFar);
                    time01 = static_cast<float>(loopsSoFar - double(pass));
                    if (r.loopType == LoopType::yoyo && pass % 2 != 0) time01 = 1.0f - time01;
                }
                Apply(r, Easing::Evaluate(r.ease, time01));
                if (!Same(s, id)) continue;
                if (r.onUpdate) {
                    // Moved out for the call: the callback may replace it on its own handle.
                    std::function<void()> onUpdate = std::move(r.onUpdate);
                    // A moved-from std::function has no guaranteed state, and the test after the
                    // call needs it to be empty unless a new callback was set.
                    r.onUpdate = nullptr;
                    onUpdate();
                    // The callback may have ended the tween, by Kill for example; then OnComplete
                    // must not run from here.
                    if (!Same(s, id)) continue;
                    if (!r.onUpdate) r.onUpdate = std::move(onUpdate);
                }
                if (finished) {
                    std::function<void()> onComplete = std::move(r.onComplete);
                    r.onComplete = nullptr;
                    // Retired before the callback, so OnComplete sees an empty handle and can
                    // start a new tween in its place. The scope keeps the record itself until the
                    // pass is over.
                    TweenAccessor::Retire(id);
                    if (onComplete) onComplete();
                }
            } catch (const std::exception& e) {
                LogThrow(e.what());
                TweenAccessor::Retire(id);
            }
        }
    }
    // The scope above has closed by now, so the depth is 0 unless this call came from within other
    // tween code; the ids are then left for a later pass.
    if (stale_ && t.depth == 0) Compact();
}

int TweenManager::EndMatching(bool all, ObjectId target, bool complete) {
    int ended = 0;
    {
        TweenScope scope;
        // The count is fixed at the start, so tweens that an OnComplete starts are left alone.
        for (size_t i = 0, n = active_.size(); i < n; ++i) {
            const TweenId id = active_[i];
            TweenSlot* s = TweenAccessor::Resolve(id);
            // An OnComplete may have ended later tweens in the list already; those no longer
            // resolve and are not counted twice.
            if (!s || (!all && !(s->rec.target == target))) continue;
            if (TweenAccessor::End(id, complete, complete)) ++ended;
        }
    }
    if (stale_ && Table().depth == 0) Compact();
    return ended;
}

int TweenManager::KillAll(ObjectId target, bool complete) {
    // Tweens without a target store a null id, so without this test a null argument would match
    // all of them.
    if (target.isNull()) return 0;
    return EndMatching(false, target, complete);
}

int TweenManager::KillEverything(bool complete) {
    return EndMatching(true, {}, complete);
}

int TweenManager::CountOf(ObjectId target) const {
    int count = 0;
    for (TweenId id : active_) {
        TweenSlot* s = TweenAccessor::Resolve(id);
        // Leaves out tweens whose guard has died but which no advance has retired yet, in
        // agreement with isActive().
        if (s && s->rec.target == target && TweenAccessor::GuardsAlive(s->rec)) ++count;
    }
    return count;
}

void TweenManager::Compact() {
    // Keeps the order of the remaining ids but shifts their positions, so it must not run while a
    // loop is indexing active_.
    std::erase_if(active_, [](TweenId id) { return TweenAccessor::Resolve(id) == nullptr; });
    stale_ = false;
}

}  // namespace Engine
