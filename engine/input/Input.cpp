/*
 * Turns backend events into one steady picture per frame of touches, mouse buttons, keys and the
 * primary pointer. ReadFrame clears the last frame's edges, applies events held over from it, then
 * the newly polled ones, then those the keyboard's finger makes, and settles the primary pointer
 * last. An event that would put a press and its release into the same frame is refused and kept
 * for the next one, so both are seen. touches_ and sources_ share their indices and must be
 * changed together.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/input/EventSystem.h"
#include "engine/input/ScriptedInput.h"

namespace Engine {

Input::Input(World& world) : world_(world) {
    // Pointer events go out right after the read, still inside the input phase, so every
    // Update of the frame sees selections and drags already applied.
    handlerId_ = world_.AddPhaseHandler(FramePhase::input, [this] {
        ReadFrame();
        // Looked up every frame, so a world without an EventSystem still reads its input.
        if (auto* events = world_.FindSubsystem<EventSystem>()) events->Process();
    });
}

Input::~Input() {
    // The handler captured this, so it must not outlive the object.
    world_.RemovePhaseHandler(handlerId_);
}

// Destroys the previous backend, which ends any reference got from UseScript or UseEventQueue.
// Null is accepted: ReadFrame then polls nothing. Touches, held keys and waiting events stay as
// they are.
void Input::SetBackend(std::unique_ptr<InputBackend> backend) {
    backend_ = std::move(backend);
}

ScriptedInput& Input::UseScript() {
    auto script = std::make_unique<ScriptedInput>();
    ScriptedInput& ref = *script;
    backend_ = std::move(script);
    return ref;
}

EventQueueBackend& Input::UseEventQueue() {
    auto queue = std::make_unique<EventQueueBackend>();
    EventQueueBackend& ref = *queue;
    backend_ = std::move(queue);
    return ref;
}

const OrthographicScreenToWorld& Input::DefaultCamera() {
    static const OrthographicScreenToWorld camera;
    return camera;
}

const ScreenToWorld& Input::camera() const {
    if (cameraProvider_) {
        if (const ScreenToWorld* c = cameraProvider_()) return *c;
    }
    return DefaultCamera();
}

// Finds lifted touches too, until BeginFrame drops them. The pointer leads into touches_, so
// adding or erasing a touch can invalidate it.
const Touch* Input::FindTouch(int fingerId) const {
    for (const Touch& t : touches_) {
        if (t.fingerId == fingerId) return &t;
    }
    return nullptr;
}

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < 3 && mouse_[static_cast<size_t>(button)].down;
}
bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < 3 && mouse_[static_cast<size_t>(button)].held;
}
bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < 3 && mouse_[static_cast<size_t>(button)].up;
}

const Input::ButtonState& Input::Key(KeyCode key) const {
    // Stands in for key values outside 1 to KEY_COUNT - 1, so the returned reference is valid for
    // any argument.
    static const ButtonState none;
    int i = static_cast<int>(key);
    return i > 0 && i < KEY_COUNT ? keys_[static_cast<size_t>(i)] : none;
}

bool Input::anyKey() const {
    return std::any_of(keys_.begin(), keys_.end(), [](const ButtonState& s) { return s.held; });
}
bool Input::anyKeyDown() const {
    return std::any_of(keys_.begin(), keys_.end(), [](const ButtonState& s) { return s.down; });
}

float Input::GetAxisRaw(InputAxis axis) const {
    bool plus = axis == InputAxis::horizontal ? GetKey(KeyCode::rightArrow) || GetKey(KeyCode::d)
                                              : GetKey(KeyCode::upArrow) || GetKey(KeyCode::w);
    bool minus = axis == InputAxis::horizontal ? GetKey(KeyCode::leftArrow) || GetKey(KeyCode::a)
                                               : GetKey(KeyCode::downArrow) || GetKey(KeyCode::s);
    // Right and left together give 1 - 1 = 0; right arrow and D together still give 1, because
    // they are joined before the subtraction.
    return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f);
}

// ---- the frame's read -------------------------------------------------------------------------

namespace {
// Events of one source keep their order: once one of them waits, the later ones wait too.
struct SourceKey {
    int kind;  // 0 touch, 1 mouse button, 2 key, -1 none (always applies)
    int64_t id;
    // Kind takes part in the comparison, so touch 1, mouse button 1 and key 1 wait independently.
    bool operator==(const SourceKey&) const = default;
};
}  // namespace

void Input::ReadFrame() {
    BeginFrame();
    // Moved out first because applyAll refills deferred_ while this list is being walked.
    std::vector<InputEvent> events = std::move(deferred_);
    deferred_.clear();
    // These touches began last frame and were canceled in it. Their press has now been seen, so
    // the cancel takes effect before any event of this frame.
    for (int64_t source : std::exchange(deferredCancels_, {})) {
        int i = IndexOfSource(source);
        if (i >= 0 && !touches_[static_cast<size_t>(i)].isLifted())
            touches_[static_cast<size_t>(i)].phase = TouchPhase::canceled;
    }
    polled_.clear();
    if (backend_) backend_->Poll(world_.time().frameCount, polled_);
    // Held-over events go first, so a lift kept from last frame is applied before the same
    // finger's next press.
    events.insert(events.end(), polled_.begin(), polled_.end());

    auto keyOf = [this](const InputEvent& e) -> SourceKey {
        switch (e.kind) {
            case InputEventKind::touchDown:
            case InputEventKind::touchMove:
            case InputEventKind::touchUp:
                return {0, e.id};
            case InputEventKind::mouseDown:
            case InputEventKind::mouseUp:
                return {1, e.id};
            case InputEventKind::mouseMove:
                // As a touch, the mouse shares the left button's queue: after down, up, move in
                // one poll, the move waits behind the up instead of dragging the touch that is
                // about to end.
                return mouseAsTouch ? SourceKey{1, 0} : SourceKey{-1, 0};
            case InputEventKind::keyDown:
            case InputEventKind::keyUp:
                return {2, static_cast<int64_t>(e.key)};
            default:
                return {-1, 0};
        }
    };
    std::vector<SourceKey> waiting;
    // Collected in order and raised at the very end, when touches, keys and pointer are settled. A
    // loss and a gain in one frame raise false, then true, though hasFocus() already answers true
    // for both.
    std::vector<bool> focusChanges;
    auto applyAll = [&](const std::vector<InputEvent>& list) {
        for (const InputEvent& e : list) {
            SourceKey key = keyOf(e);
            // Take down, up, down of one key in one poll: the first down applies, the up is
            // refused, and the second down must wait behind it. Applied now, it would pass for a
            // repeat of the held key and be lost.
            if (key.kind >= 0 && std::find(waiting.begin(), waiting.end(), key) != waiting.end()) {
                deferred_.push_back(e);
                continue;
            }
            bool hadFocus = hasFocus_;
            if (!Apply(e)) {
                deferred_.push_back(e);
                if (key.kind >= 0) waiting.push_back(key);
            }
            if (hadFocus != hasFocus_) focusChanges.push_back(hasFocus_);
        }
    };
    applyAll(events);

    // The keyboard's finger acts on the keys as they now stand, after the platform's events.
    bool pointerUsed = false;
    // Walks polled_ and not events, so a held-over event does not count as fresh use a second
    // time. Lifts and key releases do not count; of the rest, the last one decides keysUsedLast_.
    for (const InputEvent& e : polled_) {
        bool pointer = e.kind == InputEventKind::touchDown || e.kind == InputEventKind::touchMove ||
                       e.kind == InputEventKind::mouseDown || e.kind == InputEventKind::mouseMove;
        pointerUsed = pointerUsed || pointer;
        if (pointer) keysUsedLast_ = false;
        else if (e.kind == InputEventKind::keyDown) keysUsedLast_ = true;
    }
    int fingerIndex = IndexOfSource(KeyboardFinger::TOUCH_SOURCE);
    bool fingerDown = fingerIndex >= 0 && !touches_[static_cast<size_t>(fingerIndex)].isLifted();
    if (fingerDown && pointerUsed) {
        // The player took up the mouse or the screen: the keys' press is withdrawn, as a
        // canceled touch (no click), and only that one.
        auto i = static_cast<size_t>(fingerIndex);
        // A held-over press may have begun the finger's touch in this very frame; its cancel then
        // waits, since a touch shows one phase per frame.
        if (sources_[i].beganThisFrame) deferredCancels_.push_back(KeyboardFinger::TOUCH_SOURCE);
        else touches_[i].phase = TouchPhase::canceled;
        fingerDown = false;
    }
    std::vector<InputEvent> made;
    finger_.Step(*this, pointerUsed, fingerDown, made);
    // Goes through the same path as the backend's events and shares the waiting list, so these can
    // be held back too.
    applyAll(made);
    UpdatePointer();
    for (bool focus : focusChanges) OnFocusChanged.Raise(focus);
}

void Input::BeginFrame() {
    // Walks backwards so that erasing an entry does not shift those still to be visited.
    for (size_t i = touches_.size(); i-- > 0;) {
        if (!touches_[i].isLifted()) continue;
        // Fingers already down are not promoted; the next touch to begin becomes the primary one.
        if (touches_[i].fingerId == primaryFinger_) primaryFinger_ = -1;
        touches_.erase(touches_.begin() + static_cast<std::ptrdiff_t>(i));
        sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (size_t i = 0; i < touches_.size(); ++i) {
        touches_[i].phase = TouchPhase::stationary;
        touches_[i].deltaPosition = {};
        sources_[i].beganThisFrame = false;
    }
    // Clearing these edges is what lets held-over events through: Apply refuses a press while up
    // is set and a release while down is set.
    for (auto& k : keys_) k.down = k.up = false;
    for (auto& m : mouse_) m.down = m.up = false;
}

// A refused event has changed nothing, so it can be applied again unchanged next frame.
bool Input::Apply(const InputEvent& e) {
    switch (e.kind) {
        case InputEventKind::touchDown:
        case InputEventKind::touchMove:
        case InputEventKind::touchUp:
            return ApplyTouch(e.kind, e.id, e.position);
        case InputEventKind::touchCancel:
            CancelAllTouches();
            return true;
        case InputEventKind::mouseDown: {
            // An unknown button counts as applied; answering false would make it wait forever.
            if (e.id < 0 || e.id > 2) return true;
            ButtonState& s = mouse_[static_cast<size_t>(e.id)];
            if (s.up) return false;
            mousePosition_ = e.position;
            if (s.held) return true;
            s.held = s.down = true;
            if (e.id == 0 && mouseAsTouch)
                ApplyTouch(InputEventKind::touchDown, MOUSE_TOUCH_SOURCE, e.position);
            return true;
        }
        case InputEventKind::mouseUp: {
            if (e.id < 0 || e.id > 2) return true;
            ButtonState& s = mouse_[static_cast<size_t>(e.id)];
            if (s.down) return false;
            mousePosition_ = e.position;
            if (!s.held) return true;
            s.held = false;
            s.up = true;
            // Sent whatever mouseAsTouch says now, so a touch begun before the flag was turned off
            // still ends. Without such a touch, ApplyTouch ignores it.
            if (e.id == 0) ApplyTouch(InputEventKind::touchUp, MOUSE_TOUCH_SOURCE, e.position);
            return true;
        }
        case InputEventKind::mouseMove:
            mousePosition_ = e.position;
            if (mouse_[0].held)
                ApplyTouch(InputEventKind::touchMove, MOUSE_TOUCH_SOURCE, e.position);
            return true;
        case InputEventKind::keyDown: {
            int k = static_cast<int>(e.key);
            if (k <= 0 || k >= KEY_COUNT) return true;
            ButtonState& s = keys_[static_cast<size_t>(k)];
            if (s.up) return false;
            if (!s.held) s.held = s.down = true;  // a held key's repeats are not new presses
            return true;
        }
        case InputEventKind::keyUp: {
            int k = static_cast<int>(e.key);
            if (k <= 0 || k >= KEY_COUNT) return true;
            ButtonState& s = keys_[static_cast<size_t>(k)];
            if (s.down) return false;
            // A key that LiftEverything has already lifted gets no second up from its late
            // release.
            if (s.held) {
                s.held = false;
                s.up = true;
            }
            return true;
        }
        case InputEventKind::focusLost:
            hasFocus_ = false;
            LiftEverything();
            return true;
        case InputEventKind::focusGained:
            hasFocus_ = true;
            return true;
    }
    return true;
}

bool Input::ApplyTouch(InputEventKind kind, int64_t source, Vec2 position) {
    int index = IndexOfSource(source);
    if (kind == InputEventKind::touchDown && index < 0) {
        Touch t;
        // Lifted touches are still listed, so their ids are not reused within the frame that shows
        // them ending.
        t.fingerId = FreeFingerId();
        t.phase = TouchPhase::began;
        t.position = t.startPosition = position;
        t.startTime = world_.time().unscaledTime;
        touches_.push_back(t);
        sources_.push_back({source, true});
        if (primaryFinger_ < 0) primaryFinger_ = t.fingerId;
        return true;
    }
    if (index < 0) return true;  // a move or lift of a finger we never saw go down
    Touch& t = touches_[static_cast<size_t>(index)];
    // Late moves and lifts of a lifted touch are dropped.
    if (t.isLifted()) return kind != InputEventKind::touchDown;  // a new press waits a frame
    if (kind == InputEventKind::touchUp && sources_[static_cast<size_t>(index)].beganThisFrame)
        return false;
    // A second down of a finger that is down is a lost lift: it moves the finger.
    Vec2 framePosition = t.position - t.deltaPosition;
    t.position = position;
    // Measured from where the touch stood when the frame started, so several moves add up: from x
    // 100, moves to 110 and then 125 give 10, then 125 - (110 - 10) = 25.
    t.deltaPosition = position - framePosition;
    if (kind == InputEventKind::touchUp) {
        t.phase = TouchPhase::ended;
    } else if (t.phase != TouchPhase::began) {
        // A touch that began this frame keeps that phase even if it moves, and one that returns to
        // its starting point of the frame counts as stationary.
        t.phase = t.deltaPosition == Vec2{} ? TouchPhase::stationary : TouchPhase::moved;
    }
    return true;
}

void Input::CancelAllTouches() {
    for (size_t i = 0; i < touches_.size(); ++i) {
        Touch& t = touches_[i];
        if (t.isLifted()) continue;
        // A touch seen began this frame is canceled in the next, so its press is not lost.
        if (sources_[i].beganThisFrame) {
            // A cancel and a lost focus can arrive in the same frame; the search keeps the source
            // from being listed twice.
            if (std::find(deferredCancels_.begin(), deferredCancels_.end(), sources_[i].source) ==
                deferredCancels_.end())
                deferredCancels_.push_back(sources_[i].source);
        } else {
            t.phase = TouchPhase::canceled;
        }
    }
}

void Input::LiftEverything() {
    CancelAllTouches();
    for (int b = 0; b < 3; ++b) {
        ButtonState& s = mouse_[static_cast<size_t>(b)];
        if (!s.held) continue;
        if (s.down) {
            // Pressed this frame, so the release waits. Next frame the deferred cancel runs before
            // this mouseUp, so the left button's touch shows as canceled and not as ended.
            deferred_.push_back(InputEvent::Mouse(InputEventKind::mouseUp, b, mousePosition_));
        } else {
            // Set directly, not through Apply, which would send the left button's touch a touchUp;
            // CancelAllTouches has already dealt with that touch.
            s.held = false;
            s.up = true;
        }
    }
    for (int k = 1; k < KEY_COUNT; ++k) {
        ButtonState& s = keys_[static_cast<size_t>(k)];
        if (!s.held) continue;
        if (s.down) {
            deferred_.push_back(InputEvent::Key(InputEventKind::keyUp, static_cast<KeyCode>(k)));
        } else {
            s.held = false;
            s.up = true;
        }
    }
}

// With ids 0 and 2 listed the answer is 1. The loop ends because touches_ is finite.
int Input::FreeFingerId() const {
    for (int id = 0;; ++id) {
        if (!FindTouch(id)) return id;
    }
}

// The index fits touches_ as well. A source has at most one entry, since ApplyTouch adds one only
// when this answers -1.
int Input::IndexOfSource(int64_t source) const {
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (sources_[i].source == source) return static_cast<int>(i);
    }
    return -1;
}

void Input::UpdatePointer() {
    pointer_ = {};
    // A primary touch that lifted this frame is still listed, which is how up gets reported;
    // BeginFrame forgets it next frame.
    if (const Touch* t = primaryFinger_ >= 0 ? FindTouch(primaryFinger_) : nullptr) {
        pointer_.down = t->phase == TouchPhase::began;
        pointer_.held = !t->isLifted();
        pointer_.up = t->isLifted();
        pointerPosition_ = t->position;
        pointerId_ = t->fingerId;
        return;
    }
    if (!mouseAsTouch) {
        pointer_ = mouse_[0];
        pointerPosition_ = mousePosition_;
        pointerId_ = -1;
        return;
    }
    // pointer_ stays all false here, while pointerPosition_ keeps its last value.
    pointerId_ = NO_POINTER;
}

}  // namespace Engine
