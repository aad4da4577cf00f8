#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace Engine {
namespace {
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
void Time::SetFixedDeltaTime(float step) {
    if (step > 0) T().fixedDeltaTime = step;
}
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
uint64_t Time::frameCount() { return T().frameCount; }
bool Time::inFixedTimeStep() { return T().inFixedStep; }

}  // namespace Engine
