#pragma once
// A finger the keyboard moves, for players without a mouse or a touch screen. While no focused
// UI control takes the keys, Tab and Shift+Tab jump it to the next or previous thing on screen
// that takes touches (EventSystem::TouchTargets, in reading order), the arrows move it (slowly
// at first, faster while held) and Space or Enter held is the finger pressed on the screen.
// Its presses, moves and lifts enter Input as a touch of their own, so the event system and
// every reader of touches see it exactly as they see a real finger.
//
// It shows (a ring drawn over the game) from the first Tab, Space or Enter, and hides when the
// mouse or a touch screen is used, or when a UI control takes the focus (KeyboardFocus, when a
// new screen's button appears); a hidden finger is never down. The key that shows it only
// shows it: the ring appears before anything is pressed. The arrows move a ring that shows;
// while none does they are left to the game, so game code that steers by arrows asks
// visible() first.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/InputBackend.h"

namespace Engine {

class GameObject;
class Input;

class KeyboardFinger {
public:
    // Arrow speed in screen pixels a second, from the first frame a direction is held to the
    // top speed reached after `secondsToTopSpeed` of holding.
    float startSpeed = 150;
    float topSpeed = 900;
    float secondsToTopSpeed = 1.2f;

    bool visible() const { return visible_; }
    bool isDown() const { return down_; }
    Vec2 position() const { return position_; }
    // What the last Tab jumped to (empty once the finger moved off it).
    GameObject* target() const { return onTarget_ ? target_.Get() : nullptr; }

    // A UI control takes the keys: the finger lifts (as a lift, not a cancel) and hides.
    void Yield();
    // What types text (the developer console) calls this in every frame it shows: the finger
    // stays hidden and up until a frame after the last call.
    void KeepOff(uint64_t frame) { keptOffAt_ = frame; }

    // The platform id its touches carry in Input.
    static constexpr int64_t TOUCH_SOURCE = INT64_MIN + 1;

private:
    friend class Input;
    // Called by Input after the frame's platform events: appends the touch events the keys
    // make this frame. `pointerUsed`: a mouse or touch event came this frame.
    void Step(Input& input, bool pointerUsed, bool stillDown, std::vector<InputEvent>& out);
    void Jump(Input& input, int direction);
    void Lift(std::vector<InputEvent>& out);

    bool visible_ = false;
    bool placed_ = false;
    bool down_ = false;
    bool swallowPress_ = false;  // Space/Enter that showed the ring, until released
    bool yielded_ = false;
    uint64_t keptOffAt_ = 0;
    float heldSeconds_ = 0;
    Vec2 position_;
    bool wasDown_ = false;  // down when the last frame's events went out
    Ref<GameObject> lastSelected_;
    Ref<GameObject> target_;
    bool onTarget_ = false;
    bool fromTheTop_ = false;
};

}  // namespace Engine
