#include "game/minigames/motion/ProjectileHitAnswer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/scene/Registry.h"

namespace InGame {

using namespace Engine;

Vec3 ProjectileHitAnswer::RestPosition() const { return restPoint ? restPoint->position() : start_; }

void ProjectileHitAnswer::Start() {
    if (!projectile || !targetDetector) {
        Log::Error("ProjectileHitAnswer on '" + gameObject().name + "' needs a projectile and a targetDetector; it judges nothing");
        return;
    }
    start_ = projectile->transform().position();
    shotsSeen_ = projectile->ShotsTaken();
    targetDetector->OnCollided.Add(this, &ProjectileHitAnswer::OnTargetHit);
    if (missDetector) missDetector->OnCollided.Add(this, &ProjectileHitAnswer::OnGroundHit);
}

void ProjectileHitAnswer::OnDestroy() {
    if (auto* d = targetDetector.Get()) d->OnCollided.RemoveReceiver(this);
    if (auto* d = missDetector.Get()) d->OnCollided.RemoveReceiver(this);
}

void ProjectileHitAnswer::Update() {
    if (!projectile || Completed()) return;
    double now = world().time().time;
    if (projectile->ShotsTaken() != shotsSeen_) {
        shotsSeen_ = projectile->ShotsTaken();
        if (state_ == ShotState::waiting) {
            state_ = ShotState::flying;
            shotAt_ = now;
        }
    }
    if (state_ == ShotState::flying && now - shotAt_ > missAfter) Miss();
    if (state_ == ShotState::resetting && now - missedAt_ >= resetDelay) PutBack();
}

bool ProjectileHitAnswer::IsProjectile(const CollisionInfoObject& collision) const {
    return projectile && collision.other.Get() == &projectile->gameObject();
}

void ProjectileHitAnswer::OnTargetHit(std::shared_ptr<CollisionInfoObject> collision) {
    if (state_ != ShotState::flying || !IsProjectile(*collision)) return;
    state_ = ShotState::hit;
    SubmitAnswer(true);
}

void ProjectileHitAnswer::OnGroundHit(std::shared_ptr<CollisionInfoObject> collision) {
    if (state_ == ShotState::flying && IsProjectile(*collision)) Miss();
}

void ProjectileHitAnswer::Miss() {
    state_ = ShotState::resetting;
    missedAt_ = world().time().time;
    SubmitAnswer(false);
}

void ProjectileHitAnswer::PutBack() {
    state_ = ShotState::waiting;
    if (!projectile) return;
    if (auto* rb = projectile->GetComponent<Rigidbody>()) {
        rb->isKinematic = true;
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
