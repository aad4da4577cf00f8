#pragma once
// Throwing at several targets from a thrower on the move. The shot keeps a slung projectile in
// the thrower's hand (its rest point, which moves) while it waits, sees it fly, and brings it
// back after it hit a target or missed; a miss is its own wrong answer. Each target is one
// answer, right the first time the flying projectile meets it, so a puzzle of three targets
// counts "1/3", "2/3", "3/3" in whatever order they are hit.
#include <memory>

#include "engine/core/Transform.h"
#include "game/minigame/PuzzleAnswer.h"
#include "game/minigames/motion/ShotClock.h"
#include "game/minigames/motion/Sling.h"
#include "game/minigames/tap/CollisionDetectors.h"

namespace InGame {

class CarriedShot : public PuzzleAnswer {
public:
    using ShotState = ShotClock::Phase;

    Engine::Ref<SlingedProyectile> projectile;
    Engine::Ref<Engine::Transform> restPoint;     // empty: where the projectile started
    // Optional: where a throw has missed (a fence it hits, or the edge of the screen it passes).
    Engine::Ref<CollisionDetector> missDetector;
    float missAfter = 2.5f;
    float resetDelay = 0.5f;

    ShotState State() const { return clock_.phase(); }
    Engine::Vec3 RestPosition() const;
    int Misses() const { return misses_; }
    // A target took the projectile: no miss, and it comes back to the hand.
    void Landed();
    bool IsProjectile(const Engine::GameObject* other) const;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnFenceHit(std::shared_ptr<CollisionInfoObject> collision);
    void OnFencePassed(std::shared_ptr<TriggeredInfoObject> trigger);
    void Miss();
    void End();
    void Freeze();
    void Hold();

    ShotClock clock_;
    int misses_ = 0;
    Engine::Vec3 start_;
};

class TargetHitAnswer : public PuzzleAnswer {
public:
    Engine::Ref<CarriedShot> shot;
    Engine::Ref<CollisionDetector> targetDetector;
    // Seconds after the hit when the target's object goes away (its burst shows first);
    // negative: it stays.
    float hideAfter = 0.35f;

    Engine::GameObject* Target() const { return targetDetector ? &targetDetector->gameObject() : nullptr; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnCollided(std::shared_ptr<CollisionInfoObject> collision);
    void OnTriggered(std::shared_ptr<TriggeredInfoObject> trigger);
    void OnMet(const Engine::GameObject* other);
    double hitAt_ = -1;
    bool hidden_ = false;
};

}  // namespace InGame
