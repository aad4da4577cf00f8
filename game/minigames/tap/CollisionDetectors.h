/*
 * Physics callbacks on CollisionDetector and CollisionDetector2D feed DetectorCore, which drops
 * filtered and repeated contacts, stores a new info in the matching list, raises the event and
 * then runs the enter actions. An exit looks the entry up by the other party's id, marks it ended,
 * raises the info's own event and removes it. Collisions and triggers have separate lists, so one
 * object can have an entry in both. The core has no exit event of its own: to hear an end,
 * subscribe to the info received.
 */
#pragma once
// Contact detectors: a component on a watched object keeps what touches it now, turns each new
// contact into an info object, announces it once and lets subscribers hear that contact end.
// One detector for the 3D physics engine, one for the 2D one, with the same behaviour.
//
// An entry is identified by the other party's scene object, so two colliders of one object
// share one entry. Info objects are shared: subscribers may keep them after the contact ended.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Physics3D.h"

namespace InGame {

struct LayerUtility {
    static bool IsInLayerMask(const Engine::GameObject& object, uint32_t mask) {
        // The modulo keeps the shift below 32, beyond which it would be undefined. Layer 3 gives
        // bit 8: mask 12 holds it, since 12 | 8 is still 12, while mask 4 turns into 12 and fails.
        uint32_t bit = 1u << (static_cast<unsigned>(object.layer()) % 32u);
        return mask == (mask | bit);
    }
};

template <class Record>
class BasicCollisionInfoObject : public std::enable_shared_from_this<BasicCollisionInfoObject<Record>> {
public:
    Engine::Event<std::shared_ptr<BasicCollisionInfoObject>> OnCollisionEnded;
    Record collision;
    Engine::Ref<Engine::GameObject> other;
    Engine::Ref<Engine::GameObject> actor;
    bool IsColliding = true;

    // The flag falls before the event is raised, so subscribers already read IsColliding as false.
    // shared_from_this needs an info owned by a shared_ptr, as make_shared in CollisionBegan
    // provides; on a stack object it would throw.
    void EndCollision() {
        IsColliding = false;
        OnCollisionEnded.Raise(this->shared_from_this());
    }
};

template <class ColliderType>
class BasicTriggeredInfoObject : public std::enable_shared_from_this<BasicTriggeredInfoObject<ColliderType>> {
public:
    Engine::Event<std::shared_ptr<BasicTriggeredInfoObject>> OnTriggerExited;
    Engine::Ref<ColliderType> triggeredCollider;
    Engine::Ref<Engine::GameObject> other;
    Engine::Ref<Engine::GameObject> actor;
    bool IsTriggering = true;

    void TriggerExited() {
        IsTriggering = false;
        OnTriggerExited.Raise(this->shared_from_this());
    }
};

using CollisionInfoObject = BasicCollisionInfoObject<Engine::Collision>;
using TriggeredInfoObject = BasicTriggeredInfoObject<Engine::Collider>;
using CollisionInfoObject2D = BasicCollisionInfoObject<Engine::Collision2D>;
using TriggeredInfoObject2D = BasicTriggeredInfoObject<Engine::Collider2D>;

namespace detail {

// The behaviour both detectors share; Record and ColliderType pick the physics engine.
template <class Record, class ColliderType>
class DetectorCore : public Engine::Component {
public:
    using CollisionInfo = BasicCollisionInfoObject<Record>;
    using TriggerInfo = BasicTriggeredInfoObject<ColliderType>;

    Engine::Event<std::shared_ptr<CollisionInfo>> OnCollided;
    Engine::Event<std::shared_ptr<TriggerInfo>> OnTriggered;
    Engine::ActionList<> OnTriggerEnterActions, OnCollisionEnterActions;
    bool useLayerFilter = false;
    // Filtered reads this bit mask only while useLayerFilter is on; the default 1 admits layer 0.
    uint32_t filterLayers = 1;
    std::vector<std::shared_ptr<CollisionInfo>> CurrentCollisions;
    std::vector<std::shared_ptr<TriggerInfo>> CurrentTriggers;

    // Runs the leave handling for the trigger's collider as if the physics engine reported it.
    void ForceExitTrigger(const std::shared_ptr<TriggerInfo>& trigger) {
        // The lookup goes by the other party's id, and the layer filter applies here too. A null
        // info does nothing, and one whose entry is already gone ends nothing.
        if (trigger) TriggerEnded(trigger->other);
    }

