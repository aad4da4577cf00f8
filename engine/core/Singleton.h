#pragma once
// The four singleton kinds game code relies on.
//   Singleton<T>                     a plain object made on first access, kept for the process
//   SingletonPersistent<T>           a component that registers itself and survives scene changes
//   SingletonPersistentAutoCreate<T> the same, found or created on first access to Instance()
//   SingletonScene<T>                a component registered for the life of its scene
// The component kinds register per World: Instance() answers the current World's.
// A second component of the component kinds destroys its own scene object when it wakes up.
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"

namespace Engine {

template <class T>
class Singleton {
public:
    static T& Instance() {
        static T instance;
        return instance;
    }

protected:
    Singleton() = default;
};

namespace detail {
// The registered component singletons of one World, so two worlds each have their own.
class SingletonTable : public WorldSubsystem {
public:
    explicit SingletonTable(World&) {}
    std::unordered_map<std::type_index, Ref<Component>> instances;
};

template <class T>
T* RegisteredInstance(World* world) {
    if (!world) return nullptr;
    auto* table = world->FindSubsystem<SingletonTable>();
    if (!table) return nullptr;
    auto it = table->instances.find(typeid(T));
    return it == table->instances.end() ? nullptr : static_cast<T*>(it->second.Get());
}

template <class T>
void Register(World& world, T* instance) {
    world.Subsystem<SingletonTable>().instances[typeid(T)] = instance;
}

// Registers the component or, when another instance is registered, destroys its object.
template <class T>
bool ClaimInstance(T* self) {
    T* registered = RegisteredInstance<T>(&self->world());
    if (registered && registered != self) {
        self->world().Destroy(&self->gameObject());
        return false;
    }
    Register(self->world(), self);
    return true;
}

// As ClaimInstance, and the winner leaves its parent and survives scene changes.
template <class T>
bool ClaimPersistentInstance(T* self) {
    if (!ClaimInstance(self)) return false;
    self->transform().SetParent(nullptr);
    self->world().DontDestroyOnLoad(self->gameObject());
    return true;
}
}  // namespace detail

template <class T>
class SingletonPersistent : public Component {
public:
    static T* Instance() { return detail::RegisteredInstance<T>(World::Current()); }

protected:
    // Derived classes that override Awake call this first and stop when it returns false.
    bool ClaimSingleton() { return detail::ClaimPersistentInstance(static_cast<T*>(this)); }
    void Awake() override { ClaimSingleton(); }
};

// What the singleton kinds write before their messages: nothing, unless the game names its own
// (a type with `static constexpr const char* logTag`).
struct UntaggedLog {
    static constexpr const char* logTag = "";
};

template <class T, class LogTag = UntaggedLog>
class SingletonPersistentAutoCreate : public Component {
public:
    static T* Instance() {
        World* world = World::Current();
        if (T* registered = detail::RegisteredInstance<T>(world)) return registered;
        if (!world) return nullptr;
        auto found = world->FindObjectsOfType<T>(true);
        if (found.size() > 1) {
            Log::Error(std::string(LogTag::logTag) + "There is more than one " + ::Engine::TypeName<T>() +
                       " in the scene.");
        }
        T* instance = found.empty() ? nullptr : found.front();
        if (!instance) {
            GameObject* g = GameObject::Create(::Engine::TypeName<T>());
            instance = g->AddComponent<T>();
        }
        detail::Register(*world, instance);
        if (instance->transform().parent()) instance->transform().SetParent(nullptr);
        world->DontDestroyOnLoad(instance->gameObject());
        return instance;
    }

protected:
    bool ClaimSingleton() { return detail::ClaimPersistentInstance(static_cast<T*>(this)); }
    void Awake() override { ClaimSingleton(); }
};

template <class T>
class SingletonScene : public Component {
public:
    static T* Instance() { return detail::RegisteredInstance<T>(World::Current()); }

protected:
    bool ClaimSingleton() { return detail::ClaimInstance(static_cast<T*>(this)); }
    void Awake() override { ClaimSingleton(); }
};

}  // namespace Engine
