/*
 * Runs the frame loop and the life cycle of scenes, objects and components. Step advances the
 * clock and then goes through the phases in order; each phase does its built-in work and calls the
 * handlers registered for it. Activation travels down the hierarchy from RefreshActivation, giving
 * a component Awake once, then OnEnable, and queueing its Start; only after Start does it join the
 * update lists. Destroy merely marks and queues, and the destroy phase does the removal. Hooks can
 * change nearly everything while loops are running, so pending work is kept as ObjectIds, and list
 * entries are blanked or marked first and erased later.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace Engine {
namespace {
World* g_current = nullptr;
// Every live world in the order created, so ending one never leaves Current dangling.
std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}
}  // namespace

World::World(WorldOptions options) : options_(options) {
    LiveWorlds().push_back(this);
    g_current = this;
    // The persistent scene is kept apart from scenes_, so scene listing and unloading pass it by.
    persistent_ = std::make_unique<Scene>();
    persistent_->name_ = "DontDestroyOnLoad";
    persistent_->handle_ = -1;
    persistent_->loaded_ = true;
    active_ = &CreateScene("Untitled");
    lastFrame_ = std::chrono::steady_clock::now();
}

// Objects go before subsystems, so OnDisable and OnDestroy can still use them. tearingDown_ keeps
// UnloadSceneNow from creating a replacement scene, and the second StopEverything ends routines
// that those hooks started.
World::~World() {
    tearingDown_ = true;
    routines_.StopEverything();
    while (!scenes_.empty()) UnloadSceneNow(*scenes_.back());
    while (persistent_->roots_.size() > 0) DestroyObjectNow(*persistent_->roots_.back());
    subsystems_.clear();
    routines_.StopEverything();
    std::erase(LiveWorlds(), this);
    if (g_current == this) g_current = LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

World* World::Current() { return g_current; }

void World::MakeCurrent() { g_current = this; }

// ---- frame loop -----------------------------------------------------------------------------

void World::Step() {
    // This world is current for the whole frame, so Time and the free functions act on it; the
    // previous one is restored at the end.
    World* outer = g_current;
    g_current = this;
    TimeState& t = time_;
    double real;
    if (options_.virtualClock) {
        real = options_.frameTime;
    } else {
        auto now = std::chrono::steady_clock::now();
        real = std::chrono::duration<double>(now - lastFrame_).count();
        lastFrame_ = now;
    }
    ++t.frameCount;
    t.unscaledDeltaTime = static_cast<float>(real);
    t.unscaledTime += real;
    // The cap applies before the scale, and only to game time. A stall of 2 s with a cap of 1/3 s
    // and timeScale 0.5 moves time by about 0.167 s but unscaledTime by the full 2 s.
    double dt = std::min<double>(real, t.maximumDeltaTime) * t.timeScale;
    t.deltaTime = t.frameDeltaTime = static_cast<float>(dt);
    t.time += dt;
    // Waits compare against this clock, so it must be set before a phase resumes routines.
    routines_.SetClock(t.time, t.unscaledTime, t.frameCount);
    if (handlersDirty_) {
        std::erase_if(handlers_, [](const auto& h) { return h->removed; });
        handlersDirty_ = false;
    }

    for (int p = 0; p < static_cast<int>(FramePhase::count); ++p) RunPhase(static_cast<FramePhase>(p));
    g_current = outer ? outer : this;
}

void World::Step(int frames) {
    for (int i = 0; i < frames && !quitRequested_; ++i) Step();
}

// Measures scaled time. The small tolerance absorbs rounding: ten steps of 0.1 add up to just
// under 1.0 in doubles and would otherwise cost an eleventh frame.
void World::StepSeconds(double seconds) {
    double end = time_.time + seconds;
    while (time_.time + 1e-9 < end && !quitRequested_) Step();
}

void World::RunPhase(FramePhase phase) {
    switch (phase) {
        case FramePhase::start: RunStarts(); break;
        case FramePhase::fixedUpdate: RunFixedSteps(); return;  // handlers run inside each step
        case FramePhase::update: RunList(update_, &Component::Update, "Update"); break;
        case FramePhase::routines: routines_.ResumeReady(); break;
        case FramePhase::lateUpdate: RunList(late_, &Component::LateUpdate, "LateUpdate"); break;
        case FramePhase::frameEnd: routines_.ResumeEndOfFrame(); break;
        case FramePhase::destroy:
            // Due delayed destroys and whatever the handlers destroy both reach the queue before
            // it is processed, so they all go in this frame.
            ProcessDelayedDestroys();
            RunHandlers(phase);
            ProcessDestroyQueue();
            return;
        default: break;
    }
    RunHandlers(phase);
}

void World::RunHandlers(FramePhase phase) {
    // Handlers added during a phase run from the next frame on.
    for (size_t i = 0, n = handlers_.size(); i < n && i < handlers_.size(); ++i) {
        // Each handler has its own allocation, so this reference survives the vector growing when
        // the handler adds another.
        Handler& h = *handlers_[i];
        if (h.phase != phase || h.removed) continue;
        try {
            h.fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("An engine handler threw: ") + e.what());
        }
    }
}

void World::RunStarts() {
    // Components enabled by a Start run their own Start in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        // Resolved from an id because the component may have been destroyed since it was
        // scheduled.
        auto* c = static_cast<Component*>(Object::Resolve(pendingStart_[i]));
        if (!c) continue;
        // Cleared before the checks, so a component that was switched off before its Start can be
        // scheduled again when it is next enabled.
        c->pendingStart_ = false;
        if (!c->live_ || c->started_) continue;
        // Set before the call: a Start that throws is not repeated, and one that disables and
        // re-enables its component does not schedule a second Start.
        c->started_ = true;
        Call(*c, &Component::Start, "Start");
        // Joining the lists here keeps updates from running before Start. If Start already caused
        // the component to be added, its slot makes this a no-op.
        if (c->live_) AddToLists(*c);
    }
    pendingStart_.clear();
}

// Spends the frame's scaled time in whole steps and carries the rest over: a frame of 0.05 s with
// a step of 0.02 s runs two steps and leaves about 0.01 s. During a step deltaTime reads as the
// fixed step, and the frame's value is put back afterwards.
void World::RunFixedSteps() {
    TimeState& t = time_;
    t.fixedAccumulator += t.frameDeltaTime;
    // Guard against float drift leaving a step a hair short.
    while (t.fixedAccumulator + 1e-7 >= t.fixedDeltaTime && t.fixedDeltaTime > 0) {
        t.fixedAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        t.deltaTime = t.fixedDeltaTime;
        RunList(fixed_, &Component::FixedUpdate, "FixedUpdate");
        RunHandlers(FramePhase::fixedUpdate);
        t.inFixedStep = false;
        t.deltaTime = t.frameDeltaTime;
    }
}

void World::RunList(UpdateList& list, void (Component::*hook)(), const char* hookName) {
    auto& items = list.items;
    // The count is taken up front, so components added by a hook run from the next pass on.
    // Removed ones leave a null entry, which is skipped.
    for (size_t i = 0, n = items.size(); i < n; ++i) {
        if (Component* c = items[i]) Call(*c, hook, hookName);
    }
    if (list.dirty) {
        // A component has one slot field per list, and the list does not know which is its own, so
        // it is picked by address.
        int32_t Component::*slot = &list == &update_ ? &Component::updateSlot_
                                 : &list == &fixed_  ? &Component::fixedSlot_
                                                     : &Component::lateSlot_;
        Compact(list, slot);
    }
}

// Logs exceptions derived from std::exception instead of passing them on, so one failing hook does
// not stop the rest of the frame.
void World::Call(Component& c, void (Component::*hook)(), const char* hookName) {
    try {
        (c.*hook)();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + c.TypeName() + "." + hookName + " on '" +
                   c.gameObject().name + "': " + e.what());
    }
}

// ---- update lists ---------------------------------------------------------------------------

void World::Add(UpdateList& list, Component& c, int32_t& slot) {
    if (slot >= 0) return;
    slot = static_cast<int32_t>(list.items.size());
    list.items.push_back(&c);
    ++list.live;
}

void World::Remove(UpdateList& list, int32_t& slot) {
    if (slot < 0) return;
    // Blanked rather than erased: RunList may be iterating, and erasing would shift the slots of
    // everything behind it.
    list.items[static_cast<size_t>(slot)] = nullptr;
    slot = -1;
    --list.live;
    list.dirty = true;
}

// Closes the gaps, keeping the order, and rewrites the slots: [A, null, C] becomes [A, C], and C's
// slot goes from 2 to 1. It runs after the list's loop has finished, since it moves entries.
void World::Compact(UpdateList& list, int32_t Component::*slot) {
    auto& items = list.items;
    size_t w = 0;
    for (size_t r = 0; r < items.size(); ++r) {
        if (!items[r]) continue;
        items[w] = items[r];
        items[w]->*slot = static_cast<int32_t>(w);
        ++w;
    }
    items.resize(w);
    list.dirty = false;
}

void World::AddToLists(Component& c) {
    if (c.wantsUpdate_) Add(update_, c, c.updateSlot_);
    if (c.wantsFixedUpdate_) Add(fixed_, c, c.fixedSlot_);
    if (c.wantsLateUpdate_) Add(late_, c, c.lateSlot_);
}

void World::RemoveFromLists(Component& c) {
    Remove(update_, c.updateSlot_);
    Remove(fixed_, c.fixedSlot_);
    Remove(late_, c.lateSlot_);
}

// ---- activation -----------------------------------------------------------------------------

void World::RefreshActivation(GameObject& g) {
    bool parentActive = g.parent_ ? g.parent_->activeInHierarchy_ : true;
    bool want = g.activeSelf_ && !g.held_ && parentActive;
    if (want == g.activeInHierarchy_) return;
    // Stored before any hook runs, so hooks see the new state and a nested refresh with the same
    // result returns at once.
    g.activeInHierarchy_ = want;
    ObjectId self = g.Id();
    for (size_t i = 0; i < g.components_.size(); ++i) {
        // A hook may deactivate or destroy the object; stop as soon as the state moved on.
        if (!Object::IsAlive(self) || g.activeInHierarchy_ != want) return;
        Component& c = *g.components_[i];
        if (want) {
            ActivateComponent(c);
        } else {
            DeactivateComponent(c);
        }
    }
    if (!Object::IsAlive(self) || g.activeInHierarchy_ != want || g.children_.empty()) return;
    // Hooks may re-parent or destroy children: walk ids taken before the first hook runs.
    constexpr size_t INLINE = 16;
    ObjectId inlineIds[INLINE];
    std::vector<ObjectId> heapIds;
    size_t count = g.children_.size();
    ObjectId* ids = inlineIds;
    // Up to 16 ids fit on the stack; only larger families need a heap allocation.
    if (count > INLINE) {
        heapIds.resize(count);
        ids = heapIds.data();
    }
    for (size_t i = 0; i < count; ++i) ids[i] = g.children_[i]->Id();
    for (size_t i = 0; i < count; ++i) {
        auto* child = static_cast<GameObject*>(Object::Resolve(ids[i]));
        // A child that a hook destroyed no longer resolves, and one moved elsewhere was already
        // refreshed by SetParent.
        if (child && child->parent_ == &g) RefreshActivation(*child);
    }
}

int World::AddBeforeAwake(std::function<void(Component&)> hook) {
    int id = nextHandlerId_++;
    beforeAwake_.push_back(std::make_unique<AwakeHook>(AwakeHook{id, std::move(hook)}));
    return id;
}

// Erases at once when no hooks are running. Otherwise the hook is only marked, and the outermost
// RunBeforeAwake erases it.
void World::RemoveBeforeAwake(int id) {
    for (auto& hook : beforeAwake_) {
        if (hook->id == id) hook->removed = true;
    }
    if (runningAwakeHooks_ == 0) std::erase_if(beforeAwake_, [](const auto& hook) { return hook->removed; });
}

// Calls can nest, since a hook may activate further components; the counter tells the outermost
// call, which alone may erase entries.
void World::RunBeforeAwake(Component& c) {
    ++runningAwakeHooks_;
    // By index: a hook may add another, which runs for the next component on.
    for (size_t i = 0, n = beforeAwake_.size(); i < n; ++i) {
        AwakeHook& hook = *beforeAwake_[i];
        if (hook.removed) continue;
        try {
            hook.fn(c);
        } catch (const std::exception& e) {
            Log::Error(std::string("Setting up ") + c.TypeName() + " on '" + c.gameObject().name +
                       "' failed: " + e.what());
        }
    }
    if (--runningAwakeHooks_ == 0) std::erase_if(beforeAwake_, [](const auto& hook) { return hook->removed; });
}

// Awake runs once in a component's life, on the first activation of its object, even if the
// component itself is disabled. The flag is set first so a nested activation cannot repeat it.
void World::ActivateComponent(Component& c) {
    GameObject& g = *c.owner_;
    if (!c.awoken_) {
        c.awoken_ = true;
        if (!beforeAwake_.empty()) RunBeforeAwake(c);
        ObjectId id = c.Id();
        Call(c, &Component::Awake, "Awake");
        // Awake may destroy the component or deactivate its object. The id is tested first,
        // because neither reference may be used once the component is gone.
        if (!Object::IsAlive(id) || !g.activeInHierarchy_) return;
    }
    EnableComponent(c);
}

// live_ marks the span between OnEnable and OnDisable. It is set before the hook, so a nested
// enable does nothing.
void World::EnableComponent(Component& c) {
    if (!c.enabled_ || c.live_ || c.destroying_) return;
    c.live_ = true;
    Call(c, &Component::OnEnable, "OnEnable");
    if (!c.live_) return;
    // A component that has started before rejoins the lists directly; a new one waits for
    // RunStarts.
    if (c.started_) {
        AddToLists(c);
    } else {
        ScheduleStart(c);
    }
}

void World::ScheduleStart(Component& c) {
    if (c.pendingStart_) return;
    c.pendingStart_ = true;
    pendingStart_.push_back(c.Id());
}

// Leaves the lists before OnDisable, which runs only for a live component and so pairs with
// OnEnable. Routines are stopped last, and for non-live components too, which also ends those
// started in OnDisable.
void World::DeactivateComponent(Component& c) {
    if (c.live_) {
        c.live_ = false;
        RemoveFromLists(c);
        Call(c, &Component::OnDisable, "OnDisable");
    }
    routines_.StopAll(c.Id());
}

// ---- construction ---------------------------------------------------------------------------

void World::Hold(GameObject& g) {
    g.held_ = true;
    held_.push_back(g.Id());
}

// Two passes: all flags are cleared before the first hook runs, so activating a parent takes its
// formerly held children along in hierarchy order. The list is moved out first, as hooks may hold
// new objects.
void World::ReleaseHeld() {
    auto held = std::move(held_);
    held_.clear();
    for (ObjectId id : held) {
        if (auto* g = static_cast<GameObject*>(Object::Resolve(id))) g->held_ = false;
    }
    for (ObjectId id : held) {
        if (auto* g = static_cast<GameObject*>(Object::Resolve(id))) RefreshActivation(*g);
    }
}

ConstructionScope::ConstructionScope(World& world) : world_(world) { ++world_.constructionDepth_; }

// Nested scopes only count; the outermost one releases the held objects.
ConstructionScope::~ConstructionScope() {
    if (--world_.constructionDepth_ == 0) world_.ReleaseHeld();
}

// ---- scenes ---------------------------------------------------------------------------------

Scene& World::CreateScene(std::string name, std::string path, int buildIndex) {
    auto scene = std::make_unique<Scene>();
    scene->name_ = std::move(name);
    scene->path_ = std::move(path);
    scene->buildIndex_ = buildIndex;
    scene->handle_ = nextSceneHandle_++;
    scene->loaded_ = true;
    Scene& ref = *scene;
    scenes_.push_back(std::move(scene));
    if (!active_) active_ = &ref;
    return ref;
}

bool World::SetActiveScene(Scene* scene) {
    // IsLoaded accepts the persistent scene, so it has to be refused separately here.
    if (!scene || !IsLoaded(scene) || scene == persistent_.get()) return false;
    active_ = scene;
    return true;
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_) out.push_back(s.get());
    return out;
}

// Names need not be unique: the scene created first wins. The persistent scene is not searched.
Scene* World::FindScene(std::string_view name) const {
    for (const auto& s : scenes_) {
        if (s->name_ == name) return s.get();
    }
    return nullptr;
}

bool World::IsLoaded(const Scene* scene) const {
    if (scene == persistent_.get()) return true;
    return std::any_of(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == scene; });
}

void World::UnloadSceneNow(Scene& scene) {
    if (&scene == persistent_.get()) return;
    // The scene reads as unloaded while its objects get their last hooks, yet stays in scenes_
    // until its roots are gone.
    scene.loaded_ = false;
    while (!scene.roots_.empty()) DestroyObjectNow(*scene.roots_.back());
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it == scenes_.end()) return;
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    // Another scene takes over as active: the oldest one left or, outside teardown, a fresh empty
    // one, so that active_ is not left null.
    if (active_ == owned.get()) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
    if (!active_ && !tearingDown_) active_ = &CreateScene("Untitled");
}

// Hands ownership to the caller, and dropping the result destroys the object. The object must be
// in its parent's or scene's list; until it is placed again it has neither parent nor scene.
std::unique_ptr<GameObject> World::Detach(GameObject& g) {
    auto& list = g.parent_ ? g.parent_->children_ : g.scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &g; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    g.parent_ = nullptr;
    g.scene_ = nullptr;
    return owned;
}

// No activation refresh is needed, since activity does not depend on the scene.
void World::MoveToScene(GameObject& g, Scene& scene) {
    if (g.parent_) {
        Log::Warning("Only root objects can move to another scene; '" + g.name + "' has a parent.");
        return;
    }
    if (g.scene_ == &scene || !IsLoaded(&scene)) return;
    auto owned = Detach(g);
    g.scene_ = &scene;
    scene.roots_.push_back(std::move(owned));
}

void World::DontDestroyOnLoad(GameObject& g) {
    if (g.parent_) {
        Log::Warning("DontDestroyOnLoad only works for root objects; '" + g.name + "' has a parent.");
        return;
    }
    MoveToScene(g, *persistent_);
}

// ---- destruction ----------------------------------------------------------------------------

void World::Destroy(Object* object) {
    if (!object) return;
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        if (g->destroying_) return;
        g->destroying_ = true;
        destroyQueue_.push_back(g->Id());
        return;
    }
    auto* c = dynamic_cast<Component*>(object);
    if (!c || c->destroying_) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("A Transform cannot be destroyed alone; destroy its object '" +
                   c->gameObject().name + "' instead.");
        return;
    }
    c->destroying_ = true;
    destroyQueue_.push_back(c->Id());
}

void World::Destroy(Object* object, double delaySeconds) {
    if (!object) return;
    if (delaySeconds <= 0) {
        Destroy(object);
        return;
    }
    // Due times are in scaled time: a delay of 2 s requested at time 10 falls due in the first
    // frame whose time reaches 12. The id lets the object go earlier by other means.
    delayedDestroys_.emplace_back(time_.time + delaySeconds, object->Id());
}

void World::ProcessDelayedDestroys() {
    if (delayedDestroys_.empty()) return;
    // Entries not yet due move to the front. The due tail is copied and cut off before Destroy is
    // called; ids that no longer resolve become null, which Destroy ignores.
    auto due = std::partition(delayedDestroys_.begin(), delayedDestroys_.end(),
                              [&](const auto& d) { return d.first > time_.time; });
    std::vector<std::pair<double, ObjectId>> now(due, delayedDestroys_.end());
    delayedDestroys_.erase(due, delayedDestroys_.end());
    for (auto& [when, id] : now) Destroy(Object::Resolve(id));
}

// Bypasses the queue: OnDisable and OnDestroy run before this returns.
void World::DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        DestroyObjectNow(*g);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("A Transform cannot be destroyed alone; destroy its object instead.");
            return;
        }
        DestroyComponentNow(*c);
    }
}

void World::ProcessDestroyQueue() {
    // OnDestroy may destroy more; keep going until the queue is empty.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (ObjectId id : queue) {
            Object* o = Object::Resolve(id);
            // An earlier entry may have taken this one along, as when a parent and its child are
            // both queued.
            if (!o) continue;
            if (auto* g = dynamic_cast<GameObject*>(o)) {
                DestroyObjectNow(*g);
            } else {
                DestroyComponentNow(static_cast<Component&>(*o));
            }
        }
    }
}

void World::DestroyObjectNow(GameObject& root) {
    std::vector<GameObject*> subtree;
    std::function<void(GameObject&)> collect = [&](GameObject& g) {
        subtree.push_back(&g);
        for (auto& child : g.children_) collect(*child);
    };
    collect(root);
    // Pointers are good only until the first hook runs, so the later passes resolve ids again.
    std::vector<ObjectId> ids;
    for (GameObject* g : subtree) {
        g->destroying_ = true;
        ids.push_back(g->Id());
    }
    // Every OnDisable of the subtree, then every OnDestroy, then the memory.
    for (ObjectId id : ids) {
        auto* g = static_cast<GameObject*>(Object::Resolve(id));
        if (!g) continue;
        // Set directly instead of through RefreshActivation, which would skip an object that is
        // already inactive and leave routines of its components running.
        g->activeInHierarchy_ = false;
        for (size_t i = 0; i < g->components_.size(); ++i) DeactivateComponent(*g->components_[i]);
    }
    for (ObjectId id : ids) {
        auto* g = static_cast<GameObject*>(Object::Resolve(id));
        if (!g) continue;
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            c.destroying_ = true;
            routines_.StopAll(c.Id());
            // A component that never had Awake gets no OnDestroy.
            if (c.awoken_) Call(c, &Component::OnDestroy, "OnDestroy");
        }
    }
    // A hook may already have destroyed the root, in which case nothing is left to detach.
    if (!Object::IsAlive(ids.front())) return;
    // Taken out of its owner's list before its memory goes, so the list never holds a
    // half-destroyed object. The children are freed with it.
    std::unique_ptr<GameObject> owned = Detach(root);
    owned.reset();
}

void World::DestroyComponentNow(Component& c) {
    ObjectId id = c.Id();
    c.destroying_ = true;
    DeactivateComponent(c);
    if (c.awoken_ && Object::IsAlive(id)) Call(c, &Component::OnDestroy, "OnDestroy");
    if (!Object::IsAlive(id)) return;
    auto& comps = c.owner_->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != comps.end()) comps.erase(it);
}

// ---- handlers and queries -------------------------------------------------------------------

int World::AddPhaseHandler(FramePhase phase, std::function<void()> handler) {
    // Ids come from the counter that AddBeforeAwake also uses, so the two kinds never share a
    // number.
    int id = nextHandlerId_++;
    handlers_.push_back(std::make_unique<Handler>(Handler{id, phase, std::move(handler)}));
    return id;
}

void World::RemovePhaseHandler(int id) {
    // Marked now, erased at the next frame start: a phase may be iterating the list, and the
    // handler may be the one running.
    for (auto& h : handlers_) {
        if (h->id == id) h->removed = true;
    }
    handlersDirty_ = true;
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) {
    std::function<void(GameObject&)> visit = [&](GameObject& g) {
        // Skipping the whole subtree is enough, as nothing below an inactive object is active.
        // Parents are visited before children, and the persistent scene comes last.
        if (!includeInactive && !g.activeInHierarchy_) return;
        fn(g);
        for (size_t i = 0; i < g.children_.size(); ++i) visit(*g.children_[i]);
    };
    for (auto& s : scenes_) {
        for (size_t i = 0; i < s->roots_.size(); ++i) visit(*s->roots_[i]);
    }
    for (size_t i = 0; i < persistent_->roots_.size(); ++i) visit(*persistent_->roots_[i]);
}

// Acts on the current World; without one the call does nothing.
void Destroy(Object* object) {
    if (World* w = World::Current()) w->Destroy(object);
}

void Destroy(Object* object, double delaySeconds) {
    if (World* w = World::Current()) w->Destroy(object, delaySeconds);
}

void DontDestroyOnLoad(GameObject* object) {
    if (World* w = World::Current(); w && object) w->DontDestroyOnLoad(*object);
}

}  // namespace Engine
