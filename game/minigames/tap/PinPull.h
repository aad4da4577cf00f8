#pragma once
// A pin that slides between its start and a target position at a constant speed when the player
// triggers it, can reverse its next move, swaps its head image and can remove itself.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"

namespace InGame {

class PinPull : public Engine::Component {
public:
    Engine::Vec3 targetPosition;
    float pinPullSpeed = 5;
    bool hasReverseMovement = false;
    bool destroyOnEndMove = false;
    Engine::Ref<Engine::SpriteRenderer> pinPullSprite;
    std::shared_ptr<Engine::Sprite> startSprite, endSprite;
    Engine::Tween pinPullTweenStart;
    Engine::Vec3 currentStartPosition, currentTargetPosition;

    void MovePinPull();
    void SetEndPinPull();
    void ToogleDirection();
    void ToggleHead();
    void DestroyPinPull();

protected:
    void Start() override;
};

}  // namespace InGame
