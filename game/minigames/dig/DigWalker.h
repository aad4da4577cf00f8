#pragma once
// Walks a dig character along x at a steady speed on whatever holds it up (gravity keeps acting),
// and turns it round when a wall stands right in front of it: a solid surface on `turnLayers`
// (ground, walls, other walkers) whose face is steeper than 45 degrees, within `lookAhead` of
// the character's centre. Switched off, it
// stops the walk where it is (a saved character stands; a dormant one is frozen by its owner).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Transform;
}

namespace InGame {

class DigWalker : public Engine::Component {
public:
    float speed = 1.2f;
    bool goToRightOnStart = true;
    uint32_t turnLayers = 1;
    float lookAhead = 0.3f;  // from the character's centre
    // Mirrored (scale x) to face the way it walks; its own object when empty.
    Engine::Ref<Engine::Transform> look;
    float direction = 1;

    void ToggleDirection();

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;
};

}  // namespace InGame
