#pragma once
// The four singleton kinds game code relies on.
//   Singleton<T>                     a plain object made on first access, kept for the process
//   SingletonPersistent<T>           a component that registers itself and survives scene changes
//   SingletonPersistentAutoCreate<T> the same, found or created on first access to Instance()
//   SingletonScene<T>                a component registered for the life of its scene
// A second component of the component kinds destroys its own scene object when it wakes up.
#include <string>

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
template <class T>
Ref<T>& RegisteredInstance() {
    static Ref<T> instance;
    return instance;
}

// Registers the component or, when another instance is registered, destroys its object.
template <class T>
bool ClaimInstance(T* self) {
    Ref<T>& registered = RegisteredInstance<T>();
    if (registered && registered.Get() != self) {
        self->world().Destroy(&self->gameObject());
        return false;
    }
    registered = self;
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
    static T* Instance() { return detail::RegisteredInstance<T>().Get(); }

protected:
    // Derived classes that override Awake call this first and stop when it returns false.
    bool ClaimSingleton() { return detail::ClaimPersistentInstance(static_cast<T*>(this)); }
    void Awake() override { ClaimSingleton(); }
};

template <class T>
class SingletonPersistentAutoCreate : public Component {
public:
    static T* Instance() {
        Ref<T>& registered = detail::RegisteredInstance<T>();
        if (registered) return registered.Get();
        World* world = World::Current();
        if (!world) return nullptr;
        auto found = world->FindObjectsOfType<T>(true);
        if (found.size() > 1) {
            Log::Error("[Korvane]There is more than one " + ::Engine::TypeName<T>() + " in the scene.");
        }
        T* instance = found.empty() ? nullptr : found.front();
        if (!instance) {
            GameObject* g = GameObject::Create(::Engine::TypeName<T>());
            instance = g->AddComponent<T>();
        }
        registered = instance;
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
    static T* Instance() { return detail::RegisteredInstance<T>().Get(); }

protected:
    bool ClaimSingleton() { return detail::ClaimInstance(static_cast<T*>(this)); }
    void Awake() override { ClaimSingleton(); }
};

}  // namespace Engine
