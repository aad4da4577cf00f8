/*
 * Judges tracing by the objects a probe meets while the brush draws. Update moves the probe to the
 * brush tip and sweeps the way between, while the detector reports what the physics finds; both
 * paths end in Collect, which sorts objects into dots and wrong ones. When the brush finishes a
 * stroke, ConnectDotsAnswer submits its verdict directly, whereas FacePaintAnswer unlocks a button
 * whose press submits the right answer. The subscriptions last from Start or a later enable until
 * disable or destruction.
 */
#include "game/minigames/drawing/BrushAnswers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/scene/Registry.h"
#include "game/minigames/drawing/Brush.h"
#include "game/sequences/Sequencer.h"

namespace InGame {

namespace {
// Compares identity, not names or content. An entry whose object is gone yields null and matches
// nothing.
bool Contains(const std::vector<Engine::Ref<Engine::GameObject>>& list, const Engine::GameObject& object) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.Get() == &object; });
}
}  // namespace

bool DottedPathAnswer::IsDot(const Engine::GameObject& object) const { return Contains(dottedPath, object); }

// Looks in both lists, so an object counts once until the lists are cleared, however often the
// sweep and the physics report it.
bool DottedPathAnswer::WasCollected(const Engine::GameObject& object) const {
    return Contains(correctCollected, object) || Contains(wrongCollected, object);
}

void DottedPathAnswer::Start() {
    if (!detector) Engine::Log::Error(TypeName() + " on '" + gameObject().name + "' has no detector; it collects nothing");
    if (!brush) Engine::Log::Error(TypeName() + " on '" + gameObject().name + "' has no brush; it judges no stroke");
    Subscribe();
}

void DottedPathAnswer::OnEnable() {
    // The first subscription waits for Start, when every object of the scene exists.
    if (hasStarted()) Subscribe();
}

void DottedPathAnswer::OnDisable() { Unsubscribe(); }
void DottedPathAnswer::OnDestroy() { Unsubscribe(); }

// Does nothing while a subscription stands, so the handlers are not added twice. What was
// subscribed to is remembered apart from the public fields, and Unsubscribe lets go of those same
// objects even if the fields have since been given others.
void DottedPathAnswer::Subscribe() {
    if (subscribedDetector_ || subscribedBrush_) return;
    if (CollisionDetector2D* d = detector.Get()) {
        d->OnTriggered.Add(this, &DottedPathAnswer::OnTriggered);
        subscribedDetector_ = d;
    }
    if (Brush* b = brush.Get()) {
        b->OnStartDrawing.Add(this, &DottedPathAnswer::OnStartDrawing);
        b->OnFinishDrawing.Add(this, &DottedPathAnswer::OnFinishDrawing);
        subscribedBrush_ = b;
    }
}

void DottedPathAnswer::Unsubscribe() {
    if (CollisionDetector2D* d = subscribedDetector_.Get()) d->OnTriggered.RemoveReceiver(this);
    if (Brush* b = subscribedBrush_.Get()) {
        b->OnStartDrawing.RemoveReceiver(this);
        b->OnFinishDrawing.RemoveReceiver(this);
    }
    // Emptied so that the next Subscribe passes its guard after the component is enabled again.
    subscribedDetector_ = nullptr;
    subscribedBrush_ = nullptr;
}

void DottedPathAnswer::Update() {
    const Brush* b = brush.Get();
    CollisionDetector2D* d = detector.Get();
    if (!b || !d || !b->IsDrawing()) return;
    // The old position has to be read before FollowTip moves the probe, or the sweep would have no
    // length.
    const Engine::Vec2 from = d->transform().position().xy();
    FollowTip();
    // The physics sees the probe only where a fixed step finds it, so a quick finger would jump
    // over dots between two steps: the way from the last tip to this one is swept as well.
    const Engine::Vec2 to = d->transform().position().xy();
    const float length = (to - from).Length();
    if (length <= 0) return;
    // Rounding up keeps the samples no further apart than the probe's reach. A move of 0.5 with a
    // reach of 0.2 gives 3 steps, about 0.17 apart. The start is left out and the last sample
    // falls on the new tip.
    const int steps = static_cast<int>(std::ceil(length / ProbeReach()));
    for (int i = 1; i <= steps; ++i) CollectUnder(from + (to - from) * (static_cast<float>(i) / steps));
}

