/*
 * Turns what touches each character into saves, deaths and wake-ups, and those into an answer and
 * a label. A detector's report enters DigObject::OnTriggered, which either wakes another character
 * or raises one of the two target events. DigObjectManager listens to those from its Start on,
 * changes its counters and raises OnManagerUpdated. DigAnswer and DigMiniGameProgressText read the
 * counters in their handlers for that event, so a counter has to change before the raise. The
 * manager's Start also gives the listed characters their goal and puts them into their awake or
 * dormant state.
 */
#include "game/minigames/dig/DigEscape.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "game/sequences/Sequencer.h"

namespace InGame {

using namespace Engine;

namespace {

std::string Where(const Component& c) { return c.TypeName() + " on '" + c.gameObject().name + "'"; }

// Sprites have no material: they take its colour, which is what tells awake from dormant there.
void ApplyLook(GameObject* object, const std::shared_ptr<Material>& material) {
    if (!object || !material) return;
    if (auto* mesh = object->GetComponent<MeshRenderer>()) mesh->SetMaterial(material);
    if (auto* sprite = object->GetComponent<SpriteRenderer>()) sprite->color = material->color;
}

}  // namespace

// ---- a character -------------------------------------------------------------------------------

void DigObject::Awake() {
    // The body is looked up here because ObjectInteractionSetup works through this reference and
    // skips the freezing when it is empty.
    digObjectRigidbody2D = GetComponent<Rigidbody2D>();
    if (auto* d = detector.Get()) d->OnTriggered.Add(this, &DigObject::OnTriggered);
}

void DigObject::OnDestroy() {
    if (auto* d = detector.Get()) d->OnTriggered.Remove(this, &DigObject::OnTriggered);
}

// Replaces the goal of this one character and applies its state again. For a character in a
// manager's list, the manager's Start writes its own goal over the one given here.
void DigObject::InitializeDigObject(GameObject* target) {
    correctTarget = target;
    ObjectInteractionSetup();
}

// Derives look, collider, body and walker from canInteract, so SetCanInteract alone changes
// nothing visible until this runs. Calling it again with the same flag gives the same state.
void DigObject::ObjectInteractionSetup() {
    ApplyLook(customRendererObject.Get(), canInteract ? customEnabledMaterial : customDisabledMaterial);
    auto* collider = GetComponent<Collider2D>();
    auto* body = digObjectRigidbody2D.Get();
    // A dormant character is a trigger that others pass into, held in place by the frozen
    // position. An awake one is solid, free to move along x and y, and kept upright by the frozen
    // rotation.
    if (collider) collider->isTrigger = !canInteract;
    if (body) {
        body->freezePositionX = body->freezePositionY = !canInteract;
        body->freezeRotation = canInteract;
        // Speed left from before the freeze is dropped, so it cannot carry on when the character
        // wakes.
        if (!canInteract) body->SetVelocity({0, 0});
    }
    if (auto* walker = characterController.Get()) walker->SetEnabled(canInteract);
}

// Sorts a touch by what entered: the goal saves this character, a thing without a DigObject kills
// it, and another character is woken if dormant. Two awake characters touching changes nothing.
void DigObject::OnTriggered(std::shared_ptr<TriggeredInfoObject2D> trigger) {
    GameObject* entering = trigger ? trigger->other.Get() : nullptr;
    if (!entering) return;
    // The goal is tested first, since it normally has no DigObject and would otherwise count as
    // deadly.
    if (entering == correctTarget.Get()) {
        DoCorrect();
        return;
    }
    auto* other = entering->GetComponent<DigObject>();
    if (!other) {
        DoIncorrect();
        return;
    }
    if (!other->canInteract) other->Wake();
}

// The flag must be set before ObjectInteractionSetup, which reads it. The wake actions run last,
// when the character is already solid and walking.
void DigObject::Wake() {
    canInteract = true;
    if (auto* collider = GetComponent<Collider2D>()) collider->isTrigger = false;
    ObjectInteractionSetup();
    onWakeActions.Invoke();
}

// The manager counts the save and stops the walker during the raise, before the wired actions run.
void DigObject::DoCorrect() {
    OnCorrectTarget.Raise(this);
    onCorrectActions.Invoke();
}

// The raise comes before Die, so the manager has counted the loss and deactivated the character
// when the sequence starts.
void DigObject::DoIncorrect() {
    OnIncorrectTarget.Raise(this);
    Die();
}

void DigObject::Die() {
    if (auto* s = sequencer.Get()) s->StartSequence();
}

// ---- the manager -------------------------------------------------------------------------------

void DigObjectManager::SetManagerCounters() {
    CorrectDigObjects = 0;
    // A character counts as alive until it dies, so saved ones stay in this number. It starts from
    // the list's length, with empty entries included.
    CurrentDigObjectsAlive = DigObjectsCount = static_cast<int>(digObjects.size());
}

void DigObjectManager::Start() {
    SetManagerCounters();
    if (!correctTarget)
        Log::Error(Where(*this) + ": no goal is set (correctTarget); no character can be saved, so the level cannot be "
                   "won and only going back leaves it");
    // The shared goal overwrites whatever each character had set. A character missing from the
    // list keeps its own goal, and its saves and deaths are not counted.
    for (auto& ref : digObjects) {
        DigObject* d = ref.Get();
        if (!d) continue;
        d->correctTarget = correctTarget;
        d->ObjectInteractionSetup();
        d->OnIncorrectTarget.Add(this, &DigObjectManager::HandleObjectDied);
        d->OnCorrectTarget.Add(this, &DigObjectManager::HandleObjectSuccess);
    }
}

void DigObjectManager::Unsubscribe(DigObject& d) {
    d.OnIncorrectTarget.Remove(this, &DigObjectManager::HandleObjectDied);
    d.OnCorrectTarget.Remove(this, &DigObjectManager::HandleObjectSuccess);
}

// Lowers the count of the living, then detaches and hides the character, so that a further touch
// cannot count it twice. The update is raised last, for listeners that read the counters.
void DigObjectManager::HandleObjectDied(DigObject* digObject) {
    CurrentDigObjectsAlive -= 1;
    if (Ref<DigObject>(digObject)) {
        Unsubscribe(*digObject);
        digObject->gameObject().SetActive(false);
    }
    OnManagerUpdated.Raise();
}

// Counts the save and stops the walk, but leaves CurrentDigObjectsAlive as it is: a saved
// character still counts towards the number required.
void DigObjectManager::HandleObjectSuccess(DigObject* digObject) {
    CorrectDigObjects += 1;
    OnManagerUpdated.Raise();
    // The listeners have run by now, so the character is checked again before it is used.
    if (!Ref<DigObject>(digObject)) return;
    if (auto* walker = digObject->characterController.Get()) walker->SetEnabled(false);
    // Without this, a saved character touching the goal again would raise the count a second time.
    Unsubscribe(*digObject);
}

// ---- the answer and the label --------------------------------------------------------------------

void DigAnswer::Start() {
    auto* manager = digManager.Get();
    if (!manager) {
        Log::Error(Where(*this) + ": no digManager is set; the answer is never given");
        return;
    }
    manager->OnManagerUpdated.Add(this, &DigAnswer::HandleGameStateUpdate);
    // The list's own length is used because it holds even if the manager's Start has not yet
    // filled the counters. The level still runs after the warning.
    if (minCorrectDigObjects > static_cast<int>(manager->digObjects.size()))
        Log::Warning(Where(*this) + ": " + std::to_string(minCorrectDigObjects) + " characters must be saved but the level has " +
                     std::to_string(manager->digObjects.size()));
}

void DigAnswer::OnDestroy() {
    if (auto* manager = digManager.Get()) manager->OnManagerUpdated.Remove(this, &DigAnswer::HandleGameStateUpdate);
}

// Runs after each save or death. With 3 characters and 2 required, one death leaves 2 alive and
// nothing is submitted; a second leaves 1, below 2, and the answer is wrong. Two saves give the
// right answer whatever happens to the third.
void DigAnswer::HandleGameStateUpdate() {
    auto* manager = digManager.Get();
    if (!manager) return;
    // Enough saved is tested before too few alive, so a win is not undone by later deaths.
    if (manager->CorrectDigObjects >= minCorrectDigObjects)
        SubmitAnswer(true);
    else if (manager->CurrentDigObjectsAlive < minCorrectDigObjects)
        SubmitAnswer(false);
    // A whole-number quotient: nothing until enough are saved. With nobody required the level is
    // done at the first update (and there is nothing to divide by).
    SetNormalizedProgress(minCorrectDigObjects > 0 ? static_cast<float>(manager->CorrectDigObjects / minCorrectDigObjects)
                                                   : 1.0f);
}

// Falls back to a label on its own object, then writes the text at once, so the player sees 0/2
// before anything has happened.
void DigMiniGameProgressText::Start() {
    if (!progressText) progressText = GetComponent<TextLabel>();
    if (auto* m = manager.Get()) m->OnManagerUpdated.Add(this, &DigMiniGameProgressText::HandleProgressUpdated);
    HandleProgressUpdated();
}

void DigMiniGameProgressText::OnDestroy() {
    if (auto* m = manager.Get()) m->OnManagerUpdated.Remove(this, &DigMiniGameProgressText::HandleProgressUpdated);
}

void DigMiniGameProgressText::HandleProgressUpdated() {
    auto* label = progressText.Get();
    auto* m = manager.Get();
    auto* a = answer.Get();
    // Any of the three references may be empty; the label then keeps the text it has.
    if (!label || !m || !a) return;
    label->SetText(std::to_string(m->CorrectDigObjects) + "/" + std::to_string(a->MinCorrectDigObjects()));
}

}  // namespace InGame

