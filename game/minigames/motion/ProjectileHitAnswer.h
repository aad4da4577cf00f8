#pragma once
// A shot judged by where the projectile ends: right when it hits the target, wrong when it
// lands on the ground or flies on without a hit for `missAfter` seconds. After a miss the
// projectile is put back to rest, held still, for the next try.
#include "engine/core/Transform.h"
#include "game/minigame/PuzzleAnswer.h"
#include "game/minigames/motion/ShotClock.h"
#include "game/minigames/motion/Sling.h"
#include "game/minigames/tap/CollisionDetectors.h"

namespace InGame {

class ProjectileHitAnswer : public PuzzleAnswer {
public:
    enum class ShotState { waiting, flying, resetting, hit };

    Engine::Ref<SlingedProyectile> projectile;
    Engine::Ref<CollisionDetector> targetDetector;
    Engine::Ref<CollisionDetector> missDetector;  // optional: the ground
    Engine::Ref<Engine::Transform> restPoint;     // empty: where the projectile started
    float missAfter = 4;
    float resetDelay = 0.8f;

    ShotState State() const;
    Engine::Vec3 RestPosition() const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnTargetHit(std::shared_ptr<CollisionInfoObject> collision);
    void OnGroundHit(std::shared_ptr<CollisionInfoObject> collision);
    bool IsProjectile(const CollisionInfoObject& collision) const;
    void Miss();
    void PutBack();

    ShotClock clock_;
    bool hit_ = false;
    Engine::Vec3 start_;
};

}  // namespace InGame
