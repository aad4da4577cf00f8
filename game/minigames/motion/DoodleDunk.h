#pragma once
// Doodle dunk: the player draws a route for a ball with limited ink; when the finger lifts (or
// the ink runs out) the ball rolls along the route and, past its end, drops into free physics.
// The route recorder and the walker are the drawn-route pieces (TouchDraw.h).
#include <cstddef>

#include "engine/animation/Animator.h"
#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/input/TouchSelectable.h"
#include "engine/physics3d/Physics3D.h"
#include "engine/ui/Image.h"
#include "game/minigames/motion/TouchDraw.h"

namespace InGame::DoodleDunk {

// The ink. Once StartDecrease has been called, every frame uses deltaDecreaseEnergy, plus
// inkPerUnitLength for each world unit the route of `line` grew by since the last frame
// (measured along the line as drawn), so a level can price ink by time, by length or both.
// There is no way to stop the decrease.
class Energy : public Engine::Component {
public:
    float initialEnergy = 100;
    float deltaDecreaseEnergy = 1;
    float currentEnergy = 0;
    bool canDecreaseEnergy = false;
    Engine::Ref<TouchDrawLine> line;  // optional: the route whose length uses ink
    float inkPerUnitLength = 0;
    // Raised after each decrease with what is left as a fraction of initialEnergy (it may end
    // a little below 0; with no initial ink it is 0).
    Engine::Event<float> OnEnergyUpdated;
    // Raised every frame while the ink is used up and still decreasing.
    Engine::Event<> OnRunOutOffEnergy;

    void StartDecrease() { canDecreaseEnergy = true; }
    float Fraction() const { return initialEnergy > 0 ? currentEnergy / initialEnergy : 0.0f; }
    // How far along the route the ink has been paid for.
    float MeasuredLength() const { return measuredLength_; }

protected:
    void Start() override;
    void Update() override;

private:
    float RouteGrowth();
    float measuredLength_ = 0;
    size_t measuredPoints_ = 0;
};

// The ink gauge: a filled image whose fill follows the ink left.
class EnergyBar : public Engine::Component {
public:
    Engine::Ref<Energy> energyManager;
    Engine::Ref<Engine::UI::Image> energyImage;

    void OnEnergyUpdated(float fraction);

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    Engine::Ref<Energy> listening_;
};

// The glue: a finished stroke of 3 or more points rolls the ball along the route; the route's
// end lets the ball go to physics; used-up ink ends the stroke as if the finger had lifted.
// A ball that can never roll (the ink used up before a route of 3 points) is stranded: its
// onStrandedActions run once, so the level can be lost instead of waiting for ever.
class DoodleDunkBall : public Engine::Component {
public:
    Engine::Ref<Engine::Rigidbody> ballRigidbody;
    Engine::Ref<TrayectoryCharacter> trayectoryCharacter;
    Engine::Ref<Engine::TouchSelectable> selectable;
    Engine::Ref<TouchDrawLine> line;
    Engine::Ref<Engine::GameObject> energyIndicator;
    Engine::Ref<Energy> energyManager;
    Engine::Ref<Engine::Animator> animator;
    Engine::ActionList<> OnRunStart;
    Engine::ActionList<> OnDropActions;      // the ball leaves the route
    Engine::ActionList<> onStrandedActions;  // no ink left and no route to roll on

    void OnFinishDrawing();
    void OnPathCompleted(TrayectoryCharacter* character);
    void OnRunOutOfEnergy();

    bool Rolling() const { return rolling_; }
    bool Dropped() const { return dropped_; }
    bool Stranded() const { return stranded_; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool rolling_ = false, dropped_ = false, stranded_ = false;
};

}  // namespace InGame::DoodleDunk
