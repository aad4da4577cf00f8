/*
 * Turns a drag on a sling into a shot, with a dotted preview while the finger holds on. SlingPull
 * limits the drag and, on release, raises an event carrying the pull vector and its normalized
 * distance. Two kinds of shooter listen: SlingedProyectile pushes a rigidbody, while BallShooter
 * computes a curve and hands it to TrayectoryProyectile, which moves along it by tween. Both draw
 * previews through TrajectoryPath, which reuses its dots. Listeners subscribe in Start and
 * unsubscribe in OnDestroy.
 */
#include "game/minigames/motion/Sling.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PathMeasure.h"
#include "engine/physics3d/FlightPrediction.h"
#include "engine/scene/Registry.h"

namespace InGame {

using namespace Engine;

namespace {
// Long enough for any preview: five seconds of flight.
constexpr int PREVIEW_STEPS = 250;
}  // namespace

// ---- SlingPull ---------------------------------------------------------------------------

Vec3 SlingPull::AnchorPos() const { return anchorPoint ? anchorPoint->position() : transform().position(); }
// Falling back to the anchor makes the pull zero when there is no drag point.
Vec3 SlingPull::DragPointPosition() const { return dragPoint ? dragPoint->position() : AnchorPos(); }

// The result is not normalized: its length is the length of the pull. With the anchor at the
// origin and the drag point at (0, 0, -2), the inverted form gives (0, 0, 2).
Vec3 SlingPull::ShootDirection() const {
    return invertedShootDirection ? AnchorPos() - DragPointPosition() : DragPointPosition() - AnchorPos();
}

void SlingPull::Start() {
    if (!selectable || !anchorPoint || !dragPoint) {
        Log::Error("SlingPull on '" + gameObject().name + "' needs a selectable, an anchorPoint and a dragPoint; it cannot be pulled");
        return;
    }
    selectable->OnSelect.Add(this, &SlingPull::OnSelect);
    selectable->OnDeselect.Add(this, &SlingPull::OnDeselect);
}

void SlingPull::OnDestroy() {
    resetTween.Kill();
    if (TouchSelectable* s = selectable.Get()) {
        s->OnSelect.RemoveReceiver(this);
        s->OnDeselect.RemoveReceiver(this);
    }
}

void SlingPull::Update() {
    // Limited only while held, so the return tween may swing past the anchor undisturbed.
    if (Selected()) Clamp();
}

void SlingPull::Clamp() {
    if (!dragPoint) return;
    Vec3 anchor = AnchorPos();
    Vec3 pull = dragPoint->position() - anchor;
    // A negative maxPull counts as 0, which pins the drag point to the anchor. With maxPull 2, a
    // pull of (3, 0, 4), which is 5 long, is cut to (1.2, 0, 1.6).
    float limit = std::max(maxPull, 0.0f);
    if (pull.Length() > limit) dragPoint->SetPosition(anchor + pull.Normalized() * limit);
}

void SlingPull::OnSelect(const Finger&) {
    // A return still running would pull the drag point away from the finger.
    resetTween.Kill();
    OnSlingSelected.Raise();
}

void SlingPull::OnDeselect() {
    resetTween.Kill();
    // The finger may have moved past the limit since the last frame's clamp.
    Clamp();
    // Raised before the return tween is made, so a receiver that reads the sling still finds the
    // drag point where it was let go.
    if (!OnSlingReleased.Empty()) {
        OnSlingReleased.Raise(SlingReleaseParams{ShootDirection(), NormalizedDistance()});
    }
    OnReleasedActions.Invoke();
    if (autoCenter && dragPoint && anchorPoint) {
        // The target is the anchor's local position, so the drag point lands on the anchor only if
        // both share the same parent space. The outBack ease overshoots slightly before it
        // settles.
        resetTween = Tween::MoveLocal(*dragPoint, anchorPoint->localPosition(), 0.4f).SetEase(Ease::outBack).SetTarget(this);
    }
}

// ---- TrajectoryPath -----------------------------------------------------------------------

void TrajectoryPath::DrawPath(const std::vector<Vec3>& path) {
    // Dots are copied on first need and kept for later previews. If a copy fails, nothing is drawn
    // this time and the next call tries again.
    while (static_cast<int>(dots.size()) < dotCount) {
        GameObject* copy = dot ? Instantiate(dot, &transform()) : nullptr;
        if (!copy) {
            Log::Error("TrajectoryPath on '" + gameObject().name + "' has no usable dot template");
            return;
        }
        dots.emplace_back(copy);
    }
    // Raising a negative dotCount to 0 stops it becoming a huge size_t. With dotCount 10 and a
    // path of 6 points, six dots are shown and four are hidden.
    size_t shown = std::min(static_cast<size_t>(std::max(dotCount, 0)), path.size());
    for (size_t i = 0; i < dots.size() && i < static_cast<size_t>(std::max(dotCount, 0)); ++i) {
        GameObject* d = dots[i].Get();
        // A dot that no longer exists is skipped, and its point stays unmarked.
        if (!d) continue;
        if (i < shown) {
            d->transform().SetPosition(path[i]);
            d->SetActive(true);
        } else {
            // A shorter preview than the last one leaves no dots of the old one behind.
            d->SetActive(false);
        }
    }
}

void TrajectoryPath::ClearPath() {
    for (size_t i = 0; i < dots.size() && i < static_cast<size_t>(std::max(dotCount, 0)); ++i) {
        if (GameObject* d = dots[i].Get()) d->SetActive(false);
    }
}

int TrajectoryPath::VisibleDots() const {
    return static_cast<int>(std::count_if(dots.begin(), dots.end(), [](const auto& d) { return d && d->activeSelf(); }));
}

// ---- SlingedProyectile ------------------------------------------------------------------

Rigidbody* SlingedProyectile::Body() const { return GetComponent<Rigidbody>(); }

void SlingedProyectile::Start() {
    if (!sling) {
        Log::Error("SlingedProyectile on '" + gameObject().name + "' has no sling; it is never shot");
        return;
    }
    // Without a body it still subscribes, so that a release at least clears the preview.
    if (!Body()) Log::Error("SlingedProyectile on '" + gameObject().name + "' has no Rigidbody; its shots push nothing");
    sling->OnSlingReleased.Add(this, &SlingedProyectile::Shoot);
}

void SlingedProyectile::OnDestroy() {
    if (SlingPull* s = sling.Get()) s->OnSlingReleased.RemoveReceiver(this);
}

void SlingedProyectile::Update() {
    if (sling && sling->Selected() && path) path->DrawPath(PreviewPoints());
}

// Builds the impulse just as Shoot does, from the pull vector times forceMultiplier. Change the
// two together, or the preview will no longer match the shot.
std::vector<Vec3> SlingedProyectile::PredictedFlight(const SlingReleaseParams& release, int steps) const {
    Rigidbody* body = Body();
    if (!body) return {};
    return PredictFlight(FlightOf(*body, release.ImpulseVector * forceMultiplier), steps);
}

std::vector<Vec3> SlingedProyectile::PreviewPoints() const {
    if (!sling || pathSize <= 0) return {};
    // The preview grows with the pull: with pathMaxLength 6, a half pull shows 3 units of flight.
    float reach = pathMaxLength * std::min(sling->NormalizedDistance(), 1.0f);
    if (!(reach > 0)) return {};
    // The path is measured from the projectile's present position, not from the first predicted
    // step.
    std::vector<Vec3> flight{transform().position()};
    auto ahead = PredictedFlight({sling->ShootDirection(), sling->NormalizedDistance()}, PREVIEW_STEPS);
    if (ahead.empty()) return {};
    flight.insert(flight.end(), ahead.begin(), ahead.end());
    // Dividing by pathSize + 1 sets the spacing: a reach of 3 with pathSize 5 gives 0.5 between
    // points.
    return PointsAlongPath(flight, reach / static_cast<float>(pathSize + 1), pathSize);
}

void SlingedProyectile::Shoot(SlingReleaseParams release) {
    // Cleared before any test, so a release that turns out to be no shot also removes the dots.
    if (path) path->ClearPath();
    Rigidbody* body = Body();
    // A release at no pull is no shot: a held projectile stays where it is, to be pulled again.
    if (!body || !(release.ImpulseVector.Length() > 1e-5f)) return;
    body->isKinematic = false;  // a projectile held still until the shot is let go by it
    body->AddForce(release.ImpulseVector * forceMultiplier);
    // Only a release that pushed the body is counted, so ProjectileHitAnswer does not start a
    // flight for an empty one.
    ++shots_;
}

// ---- TrayectoryProyectile ---------------------------------------------------------------

void TrayectoryProyectile::Start() {
    // The body is looked up only if continuePath is on by now. Switching it on later leaves body_
    // empty, and Continue then does nothing.
    if (!continuePath) return;
    body_ = GetComponent<Rigidbody>();
    if (!body_) continuePath = false;
}

void TrayectoryProyectile::OnDestroy() { pathTween.Kill(); }

// Turns a fraction of the whole length into a point: on a path 8 units long, 0.25 is the point 2
// units along. Fractions outside 0 to 1 stop at the ends.
Vec3 TrayectoryProyectile::PathPoint(float fraction) const {
    return PointAlongPath(Trayectory, std::clamp(fraction, 0.0f, 1.0f) * PathLength(Trayectory));
}

void TrayectoryProyectile::DoTrayectory(const std::vector<Vec3>& trayectory) {
    // Two points are the least that work: the duration is taken from the first segment and the
    // final direction from the last one.
    if (trayectory.size() < 2) {
        Log::Error("Trayectory is too short for proyectile");
        return;
    }
    if (!(speed > 0)) {
        Log::Error("TrayectoryProyectile on '" + gameObject().name + "' has speed " + std::to_string(speed) +
                   "; a path needs a speed above 0, so the ball stays");
        return;
    }
    // The running tween reads Trayectory in its setter, so it has to end before the path is
    // replaced.
    pathTween.Kill();
    Trayectory = trayectory;
    transform().SetPosition(Trayectory[0]);
    // The time comes from the first segment and the number of points, so it suits evenly spaced
    // points. With points 0.5 apart, speed 10 and 21 points, it is 0.5 / 10 * 21 = 1.05 s.
    duration = Vec3::Distance(Trayectory[0], Trayectory[1]) / speed * static_cast<float>(Trayectory.size());
    progress_ = 0;
    // The tween runs progress_ from 0 to 1 and places the object at that fraction of the path. Its
    // callbacks hold this object, which is why OnDestroy kills it.
    pathTween = Tween::To([this] { return progress_; },
                          [this](float v) {
                              progress_ = v;
                              transform().SetPosition(PathPoint(v));
                          },
                          1.0f, duration)
                    .SetEase(Ease::linear)
                    .SetTarget(this)
                    .OnComplete([this] { Continue(); });
}

// Hands the object over to physics at the end of the path, sending it on along the last segment.
// If that runs from (0, 0, 9) to (0, 0, 10) and speed is 10, the velocity is (0, 0, 10).
void TrayectoryProyectile::Continue() {
    if (!continuePath || Trayectory.size() < 2) return;
    Rigidbody* body = body_.Get();
    if (!body) return;
    Vec3 last = Trayectory.back(), before = Trayectory[Trayectory.size() - 2];
    body->SetVelocity((last - before).Normalized() * speed);
}

void TrayectoryProyectile::StopProyectile() { pathTween.Kill(); }

void TrayectoryProyectile::OnCollisionEnter(const Collision& collision) {
    // Only a ball still on its tween reacts; one already flying on by its own velocity is left
    // alone.
    if (!stopWhenColliding || !pathTween.isActive()) return;
    GameObject* other = collision.gameObject.Get();
    // Each layer is one bit of the mask, so layer 9 needs the bit worth 512. The remainder keeps
    // the shift below 32.
    if (!other || !((stopingLayers >> (static_cast<unsigned>(other->layer()) % 32u)) & 1u)) return;
    float e = progress_;
    // The second point lies a tenth of the remaining way ahead: from 0.5 it is (1 + 4.5) / 10 =
    // 0.55. The push follows the path's direction there and shrinks towards the end of the path.
    Vec3 p = PathPoint(e), q = PathPoint((1 + 9 * e) / 10);
    if (Rigidbody* rb = collision.rigidbody.Get()) rb->AddForce((q - p) * collisionForce);
    pathTween.Kill();
}

// ---- BallShooter ------------------------------------------------------------------------

namespace FreeKick {

void BallShooter::Start() {
    if (!slingPull) {
        Log::Error("BallShooter on '" + gameObject().name + "' has no slingPull; it never shoots");
        return;
    }
    slingPull->OnSlingReleased.Add(this, &BallShooter::OnReleased);
}

void BallShooter::OnDestroy() {
    // The delayed callback uses this object, so it must not fire after destruction.
    shootDelay_.Kill();
    if (SlingPull* s = slingPull.Get()) s->OnSlingReleased.RemoveReceiver(this);
}

void BallShooter::Update() {
    if (!slingPull || !slingPull->Selected() || shootTaken) return;
    ballPath = CalculateBallPath(slingPull->ShootDirection().x);
    if (path) path->DrawPath(ballPath);
}

std::vector<Vec3> BallShooter::CalculateBallPath(float curve) const {
    Vec3 a = slingPull ? slingPull->AnchorPos() : transform().position();
    // A single point is too short for DoTrayectory, which then leaves the ball where it is.
    // Testing pathPoints here also prevents a division by zero below.
    if (pathPoints < 1 || !goal) return {a};
    float depth = std::fabs(goal->position().z - a.z);
    std::vector<Vec3> points;
    points.reserve(static_cast<size_t>(pathPoints) + 1);
    for (int i = 0; i <= pathPoints; ++i) {
        float g = depth / static_cast<float>(pathPoints) * static_cast<float>(i);
        // The sideways offset is zero at g = 0 and again at g = pathDepth. With pathDepth 10,
        // curvatureMultiplier 0.01 and curve 2, the point at g = 5 is shifted by -(25 - 50) * 0.01
        // * 2 = 0.5 in x.
        points.push_back({a.x - (g * g - g * pathDepth) * curvatureMultiplier * curve, a.y, a.z + g});
    }
    return points;
}

void BallShooter::OnReleased(SlingReleaseParams release) {
    // A touch let go where it began is no kick: the level's one shot is not spent on it.
    if (shootTaken || !(release.ImpulseVector.Length() > 1e-5f)) return;
    // Computed again from the release itself, since the last preview may be a frame old.
    ballPath = CalculateBallPath(release.ImpulseVector.x);
    // Set before the delay starts, so a second release in the meantime is ignored and Update
    // cannot overwrite ballPath.
    shootTaken = true;
    shootDelay_ = Tween::Interval(std::max(delayTimeShoot, 0.0f)).SetTarget(this).OnComplete([this] {
        Shoot();
        if (path) path->ClearPath();
    });
}

// Uses ballPath as it stands and does not look at shootTaken. A scene event calling this operation
// directly therefore skips both the delay and the one-shot rule. OnShootTaken is invoked even
// without a ball.
void BallShooter::Shoot() {
    if (ball) ball->DoTrayectory(ballPath);
    OnShootTaken.Invoke();
}

}  // namespace FreeKick

}  // namespace InGame

