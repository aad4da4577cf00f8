#pragma once
// The contexts that dependency injection builds its containers from, declared in scene files:
//
//   static container          StaticContext::Container(world), above everything, one per World
//     application-wide         the ProjectContext component, built once, lives for the run
//       scene contexts         one SceneContext component per scene, with a declared parent
//
// A scene without a SceneContext is served by the application-wide context. Objects in the
// persistent scene are too.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/di/DiContainer.h"
#include "engine/di/Installer.h"

namespace Engine {

// The application-wide context. Place it on a root object of the first scene, with its
// installers and the long-lived services on that object or its children. When the context is
// built (the first time any component wakes) its installers run, and its root object is made
// persistent, so it and everything under it survive every scene change.
class ProjectContext : public Component {
public:
    // Editor-set: the installers to run, in order.
    std::vector<Ref<Installer>> installers;
};

// The context of one scene. Its container is built the first time a component of the scene
// wakes: its parent context is found, then its installers run, then components are injected.
// The container goes away with the component, so a scene that is unloaded and loaded again
// gets a fresh context.
class SceneContext : public Component {
public:
    // Editor-set. The name child contexts give as their parent; empty means the scene's name.
    std::string contextName;
    // The context or scene name of a loaded scene whose context is this one's parent; empty
    // means the application-wide context. A minigame scene names its HUB's context here.
    std::string parentContext;
    // The installers to run, in order.
    std::vector<Ref<Installer>> installers;

    // contextName, or the scene's name when that is empty.
    std::string ContextName() const;
    // Filled once built; Injector::ContainerFor(scene) builds it first when needed.
    DiContainer& container() { return container_; }
    bool isBuilt() const { return state_ == State::built; }

private:
    friend class Injector;
    enum class State { idle, building, built };
    DiContainer container_{"SceneContext"};
    State state_ = State::idle;
};

}  // namespace Engine