void DottedPathAnswer::FollowTip() {
    const Brush* b = brush.Get();
    CollisionDetector2D* d = detector.Get();
    if (!b || !d || !b->IsDrawing()) return;
    const Engine::Vec3 tip = b->DrawPos();
    Engine::Transform& probe = d->transform();
    // Only x and y follow the brush; the probe keeps its own depth.
    probe.SetPosition({tip.x, tip.y, probe.position().z});
}

void DottedPathAnswer::OnStartDrawing() {
    FollowTip();
    // A probe that rests on a dot since the last stroke hears no new enter for it, so a retry
    // begun there would miss that dot: what lies under the probe at the press is collected now,
    // as the physics would report it. Later reports of the same objects count nothing more.
    if (CollisionDetector2D* d = detector.Get()) CollectUnder(d->transform().position().xy());
}

// The step length for the sweep: the radius of a circle or half the shorter side of a box, scaled,
// taking the largest among the probe's colliders. A box of 1 by 0.4 at scale 1 gives 0.2.
float DottedPathAnswer::ProbeReach() const {
    constexpr float FINEST = 0.02f;  // world units; a probe without a shape is swept this finely
    const CollisionDetector2D* d = detector.Get();
    if (!d) return FINEST;
    const Engine::Vec2 scale = d->transform().lossyScale().xy();
    // The smaller scale gives the shorter reach, and so the denser samples, on an unevenly scaled
    // probe.
    const float k = std::min(std::abs(scale.x), std::abs(scale.y));
    float reach = 0;
    for (const Engine::Collider2D* own : d->gameObject().GetComponents<Engine::Collider2D>()) {
        float r = FINEST;
        if (const auto* circle = dynamic_cast<const Engine::CircleCollider2D*>(own)) r = circle->radius * k;
        else if (const auto* box = dynamic_cast<const Engine::BoxCollider2D*>(own)) r = std::min(box->size.x, box->size.y) * k / 2;
        reach = std::max(reach, r);
    }
    // The lower limit also keeps the division in Update away from zero when the probe has no
    // collider or a shape of no size.
    return std::max(reach, FINEST);
}

// Asks the physics what the probe's shapes would overlap at the given point, without moving the
// probe, and hands each find to Collect. A probe without an enabled collider finds nothing here.
void DottedPathAnswer::CollectUnder(Engine::Vec2 tip) {
    CollisionDetector2D* d = detector.Get();
    if (!d) return;
    // The detector's own layer filter is applied, so the sweep looks on the same layers as the
    // detector is set to watch.
    const uint32_t mask = d->useLayerFilter ? d->filterLayers : Engine::Physics2D::ALL_LAYERS;
    auto& physics = world().Subsystem<Engine::PhysicsWorld2D>();
    const Engine::Vec2 scale = d->transform().lossyScale().xy();
    const float k = std::max(std::abs(scale.x), std::abs(scale.y));
    for (Engine::Collider2D* own : d->gameObject().GetComponents<Engine::Collider2D>()) {
        if (!own->isActiveAndEnabled()) continue;
        const Engine::Vec2 at = tip + Engine::Vec2{own->offset.x * scale.x, own->offset.y * scale.y};
        std::vector<Engine::Collider2D*> under;
        if (const auto* circle = dynamic_cast<const Engine::CircleCollider2D*>(own)) {
            under = physics.OverlapCircle(at, circle->radius * k, mask);
        } else if (const auto* box = dynamic_cast<const Engine::BoxCollider2D*>(own)) {
            under = physics.OverlapBox(at, {box->size.x * std::abs(scale.x), box->size.y * std::abs(scale.y)},
                                       d->transform().eulerAngles().z, mask);
        } else {
            // Shapes other than circles and boxes are tested as a single point.
            under = physics.OverlapPoint(at, mask);
        }
        for (Engine::Collider2D* c : under) {
            // The probe's own colliders can turn up in the overlap and must not count as wrong
            // objects.
            if (&c->gameObject() != &d->gameObject()) Collect(c->gameObject());
        }
    }
}

void DottedPathAnswer::OnTriggered(std::shared_ptr<TriggeredInfoObject2D> info) {
    if (!info) return;
    if (Engine::GameObject* other = info->other.Get()) Collect(*other);
}

