#pragma once
// The dig escape: little characters walk through a level the player digs; one that reaches the
// goal is saved, one that touches anything else its detector watches dies, and a dormant one is
// woken by an awake one touching it. The manager counts, the answer judges (enough saved: right;
// too few left alive to make it: wrong), a label shows saved over required.
#include <memory>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/Material.h"
#include "engine/render/TextLabel.h"
#include "game/minigame/PuzzleAnswer.h"
#include "game/minigames/tap/CollisionDetectors.h"

namespace Halvorn::Sequences::Detail {
class Sequencer;
}

namespace InGame {

class DigObject : public Engine::Component {
public:
    std::shared_ptr<Engine::Material> customEnabledMaterial, customDisabledMaterial;
    Engine::Ref<Engine::GameObject> customRendererObject;
    // The walking controller, switched on while awake and off while dormant or saved; any
    // component that walks will do. May be empty.
    Engine::Ref<Engine::Component> characterController;
    bool canInteract = true;
    Engine::Ref<Halvorn::Sequences::Detail::Sequencer> sequencer;
    Engine::Ref<CollisionDetector2D> detector;
    Engine::Ref<Engine::GameObject> correctTarget;
    Engine::Ref<Engine::Rigidbody2D> digObjectRigidbody2D;
    Engine::Event<DigObject*> OnCorrectTarget, OnIncorrectTarget;
    // Designer-wired feedback: this character was woken / reached the goal.
    Engine::ActionList<> onWakeActions, onCorrectActions;

    bool CanInteract() const { return canInteract; }
    void SetCanInteract(bool value) { canInteract = value; }

    void InitializeDigObject(Engine::GameObject* target);
    void ObjectInteractionSetup();
    void OnTriggered(std::shared_ptr<TriggeredInfoObject2D> trigger);
    void DoCorrect();
    void DoIncorrect();
    void Die();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Wake();
};

class DigObjectManager : public Engine::Component {
public:
    std::vector<Engine::Ref<DigObject>> digObjects;
    Engine::Ref<Engine::GameObject> correctTarget;
    int CorrectDigObjects = 0;
    int CurrentDigObjectsAlive = 0;
    int DigObjectsCount = 0;
    Engine::Event<> OnManagerUpdated;

    void SetManagerCounters();
    void HandleObjectDied(DigObject* digObject);
    void HandleObjectSuccess(DigObject* digObject);

protected:
    void Start() override;

private:
    void Unsubscribe(DigObject& digObject);
};

class DigAnswer : public PuzzleAnswer {
public:
    Engine::Ref<DigObjectManager> digManager;
    int minCorrectDigObjects = 1;
    int MinCorrectDigObjects() const { return minCorrectDigObjects; }

    void HandleGameStateUpdate();

protected:
    void Start() override;
    void OnDestroy() override;
};

class DigMiniGameProgressText : public Engine::Component {
public:
    Engine::Ref<Engine::TextLabel> progressText;
    Engine::Ref<DigObjectManager> manager;
    Engine::Ref<DigAnswer> answer;

    void HandleProgressUpdated();

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace InGame
