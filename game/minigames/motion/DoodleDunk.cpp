/*
 * Spends ink while a route is drawn, shows what is left, and hands the ball from the drawn route
 * to physics. Energy lowers its store each frame and raises events, which EnergyBar turns into a
 * fill amount and DoodleDunkBall into the end of the stroke. The ball moves one way through its
 * flags: a finished stroke sets rolling_, the completed path sets dropped_, and ink running out
 * without a usable route sets stranded_. No flag is ever reset, so a ball gets one roll.
 */
#include "game/minigames/motion/DoodleDunk.h"

#include <span>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PathMeasure.h"
#include "engine/scene/Registry.h"

namespace InGame::DoodleDunk {

using namespace Engine;

// ---- Energy --------------------------------------------------------------------------------

void Energy::Start() {
    currentEnergy = initialEnergy;
    measuredLength_ = 0;
    // Points already in the path count as paid for, so only what is added later costs ink.
    measuredPoints_ = line ? line->Path.size() : 0;
}

float Energy::RouteGrowth() {
    TouchDrawLine* l = line.Get();
    if (!l || !(inkPerUnitLength > 0)) return 0;
    const std::vector<Vec3>& path = l->Path;
    // Only the part added since the last frame is measured, from the last point paid for.
    if (path.size() < measuredPoints_) measuredPoints_ = path.size();
    // With no paid point there is nothing to measure from, so the points found after an empty path
    // become the free starting point. This also covers a path that was cleared for a new stroke.
    if (path.size() <= measuredPoints_ || measuredPoints_ == 0) {
        measuredPoints_ = path.size();
        return 0;
    }
    // The span starts one point early so that the segment joining old and new is included. With 3
    // points paid and 5 in the path it covers indexes 2 to 4, which is two segments.
    float grown = PathLength(std::span<const Vec3>(path).subspan(measuredPoints_ - 1));
    measuredPoints_ = path.size();
    measuredLength_ += grown;
    return grown;
}

void Energy::Update() {
    if (!canDecreaseEnergy) return;
    // The frame that brings the ink to 0 or below still raises OnEnergyUpdated; running out is
    // reported from the next frame on. With 100 ink, a decrease of 1 and no price on length, that
    // is 100 updates and then the first OnRunOutOffEnergy.
    if (currentEnergy > 0) {
        currentEnergy -= deltaDecreaseEnergy + inkPerUnitLength * RouteGrowth();
        OnEnergyUpdated.Raise(Fraction());
    } else {
        OnRunOutOffEnergy.Raise();
    }
}

// ---- EnergyBar -----------------------------------------------------------------------------

void EnergyBar::OnEnable() {
    // The Energy subscribed to is remembered apart from energyManager, so OnDisable unsubscribes
    // from the right one even if the field has been changed meanwhile.
    listening_ = energyManager;
    if (Energy* e = listening_.Get()) e->OnEnergyUpdated.Add(this, &EnergyBar::OnEnergyUpdated);
}

void EnergyBar::OnDisable() {
    if (Energy* e = listening_.Get()) e->OnEnergyUpdated.RemoveReceiver(this);
    listening_ = {};
}

void EnergyBar::Start() {
    if (!energyImage) energyImage = GetComponent<UI::Image>();
    if (!energyImage) Log::Error("EnergyBar on '" + gameObject().name + "' has no Image to fill; the ink shows nowhere");
    if (!energyManager) Log::Error("EnergyBar on '" + gameObject().name + "' has no energyManager; the gauge never moves");
}

void EnergyBar::OnEnergyUpdated(float fraction) {
    if (UI::Image* image = energyImage.Get()) image->fillAmount = fraction;
}

// ---- DoodleDunkBall ------------------------------------------------------------------------

void DoodleDunkBall::Start() {
    // Without either of these two no listener is added at all, while a missing energyManager only
    // means that ink never ends the stroke.
    if (!line || !trayectoryCharacter) {
        Log::Error("DoodleDunkBall on '" + gameObject().name + "' needs a line and a trayectoryCharacter; the ball never rolls");
        return;
    }
    line->OnFinishDrawing.Add(this, &DoodleDunkBall::OnFinishDrawing);
    trayectoryCharacter->OnPathColmpleted.Add(this, &DoodleDunkBall::OnPathCompleted);
    if (Energy* e = energyManager.Get()) e->OnRunOutOffEnergy.Add(this, &DoodleDunkBall::OnRunOutOfEnergy);
}

void DoodleDunkBall::OnDestroy() {
    if (TouchDrawLine* l = line.Get()) l->OnFinishDrawing.RemoveReceiver(this);
    if (TrayectoryCharacter* c = trayectoryCharacter.Get()) c->OnPathColmpleted.RemoveReceiver(this);
    if (Energy* e = energyManager.Get()) e->OnRunOutOffEnergy.RemoveReceiver(this);
}

void DoodleDunkBall::OnFinishDrawing() {
    TouchDrawLine* l = line.Get();
    TrayectoryCharacter* c = trayectoryCharacter.Get();
    if (rolling_ || !l || !c || l->Path.size() < 3) return;  // a tap: the player may draw on
    // Set before anything else happens, so a second finished stroke is turned away and
    // OnRunOutOfEnergy no longer sees a ball without a route.
    rolling_ = true;
    // The walker is given a copy, so later changes to the line's own path do not reach into this
    // one.
    c->DoPath(std::vector<Vec3>(l->Path));
    if (GameObject* indicator = energyIndicator.Get()) indicator->SetActive(false);
    if (Animator* a = animator.Get()) a->SetTrigger("Run");
    l->SetCanDraw(false);
    OnRunStart.Invoke();
}

void DoodleDunkBall::OnPathCompleted(TrayectoryCharacter*) {
    // The drop happens once; a completion raised again, even from within StopMovement, changes
    // nothing.
    if (dropped_) return;
    dropped_ = true;
    if (Rigidbody* body = ballRigidbody.Get()) {
        body->isKinematic = false;
        body->useGravity = true;
        body->WakeUp();
    } else {
        Log::Error("DoodleDunkBall on '" + gameObject().name + "' has no ballRigidbody; the ball cannot fall");
    }
    if (TrayectoryCharacter* c = trayectoryCharacter.Get()) c->StopMovement();
    OnDropActions.Invoke();
}

void DoodleDunkBall::OnRunOutOfEnergy() {
    // Deselecting has to come before the test below. If it finishes a stroke of 3 points,
    // OnFinishDrawing sets rolling_ and the ball is not stranded; with 2 points rolling_ stays
    // false and it is. The event repeats every frame, and stranded_ keeps the actions to one run.
    if (TouchSelectable* s = selectable.Get(); s && s->isSelected()) s->Deselect();
    // Ending the stroke rolls a route that is long enough; any other route never will.
    if (!rolling_ && !stranded_) {
        stranded_ = true;
        onStrandedActions.Invoke();
    }
}

}  // namespace InGame::DoodleDunk

