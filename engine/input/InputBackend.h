#pragma once
// Where input comes from. A backend hands the Input subsystem the raw events of a frame once,
// at the frame's input phase: the desktop host pushes what its window reports into an
// EventQueueBackend; headless runs and tests play a ScriptedInput.
//
// Screen positions are pixels with the origin at the bottom-left corner of the screen and y
// growing upwards (ScreenFromTopLeft converts a window's y-down coordinates).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace Engine {

enum class InputEventKind : uint8_t {
    touchDown,  // id: the platform's touch id (any number; the Input subsystem assigns fingers)
    touchMove,
    touchUp,
    touchCancel,  // the platform took the gesture away: every finger is lifted as canceled
    mouseDown,    // id: button, 0 left, 1 right, 2 middle
    mouseUp,
    mouseMove,
    keyDown,
    keyUp,
    focusLost,  // every finger, button and key is lifted
    focusGained,
};

struct InputEvent {
    InputEventKind kind = InputEventKind::touchDown;
    int64_t id = 0;
    Vec2 position;
    KeyCode key = KeyCode::none;

    static InputEvent Touch(InputEventKind kind, int64_t id, Vec2 position) {
        return {kind, id, position, KeyCode::none};
    }
    static InputEvent Mouse(InputEventKind kind, int button, Vec2 position) {
        return {kind, button, position, KeyCode::none};
    }
    static InputEvent Key(InputEventKind kind, KeyCode key) { return {kind, 0, {}, key}; }
    static InputEvent Of(InputEventKind kind) { return {kind, 0, {}, KeyCode::none}; }
    bool operator==(const InputEvent&) const = default;
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Appends the events of this frame, in the order they happened. Called once per frame;
    // `frame` is the world's frame count (1 in the first frame).
    virtual void Poll(uint64_t frame, std::vector<InputEvent>& out) = 0;
};

// The host's backend: events pushed between frames are handed over at the next input phase.
class EventQueueBackend final : public InputBackend {
public:
    void Push(const InputEvent& event) { queued_.push_back(event); }
    void Poll(uint64_t, std::vector<InputEvent>& out) override {
        out.insert(out.end(), queued_.begin(), queued_.end());
        queued_.clear();
    }
    size_t Pending() const { return queued_.size(); }

private:
    std::vector<InputEvent> queued_;
};

// A window's pixel (origin top-left, y down) as a screen position (origin bottom-left, y up).
inline Vec2 ScreenFromTopLeft(Vec2 windowPixel, float screenHeight) {
    return {windowPixel.x, screenHeight - windowPixel.y};
}

}  // namespace Engine
