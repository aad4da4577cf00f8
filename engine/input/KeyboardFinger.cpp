#include "engine/input/KeyboardFinger.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"

namespace Engine {

void KeyboardFinger::Yield() {
    visible_ = false;
    yielded_ = true;  // the lift itself waits for the next read, where touches are applied
}

void KeyboardFinger::Lift(std::vector<InputEvent>& out) {
    if (!down_) return;
    out.push_back(InputEvent::Touch(InputEventKind::touchUp, TOUCH_SOURCE, position_));
    down_ = false;
}

void KeyboardFinger::Step(Input& input, bool pointerUsed, bool stillDown, std::vector<InputEvent>& out) {
    bool pressHeld = input.GetKey(KeyCode::space) || input.GetKey(KeyCode::enter);
    if (down_ && !stillDown) down_ = false;  // lifted by a cancel or lost focus
    auto* events = input.world().FindSubsystem<EventSystem>();
    GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    bool uiHasKeys = selected && selected->activeInHierarchy();
    // A control selected while the ring shows (by code, or a keeper) has taken the keys; one
    // the finger's own press selected has not.
    bool newSelection = selected != lastSelected_.Get();
    if (visible_ && uiHasKeys && newSelection && !down_ && !wasDown_) yielded_ = true;
    lastSelected_ = selected;
    wasDown_ = down_;
    uint64_t frame = input.world().time().frameCount;
    bool keptOff = keptOffAt_ != 0 && frame <= keptOffAt_ + 1;
    if (pointerUsed || yielded_ || keptOff) {
        yielded_ = false;
        visible_ = false;
        Lift(out);
        // A press already held belongs to what took the keys, not to a later finger.
        if (pressHeld) swallowPress_ = true;
        heldSeconds_ = 0;
        return;
    }
    if (!pressHeld) swallowPress_ = false;

    bool tab = input.GetKeyDown(KeyCode::tab);
    bool shift = input.GetKey(KeyCode::leftShift) || input.GetKey(KeyCode::rightShift);
    // Arrow keys only: WASD are letters the console may be taking.
    Vec2 arrows{(input.GetKey(KeyCode::rightArrow) ? 1.0f : 0.0f) - (input.GetKey(KeyCode::leftArrow) ? 1.0f : 0.0f),
                (input.GetKey(KeyCode::upArrow) ? 1.0f : 0.0f) - (input.GetKey(KeyCode::downArrow) ? 1.0f : 0.0f)};
    bool pressDown = input.GetKeyDown(KeyCode::space) || input.GetKeyDown(KeyCode::enter);

    if (!visible_) {
        // A focused control keeps Enter, Space and the arrows; Tab brings the finger out.
        // The arrows move a ring that is out but do not bring it out: without one they are
        // the game's own (a minigame that steers by arrows keeps them).
        if (!(tab || (pressDown && !uiHasKeys))) {
            if (pressHeld) swallowPress_ = true;
            return;
        }
        visible_ = true;
        onTarget_ = false;
        fromTheTop_ = tab;  // a Tab that shows the ring starts the walk anew
        if (!placed_) {
            position_ = input.screenSize() * 0.5f;
            placed_ = true;
        }
        if (selected && events) events->SetSelectedGameObject(nullptr);
        if (pressHeld) swallowPress_ = true;
        if (!tab) return;  // the key that shows the ring does nothing else
    }

    Vec2 before = position_;
    if (tab) Jump(input, shift ? -1 : 1);
    if (arrows.x != 0 || arrows.y != 0) {
        float dt = input.world().time().unscaledDeltaTime;
        float ramp = secondsToTopSpeed > 0 ? std::min(1.0f, heldSeconds_ / secondsToTopSpeed) : 1.0f;
        float speed = startSpeed + (topSpeed - startSpeed) * ramp;
        float length = std::sqrt(arrows.x * arrows.x + arrows.y * arrows.y);
        position_ = position_ + arrows * (speed * dt / length);
        heldSeconds_ += dt;
        onTarget_ = false;
    } else {
        heldSeconds_ = 0;
    }
    Vec2 screen = input.screenSize();
    position_.x = std::clamp(position_.x, 0.0f, std::max(0.0f, screen.x - 1));
    position_.y = std::clamp(position_.y, 0.0f, std::max(0.0f, screen.y - 1));

    bool wantDown = pressHeld && !swallowPress_;
    if (wantDown && !down_) {
        out.push_back(InputEvent::Touch(InputEventKind::touchDown, TOUCH_SOURCE, position_));
        down_ = true;
    } else if (down_ && wantDown && !(position_ == before)) {
        out.push_back(InputEvent::Touch(InputEventKind::touchMove, TOUCH_SOURCE, position_));
    } else if (down_ && !wantDown) {
        if (!(position_ == before))
            out.push_back(InputEvent::Touch(InputEventKind::touchMove, TOUCH_SOURCE, position_));
        Lift(out);
    }
}

void KeyboardFinger::Jump(Input& input, int direction) {
    auto* events = input.world().FindSubsystem<EventSystem>();
    if (!events) return;
    std::vector<TouchTarget> targets = events->TouchTargets();
    if (targets.empty()) return;
    int n = static_cast<int>(targets.size());
    int next = -1;
    if (onTarget_) {
        for (int i = 0; i < n; ++i) {
            if (targets[static_cast<size_t>(i)].gameObject.Get() == target_.Get()) {
                next = ((i + direction) % n + n) % n;
                break;
            }
        }
    }
    if (next < 0 && fromTheTop_) next = direction > 0 ? 0 : n - 1;
    fromTheTop_ = false;
    if (next < 0) {
        // From wherever the finger is: the first target after it in reading order (or the
        // last before it, going back), wrapping round.
        float row = input.screenSize().y / 20;
        if (direction > 0) {
            next = 0;
            for (int i = 0; i < n; ++i) {
                if (EventSystem::ReadsBefore(position_, targets[static_cast<size_t>(i)].screenPosition, row)) {
                    next = i;
                    break;
                }
            }
        } else {
            next = n - 1;
            for (int i = n - 1; i >= 0; --i) {
                if (EventSystem::ReadsBefore(targets[static_cast<size_t>(i)].screenPosition, position_, row)) {
                    next = i;
                    break;
                }
            }
        }
    }
    const TouchTarget& t = targets[static_cast<size_t>(next)];
    position_ = t.screenPosition;
    target_ = t.gameObject;
    onTarget_ = true;
}

}  // namespace Engine