// The one place where the lists grow. An object met between strokes, while Judging() is false, or
// for the second time is ignored.
void DottedPathAnswer::Collect(Engine::GameObject& other) {
    const Brush* b = brush.Get();
    if (!b || !b->IsDrawing() || !Judging() || WasCollected(other)) return;
    const bool dot = IsDot(other);
    (dot ? correctCollected : wrongCollected).push_back(&other);
    // Raised after the object is stored, so a listener that reads the lists finds it there.
    OnCollected.Raise(&other, dot);
}

// Makes every object collectable again for a new attempt; listeners hear of it once the lists are
// empty.
void DottedPathAnswer::ClearCollected() {
    correctCollected.clear();
    wrongCollected.clear();
    OnCollectedCleared.Raise();
}

namespace ConnectDots {

void ConnectDotsAnswer::OnFinishDrawing() {
    if (!Judging()) return;
    bool success;
    // The wrong limit comes first and is itself allowed. With maxWrongCount 1, all dots and one
    // wrong object succeed, while a second wrong object fails even a complete path.
    if (WrongCount() > maxWrongCount) success = false;
    else if (CorrectCount() >= DotCount()) success = true;
    else if (intermittentConnect) return;  // the next stroke goes on collecting
    else success = false;
    // The lists are still filled while the answer is submitted and are emptied only afterwards.
    SubmitAnswer(success);
    ClearCollected();
}

}  // namespace ConnectDots

namespace FacePaint {

void FacePaintAnswer::OnFinishDrawing() {
    if (!Judging()) return;
    // Painting past the wrong limit unlocks the finish just as completing the dots does.
    if (WrongCount() > maxWrongCount || CorrectCount() >= DotCount()) {
        canSubmit = true;
        // No answer is submitted yet: the stroke only shows the button and starts the sequence,
        // and EndSubmit gives the answer.
        if (Engine::GameObject* button = endSequenceButton.Get()) button->SetActive(true);
        if (auto* s = sequence.Get()) s->StartSequence();
        ClearCollected();
        return;
    }
    // The lists stay as they are, so dots and wrong objects add up over several strokes.
    if (intermittentConnect) return;
    SubmitAnswer(false);
    ClearCollected();
}

void FacePaintAnswer::EndSubmit() {
    // A press before any stroke has unlocked the finish is ignored.
    if (!canSubmit) return;
    // The unlocked state lasts until the button submits, so a second press gives nothing.
    canSubmit = false;
    SubmitAnswer(true);
}

}  // namespace FacePaint

}  // namespace InGame

namespace {
// Registers the shared fields for both answer types, so a field added to DottedPathAnswer needs
// listing once, here. It is a template because each component brings its own builder type.
template <class A>
void DescribeDottedPathAnswer(Engine::TypeBuilder<A>& type) {
    using InGame::DottedPathAnswer;
    type.template Base<InGame::PuzzleAnswer>()
        .Field("dottedPath", &DottedPathAnswer::dottedPath)
        .Field("detector", &DottedPathAnswer::detector)
        .Field("maxWrongCount", &DottedPathAnswer::maxWrongCount)
        .Field("intermittentConnect", &DottedPathAnswer::intermittentConnect)
        .Field("brush", &DottedPathAnswer::brush)
        .Field("correctCollected", &DottedPathAnswer::correctCollected)
        .Field("wrongCollected", &DottedPathAnswer::wrongCollected);
}
}  // namespace

INKSTORY_COMPONENT(InGame::ConnectDots::ConnectDotsAnswer, "ConnectDotsAnswer") { DescribeDottedPathAnswer(type); }

INKSTORY_COMPONENT(InGame::FacePaint::FacePaintAnswer, "FacePaintAnswer") {
    using InGame::FacePaint::FacePaintAnswer;
    // The shared fields are registered first, then those that belong to the unlocked finish.
    DescribeDottedPathAnswer(type);
    type.Field("endSequenceButton", &FacePaintAnswer::endSequenceButton)
        .Field("sequence", &FacePaintAnswer::sequence)
        .Field("canSubmit", &FacePaintAnswer::canSubmit)
        .Operation("EndSubmit", &FacePaintAnswer::EndSubmit);
}
