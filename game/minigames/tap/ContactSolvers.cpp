// How the autoplay bot plays the contact minigames: it touches what sends a target into its
// zone (the target itself, or the pin or ledge it rests on), and fires the cannon when the way
// to the target is clear. Mistakes send a wrong object in, or fire into the way.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Physics3D.h"
#include "game/minigames/tap/ContactSolvers.h"
#include "game/minigames/tap/Cannon.h"
#include "game/minigames/tap/PinPull.h"
#include "game/minigames/tap/Spawners.h"
#include "game/minigames/tap/TapAnswers.h"
#include "game/minigames/tap/TriggerPuzzleAnswers.h"

namespace InGame {
namespace {

using namespace Engine;

// Still: not flying, not sliding on a pin. A moving object is left alone until it settles.
bool AtRest(const GameObject& g) {
    if (auto* rb = g.GetComponent<Rigidbody2D>(); rb && rb->isSimulated() && rb->velocity().Length() > 0.05f) return false;
    if (auto* rb = g.GetComponent<Rigidbody>(); rb && rb->isSimulated() && rb->velocity().Length() > 0.05f) return false;
    if (auto* pin = g.GetComponent<PinPull>(); pin && pin->pinPullTweenStart.isActive()) return false;
    return true;
}

TappableObject* TappableOf(GameObject& g) {
    for (GameObject* o = &g; o; o = o->parent()) {
        if (auto* t = o->GetComponent<TappableObject>(); t && o->activeInHierarchy()) return t;
    }
    return nullptr;
}

// What a finger touches to send the object on its way: the object, or what holds it up.
TappableObject* Mover(GameObject& target) {
    if (auto* t = TappableOf(target)) return t;
    Vec2 from = target.transform().position().xy();
    if (auto* pw = target.world().FindSubsystem<PhysicsWorld2D>()) {
        for (const auto& hit : pw->RaycastAll(from, {0, -1}, 20, Physics2D::ALL_LAYERS)) {
            GameObject& holder = hit.collider->gameObject();
            if (&holder == &target) continue;
            if (auto* t = TappableOf(holder)) return AtRest(holder) ? t : nullptr;
        }
    }
    if (auto* pw = target.world().FindSubsystem<PhysicsWorld3D>()) {
        for (const auto& hit : pw->RaycastAll(target.transform().position(), {0, -1, 0}, 20, Physics3D::ALL_LAYERS)) {
            GameObject& holder = hit.collider->gameObject();
            if (&holder == &target) continue;
            if (auto* t = TappableOf(holder)) return AtRest(holder) ? t : nullptr;
        }
    }
    return nullptr;
}

template <class Answer>
bool Inside(const Answer& answer, const GameObject& g) {
    if (!answer.detector) return false;
    const auto& list = answer.detector->CurrentTriggers;
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e->other.Get() == &g; });
}

// A character that chases what it sees is sent by a lure: the touchable template instantiator
// of its scene nearest the zone drops one on that side. Once it has locked on, the bot waits.
TappableObject* Lure(GameObject& target, const GameObject& zone) {
    auto* chaser = target.GetComponent<ProximityNPC>();
    if (!chaser || chaser->lockedObject) return nullptr;
    TappableObject* best = nullptr;
    float bestDistance = 0;
    for (auto* lure : target.world().FindObjectsOfType<TemplateInstantiator>()) {
        TappableObject* t = TappableOf(lure->gameObject());
        if (!t || lure->gameObject().scene() != target.scene()) continue;
        float d = std::abs(lure->transform().position().x - zone.transform().position().x);
        if (!best || d < bestDistance) best = t, bestDistance = d;
    }
    return best;
}

template <class Answer>
bool Send(Answer& answer, GameObject& target, BotHand& hand) {
    if (!target.activeInHierarchy() || Inside(answer, target) || !AtRest(target)) return false;
    TappableObject* mover = Mover(target);
    if (!mover && answer.detector) mover = Lure(target, answer.detector->gameObject());
    if (!mover) return false;
    hand.Tap(TouchPoint(*mover), "'" + mover->gameObject().name + "' for '" + target.name + "'");
    return true;
}

template <class Answer>
bool SolveTrigger(Answer& answer, BotHand& hand) {
    if (answer.Completed() || answer.currentValidTrigger) return false;  // held: wait it out
    for (const auto& t : answer.validTargets) {
        if (GameObject* g = t.Get(); g && Send(answer, *g, hand)) return true;
    }
    return false;
}

// A wrong object is one on the judged layers, in the answer's scene, not listed as valid.
template <class Answer>
bool MistakeTrigger(Answer& answer, BotHand& hand) {
    if (answer.Completed()) return false;
    std::vector<GameObject*> wrong;
    Scene* scene = answer.gameObject().scene();
    answer.world().ForEachObject([&](GameObject& g) {
        if (g.scene() != scene || !g.activeInHierarchy() || !LayerUtility::IsInLayerMask(g, answer.targetsLayers)) return;
        if (!g.template GetComponent<Rigidbody2D>() && !g.template GetComponent<Rigidbody>()) return;
        bool valid = std::any_of(answer.validTargets.begin(), answer.validTargets.end(),
                                 [&](const auto& v) { return v.Get() == &g; });
        if (!valid) wrong.push_back(&g);
    });
    for (GameObject* g : wrong) {
        if (Send(answer, *g, hand)) return true;
    }
    return false;
}