using namespace InGame;

// The body reference and the two events are left out of the registration: Awake finds the body and
// code adds the listeners.
INKSTORY_COMPONENT(DigObject, "DigObject") {
    type.Field("customEnabledMaterial", &DigObject::customEnabledMaterial)
        .Field("customDisabledMaterial", &DigObject::customDisabledMaterial)
        .Field("customRendererObject", &DigObject::customRendererObject)
        .Field("characterController", &DigObject::characterController)
        .Field("canInteract", &DigObject::canInteract)
        .Field("sequencer", &DigObject::sequencer)
        .Field("detector", &DigObject::detector)
        .Field("correctTarget", &DigObject::correctTarget)
        .Field("onWakeActions", &DigObject::onWakeActions)
        .Field("onCorrectActions", &DigObject::onCorrectActions)
        .Operation("ObjectInteractionSetup", &DigObject::ObjectInteractionSetup)
        .Operation("DoCorrect", &DigObject::DoCorrect)
        .Operation("DoIncorrect", &DigObject::DoIncorrect)
        .Operation("Die", &DigObject::Die);
}

// The counters are not registered as fields, since Start sets them from the list through
// SetManagerCounters.
INKSTORY_COMPONENT(DigObjectManager, "DigObjectManager") {
    type.Field("digObjects", &DigObjectManager::digObjects)
        .Field("correctTarget", &DigObjectManager::correctTarget)
        .Operation("SetManagerCounters", &DigObjectManager::SetManagerCounters);
}

INKSTORY_COMPONENT(DigAnswer, "DigAnswer") {
    type.Base<PuzzleAnswer>()
        .Field("digManager", &DigAnswer::digManager)
        .Field("minCorrectDigObjects", &DigAnswer::minCorrectDigObjects)
        .Operation("HandleGameStateUpdate", &DigAnswer::HandleGameStateUpdate);
}

INKSTORY_COMPONENT(DigMiniGameProgressText, "DigMiniGameProgressText") {
    type.Field("progressText", &DigMiniGameProgressText::progressText)
        .Field("manager", &DigMiniGameProgressText::manager)
        .Field("answer", &DigMiniGameProgressText::answer)
        .Operation("HandleProgressUpdated", &DigMiniGameProgressText::HandleProgressUpdated);
}
