/*
 * Slides a pin with a linear tween: MovePinPull starts it towards the current target, and its
 * completion calls SetEndPinPull, which may swap the two ends, change the head sprite and destroy
 * the object. Start has to run before the first move, because it fills both current positions.
 */
#include "game/minigames/tap/PinPull.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/Registry.h"
#include "engine/tween/Ease.h"

namespace InGame {

using namespace Engine;

void PinPull::Start() {
    // The scene position becomes the end that a reversed move returns to; targetPosition itself is
    // never changed by the swap.
    currentStartPosition = transform().position();
    currentTargetPosition = targetPosition;
}

void PinPull::MovePinPull() {
    // Measured from where the pin is now, so the speed stays constant: 10 units at speed 5 take 2
    // seconds.
    float distance = Vec3::Distance(transform().position(), currentTargetPosition);
    // A speed of zero or less would never arrive; the move then ends at once.
    float duration = pinPullSpeed > 0 ? distance / pinPullSpeed : 0.0f;
    // Written as a negation so that a NaN speed is reported too.
    if (!(pinPullSpeed > 0)) Log::Warning("PinPull on '" + gameObject().name + "': pinPullSpeed must be above 0");
    pinPullTweenStart = Tween::Move(transform(), currentTargetPosition, duration)
                            .SetEase(Ease::linear)
                            .OnComplete([this] { SetEndPinPull(); });
}

void PinPull::SetEndPinPull() {
    // Swapping only after arrival makes the next MovePinPull travel back. Destruction comes last,
    // as the steps before it still use the pin.
    if (hasReverseMovement) {
        ToogleDirection();
        ToggleHead();
    }
    if (destroyOnEndMove) DestroyPinPull();
}

void PinPull::ToogleDirection() { std::swap(currentStartPosition, currentTargetPosition); }

void PinPull::ToggleHead() {
    SpriteRenderer* renderer = pinPullSprite.Get();
    if (!renderer) return;
    // A sprite that is neither of the two counts as the end sprite and turns into startSprite.
    renderer->sprite = renderer->sprite == startSprite ? endSprite : startSprite;
}

void PinPull::DestroyPinPull() { Destroy(&gameObject()); }

}  // namespace InGame

INKSTORY_COMPONENT(InGame::PinPull, "PinPull") {
    using InGame::PinPull;
    type.Field("targetPosition", &PinPull::targetPosition)
        .Field("pinPullSpeed", &PinPull::pinPullSpeed)
        .Field("hasReverseMovement", &PinPull::hasReverseMovement)
        .Field("destroyOnEndMove", &PinPull::destroyOnEndMove)
        .Field("pinPullSprite", &PinPull::pinPullSprite)
        .Field("startSprite", &PinPull::startSprite)
        .Field("endSprite", &PinPull::endSprite)
        .Operation("MovePinPull", &PinPull::MovePinPull)
        .Operation("SetEndPinPull", &PinPull::SetEndPinPull)
        .Operation("ToogleDirection", &PinPull::ToogleDirection)
        .Operation("ToggleHead", &PinPull::ToggleHead)
        .Operation("DestroyPinPull", &PinPull::DestroyPinPull);
}
