#pragma once
// Base of installer components. An installer is placed in a scene next to the services it
// wires, references them through its editor-set fields and binds them when its context is
// built: before any component of that context is injected, and possibly before the installer's
// own Awake, so InstallBindings reads only its fields.
//
//   class HUBUIInstaller : public Engine::Installer {
//   public:
//       Ref<WinScreenManager> winScreen;
//       void InstallBindings(DiContainer& c) override { c.Bind<IWinScreen, WinScreenManager>(winScreen.Get()); }
//   };
//
// A service meant for everything, including objects injected by hand, is bound into
// StaticContext::Container() instead of the given container.
#include "engine/core/Component.h"
#include "engine/di/DiContainer.h"

namespace Engine {

class Installer : public Component {
public:
    // Runs once per context build. A DiError thrown here is logged naming this installer and
    // the context; the other installers still run.
    virtual void InstallBindings(DiContainer& container) = 0;
};

}  // namespace Engine
