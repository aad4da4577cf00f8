/*
 * Registers the installer and context components with their editor-set fields, and works out a
 * scene context's name, which is empty when contextName is unset and the object has no scene.
 */
#include "engine/di/Contexts.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/scene/Registry.h"

namespace Engine {

std::string SceneContext::ContextName() const {
    if (!contextName.empty()) return contextName;
    const Scene* scene = gameObject().scene();
    return scene ? scene->name() : std::string();
}

INKSTORY_COMPONENT(Installer, "Installer") {}

INKSTORY_COMPONENT(ProjectContext, "ProjectContext") {
    type.Field("installers", &ProjectContext::installers);
}

// container_ and state_ are left out: they are built at run time, not declared.
INKSTORY_COMPONENT(SceneContext, "SceneContext") {
    type.Field("contextName", &SceneContext::contextName)
        .Field("parentContext", &SceneContext::parentContext)
        .Field("installers", &SceneContext::installers);
}

}  // namespace Engine
