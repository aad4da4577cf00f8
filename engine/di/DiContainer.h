#pragma once
// A dependency-injection container: existing instances bound to the types (classes and
// interfaces) consumers ask for. Containers form a tree; a lookup that misses here goes on to
// the parent, up to the static container at the top.
//
//   container.Bind<IHUBManager, HUBManager>(hubManager);   // one instance, two types
//   IHUBManager* hub = container.TryResolve<IHUBManager>(); // this container, then parents
//
// A container never owns what it binds. A binding to a scene object or component reads as
// absent once that object is destroyed, so nothing resolved through a container dangles.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"

namespace Engine {

class Component;
struct InjectionInfo;

// A wiring mistake: a duplicate binding, an empty instance, a required service missing.
class DiError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DiContainer {
public:
    explicit DiContainer(std::string name, DiContainer* parent = nullptr);
    // Children of a destroyed container move up to its parent, so they keep resolving.
    ~DiContainer();
    DiContainer(const DiContainer&) = delete;
    DiContainer& operator=(const DiContainer&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    DiContainer* parent() const { return parent_; }
    void SetParent(DiContainer* parent);

    // Binds the instance to each listed type (each must be T or a base of T), or to T itself
    // when none is listed. A type already bound in this container to a live instance throws
    // DiError; a binding whose instance has been destroyed is replaced quietly.
    template <class... Services, class T>
    void Bind(T* instance) {
        if constexpr (sizeof...(Services) == 0) {
            BindOne<T>(instance);
        } else {
            (BindOne<Services>(instance), ...);
        }
    }
    // Removes this container's binding of S; true when there was one.
    template <class S>
    bool Unbind() { return bindings_.erase(typeid(S)) > 0; }
    void Clear() { bindings_.clear(); }

    // The instance bound to T here or in a parent; nullptr when none is (or it was destroyed).
    template <class T>
    T* TryResolve() const { return static_cast<T*>(TryResolve(typeid(T))); }
    void* TryResolve(std::type_index type) const;
    // As TryResolve, but a missing binding throws DiError naming the type and the containers searched.
    template <class T>
    T& Resolve() const {
        if (T* found = TryResolve<T>()) return *found;
        throw DiError("no context binds " + WithArticle(TypeName<T>()) + " (searched: " + SearchPath() + ")");
    }
    // True when this container itself (not a parent) binds T to a live instance.
    template <class T>
    bool HasLocalBinding() const { return FindLocal(typeid(T)) != nullptr; }

    // Fills the registered injected fields of a component or of a plain registered object (a
    // clip behaviour or struct whose registration lists Inject fields), from this container and its parents. Every required field that
    // nothing binds is logged as an error naming the consumer, the field and the type, and is
    // left empty; returns true when every required field was filled.
    bool Inject(Component& component) const;
    template <class T>
    bool Inject(T& object) const {
        if constexpr (std::is_base_of_v<Component, T>) {
            return Inject(static_cast<Component&>(object));
        } else {
            static_assert(!std::is_pointer_v<T>);
            // The concrete type's table; a polymorphic object is looked up by its dynamic type.
            return InjectPlain(static_cast<void*>(std::addressof(object)), typeid(object));
        }
    }

    // "Hub_0_0, ProjectContext, static": this container and its parents, for messages.
    std::string SearchPath() const;
    static std::string WithArticle(const std::string& typeName);

    // Fills the given injections of a component (its registered ones, already looked up).
    bool InjectFields(const std::vector<InjectionInfo>& injections, Component& target) const;

private:
    // A type with its hash computed once per lookup, not once per container of the chain.
    struct HashedType {
        std::type_index type;
        size_t hash;
    };
    struct TypeHash {
        using is_transparent = void;
        size_t operator()(std::type_index t) const { return t.hash_code(); }
        size_t operator()(const HashedType& t) const { return t.hash; }
    };
    struct TypeEqual {
        using is_transparent = void;
        static std::type_index Of(std::type_index t) { return t; }
        static std::type_index Of(const HashedType& t) { return t.type; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const { return Of(a) == Of(b); }
    };
    struct Binding {
        void* service = nullptr;  // points at an object of exactly the bound type
        ObjectId owner;           // the instance's id when it is an engine Object
        std::string instanceType;
    };

    template <class S, class T>
    void BindOne(T* instance) {
        static_assert(std::is_base_of_v<S, T> || std::is_same_v<S, T>,
                      "an instance can only be bound to its own type or one of its bases");
        ObjectId owner;
        if constexpr (std::is_base_of_v<Object, T>) {
            if (instance) owner = static_cast<const Object*>(instance)->Id();
        } else if constexpr (std::is_polymorphic_v<T>) {
            // Bound through an interface pointer: still tracked when the object is an engine Object.
            if (auto* object = dynamic_cast<const Object*>(instance)) owner = object->Id();
        }
        // The cast to S happens here, with both static types known, so interface pointers are right.
        AddBinding(typeid(S), TypeName<S>(), static_cast<void*>(static_cast<S*>(instance)), owner,
                   TypeName<T>());
    }
    void AddBinding(std::type_index type, const std::string& typeName, void* service, ObjectId owner,
                    std::string instanceType);
    void* FindLocal(std::type_index type) const { return FindLocal(HashedType{type, type.hash_code()}); }
    void* FindLocal(const HashedType& type) const;
    bool InjectPlain(void* object, std::type_index type) const;

    std::string name_;
    DiContainer* parent_ = nullptr;
    std::vector<DiContainer*> children_;
    std::unordered_map<std::type_index, Binding, TypeHash, TypeEqual> bindings_;
};

// The container above every context of one World. It serves objects that no scene context
// injects (timeline clip behaviours and other plain objects injected by hand) and is the last
// stop of every lookup. It lives as long as its World, so two worlds never share bindings.
class StaticContext : public WorldSubsystem {
public:
    explicit StaticContext(World&) {}
    static DiContainer& Container(World& world);
    // The current World's (World::Current); without any World, one kept for the process.
    static DiContainer& Container();

private:
    DiContainer container_{"static"};
};

}  // namespace Engine