    void CollisionBegan(const Record& collision) {
        Engine::GameObject* other = collision.gameObject.Get();
        if (!other || Filtered(*other)) return;
        // A second collider of the same object lands here: the first record and info stay, and no
        // event is raised again.
        if (Find(CurrentCollisions, collision.gameObject)) {
            Engine::Log::Warning("Detecting a collider that has already collided");
            return;
        }
        auto info = std::make_shared<CollisionInfo>();
        info->collision = collision;
        info->other = other;
        info->actor = &gameObject();
        // Stored before the event, so a subscriber that reads CurrentCollisions finds the new
        // entry. Event subscribers run before the enter actions.
        CurrentCollisions.push_back(info);
        OnCollided.Raise(info);
        OnCollisionEnterActions.Invoke();
    }

    void CollisionEnded(const Engine::Ref<Engine::GameObject>& other) { End(CurrentCollisions, other, true); }

    void TriggerBegan(const Engine::Ref<ColliderType>& collider, const Engine::Ref<Engine::GameObject>& otherRef) {
        Engine::GameObject* other = otherRef.Get();
        if (!other || Filtered(*other)) return;
        if (Find(CurrentTriggers, otherRef)) {
            Engine::Log::Warning("Detecting a trigger that has already triggered");
            return;
        }
        auto info = std::make_shared<TriggerInfo>();
        info->triggeredCollider = collider;
        info->other = other;
        info->actor = &gameObject();
        CurrentTriggers.push_back(info);
        OnTriggered.Raise(info);
        OnTriggerEnterActions.Invoke();
    }

    void TriggerEnded(const Engine::Ref<Engine::GameObject>& other) { End(CurrentTriggers, other, false); }

private:
    bool Filtered(const Engine::GameObject& other) const {
        return useLayerFilter && !LayerUtility::IsInLayerMask(other, filterLayers);
    }

    template <class Info>
    static std::shared_ptr<Info> Find(const std::vector<std::shared_ptr<Info>>& list,
                                      const Engine::Ref<Engine::GameObject>& other) {
        for (const auto& e : list) {
            // Ids are compared instead of pointers, so an entry can still be matched once its
            // object is destroyed and Get() gives null.
            if (e->other.Id() == other.Id()) return e;
        }
        return nullptr;
    }

    template <class Info>
    void End(std::vector<std::shared_ptr<Info>>& list, const Engine::Ref<Engine::GameObject>& other, bool collision) {
        // A party destroyed since it entered has no layer to test; its entry, if any, decides.
        if (const Engine::GameObject* g = other.Get(); g && Filtered(*g)) return;
        auto entry = Find(list, other);
        if (!entry) {
            // With the filter on, a destroyed party without an entry may have been filtered out
            // when it entered, so its exit stays silent. With the filter off, a missing entry is
            // logged.
            if (!other.Get() && useLayerFilter) return;
            Engine::Log::Warning(collision ? "Exiting an undetected or already exited collision"
                                           : "Exiting an undetected or already exiting trigger");
            return;
        }
        // The two info types name their end method differently, so the branch is picked at compile
        // time. The local entry keeps the info alive while subscribers run.
        if constexpr (std::is_same_v<Info, CollisionInfo>) entry->EndCollision();
        else entry->TriggerExited();
        // Removal comes after the event and by value: a subscriber may have changed the list
        // meanwhile, which could leave an earlier iterator stale, while this search simply finds
        // nothing if the entry is gone.
        std::erase(list, entry);
    }
};

}  // namespace detail

// Exits pass on just the other object, because End needs only its id and layer.
class CollisionDetector : public detail::DetectorCore<Engine::Collision, Engine::Collider>,
                          public Engine::CollisionListener {
public:
    void OnCollisionEnter(const Engine::Collision& c) override { CollisionBegan(c); }
    void OnCollisionExit(const Engine::Collision& c) override { CollisionEnded(c.gameObject); }
    void OnTriggerEnter(const Engine::Trigger& t) override { TriggerBegan(t.collider, t.gameObject); }
    void OnTriggerExit(const Engine::Trigger& t) override { TriggerEnded(t.gameObject); }
};

class CollisionDetector2D : public detail::DetectorCore<Engine::Collision2D, Engine::Collider2D>,
                            public Engine::CollisionListener2D {
public:
    void OnCollisionEnter2D(const Engine::Collision2D& c) override { CollisionBegan(c); }
    void OnCollisionExit2D(const Engine::Collision2D& c) override { CollisionEnded(c.gameObject); }
    void OnTriggerEnter2D(const Engine::Trigger2D& t) override { TriggerBegan(t.collider, t.gameObject); }
    void OnTriggerExit2D(const Engine::Trigger2D& t) override { TriggerEnded(t.gameObject); }
};

}  // namespace InGame
