#pragma once
// Binds the localization manager into the static container, above every context, so scene
// components and objects injected by hand (timeline clip behaviours) all reach the one table.
#include "engine/core/Object.h"
#include "engine/di/Installer.h"
#include "game/localization/LocalizationManager.h"

namespace Installers {

class LocalizationInstaller : public Engine::Installer {
public:
    Engine::Ref<Localization::LocalizationManager> localizationManager;
    // Ignores the given container: the binding goes to StaticContext::Container().
    void InstallBindings(Engine::DiContainer& container) override;
};

}  // namespace Installers