using namespace InGame;

INKSTORY_COMPONENT(SlingPull, "SlingPull") {
    type.Field("selectable", &SlingPull::selectable)
        .Field("anchorPoint", &SlingPull::anchorPoint)
        .Field("dragPoint", &SlingPull::dragPoint)
        .Field("maxPull", &SlingPull::maxPull)
        .Field("OnReleasedActions", &SlingPull::OnReleasedActions)
        .Field("invertedShootDirection", &SlingPull::invertedShootDirection)
        .Field("autoCenter", &SlingPull::autoCenter);
}

INKSTORY_COMPONENT(TrajectoryPath, "TrajectoryPath") {
    type.Field("dot", &TrajectoryPath::dot).Field("dotCount", &TrajectoryPath::dotCount).Operation("ClearPath", &TrajectoryPath::ClearPath);
}

INKSTORY_COMPONENT(SlingedProyectile, "SlingedProyectile") {
    type.Field("sling", &SlingedProyectile::sling)
        .Field("forceMultiplier", &SlingedProyectile::forceMultiplier)
        .Field("path", &SlingedProyectile::path)
        .Field("pathSize", &SlingedProyectile::pathSize)
        .Field("pathMaxLength", &SlingedProyectile::pathMaxLength);
}

INKSTORY_COMPONENT(TrayectoryProyectile, "TrayectoryProyectile") {
    type.Field("speed", &TrayectoryProyectile::speed)
        .Field("continuePath", &TrayectoryProyectile::continuePath)
        .Field("stopWhenColliding", &TrayectoryProyectile::stopWhenColliding)
        .Field("collisionForce", &TrayectoryProyectile::collisionForce)
        .Field("stopingLayers", &TrayectoryProyectile::stopingLayers)
        .Operation("StopProyectile", &TrayectoryProyectile::StopProyectile);
}

INKSTORY_COMPONENT(FreeKick::BallShooter, "BallShooter") {
    using FreeKick::BallShooter;
    type.Field("slingPull", &BallShooter::slingPull)
        .Field("ball", &BallShooter::ball)
        .Field("goal", &BallShooter::goal)
        .Field("path", &BallShooter::path)
        .Field("delayTimeShoot", &BallShooter::delayTimeShoot)
        .Field("pathPoints", &BallShooter::pathPoints)
        .Field("pathDepth", &BallShooter::pathDepth)
        .Field("curvatureMultiplier", &BallShooter::curvatureMultiplier)
        .Field("OnShootTaken", &BallShooter::OnShootTaken)
        .Operation("Shoot", &BallShooter::Shoot);
}
