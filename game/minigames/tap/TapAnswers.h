#pragma once
// Tap minigames: the touch target that turns a short press-and-release into a tap, the answer
// that counts touches on such targets, and the answer a button or wired action selects.
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/input/TouchSelectable.h"
#include "game/minigame/PuzzleAnswer.h"

namespace InGame {

class TappableObject : public Engine::TouchSelectable {
public:
    Engine::Event<TappableObject*> OnTapped;
    float tapTimeThershold = 1;  // the longest press, in seconds, that still counts as a tap
    Engine::ActionList<> OnTapActions;
    float selectTime = 0;

    virtual void OnSelected(const Engine::Finger& finger);
    void OnDeselected();
    virtual void Tap();

protected:
    void Awake() override;
};

enum class TappedAnswerOption : int { onPress = 0, onRelease = 1, onTap = 2 };

class TappedAnswer : public PuzzleAnswer {
public:
    std::vector<Engine::Ref<TappableObject>> tappableObjects;
    TappedAnswerOption tapOption = TappedAnswerOption::onTap;
    int targetTaps = 1;
    int tapCount = 0;

    void OnSelected(const Engine::Finger& finger) { Progress(); }
    void OnDeselected() { Progress(); }
    void OnTapped(TappableObject* tappedObject) { Progress(); }
    void Progress();

protected:
    void Start() override;
    void OnDestroy() override;
};

class ButtonAnswer : public PuzzleAnswer {
public:
    void SelectOption() { SubmitAnswer(true); }
};

}  // namespace InGame
