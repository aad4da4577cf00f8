/*
 * Serves clock reads and writes from the TimeState of whichever World is current at the call, and
 * separately measures the CPU time of the calling thread.
 */
#include "engine/core/Time.h"

#include <ctime>

#include "engine/core/World.h"

namespace Engine {
namespace {
// With no current World, a shared static state answers with the defaults, such as a timeScale of
// 1, and takes the writes.
TimeState& T() {
    static TimeState none;
    World* w = World::Current();
    return w ? w->time() : none;
}
}  // namespace

float Time::time() { return static_cast<float>(T().time); }
float Time::deltaTime() { return T().deltaTime; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// Zero, negative and NaN steps are ignored, keeping the previous step.
void Time::SetFixedDeltaTime(float step) {
    if (step > 0) T().fixedDeltaTime = step;
}
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
uint64_t Time::frameCount() { return T().frameCount; }
bool Time::inFixedTimeStep() { return T().inFixedStep; }

int64_t ThreadCpuNanoseconds() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

}  // namespace Engine
