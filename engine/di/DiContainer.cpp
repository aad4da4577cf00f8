/*
 * Binds services by type and fills the injected fields of components and plain objects from them.
 * Containers form a tree through parent_ and children_, and a lookup climbs from the container
 * asked towards the root, so the nearest live binding wins. Both injection routes end in
 * FillFields, which calls TryResolve for each declared field. Bindings must be in place before
 * injection, since a required field that finds none is logged and left unassigned, while a wrong
 * binding or a parent cycle throws DiError.
 */
#include "engine/di/DiContainer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

namespace Engine {
namespace {

// "a HUBManager on 'HUB'" for messages about an existing binding.
std::string DescribeInstance(ObjectId owner, const std::string& instanceType) {
    // An owner that no longer resolves adds nothing, so the message still names the type.
    std::string text = DiContainer::WithArticle(instanceType);
    if (Object* o = Object::Resolve(owner)) {
        if (auto* c = dynamic_cast<Component*>(o)) {
            text += " on '" + c->gameObject().name + "'";
        } else if (auto* g = dynamic_cast<GameObject*>(o)) {
            text += " '" + g->name + "'";
        }
    }
    return text;
}

// One loop for components and plain objects: resolve, assign, report what is missing.
template <class Consumer>
bool FillFields(const DiContainer& container, const std::vector<InjectionInfo>& injections, void* target,
                Consumer&& consumer) {
    // A missing service does not end the loop, so one pass reports every unmet field and still
    // assigns the rest. The consumer is a callable so that its description is built only on
    // failure.
    bool complete = true;
    for (const InjectionInfo& injection : injections) {
        if (void* service = container.TryResolve(injection.type)) {
            injection.assign(target, service);
            continue;
        }
        if (injection.optional) continue;
        complete = false;
        Log::Error(consumer() + " needs " + DiContainer::WithArticle(injection.typeName) + " for its field '" +
                   injection.field + "', but no context binds one (searched: " + container.SearchPath() + ").");
    }
    return complete;
}

}  // namespace

DiContainer::DiContainer(std::string name, DiContainer* parent) : name_(std::move(name)) { SetParent(parent); }

DiContainer::~DiContainer() {
    // Children move up to this container's parent, or become roots when there is none, so none
    // keeps a pointer to a destroyed parent.
    for (DiContainer* child : children_) {
        child->parent_ = parent_;
        if (parent_) parent_->children_.push_back(child);
    }
    children_.clear();
    if (parent_) std::erase(parent_->children_, this);
}

void DiContainer::SetParent(DiContainer* parent) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, which also refuses a container as its own parent.
    // If A is the parent of B, A.SetParent(&B) visits B, then A, and throws. No link has changed
    // by then.
    for (const DiContainer* c = parent; c; c = c->parent_) {
        if (c == this) throw DiError("the context " + name_ + " cannot have " + parent->name_ + " as its parent: that would make a cycle");
    }
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
}

void DiContainer::AddBinding(std::type_index type, const std::string& typeName, void* service, ObjectId owner,
                             std::string instanceType) {
    if (!service) {
        throw DiError("the context " + name_ + " cannot bind " + typeName +
                      " to an empty instance (is the installer's field set?)");
    }
    auto it = bindings_.find(type);
    // FindLocal ignores a binding whose owner has died, so such an entry is replaced below instead
    // of being reported as a duplicate.
    if (it != bindings_.end() && FindLocal(type)) {
        throw DiError("the context " + name_ + " already binds " + typeName + " to " +
                      DescribeInstance(it->second.owner, it->second.instanceType) + "; it cannot also bind it to " +
                      DescribeInstance(owner, instanceType) + " (a type is bound once per context)");
    }
    bindings_[type] = Binding{service, owner, std::move(instanceType)};
}

void* DiContainer::FindLocal(const HashedType& type) const {
    if (bindings_.empty()) return nullptr;
    auto it = bindings_.find(type);
    if (it == bindings_.end()) return nullptr;
    const Binding& b = it->second;
    // A null owner means no lifetime is tracked. A dead owner makes the binding count as absent,
    // and TryResolve goes on to the parent.
    if (!b.owner.isNull() && !Object::IsAlive(b.owner)) return nullptr;
    return b.service;
}

void* DiContainer::TryResolve(std::type_index type) const {
    // The hash is computed once and reused at every level of the climb.
    HashedType key{type, type.hash_code()};
    for (const DiContainer* c = this; c; c = c->parent_) {
        if (void* service = c->FindLocal(key)) return service;
    }
    return nullptr;
}

std::string DiContainer::SearchPath() const {
    std::string path;
    for (const DiContainer* c = this; c; c = c->parent_) path += (path.empty() ? "" : ", ") + c->name_;
    return path;
}

std::string DiContainer::WithArticle(const std::string& typeName) {
    // U is not in the list, so "UIPanel" gives "a UIPanel" and "Installer" gives "an Installer".
    bool vowel = !typeName.empty() && std::string_view("AEIOaeio").find(typeName.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + typeName;
}

bool DiContainer::InjectFields(const std::vector<InjectionInfo>& injections, Component& target) const {
    // The assign functions receive the address of the Component base as void*, so they must cast
    // back from Component* and not straight from the derived type.
    return FillFields(*this, injections, static_cast<Component*>(&target),
                      [&] { return target.TypeName() + " on '" + target.gameObject().name + "'"; });
}

bool DiContainer::Inject(Component& component) const {
    const ComponentType* type = ComponentRegistry::Instance().TypeOf(component);
    if (!type) return true;  // an unregistered type declares no injected fields
    return InjectFields(type->injections, component);
}

// The object must really be of the given type: the void* is handed to that type's assign functions
// unchecked.
bool DiContainer::InjectPlain(void* object, std::type_index type) const {
    const StructInfo* table = FindStruct(type);
    if (!table || table->injections.empty()) {
        Log::Error(std::string("No injected fields are registered for the type ") +
                   (table ? table->name : type.name()) +
                   "; declare them with Inject in its registration before injecting it by hand.");
        return false;
    }
    return FillFields(*this, table->injections, object, [&] { return table->name + " (injected by hand)"; });
}

// The subsystem is created on first request and destroyed with its World, so bindings do not carry
// over between worlds.
DiContainer& StaticContext::Container(World& world) { return world.Subsystem<StaticContext>().container_; }

DiContainer& StaticContext::Container() {
    if (World* world = World::Current()) return Container(*world);
    // With no World alive, callers share this one container, which lasts until the program exits.
    static DiContainer outsideAnyWorld("static");
    return outsideAnyWorld;
}

}  // namespace Engine
