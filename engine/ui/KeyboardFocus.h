#pragma once
// Keeps one control of its subtree focused for the keyboard: when nothing usable is selected,
// the control that came on screen last is (so the button a screen has just shown takes Enter
// and Space), and the arrow keys move the focus to the nearest usable control that way.
// Place it on a canvas or a panel; controls under it are its candidates. When a control of
// its subtree comes on screen while the focus is elsewhere (another keeper's control, or the
// keyboard's finger of Input), the new control takes it: a panel opened over a screen gets
// the keys, and a minigame's finger gives them to the win screen's button.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine::UI {

class Selectable;

class KeyboardFocus : public Component {
public:
    bool useArrows = true;

    // The control the arrow would reach from `from` among `candidates` (screen positions of
    // their centres; dx, dy the arrow's direction), or -1: the nearest whose centre lies
    // within 60 degrees of the arrow, counting sideways distance twice.
    static int Nearest(Vec2 from, Vec2 direction, const std::vector<Vec2>& candidates);

protected:
    void LateUpdate() override;
    // Shown again, its controls come on screen anew.
    void OnDisable() override { shown_.clear(); }

private:
    bool Usable(const Selectable* s) const;
    std::vector<Ref<Selectable>> shown_;  // usable controls in the order they came on screen
    bool appeared_ = false;               // a control came on screen since the focus was ours
};

}  // namespace Engine::UI
