/*
 * Lists a scene's root objects as plain pointers.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace Engine {

// Ownership stays in roots_, so callers must not delete these.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_) out.push_back(r.get());
    return out;
}

}  // namespace Engine
