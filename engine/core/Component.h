#pragma once
// Base of every component. The engine calls the lifecycle hooks in the frame order written
// down in World.h. A component that does not override Update, FixedUpdate or LateUpdate costs
// nothing per frame once its first frame has passed: the base hooks take it off the lists.
#include <string>
#include <typeindex>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class GameObject;
class Transform;
class World;

// Called by the component registry, once per registered type: Component::TypeName answers the
// registered name, so no component restates it.
void NameComponentType(std::type_index type, std::string name);

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;
    const std::string& name() const;

    // The behaviour switch; a Transform ignores it.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    bool isAwake() const { return awoken_; }
    bool hasStarted() const { return started_; }

    template <class T>
    T* GetComponent() const;

    // Starts a routine owned by this component. It stops when the component is destroyed or
    // its object deactivated; starting one on an inactive object is refused with a log line.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // The name the component registry gave this exact type (or the C++ name for unregistered
    // types), for messages.
    std::string TypeName() const;

protected:
    Component();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;          // OnEnable called and OnDisable not yet
    bool destroying_ = false;
    bool pendingStart_ = false;
    bool wantsUpdate_ = true, wantsFixedUpdate_ = true, wantsLateUpdate_ = true;
    int32_t updateSlot_ = -1, fixedSlot_ = -1, lateSlot_ = -1;
};

}  // namespace Engine
