#pragma once
// Steps that wait, toggle objects, run wired actions, vibrate and report to the story.
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/sequences/Sequencer.h"

namespace Data {
class ProgressionManager;
}
namespace SceneLoading {
class GameSceneManager;
}
namespace InGame::HUB {
class IHUBEventsSubmitter;
}

namespace Halvorn {

// The vibration service bound for the steps that ask for it.
class HapticFeedbackManager : public Engine::Component {
public:
    void Vibrate();
};

}  // namespace Halvorn

namespace Halvorn::Sequences::Detail {

// Waits `delay` seconds of scaled game time; even a zero delay ends a frame later.
class DelayStep : public SequenceStep {
public:
    float delay = 1;
    void ExcecuteStep() override;

protected:
    void Awake() override { WarnIfEndless("DelayStep", "delay", delay); }

private:
    Engine::Routine Wait();
};

class ToggleObjectsStep : public SequenceStep {
public:
    std::vector<Engine::Ref<Engine::GameObject>> objectsToEnable, objectsToDisable, objectsToToggle;
    void ExcecuteStep() override;
};

class ActionListStep : public SequenceStep {
public:
    Engine::ActionList<> actions;
    void ExcecuteStep() override;
};

class HapticFeedbackStep : public SequenceStep {
public:
    HapticFeedbackManager* hapticManager = nullptr;  // injected; the step vibrates directly
    void ExcecuteStep() override;
};

class AdvanceProgressStep : public SequenceStep {
public:
    Data::ProgressionManager* progressionManager = nullptr;  // injected
    // Injected when the scene has one: the next level's HUB, if it is another, is readied
    // while the rest of this level (the win screen, a cut scene) plays.
    SceneLoading::GameSceneManager* sceneManager = nullptr;
    void ExcecuteStep() override;
};

// Tells the HUB the minigame is done; without a HUB (a minigame opened alone) it says so.
class CompleteMinigameStep : public SequenceStep {
public:
    InGame::HUB::IHUBEventsSubmitter* hubEventsSubmitter = nullptr;  // injected when available
    void ExcecuteStep() override;
};

}  // namespace Halvorn::Sequences::Detail
