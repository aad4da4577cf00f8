#pragma once
// An occupancy timer: every zone must hold something, all at once and without a gap, for a
// while. Each zone's light (the mesh renderer on the zone's object) shows green while the zone
// is occupied and white while it is empty.
#include <vector>

#include "engine/core/Object.h"
#include "game/minigame/PuzzleAnswer.h"
#include "game/minigames/tap/CollisionDetectors.h"

namespace InGame {

class popcornAnswer : public PuzzleAnswer {
public:
    std::vector<Engine::Ref<CollisionDetector>> detectors;
    float detectionTime = 1;
    float currentFillTime = 0;

    // Whether every detector holds at least one entry now (false with no detectors).
    bool AllOccupied() const;

protected:
    void Update() override;
};

}  // namespace InGame
