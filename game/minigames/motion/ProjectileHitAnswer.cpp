/*
 * Follows a slung projectile from shot to verdict by combining a ShotClock, polled in Update, with
 * collision callbacks from the detectors. A throw runs from waiting to flying, then either to hit,
 * which is final, or through a miss to resetting and back to waiting. Start has to take the shot
 * count and rest position first, because later steps are measured against them.
 */
#include "game/minigames/motion/ProjectileHitAnswer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/scene/Registry.h"

namespace InGame {

using namespace Engine;

Vec3 ProjectileHitAnswer::RestPosition() const { return restPoint ? restPoint->position() : start_; }

ProjectileHitAnswer::ShotState ProjectileHitAnswer::State() const {
    // The clock is not told of a hit and would still say flying, so the flag has to be tested
    // first.
    if (hit_) return ShotState::hit;
    switch (clock_.phase()) {
        case ShotClock::Phase::waiting: return ShotState::waiting;
        case ShotClock::Phase::flying: return ShotState::flying;
        case ShotClock::Phase::resetting: return ShotState::resetting;
    }
    return ShotState::waiting;
}

void ProjectileHitAnswer::Start() {
    if (!projectile || !targetDetector) {
        Log::Error("ProjectileHitAnswer on '" + gameObject().name + "' needs a projectile and a targetDetector; it judges nothing");
        return;
    }
    start_ = projectile->transform().position();
    clock_.Start(projectile->ShotsTaken());
    targetDetector->OnCollided.Add(this, &ProjectileHitAnswer::OnTargetHit);
    if (missDetector) missDetector->OnCollided.Add(this, &ProjectileHitAnswer::OnGroundHit);
}

void ProjectileHitAnswer::OnDestroy() {
    if (auto* d = targetDetector.Get()) d->OnCollided.RemoveReceiver(this);
    if (auto* d = missDetector.Get()) d->OnCollided.RemoveReceiver(this);
}

void ProjectileHitAnswer::Update() {
    if (!projectile || hit_ || Completed()) return;
    double now = world().time().time;
    // Tick comes first so that a new shot is noted before anything is judged. With missAfter 4, a
    // shot noted at 10 s is a miss on the first frame after 14 s; if that is 14.1 s and resetDelay
    // is 0.8, the projectile returns at about 14.9 s.
    if (clock_.Tick(projectile->ShotsTaken(), now, missAfter)) Miss();
    if (clock_.BackDue(now, resetDelay)) PutBack();
}

bool ProjectileHitAnswer::IsProjectile(const CollisionInfoObject& collision) const {
    return projectile && collision.other.Get() == &projectile->gameObject();
}

void ProjectileHitAnswer::OnTargetHit(std::shared_ptr<CollisionInfoObject> collision) {
    if (State() != ShotState::flying || !IsProjectile(*collision)) return;
    hit_ = true;
    SubmitAnswer(true);
}

void ProjectileHitAnswer::OnGroundHit(std::shared_ptr<CollisionInfoObject> collision) {
    if (State() == ShotState::flying && IsProjectile(*collision)) Miss();
}

void ProjectileHitAnswer::Miss() {
    // Ending the flight before submitting takes the state out of flying, so another ground contact
    // of the same throw cannot submit a second wrong answer.
    clock_.End(world().time().time);
    SubmitAnswer(false);
}

void ProjectileHitAnswer::PutBack() {
    if (!projectile) return;
    if (auto* rb = projectile->GetComponent<Rigidbody>()) {
        rb->isKinematic = true;
        // Clearing both velocities keeps the last throw's motion out of the next one.
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
    }
    projectile->transform().SetPosition(RestPosition());
    projectile->transform().SetRotation(Quat::Identity());
}

}  // namespace InGame

INKSTORY_COMPONENT(InGame::ProjectileHitAnswer, "ProjectileHitAnswer") {
    using InGame::ProjectileHitAnswer;
    type.Base<InGame::PuzzleAnswer>()
        .Field("projectile", &ProjectileHitAnswer::projectile)
        .Field("targetDetector", &ProjectileHitAnswer::targetDetector)
        .Field("missDetector", &ProjectileHitAnswer::missDetector)
        .Field("restPoint", &ProjectileHitAnswer::restPoint)
        .Field("missAfter", &ProjectileHitAnswer::missAfter)
        .Field("resetDelay", &ProjectileHitAnswer::resetDelay);
}
