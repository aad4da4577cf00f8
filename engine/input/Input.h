#pragma once
// The Input subsystem of a World: read once per frame at FramePhase::input from its backend,
// then the same answers all frame long. Touches carry finger ids that the subsystem assigns
// (the lowest id no current touch uses, as phones do), so the first finger is 0.
//
// A touch is listed from the frame it begins until the frame it ends or is canceled (it is
// still listed in that frame, with that phase). A touch that goes down and up between two
// frames is seen began in one frame and ended in the next; a key pressed and released between
// two frames is seen down, then up. A canceled touch or lost focus lifts every finger (phase
// canceled), every mouse button and every key, so nothing stays held by a ghost.
//
// The primary pointer is the first touch (it follows the finger that went down while no
// other touch was primary, until that finger lifts) or else the left mouse button. With
// mouseAsTouch (the default, a phone's behaviour on the desktop) the left mouse button is
// itself a touch.
//
// Screen positions are pixels, origin bottom-left, y up (see InputBackend.h).
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "engine/input/InputBackend.h"
#include "engine/input/KeyboardFinger.h"
#include "engine/input/ScreenToWorld.h"

namespace Engine {

class ScriptedInput;

enum class TouchPhase { began, moved, stationary, ended, canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::began;
    Vec2 position;
    Vec2 deltaPosition;    // since the previous frame
    Vec2 startPosition;    // where it began
    double startTime = 0;  // unscaled clock when it began
    bool isLifted() const { return phase == TouchPhase::ended || phase == TouchPhase::canceled; }
};

enum class InputAxis { horizontal, vertical };

class Input final : public WorldSubsystem {
public:
    explicit Input(World& world);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    World& world() const { return world_; }

    // ---- backend --------------------------------------------------------------------------
    void SetBackend(std::unique_ptr<InputBackend> backend);
    InputBackend* backend() const { return backend_.get(); }
    // Installs a fresh scripted backend (headless runs, tests) and returns it.
    ScriptedInput& UseScript();
    // Installs a fresh event queue (the desktop host) and returns it.
    EventQueueBackend& UseEventQueue();

    // ---- screen and camera ------------------------------------------------------------------
    Vec2 screenSize() const { return screenSize_; }
    void SetScreenSize(Vec2 pixels) { screenSize_ = pixels; }
    // The renderer installs a provider that answers the main camera (or null: the default).
    // Asked on every use, so a destroyed camera is never used.
    using CameraProvider = std::function<const ScreenToWorld*()>;
    void SetCameraProvider(CameraProvider provider) { cameraProvider_ = std::move(provider); }
    const ScreenToWorld& camera() const;
    Ray ScreenPointToRay(Vec2 screenPosition) const {
        return camera().ScreenPointToRay(screenPosition, screenSize_);
    }
    Vec3 WorldToScreenPoint(Vec3 world) const {
        return camera().WorldToScreenPoint(world, screenSize_);
    }
    static const OrthographicScreenToWorld& DefaultCamera();

    // ---- touches --------------------------------------------------------------------------
    bool mouseAsTouch = true;
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const std::vector<Touch>& touches() const { return touches_; }
    // Throws std::out_of_range for an index outside [0, touchCount()).
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
    const Touch* FindTouch(int fingerId) const;

    // ---- primary pointer --------------------------------------------------------------------
    bool GetPointerDown() const { return pointer_.down; }  // went down this frame
    bool GetPointer() const { return pointer_.held; }      // down now (true in the down frame)
    bool GetPointerUp() const { return pointer_.up; }      // went up (or was canceled) this frame
    Vec2 pointerPosition() const { return pointerPosition_; }  // kept after the pointer lifts
    // The finger id of the primary touch, -1 for the mouse, or NO_POINTER.
    int primaryPointerId() const { return pointerId_; }
    static constexpr int NO_POINTER = -1000;

    // ---- mouse (0 left, 1 right, 2 middle) ---------------------------------------------------
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vec2 mousePosition() const { return mousePosition_; }

    // ---- keys -----------------------------------------------------------------------------
    bool GetKeyDown(KeyCode key) const { return Key(key).down; }
    bool GetKey(KeyCode key) const { return Key(key).held; }
    bool GetKeyUp(KeyCode key) const { return Key(key).up; }
    bool anyKey() const;
    bool anyKeyDown() const;
    // -1, 0 or 1 from the arrow keys (and WASD); opposite keys held together cancel out.
    float GetAxisRaw(InputAxis axis) const;

    // ---- the keyboard's finger (KeyboardFinger.h); its touches are among touches() ----------
    KeyboardFinger& keyboardFinger() { return finger_; }
    const KeyboardFinger& keyboardFinger() const { return finger_; }

    // True from a key press until the mouse or a touch is used: whether to show where the
    // keyboard's focus is.
    bool keysUsedLast() const { return keysUsedLast_; }

    // ---- focus ----------------------------------------------------------------------------
    bool hasFocus() const { return hasFocus_; }
    // Raised with the new state when focus is lost or gained, after the fingers were lifted.
    Event<bool> OnFocusChanged;

    // Reads the backend. The World calls it at FramePhase::input; hosts never need to.
    void ReadFrame();

private:
    struct ButtonState {
        bool held = false, down = false, up = false;
    };
    struct TouchSource {
        int64_t source;
        bool beganThisFrame;
    };
    // The platform id a left button held as a touch uses.
    static constexpr int64_t MOUSE_TOUCH_SOURCE = INT64_MIN;

    const ButtonState& Key(KeyCode key) const;
    void BeginFrame();
    // False when the event cannot take effect in this frame (it waits for the next).
    bool Apply(const InputEvent& e);
    bool ApplyTouch(InputEventKind kind, int64_t source, Vec2 position);
    void CancelAllTouches();
    void LiftEverything();
    int FreeFingerId() const;
    int IndexOfSource(int64_t source) const;
    void UpdatePointer();

    World& world_;
    int handlerId_ = 0;
    std::unique_ptr<InputBackend> backend_;
    Vec2 screenSize_{720, 1280};
    CameraProvider cameraProvider_;

    std::vector<Touch> touches_;
    std::vector<TouchSource> sources_;      // parallel to touches_
    std::vector<InputEvent> deferred_;      // events that wait for the next frame, in order
    std::vector<int64_t> deferredCancels_;  // touches that began in a frame that canceled them
    std::vector<InputEvent> polled_;

    std::array<ButtonState, KEY_COUNT> keys_{};
    std::array<ButtonState, 3> mouse_{};
    Vec2 mousePosition_;

    int primaryFinger_ = -1;
    ButtonState pointer_;
    Vec2 pointerPosition_;
    int pointerId_ = NO_POINTER;
    bool hasFocus_ = true;
    KeyboardFinger finger_;
    bool keysUsedLast_ = false;
};

}  // namespace Engine
