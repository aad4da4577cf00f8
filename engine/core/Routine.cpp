/*
 * Runs coroutines as routines that suspend on a frame, a time, a condition or another routine.
 * Start and StartChild run one at once to its first wait; later, ResumeReady and ResumeEndOfFrame
 * go through states_ and resume those whose wait is over. A routine ends through Finish when its
 * body is done or through Kill when it is stopped; both destroy the coroutine frame and mark the
 * state done, and Compact erases it afterwards. Waiters and targets are linked by id, so one that
 * has ended is simply not found.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace Engine {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrowing is the way to reach the exception's type here. Since it goes no further, the
        // scheduler treats the routine as finished.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine stopped with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A routine stopped with an unknown exception.");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        // The exchange leaves the source empty, so only one Routine ever destroys the frame.
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool Routine::Awaiter::await_suspend(Handle parent) {
    RoutineState& p = *parent.promise().state;
    RoutineState* c = p.scheduler->StartChild(std::move(child), p);
    // A child that finished without waiting lets the parent go straight on.
    return c != nullptr;
}

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

// The state is held by unique_ptr, so the raw pointers in byId_ and in the promise stay valid
// while states_ grows. The promise needs its pointer for await_suspend to find the scheduler.
RoutineState* RoutineScheduler::Create(Routine routine, ObjectId owner) {
    auto state = std::make_unique<RoutineState>();
    state->id = nextId_++;
    state->handle = routine.Release();
    state->scheduler = this;
    state->owner = owner;
    state->handle.promise().state = state.get();
    RoutineState* raw = state.get();
    byId_[raw->id] = raw;
    states_.push_back(std::move(state));
    return raw;
}

RoutineHandle RoutineScheduler::Start(Routine routine, ObjectId owner) {
    RoutineState* s = Create(std::move(routine), owner);
    if (!s->handle) {
        s->done = true;
        byId_.erase(s->id);
        needsCompact_ = true;
        return {};
    }
    uint64_t id = s->id;
    Resume(*s);
    return {id};
}

// The child inherits the parent's owner, so stopping or destroying that owner ends both.
RoutineState* RoutineScheduler::StartChild(Routine routine, RoutineState& parent) {
    RoutineState* c = Create(std::move(routine), parent.owner);
    uint64_t childId = c->id;
    Resume(*c);
    // Looked up again because the child may have finished or been stopped during its first run,
    // and then the parent must not wait for it.
    c = Find(childId);
    if (!c || c->done) return nullptr;
    parent.ownedChild = childId;
    WaitFor(parent, *c);
    return c;
}

// The target must still be unfinished: IsReady never releases this kind of wait, only the target's
// Finish or Kill does.
void RoutineScheduler::WaitFor(RoutineState& waiter, RoutineState& target) {
    waiter.wait = RoutineWait::routine;
    waiter.waitingFor = target.id;
    target.waiters.push_back(waiter.id);
}

RoutineState* RoutineScheduler::Find(uint64_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    RoutineState* s = Find(handle.id);
    return s && !s->done;
}

size_t RoutineScheduler::CountOwnedBy(ObjectId owner) const {
    // Ended routines stay in states_ until Compact, so they have to be left out of the count.
    return std::count_if(states_.begin(), states_.end(), [&](const auto& s) {
        return !s->done && s->owner == owner;
    });
}

bool RoutineScheduler::IsReady(RoutineState& s) {
    switch (s.wait) {
        case RoutineWait::ready: return true;
        case RoutineWait::frame: return frame_ > s.frame;
        case RoutineWait::endOfFrame: return false;
        // The frame test applies even when the time has already come, so a wait of 0 seconds still
        // lasts until frame_ has moved past s.frame.
        case RoutineWait::scaledTime: return frame_ > s.frame && scaledTime_ >= s.until;
        case RoutineWait::realTime: return frame_ > s.frame && realTime_ >= s.until;
        case RoutineWait::condition:
            try {
                return s.condition();
            } catch (const std::exception& e) {
                Log::Error(std::string("A routine's wait condition threw: ") + e.what());
                // The routine is ended, so a failing condition is not asked again every pass.
                Kill(s);
                return false;
            }
        case RoutineWait::routine: return false;
    }
    return false;
}

// A routine whose owner has been destroyed is killed instead of resumed. The running flag covers
// the time its code is on the call stack, when Kill may only leave a request; that request is
// honoured here once the routine suspends.
void RoutineScheduler::Resume(RoutineState& s) {
    if (!s.owner.isNull() && !Object::IsAlive(s.owner)) {
        Kill(s);
        return;
    }
    s.wait = RoutineWait::ready;
    s.condition = nullptr;
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (s.handle.done()) {
        Finish(s);
    } else if (s.stopRequested) {
        Kill(s);
    }
}

void RoutineScheduler::Finish(RoutineState& s) {
    if (s.done) return;
    s.done = true;
    s.handle.destroy();
    s.handle = {};
    byId_.erase(s.id);
    needsCompact_ = true;
    // Waiters go on at once, in the order they started waiting.
    auto waiters = std::move(s.waiters);
    uint64_t id = s.id;
    for (uint64_t w : waiters) {
        // Each waiter is looked up and checked afresh, because resuming an earlier one may have
        // stopped it or set it waiting for something else.
        RoutineState* ws = Find(w);
        if (ws && !ws->done && ws->wait == RoutineWait::routine && ws->waitingFor == id) {
            if (ws->ownedChild == id) ws->ownedChild = 0;
            Resume(*ws);
        }
    }
}

void RoutineScheduler::Kill(RoutineState& s) {
    if (s.done) return;
    if (s.running) {  // it is on the call stack: end it as soon as it suspends
        s.stopRequested = true;
        return;
    }
    // A child started by awaiting it dies with its parent; a routine that is merely waited for
    // goes on.
    if (s.ownedChild) {
        if (RoutineState* c = Find(s.ownedChild)) Kill(*c);
        s.ownedChild = 0;
    }
    // Marked before the frame is destroyed, because destructors of the routine's locals may call
    // back into the scheduler and a second Kill must return at once.
    s.done = true;
    if (s.handle) s.handle.destroy();
    s.handle = {};
    byId_.erase(s.id);
    needsCompact_ = true;
    // Routines that waited for this one are released in the next pass.
    for (uint64_t w : s.waiters) {
        RoutineState* ws = Find(w);
        if (ws && !ws->done && ws->wait == RoutineWait::routine && ws->waitingFor == s.id) {
            // Only marked ready, so that no routine code is resumed in the middle of a stop.
            ws->wait = RoutineWait::ready;
            if (ws->ownedChild == s.id) ws->ownedChild = 0;
        }
    }
    s.waiters.clear();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (RoutineState* s = Find(handle.id)) Kill(*s);
}

void RoutineScheduler::StopAll(ObjectId owner) {
    // Goes by index because destroying a frame can run destructors that start routines and grow
    // states_, which would invalidate iterators.
    for (size_t i = 0; i < states_.size(); ++i) {
        RoutineState& s = *states_[i];
        if (!s.done && s.owner == owner) Kill(s);
    }
}

void RoutineScheduler::StopEverything() {
    for (size_t i = 0; i < states_.size(); ++i) {
        RoutineState& s = *states_[i];
        // With the flag cleared, Kill destroys the frame now instead of leaving a request, so this
        // must not be called from inside a routine.
        s.running = false;
        Kill(s);
    }
    Compact();
}

void RoutineScheduler::ResumeReady() {
    // Routines started during this pass have already run up to their first wait.
    for (size_t i = 0, n = states_.size(); i < n; ++i) {
        RoutineState& s = *states_[i];
        if (!s.done && !s.running && IsReady(s)) Resume(s);
    }
    Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    // The count is taken beforehand and each index is visited once, so a routine that waits for
    // the end of the frame again is left for the next call.
    for (size_t i = 0, n = states_.size(); i < n; ++i) {
        RoutineState& s = *states_[i];
        if (!s.done && !s.running && s.wait == RoutineWait::endOfFrame) Resume(s);
    }
    Compact();
}

// Erasing waits until a loop over states_ is over: doing it in Finish or Kill would shift the
// indexes and free states still referred to. The remaining routines keep their starting order.
void RoutineScheduler::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    std::erase_if(states_, [](const auto& s) { return s->done; });
}

}  // namespace Engine
