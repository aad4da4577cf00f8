/*
 * Toggles the visibility of UI canvases, and a separate back-button flag, when a set number of
 * fingers is held long enough. UIGlobalManager owns the flags, flips them and raises an event.
 * UICurrentManager subscribes while enabled and copies the canvas flags onto its scene's objects,
 * and it can also apply them once from Update without waiting for an event.
 */
#include "game/ui/UIVisibility.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Registry.h"

namespace UI {

void UIGlobalManager::Update() {
    MainUICheatCheck();
    BackButtonCheatCheck();
}

int UIGlobalManager::FingersDown() const {
    int down = 0;
    for (const auto& touch : world().Subsystem<Engine::Input>().touches()) {
        if (!touch.isLifted()) ++down;
    }
    return down;
}

// Needs exactly the given number of fingers: one more or one fewer restarts the count. The time
// must be exceeded, so with a limit of 2 and frames of 0.5 the fifth frame completes it. The
// counter then restarts, and fingers kept down complete another hold later. Each gesture passes
// its own counter, so the two do not disturb each other.
bool UIGlobalManager::HoldCompleted(float& counter, int fingers) const {
    if (FingersDown() == fingers) {
        counter += Engine::Time::deltaTime();
    } else {
        counter = 0;
    }
    if (counter <= cheatEnableTime) return false;
    counter = 0;
    return true;
}

void UIGlobalManager::MainUICheatCheck() {
    if (!HoldCompleted(cheatCounter, numFingersToCheat)) return;
    // The flags flip before the event is raised, because the listeners read them. Both flip
    // together, so flags that start out opposite stay opposite.
    subCanvasOn = !subCanvasOn;
    mainCanvasOn = !mainCanvasOn;
    OnUIToggle.Raise();
}

void UIGlobalManager::BackButtonCheatCheck() {
    if (!HoldCompleted(backBtnCounter, numFingersBackBtn)) return;
    backButtonOn = !backButtonOn;
    OnGoBackBtnToggle.Raise();
}

void UICurrentManager::OnEnable() {
    // A missing manager was already reported by the injector; the scene keeps its state.
    if (!uiManager) return;
    manager_ = uiManager;
    uiManager->OnUIToggle.Add(this, &UICurrentManager::SetMainCanvas);
    uiManager->OnUIToggle.Add(this, &UICurrentManager::SetSubCanvas);
}

void UICurrentManager::OnDisable() {
    // The manager stays known: hiding a main canvas that holds this component disables it
    // between the two calls of one toggle, and the second must still apply.
    if (auto* manager = manager_.Get()) {
        manager->OnUIToggle.Remove(this, &UICurrentManager::SetMainCanvas);
        manager->OnUIToggle.Remove(this, &UICurrentManager::SetSubCanvas);
    }
}

// Applies the current flags once when canSetUI is set; later changes arrive through the event. The
// flag is cleared even if there is no manager to read from.
void UICurrentManager::Update() {
    if (!canSetUI) return;
    SetSubCanvas();
    SetMainCanvas();
    canSetUI = false;
}

void UICurrentManager::SetSubCanvas() {
    auto* manager = manager_.Get();
    if (!manager) return;
    // Every sub canvas gets the same state; references that no longer lead to an object are
    // skipped.
    for (const auto& canvas : subCanvas) {
        if (auto* object = canvas.Get()) object->SetActive(manager->UISubCanvasOn());
    }
}

void UICurrentManager::SetMainCanvas() {
    auto* manager = manager_.Get();
    if (!manager) return;
    if (auto* canvas = currentMainCanvas.Get()) canvas->SetActive(manager->UIMainCanvasOn());
}

}  // namespace UI

using namespace UI;

INKSTORY_COMPONENT(UIGlobalManager, "UIGlobalManager") {
    type.Field("cheatEnableTime", &UIGlobalManager::cheatEnableTime)
        .Field("mainCanvasOn", &UIGlobalManager::mainCanvasOn)
        .Field("subCanvasOn", &UIGlobalManager::subCanvasOn)
        .Field("backButtonOn", &UIGlobalManager::backButtonOn)
        .Operation("MainUICheatCheck", &UIGlobalManager::MainUICheatCheck)
        .Operation("BackButtonCheatCheck", &UIGlobalManager::BackButtonCheatCheck);
}

INKSTORY_COMPONENT(UICurrentManager, "UICurrentManager") {
    type.Field("currentMainCanvas", &UICurrentManager::currentMainCanvas)
        .Field("subCanvas", &UICurrentManager::subCanvas)
        .Inject("uiManager", &UICurrentManager::uiManager)
        .Operation("SetMainCanvas", &UICurrentManager::SetMainCanvas)
        .Operation("SetSubCanvas", &UICurrentManager::SetSubCanvas);
}
