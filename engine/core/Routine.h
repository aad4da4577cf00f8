#pragma once
// Resumable routines on C++20 coroutines. A routine runs at once up to its first wait when it
// is started; the engine resumes waiting routines once per frame, after Update. Routines are
// stopped when their owner is destroyed or its object deactivated.
//
//   Routine Blink() {
//       co_await WaitForSeconds(0.5f);       // scaled game time: frozen while timeScale is 0
//       co_await WaitForSecondsRealtime(1);  // real time
//       co_await NextFrame();
//       co_await WaitUntil([this] { return ready; });
//       co_await FadeOut();                  // another routine, run to its end
//   }
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class RoutineScheduler;
struct RoutineState;

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    // Awaiting a routine inside another runs it as a child: the parent resumes when it ends,
    // and stopping the parent stops the child.
    struct Awaiter;
    Awaiter operator co_await() &&;

    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

struct Routine::Awaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.handle_; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
};

inline Routine::Awaiter Routine::operator co_await() && { return Awaiter{std::move(*this)}; }

// Identifies a started routine. Stays valid (reads as not running) after the routine ends.
struct RoutineHandle {
    uint64_t id = 0;
    bool isNull() const { return id == 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class RoutineWait : uint8_t { ready, frame, endOfFrame, scaledTime, realTime, condition, routine };

struct RoutineState {
    uint64_t id = 0;
    Routine::Handle handle;
    RoutineScheduler* scheduler = nullptr;
    ObjectId owner;
    RoutineWait wait = RoutineWait::ready;
    double until = 0;
    uint64_t frame = 0;
    std::function<bool()> condition;
    uint64_t waitingFor = 0;          // the routine this one waits for
    uint64_t ownedChild = 0;          // child started by awaiting a Routine; stopped with us
    std::vector<uint64_t> waiters;    // routines waiting for this one to end
    bool running = false, done = false, stopRequested = false;
};

// Owns and advances routines. One per World; the frame loop calls ResumeReady and
// ResumeEndOfFrame at their places in the frame.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    // Runs the routine up to its first wait. The owner (may be null) is checked before every
    // resume; a routine whose owner is gone ends quietly.
    RoutineHandle Start(Routine routine, ObjectId owner = {});
    void Stop(RoutineHandle handle);
    void StopAll(ObjectId owner);
    void StopEverything();
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const { return byId_.size(); }
    size_t CountOwnedBy(ObjectId owner) const;

    // Time the waits measure against; set by the frame loop before each resume pass.
    void SetClock(double scaledTime, double realTime, uint64_t frame) {
        scaledTime_ = scaledTime;
        realTime_ = realTime;
        frame_ = frame;
    }
    double ScaledTime() const { return scaledTime_; }
    double RealTime() const { return realTime_; }
    uint64_t Frame() const { return frame_; }

    void ResumeReady();
    void ResumeEndOfFrame();

    // Internal to awaiters.
    RoutineState* Find(uint64_t id) const;
    RoutineState* StartChild(Routine routine, RoutineState& parent);
    void WaitFor(RoutineState& waiter, RoutineState& target);

private:
    bool IsReady(RoutineState& s);
    void Resume(RoutineState& s);
    void Finish(RoutineState& s);
    void Kill(RoutineState& s);
    void Compact();
    RoutineState* Create(Routine routine, ObjectId owner);

    std::vector<std::unique_ptr<RoutineState>> states_;
    std::unordered_map<uint64_t, RoutineState*> byId_;
    uint64_t nextId_ = 1;
    double scaledTime_ = 0, realTime_ = 0;
    uint64_t frame_ = 0;
    bool needsCompact_ = false;
};

namespace detail {
// Base of the simple waits: stores the wait in the suspended routine's state.
template <class Derived>
struct WaitAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        RoutineState& s = *h.promise().state;
        static_cast<Derived*>(this)->Arm(s);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

namespace detail {
// Waits a number of seconds on the scaled or the real clock, resuming in a later frame.
template <RoutineWait Clock>
struct TimedWait : WaitAwaiter<TimedWait<Clock>> {
    explicit TimedWait(double seconds) : seconds(seconds) {}
    double seconds;
    void Arm(RoutineState& s) {
        s.wait = Clock;
        double now = Clock == RoutineWait::scaledTime ? s.scheduler->ScaledTime() : s.scheduler->RealTime();
        s.until = now + seconds;
        s.frame = s.scheduler->Frame();
    }
};
}  // namespace detail

// Waits this many seconds of scaled game time.
struct WaitForSeconds : detail::TimedWait<RoutineWait::scaledTime> {
    using TimedWait::TimedWait;
};

// Waits this many seconds of real time, whatever the time scale.
struct WaitForSecondsRealtime : detail::TimedWait<RoutineWait::realTime> {
    using TimedWait::TimedWait;
};

// Resumes in the next frame's routine pass.
struct NextFrame : detail::WaitAwaiter<NextFrame> {
    void Arm(RoutineState& s) {
        s.wait = RoutineWait::frame;
        s.frame = s.scheduler->Frame();
    }
};

// Resumes at the end of the current frame, after every per-frame update.
struct EndOfFrame : detail::WaitAwaiter<EndOfFrame> {
    void Arm(RoutineState& s) { s.wait = RoutineWait::endOfFrame; }
};

// Resumes in the first routine pass where the condition holds (checked once a frame).
struct WaitUntil : detail::WaitAwaiter<WaitUntil> {
    explicit WaitUntil(std::function<bool()> condition) : condition(std::move(condition)) {}
    std::function<bool()> condition;
    void Arm(RoutineState& s) {
        s.wait = RoutineWait::condition;
        s.condition = std::move(condition);
    }
};

struct WaitWhile : detail::WaitAwaiter<WaitWhile> {
    explicit WaitWhile(std::function<bool()> condition) : condition(std::move(condition)) {}
    std::function<bool()> condition;
    void Arm(RoutineState& s) {
        s.wait = RoutineWait::condition;
        s.condition = [c = std::move(condition)] { return !c(); };
    }
};

// Waits until a routine started elsewhere has ended (at once if it already has).
struct WaitForRoutine {
    RoutineHandle target;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) {
        RoutineState& s = *h.promise().state;
        RoutineState* t = s.scheduler->Find(target.id);
        if (!t || t->done) return false;
        s.scheduler->WaitFor(s, *t);
        return true;
    }
    void await_resume() const noexcept {}
};

}  // namespace Engine
