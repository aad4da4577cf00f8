/*
 * Fills the injected fields of each component just before its Awake, from the container that
 * serves its scene. Containers are built on first need: the scene is scanned for a SceneContext,
 * its parent is settled and then its installers run, while scenes without one share the project
 * container. Flags and states are set before the work they describe, because installers can lead
 * back into these methods; such a nested call gets the container as filled so far.
 */
#include "engine/di/Injector.h"

#include <algorithm>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/Registry.h"

namespace Engine {
namespace {

GameObject& RootOf(GameObject& g) {
    GameObject* root = &g;
    while (root->parent()) root = root->parent();
    return *root;
}

// Keeps the scene's root order, which decides the winner when there are several, as callers use
// the front one. Objects already being destroyed are left out, so a dying context is not chosen.
template <class T>
std::vector<T*> FindInScene(const Scene& scene) {
    std::vector<T*> found;
    for (GameObject* root : scene.GetRootGameObjects()) {
        for (T* c : root->GetComponentsInChildren<T>(true)) {
            if (!c->gameObject().isDestroying()) found.push_back(c);
        }
    }
    return found;
}

}  // namespace

Injector::Injector(World& world) : world_(world), project_("ProjectContext", &StaticContext::Container(world)) {
    // The hook captures this, so the destructor has to remove it before the injector is gone.
    awakeHook_ = world_.AddBeforeAwake([this](Component& c) { InjectComponent(c); });
}

Injector::~Injector() { world_.RemoveBeforeAwake(awakeHook_); }

// ---- the before-Awake step ------------------------------------------------------------------

void Injector::InjectComponent(Component& component) {
    const Scene* scene = component.gameObject().scene();
    // Comes before the Notice calls: the lookup scans the scene, so a context that was there in
    // time is already recorded when it wakes itself and is not mistaken for a late one.
    DiContainer& container = ContainerFor(scene);
    TypeEntry& entry = EntryOf(component);
    if (entry.kind == TypeEntry::Kind::sceneContext) {
        NoticeSceneContext(static_cast<SceneContext&>(component));
    } else if (entry.kind == TypeEntry::Kind::projectContext) {
        NoticeProjectContext(static_cast<ProjectContext&>(component));
    }
    if (entry.type && !entry.type->injections.empty()) container.InjectFields(entry.type->injections, component);
}

// Does the registry lookup and the casts once per dynamic type. The returned reference stays valid
// while nested wakes add entries, since unordered_map does not move its elements on a rehash.
Injector::TypeEntry& Injector::EntryOf(const Component& component) {
    auto [it, inserted] = types_.try_emplace(std::type_index(typeid(component)));
    if (inserted) {
        it->second.type = ComponentRegistry::Instance().TypeOf(component);
        if (dynamic_cast<const SceneContext*>(&component)) {
            it->second.kind = TypeEntry::Kind::sceneContext;
        } else if (dynamic_cast<const ProjectContext*>(&component)) {
            it->second.kind = TypeEntry::Kind::projectContext;
        }
    }
    return it->second;
}

// ---- finding and building contexts ----------------------------------------------------------

DiContainer& Injector::ContainerFor(const Component& component) { return ContainerFor(component.gameObject().scene()); }

DiContainer& Injector::ContainerFor(const Scene* scene) {
    if (!scene || scene == &world_.PersistentScene()) return ProjectContainer();
    SceneContext* context = ContextOf(*scene);
    if (!context) return ProjectContainer();
    if (context->state_ == SceneContext::State::idle) BuildScene(*context, *scene);
    // While building, an installer's own work may wake components: they see what is bound so far.
    return context->container_;
}

// A miss scans the scene and records the answer even when it is none: the empty Ref stops later
// lookups from scanning again. Misses also drop the entries of unloaded scenes.
SceneContext* Injector::ContextOf(const Scene& scene) {
    auto it = scenes_.find(scene.handle());
    if (it != scenes_.end()) return it->second.Get();
    ForgetUnloadedScenes();
    std::vector<SceneContext*> found = FindInScene<SceneContext>(scene);
    SceneContext* context = found.empty() ? nullptr : found.front();
    // More than one is reported when the others wake (NoticeSceneContext).
    scenes_.emplace(scene.handle(), Ref<SceneContext>(context));
    return context;
}

void Injector::ForgetUnloadedScenes() {
    std::vector<Scene*> loaded = world_.LoadedScenes();
    std::erase_if(scenes_, [&](const auto& entry) {
        return std::none_of(loaded.begin(), loaded.end(), [&](Scene* s) { return s->handle() == entry.first; });
    });
}

// Marks the context as building first, so that installers waking components do not start a second
// build and ParentFor can see a cycle. Name and parent are set before the installers run, since
// these may resolve through the parents and their failures are logged with the name.
void Injector::BuildScene(SceneContext& context, const Scene& scene) {
    context.state_ = SceneContext::State::building;
    context.container_.SetName(scene.name());
    context.container_.SetParent(&ParentFor(context, scene));
    RunInstallers(context.installers, context.container_, "The SceneContext of scene '" + scene.name() + "'");
    context.state_ = SceneContext::State::built;
}

// Matches the parent by scene name or context name; the first loaded scene that fits wins. An idle
// parent is built on the spot, so its bindings exist before the child's installers run. With A
// naming B and B naming A, building A starts B, B finds A still building, logs the cycle and takes
// the project container, and A then gets B as its parent.
DiContainer& Injector::ParentFor(const SceneContext& context, const Scene& scene) {
    if (context.parentContext.empty()) return ProjectContainer();
    for (Scene* other : world_.LoadedScenes()) {
        if (other == &scene) continue;
        SceneContext* candidate = ContextOf(*other);
        bool named = other->name() == context.parentContext ||
                     (candidate && candidate->ContextName() == context.parentContext);
        if (!named) continue;
        if (!candidate) return ProjectContainer();  // that scene has no context of its own
        if (candidate->state_ == SceneContext::State::building) {
            Log::Error("The SceneContext of scene '" + scene.name() + "' names the parent context '" +
                       context.parentContext + "', which is itself waiting for it (a cycle of parents); it uses " +
                       "the application-wide context instead.");
            return ProjectContainer();
        }
        if (candidate->state_ == SceneContext::State::idle) BuildScene(*candidate, *other);
        return candidate->container_;
    }
    Log::Error("The SceneContext of scene '" + scene.name() + "' names the parent context '" + context.parentContext +
               "', but no loaded scene has that context; it uses the application-wide context instead.");
    return ProjectContainer();
}

DiContainer& Injector::ProjectContainer() {
    if (!projectBuilt_) {
        // Set before the build: an installer that wakes a component asks for this container again
        // and would otherwise recurse without end.
        projectBuilt_ = true;
        BuildProject();
    }
    return project_;
}

void Injector::BuildProject() {
    std::vector<ProjectContext*> found = FindInScene<ProjectContext>(world_.PersistentScene());
    for (Scene* scene : world_.LoadedScenes()) {
        for (ProjectContext* c : FindInScene<ProjectContext>(*scene)) found.push_back(c);
    }
    // Without one the application-wide context stays empty; one that wakes later is adopted.
    if (!found.empty()) AdoptProject(*found.front());
}

void Injector::AdoptProject(ProjectContext& context) {
    // Recorded before the installers run, so that this context waking during or after them is
    // recognised in NoticeProjectContext and not reported as late.
    projectContext_ = &context;
    GameObject& root = RootOf(context.gameObject());
    if (root.scene() != &world_.PersistentScene()) world_.DontDestroyOnLoad(root);
    RunInstallers(context.installers, project_, "The ProjectContext on '" + context.gameObject().name + "'");
}

// A context component waking after its container was needed: the first of its kind is adopted
// late (components injected before it did not see its bindings), any further one is ignored.
void Injector::NoticeSceneContext(SceneContext& context) {
    const Scene* scene = context.gameObject().scene();
    if (!scene || scene == &world_.PersistentScene()) {
        Log::Error("The SceneContext on '" + context.gameObject().name +
                   "' is in the persistent scene, which the application-wide context serves; it is ignored.");
        return;
    }
    // ContainerFor has already filled this entry. It is empty when the scan found no context or
    // the one found has been destroyed; in both cases this one takes its place.
    Ref<SceneContext>& entry = scenes_[scene->handle()];
    SceneContext* current = entry.Get();
    if (current == &context) return;
    if (current) {
        Log::Error("Scene '" + scene->name() + "' has more than one SceneContext; the one on '" +
                   current->gameObject().name + "' is used and the one on '" + context.gameObject().name +
                   "' is ignored.");
        return;
    }
    Log::Warning("The SceneContext on '" + context.gameObject().name + "' woke after other components of scene '" +
                 scene->name() + "' were injected without it; they did not see its bindings. Place it in the "
                 "scene file so it exists before anything in the scene wakes.");
    entry = &context;
    BuildScene(context, *scene);
}

void Injector::NoticeProjectContext(ProjectContext& context) {
    ProjectContext* current = projectContext_.Get();
    if (current == &context) return;
    if (current) {
        Log::Error("There is more than one ProjectContext; the one on '" + current->gameObject().name +
                   "' is used and the one on '" + context.gameObject().name + "' is ignored.");
        return;
    }
    Log::Warning("The ProjectContext on '" + context.gameObject().name +
                 "' woke after components were injected without it; they did not see its bindings. Place it "
                 "in the first scene so it exists before anything wakes.");
    AdoptProject(context);
}

// Runs the installers in list order, so a later one can resolve what an earlier one bound. A
// failing installer keeps the bindings it made before throwing.
void Injector::RunInstallers(const std::vector<Ref<Installer>>& installers, DiContainer& container,
                             const std::string& owner) {
    for (size_t i = 0; i < installers.size(); ++i) {
        Installer* installer = installers[i].Get();
        if (!installer) {
            Log::Error(owner + " lists an empty installer at installers[" + std::to_string(i) + "]; it is skipped.");
            continue;
        }
        try {
            installer->InstallBindings(container);
        } catch (const std::exception& e) {
            Log::Error("The installer " + installer->TypeName() + " on '" + installer->gameObject().name +
                       "' failed while building the context " + container.name() + ": " + e.what());
        }
    }
}

}  // namespace Engine
