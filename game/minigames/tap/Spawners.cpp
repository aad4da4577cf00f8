/*
 * Creates objects from templates and reacts to trigger contacts by chasing, blocking or snapping
 * into place. Spawner works through coroutines: a loop starts independent single spawns, each of
 * which waits, picks a point and instantiates. The proximity character and the plug-in components
 * subscribe to a detector's OnTriggered and unsubscribe in OnDestroy, so the detector does not
 * call a destroyed receiver. For the character, the handlers only record the target and flags and
 * run actions; Update does the turning and moving each frame.
 */
#include "game/minigames/tap/Spawners.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/Registry.h"

namespace InGame {

using namespace Engine;

// ---- spawner ----------------------------------------------------------------------------------

void Spawner::Start() {
    if (spawnOnStart) StartSpawn();
}

void Spawner::StartSpawn() {
    // A running loop ignores further starts. One-time mode never sets the flag, so there each call
    // adds another spawn.
    if (isSpawning_) return;
    if (mode == SpawningMode::oneTime) {
        StartRoutine(SpawnOnce());
        return;
    }
    // After StopSpawining the old loop may still be waiting out its delay. Setting the flag again
    // would revive it beside the new one and double the spawns, so it is stopped first.
    if (hasRoutine_) StopRoutine(spawnRoutine);
    isSpawning_ = true;
    hasRoutine_ = true;
    spawnRoutine = StartRoutine(ConstantSpawnRoutine());
}

// Only clears the flag: the loop ends at its next check, and a SpawnOnce already in its pre-spawn
// wait still delivers its copy.
void Spawner::StopSpawining() { isSpawning_ = false; }

Routine Spawner::ConstantSpawnRoutine() {
    while (isSpawning_) {
        // Started, not awaited, so preSpawnDelay does not stretch the interval. With a delay of 2
        // and a pre-spawn delay of 3, copies appear at about 3, 5 and 7 seconds, and waits
        // overlap.
        StartRoutine(SpawnOnce());
        // A delay of zero or less would spawn without end inside one frame.
        co_await WaitForSeconds(std::max(delayBetweenSpawns, Time::fixedDeltaTime()));
    }
}

Routine Spawner::SpawnOnce() {
    OnPrespawn.Invoke();
    co_await WaitForSeconds(preSpawnDelay);
    Vec3 at = transform().position();
    // Gathered after the wait and without null entries, so the random index can only hit points
    // that exist now.
    std::vector<Transform*> points;
    for (auto& p : positions) {
        if (p) points.push_back(p.Get());
    }
    if (points.empty()) {
        // Nowhere listed: the spawner's own place.
        Log::Warning("Spawner on '" + gameObject().name + "' has no positions; it spawns at its own place");
    } else if (spawnPositionMode == SpawnPosition::fromList) {
        at = points[Utility::GameRandom::Index(points.size())]->position();
    } else {
        at = GetPosFromRange();
    }
    GameObject* copy = Instantiate(templateObject, at, Quat::Identity(), &transform());
    // On failure OnSpawning does not run and nothing is recorded, but a constant loop still tries
    // again at its next interval.
    if (!copy) {
        Log::Error("Spawner on '" + gameObject().name + "' has no usable template");
        co_return;
    }
    spawned.emplace_back(copy);
    OnSpawning.Invoke();
}

// Blends the points one after another, which keeps the result inside their convex hull as long as
// each r lies in 0 to 1. A single point is returned as it is, and an empty list gives the
// spawner's own place.
Vec3 Spawner::GetPosFromRange() {
    std::vector<Transform*> points;
    for (auto& p : positions) {
        if (p) points.push_back(p.Get());
    }
    if (points.empty()) return transform().position();
    Vec3 p = points[0]->position();
    for (size_t i = 1; i < points.size(); ++i) {
        // For x values 0, 10 and 20 with r 0.5 and then 0.25, p becomes 5 and then 5 * 0.25 + 20 *
        // 0.75 = 16.25.
        float r = Uniform01();
        p = p * r + points[i]->position() * (1 - r);
    }
    return p;
}

// A count of zero or less creates nothing. The first failure ends the loop, so a bad template logs
// one error instead of one per copy.
void TemplateInstantiator::InstantiateTemplate(int count) {
    for (int i = 0; i < count; ++i) {
        // At this object's own place (local zero), whatever its world position.
        if (!Instantiate(templateObject, transform().position(), transform().rotation(), &transform())) {
            Log::Error("TemplateInstantiator on '" + gameObject().name + "' has no usable template");
            return;
        }
    }
}

// ---- proximity character ----------------------------------------------------------------------

void ProximityNPC::Start() {
    // Both detectors are optional; a missing one just leaves its stage untriggered.
    if (outerDetecor) outerDetecor->OnTriggered.Add(this, &ProximityNPC::OnOuterTriggered);
    if (innerDetecor) innerDetecor->OnTriggered.Add(this, &ProximityNPC::OnInnerTriggered);
}

void ProximityNPC::OnDestroy() {
    if (outerDetecor) outerDetecor->OnTriggered.RemoveReceiver(this);
    if (innerDetecor) innerDetecor->OnTriggered.RemoveReceiver(this);
}

void ProximityNPC::OnOuterTriggered(std::shared_ptr<TriggeredInfoObject> trigger) {
    // The latest outer contact replaces the target, and it is set before the actions run so they
    // can already use it.
    if (GameObject* other = trigger->other.Get()) lockedObject = &other->transform();
    outerTriggered = true;
    OnOuterDetectionActions.Invoke();
}

void ProximityNPC::OnInnerTriggered(std::shared_ptr<TriggeredInfoObject> trigger) {
    // The inner contact sets no target of its own: turning and moving keep using the one locked by
    // the outer zone, and do nothing if there is none.
    innerTriggered = true;
    OnInnerDetectionActions.Invoke();
}

Vec3 ProximityNPC::LockedObjectDirection() const {
    return lockedObject ? lockedObject->position() - transform().position() : Vec3{};
}

void ProximityNPC::Update() {
    if (!Active || !(outerTriggered || innerTriggered)) return;
    // Once the inner zone has triggered, its action takes over from the outer one. An inner action
    // of none therefore halts a character that was following.
    DetectionActions action = innerTriggered ? innerAction : outerAction;
    if (action == DetectionActions::follow) {
        LookAtLockedObject();
        MoveTowardsObject();
    } else if (action == DetectionActions::lookAt) {
        LookAtLockedObject();
    }
}

void ProximityNPC::LookAtLockedObject() {
    if (!lockedObject) return;
    Transform& oriented = orientedTransform ? *orientedTransform : transform();
    Vec3 d = LockedObjectDirection();
    float length = d.Length();
    if (length == 0) return;  // on top of it: no direction to face
    // Rounding can push the quotient slightly past 1, where acos would give NaN, hence the clamp.
    // acos yields 0 to 180 degrees without a side, so the sign of d.x supplies it: with forward as
    // +z, d = (-1, 0, 1) gives 45 and a yaw of -45.
    float angle = std::acos(std::clamp(Vec3::Dot(Vec3::Forward(), d) / length, -1.0f, 1.0f)) * RAD2DEG;
    float sign = d.x < 0 ? -1.0f : 1.0f;
    Vec3 e = oriented.eulerAngles();
    oriented.SetEulerAngles({e.x, sign * angle, e.z});
}

void ProximityNPC::MoveTowardsObject() {
    if (!lockedObject) return;
    // Scaling by frame time makes pursueSpeed units per second: speed 2 over a 0.02 second frame
    // is a step of 0.04.
    Vec3 step = LockedObjectDirection().Normalized() * (Time::deltaTime() * pursueSpeed);
    transform().SetPosition(transform().position() + transform().TransformDirection(Vec3{step.x, 0, step.z}));
}

// ---- plug-in sockets --------------------------------------------------------------------------

void PlugInObstacleDetector::Awake() {
    if (detector) detector->OnTriggered.Add(this, &PlugInObstacleDetector::SetCanPlugIn);
}

void PlugInObstacleDetector::OnDestroy() {
    if (detector) detector->OnTriggered.RemoveReceiver(this);
}

void PlugInObstacleDetector::SetCanPlugIn(std::shared_ptr<TriggeredInfoObject> trigger) {
    GameObject* other = trigger->other.Get();
    // Contacts with objects that carry no PlugInConector leave the connector's state alone.
    if (!other || !other->GetComponent<PlugInConector>()) return;
    if (conector) conector->SetCanPlugIn(!trigger->IsTriggering);
}

void PlugInSocket::Awake() {
    if (detector) detector->OnTriggered.Add(this, &PlugInSocket::DoPlugIn);
}

void PlugInSocket::OnDestroy() {
    if (detector) detector->OnTriggered.RemoveReceiver(this);
}

void PlugInSocket::DoPlugIn(std::shared_ptr<TriggeredInfoObject> trigger) {
    Log::Info("do" + gameObject().name);
    GameObject* other = trigger->other.Get();
    auto* plug = other ? other->GetComponent<PlugInConector>() : nullptr;
    // Permission is read at the moment of contact; a refused plug is not tried again until a new
    // contact is announced.
    if (!plug || !plug->CanPlugIn()) return;
    // Only the position snaps; the plug keeps its rotation. Without a socketTransform the socket's
    // own place is used.
    other->transform().SetPosition(socketTransform ? socketTransform->position() : transform().position());
}

}  // namespace InGame

