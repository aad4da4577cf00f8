#pragma once
// Reusable scene pieces for contact minigames: a spawner that copies a template once or at a
// rhythm, an instantiator of copies on request, a character that turns toward or chases what
// enters its zones, and plug-in sockets that snap a plug into place unless it was blocked.
#include <memory>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/scene/Instantiate.h"
#include "game/minigames/tap/CollisionDetectors.h"
#include "game/util/GameRandom.h"

namespace InGame {

enum class SpawningMode : int { constant = 0, oneTime = 1 };
enum class SpawnPosition : int { fromList = 0, convexRanged = 1 };

class Spawner : public Engine::Component {
public:
    Engine::ObjectTemplate templateObject;  // "template" in scene files
    SpawningMode mode = SpawningMode::constant;
    bool spawnOnStart = true;
    float delayBetweenSpawns = 3;
    SpawnPosition spawnPositionMode = SpawnPosition::fromList;
    std::vector<Engine::Ref<Engine::Transform>> positions;
    Engine::ActionList<> OnPrespawn;
    float preSpawnDelay = 0.5f;
    Engine::ActionList<> OnSpawning;
    std::vector<Engine::Ref<Engine::GameObject>> spawned;
    Engine::RoutineHandle spawnRoutine;
    bool IsSpawning() const { return isSpawning_; }

    void StartSpawn();
    void StopSpawining();
    Engine::Routine SpawnOnce();
    Engine::Routine ConstantSpawnRoutine();
    Engine::Vec3 GetPosFromRange();

protected:
    void Start() override;

private:
    // The game's seeded source, so a headless run repeats to the frame and --seed varies it.
    static float Uniform01() { return Utility::GameRandom::Unit(); }
    bool isSpawning_ = false;
    bool hasRoutine_ = false;
};

class TemplateInstantiator : public Engine::Component {
public:
    Engine::ObjectTemplate templateObject;
    void InstantiateTemplate(int count);
};

enum class DetectionActions : int { lookAt = 0, follow = 1, none = 2 };

class ProximityNPC : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> orientedTransform;
    float pursueSpeed = 4;
    Engine::Ref<CollisionDetector> outerDetecor, innerDetecor;
    Engine::ActionList<> OnOuterDetectionActions, OnInnerDetectionActions;
    DetectionActions outerAction = DetectionActions::lookAt;
    DetectionActions innerAction = DetectionActions::lookAt;
    Engine::Ref<Engine::Transform> lockedObject;
    bool outerTriggered = false, innerTriggered = false;
    bool Active = true;

    Engine::Vec3 LockedObjectDirection() const;
    void SetActive(bool active) { Active = active; }
    void OnOuterTriggered(std::shared_ptr<TriggeredInfoObject> trigger);
    void OnInnerTriggered(std::shared_ptr<TriggeredInfoObject> trigger);
    void LookAtLockedObject();
    void MoveTowardsObject();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

class PlugInConector : public Engine::Component {
public:
    bool canPlugIn = true;
    bool CanPlugIn() const { return canPlugIn; }
    void SetCanPlugIn(bool value) { canPlugIn = value; }

protected:
    void Start() override { canPlugIn = true; }
};

class PlugInObstacleDetector : public Engine::Component {
public:
    Engine::Ref<CollisionDetector> detector;
    Engine::Ref<PlugInConector> conector;
    void SetCanPlugIn(std::shared_ptr<TriggeredInfoObject> trigger);

protected:
    void Awake() override;
    void OnDestroy() override;
};

class PlugInSocket : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> socketTransform;
    Engine::Ref<CollisionDetector> detector;
    void DoPlugIn(std::shared_ptr<TriggeredInfoObject> trigger);

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace InGame
