#pragma once
// Swipes: the travel of the primary pointer from its press, read as one of eight directions.
//
// A drag is read per axis against a threshold in pixels: an axis counts only when the travel
// along it is beyond the threshold, so (+31, +31) with a threshold of 30 is up-right, (+31, +30)
// is right and (+30, +30) is no direction at all. Screen up (positive y) is up.
//
// SwipeTracker follows one press of the primary pointer (first touch or left mouse button)
// frame by frame; SwipeGesture is the component form for scenes: on release it raises
// OnSwiped when the travel was long enough and quick enough.
#include <optional>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace Engine {

class Input;

enum class SwipeDirection : int { up = 0, down = 1, left = 2, right = 3, upLeft = 4, upRight = 5, downLeft = 6, downRight = 7 };
inline constexpr int SWIPE_DIRECTION_COUNT = 8;

// The direction of a drag, or nullopt when neither axis went beyond `threshold`.
std::optional<SwipeDirection> ClassifySwipe(Vec2 delta, float threshold);
// One step of a direction on a grid: each component -1, 0 or 1 (diagonals are not normalized).
Vec2 SwipeStep(SwipeDirection direction);
const char* SwipeDirectionName(SwipeDirection direction);

class SwipeTracker {
public:
    // Reads the primary pointer; call once a frame.
    void Update(const Input& input, double now);

    bool pressedThisFrame() const { return pressed_; }
    bool held() const { return held_; }
    bool releasedThisFrame() const { return released_; }
    Vec2 startPosition() const { return start_; }
    // The whole travel since the press (not the last frame's motion); kept on the release frame.
    Vec2 delta() const { return delta_; }
    // Seconds from the press to now (to the release on its frame).
    double duration() const { return duration_; }
    // On the release frame: the direction of the travel when it covered at least `minDistance`
    // pixels within `maxDuration` seconds (0: no time limit), classified with `threshold`.
    std::optional<SwipeDirection> Swiped(float minDistance, float maxDuration, float threshold) const;

private:
    bool pressed_ = false, held_ = false, released_ = false;
    Vec2 start_, delta_;
    double pressTime_ = 0, duration_ = 0;
};

class SwipeGesture : public Component {
public:
    float minDistance = 60;       // pixels of travel
    float maxDuration = 0.8f;     // seconds from press to release; 0: any
    float directionThreshold = 30;  // pixels an axis must travel to count
    Event<SwipeDirection> OnSwiped;
    ActionList<> OnSwipeActions;  // any direction

    const SwipeTracker& tracker() const { return tracker_; }

protected:
    void Update() override;

private:
    SwipeTracker tracker_;
};

}  // namespace Engine
