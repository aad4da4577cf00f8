#pragma once
// Critically damped smoothing towards a target that may move: each call moves `current` a step
// of `dt` seconds closer, reaching a still target in about `smoothTime` seconds without
// overshooting it. `velocity` is the running rate, kept by the caller between calls.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Math.h"

namespace Engine {

inline Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt,
                       float maxSpeed = std::numeric_limits<float>::infinity()) {
    if (!(dt > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    const Vec3 originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    if (change.Length() > maxChange) change = change.Normalized() * maxChange;
    target = current - change;
    const Vec3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * decay;
    Vec3 output = target + (change + temp) * decay;
    // Never past a target it was heading for.
    if (Vec3::Dot(originalTarget - current, output - originalTarget) > 0) {
        output = originalTarget;
        velocity = (output - originalTarget) / dt;
    }
    return output;
}

}  // namespace Engine
