#pragma once
// Easing curves: each maps the normalised time of a tween (0 at its start, 1 at its end) to
// the fraction of the way it has moved. Every curve gives exactly 0 at 0 and exactly 1 at 1,
// so a finished tween lands on its end value; the back curves overshoot in between.
#include <cstdint>
#include <string_view>

namespace Engine {

enum class Ease : uint8_t {
    linear,
    inSine,
    outSine,
    inOutSine,
    inQuad,
    outQuad,
    inOutQuad,
    inCubic,
    outCubic,
    inOutCubic,
    inBack,
    outBack,
    inOutBack,
};

namespace Easing {
// The curve at t; t is clamped to [0, 1].
float Evaluate(Ease ease, float t);
std::string_view Name(Ease ease);
}  // namespace Easing

}  // namespace Engine
