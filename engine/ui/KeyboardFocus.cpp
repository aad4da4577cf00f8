/*
 * Each LateUpdate refreshes the list of usable controls under this object, then compares the event
 * system's selected object with that list. If the selection is not in it, the pass either leaves
 * the focus alone, hands it to the newest control or clears it, and ends there. If it is, the pass
 * reads the arrow keys and lets Nearest choose where the focus goes. The focus itself lives in the
 * event system; what is kept here is the list and a flag saying that it has grown.
 */
#include "engine/ui/KeyboardFocus.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace Engine::UI {

// Null counts as unusable, so the clean-up in LateUpdate also drops references that no longer lead
// to a control.
bool KeyboardFocus::Usable(const Selectable* s) const {
    return s && s->isActiveAndEnabled() && s->isInteractable();
}

// Expects a unit direction, as the limits and the score are in the units of the points. With
// direction {1, 0}, a candidate 100 ahead and 50 aside scores 100 + 2 * 50 = 200 and loses to one
// straight ahead at 150.
int KeyboardFocus::Nearest(Vec2 from, Vec2 direction, const std::vector<Vec2>& candidates) {
    int best = -1;
    float bestScore = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        Vec2 d{candidates[i].x - from.x, candidates[i].y - from.y};
        float along = d.x * direction.x + d.y * direction.y;
        // The cross product gives the distance off the arrow's line. 1.7320508 below is the
        // tangent of 60 degrees, so the angle is tested without trigonometry.
        float side = std::fabs(d.x * direction.y - d.y * direction.x);
        // Ahead, and no more than 60 degrees off the arrow.
        if (!(along > 0.5f) || side > along * 1.7320508f) continue;
        float score = along + 2 * side;
        // The best < 0 test lets the first candidate in, since no score could beat the initial 0.
        // On a tie the earlier candidate stays.
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

void KeyboardFocus::LateUpdate() {
    // Keep the order controls came on screen: drop the gone, append the new.
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(), [&](const Ref<Selectable>& s) { return !Usable(s.Get()); }),
                 shown_.end());
    // Controls that appear in the same frame are appended in the order of this search, so the last
    // one found becomes shown_.back().
    for (Selectable* s : gameObject().GetComponentsInChildren<Selectable>()) {
        if (!Usable(s)) continue;
        if (std::none_of(shown_.begin(), shown_.end(), [&](const Ref<Selectable>& r) { return r.Get() == s; })) {
            shown_.push_back(s);
            appeared_ = true;
        }
    }
    auto& events = world().Subsystem<EventSystem>();
    Input& input = world().Subsystem<Input>();
    KeyboardFinger& finger = input.keyboardFinger();
    GameObject* current = events.currentSelectedGameObject();
    Selectable* focused = current ? current->GetComponent<Selectable>() : nullptr;
    // Membership of shown_ is the test, so a control of this subtree that has just become unusable
    // no longer counts as ours.
    bool ours = focused && std::any_of(shown_.begin(), shown_.end(), [&](const Ref<Selectable>& r) { return r.Get() == focused; });
    if (!ours) {
        // A control that has just come on screen (a new screen's button) takes the focus from
        // another subtree and from the keyboard's finger, once that is not pressed; otherwise
        // each keeps what it has and an empty or stale focus is taken over.
        bool takeOver = appeared_ && !shown_.empty();
        if (finger.visible()) {
            // Returning here leaves appeared_ set, so a takeover put off by a pressed finger is
            // tried again next frame.
            if (!takeOver || finger.isDown()) return;
            finger.Yield();
        } else if (focused && Usable(focused) && !takeOver) {
            return;
        }
        appeared_ = false;
        if (!shown_.empty()) {
            shown_.back()->Select();
        } else if (current) {
            // Climbs from the selected object to see whether it sits under this component. A
            // selection in another subtree is left for others to handle.
            for (const Transform* t = &current->transform(); t; t = t->parent()) {
                if (t == &transform()) {
                    events.SetSelectedGameObject(nullptr);  // ours, and no longer usable
                    break;
                }
            }
        }
        return;
    }
    // A control that appears while the focus is already ours joins the list but does not take the
    // focus, now or later.
    appeared_ = false;
    if (!useArrows) return;
    Vec2 direction{0, 0};
    // One direction per frame: if left and up are both reported, left wins. Up is +y because
    // screen space has y up.
    if (input.GetKeyDown(KeyCode::leftArrow)) direction = {-1, 0};
    else if (input.GetKeyDown(KeyCode::rightArrow)) direction = {1, 0};
    else if (input.GetKeyDown(KeyCode::upArrow)) direction = {0, 1};
    else if (input.GetKeyDown(KeyCode::downArrow)) direction = {0, -1};
    else return;
    // Gives false for a control that has no layout under an active canvas; such a control is
    // passed over as a target.
    auto centre = [&](const Selectable& s, Vec2& out) {
        UiRect rect;
        UiMatrix toScreen;
        if (!UiSystem::Resolve(s.gameObject(), input.screenSize(), rect, toScreen)) return false;
        out = toScreen.Apply(rect.center());
        return true;
    };
    Vec2 from;
    if (!centre(*focused, from)) return;
    // points and others grow together, so the index Nearest returns for a point also finds its
    // control.
    std::vector<Vec2> points;
    std::vector<Selectable*> others;
    for (const auto& r : shown_) {
        Vec2 p;
        if (r.Get() != focused && centre(*r, p)) {
            points.push_back(p);
            others.push_back(r.Get());
        }
    }
    int next = Nearest(from, direction, points);
    if (next >= 0) others[static_cast<size_t>(next)]->Select();
}

INKSTORY_COMPONENT(KeyboardFocus, "KeyboardFocus") { type.Field("useArrows", &KeyboardFocus::useArrows); }

}  // namespace Engine::UI
