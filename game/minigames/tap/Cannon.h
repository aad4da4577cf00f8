#pragma once
// The cannon minigame: a fixed cannon fires a limited supply of bullets; each bullet judges its
// own first collision, and the answer is right once enough bullets hit the target, wrong when
// the supply is spent, nothing is in flight and too few hit.
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/ActionList.h"
#include "engine/core/Event.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Instantiate.h"
#include "game/minigame/PuzzleAnswer.h"
#include "game/minigames/tap/CollisionDetectors.h"

namespace InGame {

class CannonBulletObject;

class CannonObject : public Engine::Component {
public:
    Engine::Event<> OnBulletHit;
    Engine::ObjectTemplate bulletPrefab;
    Engine::Ref<Engine::GameObject> correctTarget;
    Engine::Ref<Engine::Transform> spawnPoint;
    Engine::Ref<Engine::Transform> shootDirection;
    float shootSpeed = 8;
    int bulletCount = 60;
    Engine::Ref<Engine::AudioSource> sfxShoot;
    std::vector<Engine::Ref<CannonBulletObject>> bulletObjects;
    Engine::Vec3 shootVelocity;
    int CorrectBullets = 0;
    bool Finished = false;
    bool Enabled = true;

    int RemainingBullets() const { return bulletCount; }
    void ShootBullet();
    void OnCorrectBullet(CannonBulletObject* bullet);
    void OnIncorrectBullet(CannonBulletObject* bullet);

protected:
    void Awake() override;
    void Start() override;

private:
    void Judged(CannonBulletObject* bullet, bool hit);
};

class CannonBulletObject : public Engine::Component {
public:
    Engine::Event<CannonBulletObject*> OnCorrectTarget, OnIncorrectTarget;
    Engine::ActionList<> OnCorrectActions, OnIncorrectActions;
    Engine::Ref<CollisionDetector> detector;
    Engine::Ref<Engine::Rigidbody> myRigidbody;
    Engine::Ref<Engine::GameObject> correctTarget;

    void InitializeBullet(Engine::GameObject* target, Engine::Vec3 velocity);
    void OnCollided(std::shared_ptr<CollisionInfoObject> collision);
    void DoCorrect();
    void DOIncorrect();

protected:
    void OnDestroy() override;
};

class CannonAnswer : public PuzzleAnswer {
public:
    Engine::Ref<CannonObject> cannon;
    int targetHits = 30;
    void OnBulletHit();

protected:
    void Start() override;
    void OnDestroy() override;
};

class CannonText : public Engine::Component {
public:
    Engine::Ref<CannonObject> cannon;
    Engine::Ref<Engine::TextLabel> text;

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace InGame
