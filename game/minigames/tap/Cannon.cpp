/*
 * Fires bullets from a template and turns their first collisions into an answer. ShootBullet gives
 * each copy its target and velocity, listens to its two verdict events and keeps it in
 * bulletObjects while it is in flight. A verdict comes back through Judged, which updates the hit
 * count and Finished before raising OnBulletHit; CannonAnswer reads both to decide. bulletCount is
 * what is left to fire, shared by the firing check, the Finished test and the text label.
 */
#include "game/minigames/tap/Cannon.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/Registry.h"

namespace InGame {

using namespace Engine;

void CannonObject::Awake() {
    if (!shootDirection) {
        Log::Error("CannonObject on '" + gameObject().name + "' has no shootDirection; it fires straight ahead");
        shootVelocity = transform().forward() * shootSpeed;
        return;
    }
    // Worked out once, so moving the marker or changing shootSpeed later does not alter the shots.
    // Only the marker's direction matters, not its distance: from the origin, a marker at (0,3,4)
    // and speed 8 give (0,4.8,6.4).
    shootVelocity = (shootDirection->position() - transform().position()).Normalized() * shootSpeed;
}

void CannonObject::Start() {
    if (!sfxShoot) sfxShoot = GetComponent<AudioSource>();
}

void CannonObject::ShootBullet() {
    if (!Enabled || bulletCount == 0) return;
    Vec3 at = spawnPoint ? spawnPoint->position() : transform().position();
    GameObject* copy = Instantiate(bulletPrefab, at, Quat::Identity(), &transform());
    if (!copy) {
        Log::Error("CannonObject on '" + gameObject().name + "' has no usable bulletPrefab");
        return;
    }
    auto* bullet = copy->GetComponent<CannonBulletObject>();
    if (!bullet) {
        Log::Error("CannonObject on '" + gameObject().name + "': the bullet template has no CannonBulletObject");
        // The copy is already in the scene by now, so it has to be removed again.
        Destroy(copy);
        return;
    }
    bullet->InitializeBullet(correctTarget.Get(), shootVelocity);
    bullet->OnCorrectTarget.Add(this, &CannonObject::OnCorrectBullet);
    bullet->OnIncorrectTarget.Add(this, &CannonObject::OnIncorrectBullet);
    if (AudioSource* sfx = sfxShoot.Get()) sfx->Play();
    bulletObjects.emplace_back(bullet);
    // Spent only here, so a shot that failed above costs no bullet.
    bulletCount -= 1;
}

void CannonObject::Judged(CannonBulletObject* bullet, bool hit) {
    // Drops the judged bullet along with any reference whose bullet is gone, so a bullet destroyed
    // without a collision does not hold up Finished.
    std::erase_if(bulletObjects, [&](const Ref<CannonBulletObject>& b) { return b.Get() == bullet || !b; });
    if (hit) CorrectBullets += 1;
    // Firing the last bullet is not enough: with none left and two in flight, the first verdict
    // leaves one in the list and only the second sets Finished.
    if (bulletObjects.empty() && bulletCount == 0) Finished = true;
    // Raised last, because CannonAnswer reads CorrectBullets and Finished in its handler.
    OnBulletHit.Raise();
}

void CannonObject::OnCorrectBullet(CannonBulletObject* bullet) { Judged(bullet, true); }
void CannonObject::OnIncorrectBullet(CannonBulletObject* bullet) { Judged(bullet, false); }

void CannonBulletObject::InitializeBullet(GameObject* target, Vec3 velocity) {
    correctTarget = target;
    if (!detector) detector = GetComponent<CollisionDetector>();
    if (!myRigidbody) myRigidbody = GetComponent<Rigidbody>();
    if (detector) detector->OnCollided.Add(this, &CannonBulletObject::OnCollided);
    else Log::Error("CannonBulletObject on '" + gameObject().name + "' has no detector; it is never judged");
    if (myRigidbody) myRigidbody->SetVelocity(velocity);
}

void CannonBulletObject::OnCollided(std::shared_ptr<CollisionInfoObject> collision) {
    // The null check keeps a vanished object from matching an unset target; with no target, every
    // collision is incorrect.
    if (collision->other.Get() && collision->other.Get() == correctTarget.Get()) DoCorrect();
    else DOIncorrect();
    // One verdict per bullet: later bounces are no longer heard.
    if (detector) detector->OnCollided.Remove(this, &CannonBulletObject::OnCollided);
}

void CannonBulletObject::DoCorrect() {
    // The cannon counts the hit before the bullet's own actions run.
    OnCorrectTarget.Raise(this);
    OnCorrectActions.Invoke();
}

void CannonBulletObject::DOIncorrect() {
    OnIncorrectTarget.Raise(this);
    OnIncorrectActions.Invoke();
}

void CannonBulletObject::OnDestroy() {
    // Still needed for a bullet that is destroyed before it hits anything.
    if (detector) detector->OnCollided.RemoveReceiver(this);
}

void CannonAnswer::Start() {
    if (cannon) cannon->OnBulletHit.Add(this, &CannonAnswer::OnBulletHit);
    else Log::Error("CannonAnswer on '" + gameObject().name + "' has no cannon");
}

void CannonAnswer::OnDestroy() {
    if (cannon) cannon->OnBulletHit.RemoveReceiver(this);
}

void CannonAnswer::OnBulletHit() {
    if (!cannon) return;
    // Hits are tested before Finished, so a last bullet that completes the count wins even though
    // the supply is spent. Clearing Enabled stops further shots.
    if (cannon->CorrectBullets >= targetHits) {
        SubmitAnswer(true);
        cannon->Enabled = false;
    } else if (cannon->Finished) {
        SubmitAnswer(false);
        cannon->Enabled = false;
    }
    // 12 hits of 30 give 0.4; a target count of zero or less reads as full progress instead of
    // dividing by it.
    SetNormalizedProgress(targetHits > 0 ? float(cannon->CorrectBullets) / float(targetHits) : 1.0f);
}

void CannonText::Awake() {
    if (!text) text = GetComponent<TextLabel>();
}

void CannonText::Update() {
    // Shows the bullets still to be fired, leaving out those in flight.
    if (cannon && text) text->SetText(std::to_string(cannon->bulletCount));
}

}  // namespace InGame

