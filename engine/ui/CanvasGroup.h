#pragma once
// Settings for a whole UI subtree: alpha multiplies into every graphic below; interactable
// false makes every Selectable below non-interactable (they still block touches); blocksRaycasts
// false lets touches pass through every graphic below. Groups combine down the hierarchy
// (alphas multiply, flags AND) unless a group ignores its parent groups.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

namespace Engine::UI {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// What the groups on an object and its ancestors allow.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Combines the enabled groups of one object into the state inherited from above.
    static GroupState Apply(const GroupState& parent, const GameObject& object);
    // The state at an object, walking all the way up.
    static GroupState At(const GameObject& object);
};

}  // namespace Engine::UI

template <>
struct Engine::AlphaAccess<Engine::UI::CanvasGroup> {
    static float Get(Engine::UI::CanvasGroup& g) { return g.alpha; }
    static void Set(Engine::UI::CanvasGroup& g, float a) { g.alpha = a; }
};
