#include "game/minigames/motion/ThrowAtTargets.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/scene/Registry.h"

namespace InGame {

using namespace Engine;

// ---- CarriedShot ---------------------------------------------------------------------------

Vec3 CarriedShot::RestPosition() const { return restPoint ? restPoint->position() : start_; }

bool CarriedShot::IsProjectile(const GameObject* other) const {
    return other && projectile && other == &projectile->gameObject();
}

void CarriedShot::Start() {
    if (!projectile) {
        Log::Error("CarriedShot on '" + gameObject().name + "' has no projectile; it judges nothing");
        return;
    }
    start_ = projectile->transform().position();
    clock_.Start(projectile->ShotsTaken());
    if (missDetector) {
        missDetector->OnCollided.Add(this, &CarriedShot::OnFenceHit);
        missDetector->OnTriggered.Add(this, &CarriedShot::OnFencePassed);
    }
}

void CarriedShot::OnDestroy() {
    if (auto* d = missDetector.Get()) {
        d->OnCollided.RemoveReceiver(this);
        d->OnTriggered.RemoveReceiver(this);
    }
}

void CarriedShot::Update() {
    if (!projectile) return;
    double now = world().time().time;
    if (clock_.Tick(projectile->ShotsTaken(), now, missAfter)) Miss();
    if (clock_.BackDue(now, resetDelay)) Hold();
}

// After everything moved this frame, so the projectile sits in the hand where the hand is shown.
void CarriedShot::LateUpdate() {
    // A release later in this frame than Update has already pushed the projectile: not held back.
    if (State() == ShotState::waiting && projectile && !clock_.IsNewShot(projectile->ShotsTaken())) Hold();
    // A sling let go while the projectile is away pushes it from where it lies: it stays put.
    if (State() == ShotState::resetting) Freeze();
}

void CarriedShot::Hold() {
    if (!projectile) return;
    Transform& t = projectile->transform();
    Freeze();
    if (!(t.rotation() == Quat::Identity())) t.SetRotation(Quat::Identity());
    Vec3 at = RestPosition();
    if (!(t.position() == at)) t.SetPosition(at);
}

void CarriedShot::OnFenceHit(std::shared_ptr<CollisionInfoObject> collision) {
    if (State() == ShotState::flying && IsProjectile(collision->other.Get())) Miss();
}

void CarriedShot::OnFencePassed(std::shared_ptr<TriggeredInfoObject> trigger) {
    if (State() == ShotState::flying && IsProjectile(trigger->other.Get())) Miss();
}

void CarriedShot::Landed() {
    if (State() != ShotState::flying) return;
    End();
}

void CarriedShot::Miss() {
    End();
    ++misses_;
    SubmitAnswer(false);
}

// The throw is over where it ended: the projectile stops there (no bounce back across the
// targets, where it could no longer count) until it is brought back to the hand.
void CarriedShot::End() {
    clock_.End(world().time().time);
    Freeze();
}

void CarriedShot::Freeze() {
    auto* rb = projectile ? projectile->GetComponent<Rigidbody>() : nullptr;
    if (!rb || rb->isKinematic) return;
    rb->isKinematic = true;
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
}

// ---- TargetHitAnswer -----------------------------------------------------------------------

void TargetHitAnswer::Start() {
    if (!shot || !targetDetector) {
        Log::Error("TargetHitAnswer on '" + gameObject().name + "' needs a shot and a targetDetector; it can never be right");
        return;
    }
    targetDetector->OnCollided.Add(this, &TargetHitAnswer::OnCollided);
    targetDetector->OnTriggered.Add(this, &TargetHitAnswer::OnTriggered);
}

void TargetHitAnswer::OnDestroy() {
    if (auto* d = targetDetector.Get()) {
        d->OnCollided.RemoveReceiver(this);
        d->OnTriggered.RemoveReceiver(this);
    }
}

void TargetHitAnswer::OnCollided(std::shared_ptr<CollisionInfoObject> collision) { OnMet(collision->other.Get()); }
void TargetHitAnswer::OnTriggered(std::shared_ptr<TriggeredInfoObject> trigger) { OnMet(trigger->other.Get()); }

void TargetHitAnswer::OnMet(const GameObject* other) {
    CarriedShot* s = shot.Get();
    // Only a throw counts: the projectile carried past a target in the hand hits nothing.
    if (Completed() || !s || !s->IsProjectile(other) || s->State() != CarriedShot::ShotState::flying) return;
    s->Landed();
    hitAt_ = world().time().time;
    SubmitAnswer(true);
}

void TargetHitAnswer::Update() {
    if (hidden_ || hitAt_ < 0 || hideAfter < 0 || !targetDetector) return;
    if (world().time().time - hitAt_ >= hideAfter) {
        hidden_ = true;
        targetDetector->gameObject().SetActive(false);
    }
}

}  // namespace InGame

INKSTORY_COMPONENT(InGame::CarriedShot, "CarriedShot") {
    using InGame::CarriedShot;
    type.Base<InGame::PuzzleAnswer>()
        .Field("projectile", &CarriedShot::projectile)
        .Field("restPoint", &CarriedShot::restPoint)
        .Field("missDetector", &CarriedShot::missDetector)
        .Field("missAfter", &CarriedShot::missAfter)
        .Field("resetDelay", &CarriedShot::resetDelay);
}

INKSTORY_COMPONENT(InGame::TargetHitAnswer, "TargetHitAnswer") {
    using InGame::TargetHitAnswer;
    type.Base<InGame::PuzzleAnswer>()
        .Field("shot", &TargetHitAnswer::shot)
        .Field("targetDetector", &TargetHitAnswer::targetDetector)
        .Field("hideAfter", &TargetHitAnswer::hideAfter);
}