// What the cannon's shot meets first along its velocity, `side` units to one side of it.
GameObject* InTheLine(CannonObject& cannon, float side) {
    auto* pw = cannon.world().FindSubsystem<PhysicsWorld3D>();
    if (!pw) return nullptr;
    Vec3 from = cannon.spawnPoint ? cannon.spawnPoint->position() : cannon.transform().position();
    Vec3 d = cannon.shootVelocity.Normalized();
    from += Vec3{-d.y, d.x, 0}.Normalized() * side;
    RaycastHit hit = pw->Raycast(from, cannon.shootVelocity, 100, Physics3D::ALL_LAYERS);
    return hit ? &hit.collider->gameObject() : nullptr;
}

// A shot is clear when it meets the target and nothing else lies close beside its path, so an
// obstacle drifting in during the flight does not spoil it.
bool ClearShot(CannonObject& cannon) {
    GameObject* target = cannon.correctTarget.Get();
    if (InTheLine(cannon, 0) != target) return false;
    for (float side : {-0.7f, 0.7f}) {
        GameObject* met = InTheLine(cannon, side);
        if (met && met != target) return false;
    }
    return true;
}

// A judged ball may still be falling back down the line; a patient player lets it pass.
bool BallsSettled(CannonObject& cannon) {
    float muzzle = (cannon.spawnPoint ? cannon.spawnPoint->position() : cannon.transform().position()).y;
    for (int i = 0; i < cannon.transform().childCount(); ++i) {
        Transform* child = cannon.transform().GetChild(i);
        auto* rb = child->gameObject().GetComponent<Rigidbody>();
        if (rb && rb->isSimulated() && child->position().y > muzzle - 0.5f && rb->velocity().Length() > 0.05f) return false;
    }
    return true;
}

bool Fire(CannonAnswer& answer, BotHand& hand, bool wantHit) {
    CannonObject* cannon = answer.cannon.Get();
    if (!cannon || !cannon->Enabled || cannon->RemainingBullets() == 0 || !cannon->bulletObjects.empty()) return false;
    if (!BallsSettled(*cannon)) return false;
    bool ready = wantHit ? ClearShot(*cannon) : InTheLine(*cannon, 0) != cannon->correctTarget.Get();
    if (!ready) return false;  // wait for the moment
    TappableObject* trigger = TappableOf(cannon->gameObject());
    if (!trigger) return false;
    hand.Tap(TouchPoint(*trigger), wantHit ? "'" + cannon->gameObject().name + "' with a clear shot"
                                           : "'" + cannon->gameObject().name + "' into the way");
    return true;
}

}  // namespace

bool SendWhatHangsAbove(CollisionDetector& zone, BotHand& hand) {
    auto* pw = zone.world().FindSubsystem<PhysicsWorld3D>();
    if (!pw) return false;
    for (const auto& hit : pw->RaycastAll(zone.transform().position(), {0, 1, 0}, 20, Physics3D::ALL_LAYERS)) {
        GameObject& g = hit.collider->gameObject();
        auto* rb = g.GetComponent<Rigidbody>();
        if (!rb || rb->isKinematic || !g.activeInHierarchy()) continue;
        if (!AtRest(g)) return false;  // on its way already
        TappableObject* mover = Mover(g);
        if (!mover) return false;
        hand.Tap(TouchPoint(*mover), "'" + mover->gameObject().name + "' for '" + g.name + "'");
        return true;
    }
    return false;
}

INKSTORY_BOT_SOLVER(TriggerPuzzleAnswer2D) {
    solver.Solve([](TriggerPuzzleAnswer2D& a, BotHand& hand) { return SolveTrigger(a, hand); })
        .Mistake([](TriggerPuzzleAnswer2D& a, BotHand& hand) { return MistakeTrigger(a, hand); });
}

INKSTORY_BOT_SOLVER(TriggerPuzzleAnswer) {
    solver.Solve([](TriggerPuzzleAnswer& a, BotHand& hand) { return SolveTrigger(a, hand); })
        .Mistake([](TriggerPuzzleAnswer& a, BotHand& hand) { return MistakeTrigger(a, hand); });
}

// A miss needs something in the way: while mistakes are left the bot waits for the cloud to
// drift into the line instead of firing clear shots, so the shots it wastes come first.
INKSTORY_BOT_SOLVER(CannonAnswer) {
    solver.Solve([](CannonAnswer& a, BotHand& hand) { return Fire(a, hand, true); })
        .MistakeWhenItComes([](CannonAnswer& a, BotHand& hand) { return Fire(a, hand, false); });
}

}  // namespace InGame
