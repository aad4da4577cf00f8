#include "game/minigames/tap/PopcornAnswer.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Registry.h"
#include "game/minigames/tap/ContactSolvers.h"

namespace InGame {

namespace {
bool Occupied(const CollisionDetector* d) { return d && !d->CurrentTriggers.empty(); }
}  // namespace

bool popcornAnswer::AllOccupied() const {
    return !detectors.empty() &&
           std::all_of(detectors.begin(), detectors.end(), [](const auto& d) { return Occupied(d.Get()); });
}

void popcornAnswer::Update() {
    // Every light is set every frame, also after an empty zone was found.
    bool all = !detectors.empty();
    for (const auto& ref : detectors) {
        CollisionDetector* d = ref.Get();
        bool occupied = Occupied(d);
        if (!occupied) all = false;
        if (!d) continue;
        if (auto* light = d->GetComponent<Engine::MeshRenderer>()) {
            light->material().color = occupied ? Engine::Color{0, 1, 0, 1} : Engine::Color{1, 1, 1, 1};
        }
    }
    currentFillTime = all ? currentFillTime + Engine::Time::deltaTime() : 0;
    // A zero wait is over as soon as every zone is filled (and never divides by zero).
    SetNormalizedProgress(detectionTime > 0 ? currentFillTime / detectionTime : (all ? 1.0f : 0.0f));
    if (all && currentFillTime > detectionTime) SubmitAnswer(true);
}

}  // namespace InGame

using namespace InGame;

INKSTORY_COMPONENT(popcornAnswer, "popcornAnswer") {
    type.Base<PuzzleAnswer>()
        .Field("detectors", &popcornAnswer::detectors)
        .Field("detectionTime", &popcornAnswer::detectionTime)
        .Field("currentFillTime", &popcornAnswer::currentFillTime);
}

// The bot fills each empty zone with what hangs above it: the first body a ray straight up from
// the zone meets, sent down by touching it or the pin it rests on. The answer itself has no
// wrong move; a scene's wrong answers give the mistakes.
INKSTORY_BOT_SOLVER(popcornAnswer) {
    solver.Solve([](popcornAnswer& answer, BotHand& hand) {
        for (const auto& ref : answer.detectors) {
            CollisionDetector* d = ref.Get();
            if (!d || Occupied(d)) continue;
            if (SendWhatHangsAbove(*d, hand)) return true;
        }
        return false;
    });
}
