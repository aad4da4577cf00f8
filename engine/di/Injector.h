#pragma once
// Injection of registered fields right before Awake. Create it before the first scene loads:
//
//   world.Subsystem<Engine::Injector>();
//
// For every component about to wake, the context of its scene is built if this is the first
// need (the application-wide context first, then the parent chain, each running its installers),
// then each injected field is looked up in that context, its parents and the static container.
// A required field that nothing binds is logged as an error naming the consumer, the field, the
// type and the contexts searched; the component still wakes, with that field empty.
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/di/Contexts.h"
#include "engine/di/DiContainer.h"

namespace Engine {

struct ComponentType;

class Injector : public WorldSubsystem {
public:
    // Adds a before-Awake hook to the world; removes it when the world ends.
    explicit Injector(World& world);
    ~Injector() override;

    // The application-wide container, built from the ProjectContext on first call. Its parent
    // is the static container.
    DiContainer& ProjectContainer();
    // The container serving a scene's components, built on first need. The persistent scene and
    // scenes without a SceneContext answer the application-wide container.
    DiContainer& ContainerFor(const Scene* scene);
    DiContainer& ContainerFor(const Component& component);

    // The before-Awake step; public for components that wake outside a world's hook.
    void InjectComponent(Component& component);

private:
    struct TypeEntry {
        const ComponentType* type = nullptr;
        enum class Kind { other, sceneContext, projectContext } kind = Kind::other;
    };

    TypeEntry& EntryOf(const Component& component);
    SceneContext* ContextOf(const Scene& scene);  // scans the scene the first time
    void BuildScene(SceneContext& context, const Scene& scene);
    DiContainer& ParentFor(const SceneContext& context, const Scene& scene);
    void BuildProject();
    void AdoptProject(ProjectContext& context);
    void NoticeSceneContext(SceneContext& context);
    void NoticeProjectContext(ProjectContext& context);
    void RunInstallers(const std::vector<Ref<Installer>>& installers, DiContainer& container,
                       const std::string& owner);
    void ForgetUnloadedScenes();

    World& world_;
    int awakeHook_ = 0;
    DiContainer project_;
    bool projectBuilt_ = false;
    Ref<ProjectContext> projectContext_;
    std::unordered_map<int, Ref<SceneContext>> scenes_;  // by scene handle; empty: no context
    std::unordered_map<std::type_index, TypeEntry> types_;
};

}  // namespace Engine
