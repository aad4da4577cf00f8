#pragma once
// The World runs frames and owns scenes, objects, routines and engine subsystems.
//
// One frame, in this order (Step):
//   1. sceneLoads   pending scene loads complete (handlers of the scene manager)
//   2. start        components enabled since the last frame get Start, once
//   3. fixedUpdate  as many fixed steps as the clock needs at fixedDeltaTime: FixedUpdate,
//                   then the fixed-step handlers (physics step and contact reports)
//   4. input        input is read once (handlers of the input system)
//   5. update       Update
//   6. routines     waiting routines resume
//   7. tweens       tweens advance
//   8. timelines    timelines evaluate
//   9. animators    animators advance their state machines and write their poses
//  10. lateUpdate   LateUpdate
//  11. frameEnd     routines waiting for the end of the frame, then frame-end handlers
//  12. render       the frame is drawn
//  13. destroy      objects and components destroyed during the frame go away
// Handlers registered for a phase run after the phase's built-in work.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace Engine {

enum class FramePhase : int {
    sceneLoads, start, fixedUpdate, input, update, routines, tweens, timelines, animators, lateUpdate,
    frameEnd, render, destroy, count
};

struct WorldOptions {
    // A virtual clock advances by frameTime every frame, so headless runs repeat exactly.
    bool virtualClock = true;
    double frameTime = 1.0 / 60.0;
};

// An engine module that lives as long as its World (tweens, input, physics...).
class WorldSubsystem {
public:
    virtual ~WorldSubsystem() = default;
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that game code talks to (GameObject::Create without a parent, singletons, the
    // static container): the one stepping now, else the one made current last, else the most
    // recently created one still alive.
    static World* Current();
    void MakeCurrent();

    void Step();
    void Step(int frames);
    // Runs frames until the scaled clock has advanced by at least this many seconds.
    void StepSeconds(double seconds);

    TimeState& time() { return time_; }
    const WorldOptions& options() const { return options_; }
    RoutineScheduler& routines() { return routines_; }

    // Scenes. There is always an active scene; the persistent scene keeps the objects that
    // survive scene changes and is not listed among the loaded scenes.
    Scene& CreateScene(std::string name, std::string path = {}, int buildIndex = -1);
    Scene* ActiveScene() const { return active_; }
    bool SetActiveScene(Scene* scene);
    Scene& PersistentScene() { return *persistent_; }
    std::vector<Scene*> LoadedScenes() const;
    Scene* FindScene(std::string_view name) const;
    bool IsLoaded(const Scene* scene) const;
    // Destroys every object of the scene now (OnDisable, OnDestroy) and forgets the scene.
    void UnloadSceneNow(Scene& scene);
    void DontDestroyOnLoad(GameObject& object);
    // Moves a root object to another loaded scene.
    void MoveToScene(GameObject& root, Scene& scene);

    // Deferred destruction at the end of the frame. Destroying a GameObject destroys its
    // children and components; a Transform cannot be destroyed alone.
    void Destroy(Object* object);
    void Destroy(Object* object, double delaySeconds);
    // Immediate destruction, for teardown and tools; never from inside the object's own hooks.
    void DestroyImmediate(Object* object);

    // Extra work at a frame phase; returns an id for RemovePhaseHandler.
    int AddPhaseHandler(FramePhase phase, std::function<void()> handler);
    void RemovePhaseHandler(int id);

    // Called for every component right before its Awake, in the order added (dependency
    // injection hooks here); returns an id for RemoveBeforeAwake. A hook that throws is logged
    // and the others still run.
    int AddBeforeAwake(std::function<void(Component&)> hook);
    void RemoveBeforeAwake(int id);

    template <class T>
    T& Subsystem() {
        for (auto& [type, ptr] : subsystems_) {
            if (type == typeid(T)) return static_cast<T&>(*ptr);
        }
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        subsystems_.emplace_back(typeid(T), std::move(owned));
        return ref;
    }
    template <class T>
    T* FindSubsystem() {
        for (auto& [type, ptr] : subsystems_) {
            if (type == typeid(T)) return static_cast<T*>(ptr.get());
        }
        return nullptr;
    }

    // Every object of every loaded scene and the persistent scene, depth first.
    void ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = true);
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        ForEachObject([&](GameObject& g) {
            if (!includeInactive && !g.activeInHierarchy()) return;
            for (auto* c : g.GetComponents<T>()) out.push_back(c);
        }, includeInactive);
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    // Statistics for tools and benchmarks.
    size_t UpdateListSize() const { return update_.live; }

    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class ConstructionScope;

    struct UpdateList {
        std::vector<Component*> items;
        size_t live = 0;
        bool dirty = false;
    };
    struct Handler {
        int id;
        FramePhase phase;
        std::function<void()> fn;
        bool removed = false;  // erased at the next frame start, never while a phase runs
    };

    void RunPhase(FramePhase phase);
    void RunHandlers(FramePhase phase);
    void RunStarts();
    void RunFixedSteps();
    void RunList(UpdateList& list, void (Component::*hook)(), const char* hookName);
    void ProcessDestroyQueue();
    void ProcessDelayedDestroys();

    void RefreshActivation(GameObject& object);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void EnableComponent(Component& c);
    void ScheduleStart(Component& c);
    void AddToLists(Component& c);
    void RemoveFromLists(Component& c);
    static void Add(UpdateList& list, Component& c, int32_t& slot);
    static void Remove(UpdateList& list, int32_t& slot);
    static void Compact(UpdateList& list, int32_t Component::*slot);
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& c);
    void Call(Component& c, void (Component::*hook)(), const char* hookName);
    std::unique_ptr<GameObject> Detach(GameObject& object);
    void Hold(GameObject& object);
    void ReleaseHeld();

    WorldOptions options_;
    TimeState time_;
    RoutineScheduler routines_;
    std::chrono::steady_clock::time_point lastFrame_;

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    int nextSceneHandle_ = 1;

    UpdateList update_, fixed_, late_;
    std::vector<ObjectId> pendingStart_;
    std::vector<ObjectId> destroyQueue_;
    std::vector<std::pair<double, ObjectId>> delayedDestroys_;
    // Boxed, so a handler that adds another keeps its own place while it runs.
    std::vector<std::unique_ptr<Handler>> handlers_;
    int nextHandlerId_ = 1;
    bool handlersDirty_ = false;
    struct AwakeHook {
        int id;
        std::function<void(Component&)> fn;
        bool removed = false;  // erased once no hook runs, so a running one stays in place
    };
    void RunBeforeAwake(Component& c);
    std::vector<std::unique_ptr<AwakeHook>> beforeAwake_;
    int runningAwakeHooks_ = 0;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldSubsystem>>> subsystems_;
    int constructionDepth_ = 0;
    std::vector<ObjectId> held_;
    bool quitRequested_ = false;
    bool tearingDown_ = false;
};

// While one lives, new objects wait: no Awake or OnEnable until the outermost scope ends.
// Scene loading and template copying use it so every object exists (and every reference is
// set) before the first Awake runs.
class ConstructionScope {
public:
    explicit ConstructionScope(World& world);
    ~ConstructionScope();
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

private:
    World& world_;
};

// Shorthands on the current World.
void Destroy(Object* object);
void Destroy(Object* object, double delaySeconds);
void DontDestroyOnLoad(GameObject* object);

}  // namespace Engine
