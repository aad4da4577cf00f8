#pragma once
// Hiding the whole interface and showing the hidden go-back button, both by holding a number
// of fingers on the screen for a while. The global manager keeps the flags; one
// UICurrentManager per scene applies them to that scene's canvases.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace UI {

class UIGlobalManager : public Engine::Component {
public:
    static constexpr float DEFAULT_CHEAT_ENABLE_TIME = 3.0f;
    static constexpr int NUM_FINGERS_TO_CHEAT = 4;
    static constexpr int NUM_FINGERS_BACK_BTN = 3;

    Engine::Event<> OnUIToggle;         // after the interface flags flip
    Engine::Event<> OnGoBackBtnToggle;  // after the back-button flag flips

    float cheatEnableTime = DEFAULT_CHEAT_ENABLE_TIME;  // seconds a gesture must be held
    // Fixed for the manager's life; the two gestures never share a finger count.
    const int numFingersToCheat = NUM_FINGERS_TO_CHEAT;
    const int numFingersBackBtn = NUM_FINGERS_BACK_BTN;

    bool mainCanvasOn = true;
    bool subCanvasOn = true;
    bool backButtonOn = false;
    float cheatCounter = 0;
    float backBtnCounter = 0;

    // Writing a flag does not raise the toggle events.
    bool UIMainCanvasOn() const { return mainCanvasOn; }
    void SetUIMainCanvasOn(bool value) { mainCanvasOn = value; }
    bool UISubCanvasOn() const { return subCanvasOn; }
    void SetUISubCanvasOn(bool value) { subCanvasOn = value; }
    bool BackButtonOn() const { return backButtonOn; }
    void SetBackButtonOn(bool value) { backButtonOn = value; }

    // Each adds the frame's time while exactly its finger count is down, else restarts.
    void MainUICheatCheck();
    void BackButtonCheatCheck();

protected:
    void Update() override;

private:
    // Fingers down now; a finger lifting this frame no longer counts.
    int FingersDown() const;
    // Adds to `counter` while `fingers` are down; true when the hold has just completed.
    bool HoldCompleted(float& counter, int fingers) const;
};

class UICurrentManager : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> currentMainCanvas;
    std::vector<Engine::Ref<Engine::GameObject>> subCanvas;
    UIGlobalManager* uiManager = nullptr;  // injected
    bool canSetUI = true;

    void SetMainCanvas();
    void SetSubCanvas();

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    // The manager whose flags are applied, known from the first enable on; subscribed to only
    // while enabled. Empties if the manager is destroyed first.
    Engine::Ref<UIGlobalManager> manager_;
};

}  // namespace UI
