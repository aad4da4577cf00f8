/*
 * Computes the easing curves as plain functions of t, with no state, and gives each curve its name
 * as text. Both ends are answered before the switch, so the formulas only see t strictly between 0
 * and 1.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/Math.h"

namespace Engine::Easing {
namespace {
// The usual overshoot of the back curves: about 10% past the end.
constexpr float BACK = 1.70158f;
// About 2.595. Each half of inOutBack is scaled by 0.5, which would shrink the overshoot if BACK
// were used as it is.
constexpr float BACK_IN_OUT = BACK * 1.525f;
}  // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    // Returned directly because the sine and cosine formulas may miss 1 by a rounding error.
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::linear:
            return t;
        case Ease::inSine:
            return 1.0f - std::cos(t * PI * 0.5f);
        case Ease::outSine:
            return std::sin(t * PI * 0.5f);
        case Ease::inOutSine:
            return 0.5f * (1.0f - std::cos(PI * t));
        case Ease::inQuad:
            return t * t;
        case Ease::outQuad:
            return t * (2.0f - t);
        case Ease::inOutQuad: {
            // The halves meet at 0.5: the first gives 2 * 0.25 = 0.5, and the second has u = 1 and
            // gives 1 - 0.5. At t = 0.75, u is 0.5 and the result 0.875.
            if (t < 0.5f) return 2.0f * t * t;
            float u = 2.0f - 2.0f * t;
            return 1.0f - 0.5f * u * u;
        }
        case Ease::inCubic:
            return t * t * t;
        case Ease::outCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::inOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 2.0f - 2.0f * t;
            return 1.0f - 0.5f * u * u * u;
        }
        case Ease::inBack:
            // Negative early on: at t = 0.5 it is 0.25 * (1.351 - 1.702), about -0.088, so callers
            // must accept values outside [0, 1].
            return t * t * ((BACK + 1.0f) * t - BACK);
        case Ease::outBack: {
            float u = t - 1.0f;
            return 1.0f + u * u * ((BACK + 1.0f) * u + BACK);
        }
        case Ease::inOutBack: {
            if (t < 0.5f) {
                float u = 2.0f * t;
                return 0.5f * u * u * ((BACK_IN_OUT + 1.0f) * u - BACK_IN_OUT);
            }
            float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((BACK_IN_OUT + 1.0f) * u + BACK_IN_OUT) + 2.0f);
        }
    }
    // Reached only by a value that is no listed enumerator; it then behaves as linear.
    return t;
}

std::string_view Name(Ease ease) {
    switch (ease) {
        case Ease::linear:
            return "linear";
        case Ease::inSine:
            return "inSine";
        case Ease::outSine:
            return "outSine";
        case Ease::inOutSine:
            return "inOutSine";
        case Ease::inQuad:
            return "inQuad";
        case Ease::outQuad:
            return "outQuad";
        case Ease::inOutQuad:
            return "inOutQuad";
        case Ease::inCubic:
            return "inCubic";
        case Ease::outCubic:
            return "outCubic";
        case Ease::inOutCubic:
            return "inOutCubic";
        case Ease::inBack:
            return "inBack";
        case Ease::outBack:
            return "outBack";
        case Ease::inOutBack:
            return "inOutBack";
    }
    return "?";
}

}  // namespace Engine::Easing
