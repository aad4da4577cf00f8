/*
 * Creates scene objects, links them into the tree and destroys them. Create gives ownership to the
 * parent or the scene and only then lets the world activate the object or hold it back. Later
 * changes through SetActive and Attach also leave activation to the world, so the order of the
 * steps before each such call matters.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

GameObject::GameObject(World& world, std::string name_) : name(std::move(name_)), world_(&world) {
    components_.reserve(4);  // the Transform and the few components most objects carry
    auto t = std::make_unique<Transform>();
    t->owner_ = this;
    // The Transform bypasses Attach, so its state is set by hand: already awake, and wanting no
    // per-frame calls.
    t->wantsUpdate_ = t->wantsFixedUpdate_ = t->wantsLateUpdate_ = false;
    t->awoken_ = true;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

// Popping from the back destroys components in reverse order of adding, so the Transform, added
// first, goes last. Component destructors may still reach the world through this object, whose
// plain members remain valid during this body.
GameObject::~GameObject() {
    // Children first, then our components, so nothing outlives what it hangs from.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent, Scene* scene) {
    // A parent decides the world and, through its root, the scene; the scene argument then has no
    // effect.
    World* world = parent ? &parent->world() : World::Current();
    if (!world) {
        Log::Error("GameObject::Create needs a World; none exists.");
        return nullptr;
    }
    // The constructor is private, so make_unique could not call it.
    auto owned = std::unique_ptr<GameObject>(new GameObject(*world, std::move(name)));
    GameObject* g = owned.get();
    if (parent) {
        g->parent_ = &parent->gameObject();
        g->parent_->children_.push_back(std::move(owned));
    } else {
        Scene* s = scene ? scene : world->ActiveScene();
        g->scene_ = s;
        s->roots_.push_back(std::move(owned));
    }
    // Inside a construction scope the object is handed to Hold instead of being activated here.
    if (world->constructionDepth_ > 0) {
        world->Hold(*g);
    } else {
        world->RefreshActivation(*g);
    }
    return g;
}

Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->scene_;
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("A layer is a number from 0 to 31; '" + name + "' was given " +
                   std::to_string(layer) + ".");
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    // An object being destroyed records the flag but triggers no activation change.
    if (destroying_) return;
    world_->RefreshActivation(*this);
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Owner and storage come before activation, because hooks that run then may call gameObject()
    // or look up components. On an inactive object the component is only stored.
    c->owner_ = this;
    components_.push_back(std::move(component));
    if (activeInHierarchy_) world_->ActivateComponent(*c);
    return c;
}

GameObject* GameObject::Find(std::string_view name) {
    World* w = World::Current();
    if (!w) return nullptr;
    GameObject* found = nullptr;
    // The walk is not stopped at a hit; the test on found keeps the first match when names repeat.
    w->ForEachObject([&](GameObject& g) {
        if (!found && g.name == name) found = &g;
    }, false);
    return found;
}

}  // namespace Engine