using namespace InGame::DoodleDunk;

// currentEnergy is a registered field, but a value given to it before Start is replaced by
// initialEnergy.
INKSTORY_COMPONENT(Energy, "Energy") {
    type.Field("initialEnergy", &Energy::initialEnergy)
        .Field("deltaDecreaseEnergy", &Energy::deltaDecreaseEnergy)
        .Field("currentEnergy", &Energy::currentEnergy)
        .Field("canDecreaseEnergy", &Energy::canDecreaseEnergy)
        .Field("line", &Energy::line)
        .Field("inkPerUnitLength", &Energy::inkPerUnitLength)
        .Operation("StartDecrease", &Energy::StartDecrease);
}

INKSTORY_COMPONENT(EnergyBar, "EnergyBar") {
    type.Field("energyManager", &EnergyBar::energyManager).Field("energyImage", &EnergyBar::energyImage);
}

INKSTORY_COMPONENT(DoodleDunkBall, "DoodleDunkBall") {
    type.Field("ballRigidbody", &DoodleDunkBall::ballRigidbody)
        .Field("trayectoryCharacter", &DoodleDunkBall::trayectoryCharacter)
        .Field("selectable", &DoodleDunkBall::selectable)
        .Field("line", &DoodleDunkBall::line)
        .Field("energyIndicator", &DoodleDunkBall::energyIndicator)
        .Field("energyManager", &DoodleDunkBall::energyManager)
        .Field("animator", &DoodleDunkBall::animator)
        .Field("OnRunStart", &DoodleDunkBall::OnRunStart)
        .Field("OnDropActions", &DoodleDunkBall::OnDropActions)
        .Field("onStrandedActions", &DoodleDunkBall::onStrandedActions);
}
