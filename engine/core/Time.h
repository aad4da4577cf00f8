#pragma once
// Frame time of the current World, read the way game code expects: scaled time that stops
// when timeScale is 0, real time that never does, and the fixed physics step.
#include <cstdint>

namespace Engine {

struct TimeState {
    double time = 0;            // scaled seconds since the world started
    double unscaledTime = 0;    // real seconds since the world started
    double fixedTime = 0;       // scaled time of the current or last fixed step
    float deltaTime = 0;        // scaled frame time (the fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // a long stall never runs more fixed steps than this
    uint64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
    float frameDeltaTime = 0;   // deltaTime of the frame, kept while a fixed step overrides it
};

// Reads the current World's clock. Valid while a World exists.
struct Time {
    static float time();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    static float fixedTime();
    static uint64_t frameCount();
    static bool inFixedTimeStep();
};

// CPU time the calling thread has used, in nanoseconds: what a piece of work costs even while
// a busy machine keeps the thread waiting.
int64_t ThreadCpuNanoseconds();

}  // namespace Engine