using namespace InGame;

INKSTORY_ENUM(SpawningMode, "SpawningMode", {"constant", SpawningMode::constant}, {"oneTime", SpawningMode::oneTime});
// SpawnOnce tests for fromList alone, so a value added here would behave like convexRanged until
// it gets its own branch.
INKSTORY_ENUM(SpawnPosition, "SpawnPosition", {"fromList", SpawnPosition::fromList},
              {"convexRanged", SpawnPosition::convexRanged});
INKSTORY_ENUM(DetectionActions, "DetectionActions", {"lookAt", DetectionActions::lookAt},
              {"follow", DetectionActions::follow}, {"none", DetectionActions::none});

INKSTORY_COMPONENT(Spawner, "Spawner") {
    // The scene name is template, but the member needs another name because that word is a C++
    // keyword.
    type.Field("template", &Spawner::templateObject)
        .Field("mode", &Spawner::mode)
        .Field("spawnOnStart", &Spawner::spawnOnStart)
        .Field("delayBetweenSpawns", &Spawner::delayBetweenSpawns)
        .Field("spawnPositionMode", &Spawner::spawnPositionMode)
        .Field("positions", &Spawner::positions)
        .Field("OnPrespawn", &Spawner::OnPrespawn)
        .Field("preSpawnDelay", &Spawner::preSpawnDelay)
        .Field("OnSpawning", &Spawner::OnSpawning)
        .Operation("StartSpawn", &Spawner::StartSpawn)
        .Operation("StopSpawining", &Spawner::StopSpawining);
}

