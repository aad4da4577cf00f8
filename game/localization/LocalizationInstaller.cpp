/*
 * Hands the scene's localization manager reference to the static container, or logs one error and
 * binds nothing when the reference is empty. The registration at the end exposes that reference as
 * a field scenes can set by name.
 */
#include "game/localization/LocalizationInstaller.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

namespace Installers {

void LocalizationInstaller::InstallBindings(Engine::DiContainer&) {
    auto* manager = localizationManager.Get();
    if (!manager) {
        Engine::Log::Error("LocalizationInstaller on '" + gameObject().name +
                           "' has no localizationManager set; nothing is bound for it.");
        return;
    }
    Engine::StaticContext::Container().Bind(manager);
}

}  // namespace Installers

INKSTORY_COMPONENT(Installers::LocalizationInstaller, "LocalizationInstaller") {
    type.Field("localizationManager", &Installers::LocalizationInstaller::localizationManager);
}
