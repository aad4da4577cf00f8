#pragma once
// Moves of the autoplay bot shared by the contact minigames' solvers.
#include "game/minigame/BotSolver.h"
#include "game/minigames/tap/CollisionDetectors.h"

namespace InGame {

// Sends down the first body that hangs above the zone (a ray straight up from it), by touching
// the body or the pin or ledge it rests on; false while nothing above is at rest and touchable.
bool SendWhatHangsAbove(CollisionDetector& zone, BotHand& hand);

}  // namespace InGame
