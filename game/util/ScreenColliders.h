#pragma once
// Walls around the visible screen for 2D physics minigames, made once when the component
// starts. The walls' inner faces lie on the screen edges (plus the paddings) whatever their
// thickness; the main camera must map screen points to the game's plane (an orthographic view).
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics2d/Physics2D.h"

namespace Utility {

class CreateScreenColliders : public Engine::Component {
public:
    float colThickness = 2;
    float zPosition = 0;
    Engine::Vec2 screenSize;  // half the visible width and height, in world units
    std::shared_ptr<Engine::PhysicsMaterial2D> physicsMaterial;
    float topPadding = 0, rightPadding = 0, leftPadding = 0;

protected:
    void Start() override;
};

}  // namespace Utility