using namespace InGame;

// The velocity, hit count and Finished are not registered, since the cannon works them out while
// running.
INKSTORY_COMPONENT(CannonObject, "CannonObject") {
    type.Field("bulletPrefab", &CannonObject::bulletPrefab)
        .Field("correctTarget", &CannonObject::correctTarget)
        .Field("spawnPoint", &CannonObject::spawnPoint)
        .Field("shootDirection", &CannonObject::shootDirection)
        .Field("shootSpeed", &CannonObject::shootSpeed)
        .Field("bulletCount", &CannonObject::bulletCount)
        .Field("sfxShoot", &CannonObject::sfxShoot)
        .Field("Enabled", &CannonObject::Enabled)
        .Operation("ShootBullet", &CannonObject::ShootBullet);
}

INKSTORY_COMPONENT(CannonBulletObject, "CannonBulletObject") {
    type.Field("OnCorrectActions", &CannonBulletObject::OnCorrectActions)
        .Field("OnIncorrectActions", &CannonBulletObject::OnIncorrectActions)
        .Field("detector", &CannonBulletObject::detector)
        .Field("myRigidbody", &CannonBulletObject::myRigidbody)
        .Operation("DoCorrect", &CannonBulletObject::DoCorrect)
        .Operation("DOIncorrect", &CannonBulletObject::DOIncorrect);
}

INKSTORY_COMPONENT(CannonAnswer, "CannonAnswer") {
    type.Base<PuzzleAnswer>().Field("cannon", &CannonAnswer::cannon).Field("targetHits", &CannonAnswer::targetHits);
}

INKSTORY_COMPONENT(CannonText, "CannonText") {
    type.Field("cannon", &CannonText::cannon).Field("text", &CannonText::text);
}
