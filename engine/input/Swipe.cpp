/*
 * Turns the pointer's travel between press and release into one of eight directions. Each frame
 * SwipeGesture::Update feeds its SwipeTracker from Input, and the tracker keeps the press position
 * and time and measures travel and duration against them. Once the release frame comes, Swiped
 * checks length, then time, then leaves the direction to ClassifySwipe. The tracker has to be
 * updated before it is asked, as its pressed and released flags last for one update.
 */
#include "engine/input/Swipe.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Registry.h"

namespace Engine {

std::optional<SwipeDirection> ClassifySwipe(Vec2 delta, float t) {
    const float dx = delta.x, dy = delta.y;
    // NaN would fail every comparison below and give no direction anyway, but an infinite delta
    // would pass as a real one, so both are turned away here.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return std::nullopt;
    if (dx > t) {
        if (dy > t) return SwipeDirection::upRight;
        if (dy < -t) return SwipeDirection::downRight;
        return SwipeDirection::right;
    }
    if (dx < -t) {
        if (dy > t) return SwipeDirection::upLeft;
        if (dy < -t) return SwipeDirection::downLeft;
        return SwipeDirection::left;
    }
    if (dy > t) return SwipeDirection::up;
    if (dy < -t) return SwipeDirection::down;
    return std::nullopt;
}

Vec2 SwipeStep(SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::up: return {0, 1};
        case SwipeDirection::down: return {0, -1};
        case SwipeDirection::left: return {-1, 0};
        case SwipeDirection::right: return {1, 0};
        case SwipeDirection::upLeft: return {-1, 1};
        case SwipeDirection::upRight: return {1, 1};
        case SwipeDirection::downLeft: return {-1, -1};
        case SwipeDirection::downRight: return {1, -1};
    }
    return {0, 0};
}

const char* SwipeDirectionName(SwipeDirection direction) {
    // Indexed by the enum's value, so the order must stay that of SwipeDirection; a value outside
    // 0 to 7 gives "?".
    static const char* const NAMES[] = {"up", "down", "left", "right", "upLeft", "upRight", "downLeft", "downRight"};
    int i = static_cast<int>(direction);
    return i >= 0 && i < SWIPE_DIRECTION_COUNT ? NAMES[i] : "?";
}

void SwipeTracker::Update(const Input& input, double now) {
    pressed_ = released_ = false;
    if (input.GetPointerDown()) {
        pressed_ = held_ = true;
        start_ = input.pointerPosition();
        delta_ = {0, 0};
        pressTime_ = now;
        duration_ = 0;
        return;
    }
    if (held_ && (input.GetPointer() || input.GetPointerUp())) {
        // Measured from the press rather than summed up, and once more on the release frame so
        // that Swiped sees the final position.
        delta_ = input.pointerPosition() - start_;
        duration_ = now - pressTime_;
    }
    if (input.GetPointerUp()) {
        // A release seen without its press (the press came before this tracker) has no travel.
        released_ = held_;
        held_ = false;
    }
}

std::optional<SwipeDirection> SwipeTracker::Swiped(float minDistance, float maxDuration, float threshold) const {
    if (!released_) return std::nullopt;
    if (delta_.Length() < minDistance) return std::nullopt;
    if (maxDuration > 0 && duration_ > maxDuration) return std::nullopt;
    // With the component's defaults a direction is certain here: 60 pixels of travel put at least
    // 42.4 on one axis (60 divided by the root of 2), beyond the threshold of 30. A larger
    // threshold can still yield nullopt.
    return ClassifySwipe(delta_, threshold);
}

void SwipeGesture::Update() {
    tracker_.Update(world().Subsystem<Input>(), Time::unscaledTime());
    if (auto direction = tracker_.Swiped(minDistance, maxDuration, directionThreshold)) {
        OnSwiped.Raise(*direction);
        OnSwipeActions.Invoke();
    }
}

}  // namespace Engine

using namespace Engine;

INKSTORY_ENUM(SwipeDirection, "SwipeDirection", {"up", SwipeDirection::up}, {"down", SwipeDirection::down},
              {"left", SwipeDirection::left}, {"right", SwipeDirection::right}, {"upLeft", SwipeDirection::upLeft},
              {"upRight", SwipeDirection::upRight}, {"downLeft", SwipeDirection::downLeft},
              {"downRight", SwipeDirection::downRight});

INKSTORY_COMPONENT(SwipeGesture, "SwipeGesture") {
    type.Field("minDistance", &SwipeGesture::minDistance)
        .Field("maxDuration", &SwipeGesture::maxDuration)
        .Field("directionThreshold", &SwipeGesture::directionThreshold)
        .Field("OnSwipeActions", &SwipeGesture::OnSwipeActions);
}
