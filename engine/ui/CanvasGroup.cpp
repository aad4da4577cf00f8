/*
 * Folds the enabled groups from the topmost ancestor down to an object into one state, Apply
 * handling one object and At the whole chain.
 */
#include "engine/ui/CanvasGroup.h"

#include <vector>

#include "engine/scene/Registry.h"

namespace Engine::UI {

INKSTORY_COMPONENT(CanvasGroup, "CanvasGroup") {
    type.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

GroupState GroupState::Apply(const GroupState& parent, const GameObject& object) {
    GroupState s = parent;
    for (CanvasGroup* g : object.GetComponents<CanvasGroup>()) {
        if (!g->isActiveAndEnabled()) continue;
        // Also drops groups handled earlier on this same object. Under a parent alpha of 0.5, a
        // group of 0.5 gives 0.25, or 0.5 with this flag.
        if (g->ignoreParentGroups) s = GroupState{};
        s.alpha *= g->alpha;
        s.interactable = s.interactable && g->interactable;
        s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
    }
    return s;
}

GroupState GroupState::At(const GameObject& object) {
    std::vector<const GameObject*> chain;
    for (const GameObject* g = &object; g; g = g->parent()) chain.push_back(g);
    GroupState s;
    // Runs root first, so a reset discards only what lies above it.
    for (size_t i = chain.size(); i-- > 0;) s = Apply(s, *chain[i]);
    return s;
}

}  // namespace Engine::UI