INKSTORY_COMPONENT(TemplateInstantiator, "TemplateInstantiator") {
    type.Field("template", &TemplateInstantiator::templateObject)
        .Operation("InstantiateTemplate", &TemplateInstantiator::InstantiateTemplate);
}

INKSTORY_COMPONENT(ProximityNPC, "ProximityNPC") {
    // The locked target and the triggered flags are run-time state and are not registered. The
    // Detecor spelling is part of the names scenes use.
    type.Field("orientedTransform", &ProximityNPC::orientedTransform)
        .Field("pursueSpeed", &ProximityNPC::pursueSpeed)
        .Field("outerDetecor", &ProximityNPC::outerDetecor)
        .Field("innerDetecor", &ProximityNPC::innerDetecor)
        .Field("OnOuterDetectionActions", &ProximityNPC::OnOuterDetectionActions)
        .Field("OnInnerDetectionActions", &ProximityNPC::OnInnerDetectionActions)
        .Field("outerAction", &ProximityNPC::outerAction)
        .Field("innerAction", &ProximityNPC::innerAction)
        .Field("Active", &ProximityNPC::Active)
        .Operation("SetActive", &ProximityNPC::SetActive);
}

// No fields to set, but registration lets scenes attach the component, which the socket and
// obstacle handlers look for on the other object.
INKSTORY_COMPONENT(PlugInConector, "PlugInConector") {}

INKSTORY_COMPONENT(PlugInObstacleDetector, "PlugInObstacleDetector") {
    type.Field("detector", &PlugInObstacleDetector::detector).Field("conector", &PlugInObstacleDetector::conector);
}

INKSTORY_COMPONENT(PlugInSocket, "PlugInSocket") {
    type.Field("socketTransform", &PlugInSocket::socketTransform).Field("detector", &PlugInSocket::detector);
}
