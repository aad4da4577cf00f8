/*
 * Judges a walk each frame by distances between transform positions, in a fixed order: hazards,
 * fall limit, goal, coming to rest, and only then progress. The first verdict ends that frame's
 * work, so a walker near both a hazard and the goal fails. Start records the distances and
 * positions that the later tests compare with.
 */
#include "game/minigames/motion/ReachGoalAnswer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Registry.h"

namespace InGame {

using namespace Engine;

void ReachGoalAnswer::Start() {
    if (!walker || !goal) {
        Log::Error("ReachGoalAnswer on '" + gameObject().name + "' needs a walker and a goal; it judges nothing");
        return;
    }
    startDistance_ = Vec3::Distance(walker->position(), goal->position());
    start_ = last_ = walker->position();
}

bool ReachGoalAnswer::Settled() {
    Vec3 at = walker->position();
    float dt = world().time().deltaTime;
    // Once set, this stays set. Without it, a walker still waiting to be released would count as
    // having come to rest.
    if (!setOff_) setOff_ = Vec3::Distance(at, start_) > 0.05f;
    // Still means slower than a twentieth of a unit a second; a frame of no time proves nothing.
    if (setOff_ && dt > 0) stillFor_ = Vec3::Distance(at, last_) < 0.05f * dt ? stillFor_ + dt : 0.0f;
    last_ = at;
    return settleSeconds > 0 && stillFor_ >= settleSeconds;
}

void ReachGoalAnswer::Update() {
    if (!walker || !goal || Completed() || failed_) return;
    Vec3 at = walker->position();
    for (const auto& h : hazards) {
        if (h && h->gameObject().activeInHierarchy() && Vec3::Distance(h->position(), at) < hazardDistance) {
            Fail();
            return;
        }
    }
    if (fallLimit && at.y < fallLimit->position().y) {
        Fail();
        return;
    }
    float distance = Vec3::Distance(at, goal->position());
    if (distance < reachDistance) {
        SubmitAnswer(true);
        return;
    }
    // Tested after the goal, so coming to rest within reach of it is still a success.
    if (Settled()) {
        Fail();
        return;
    }
    if (startDistance_ > reachDistance) {
        // Taking the maximum keeps progress from dropping when the walker turns back. From a start
        // distance of 10.5 with reachDistance 0.5, a distance of 5.5 gives 1 - 5 / 10 = 0.5. The
        // condition above keeps the divisor positive.
        SetNormalizedProgress(std::max(NormalizedProgress(), 1 - (distance - reachDistance) / (startDistance_ - reachDistance)));
    }
}

void ReachGoalAnswer::Fail() {
    failed_ = true;
    SubmitAnswer(false);
}

}  // namespace InGame

INKSTORY_COMPONENT(InGame::ReachGoalAnswer, "ReachGoalAnswer") {
    using InGame::ReachGoalAnswer;
    type.Base<InGame::PuzzleAnswer>()
        .Field("walker", &ReachGoalAnswer::walker)
        .Field("goal", &ReachGoalAnswer::goal)
        .Field("reachDistance", &ReachGoalAnswer::reachDistance)
        .Field("hazards", &ReachGoalAnswer::hazards)
        .Field("hazardDistance", &ReachGoalAnswer::hazardDistance)
        .Field("fallLimit", &ReachGoalAnswer::fallLimit)
        .Field("settleSeconds", &ReachGoalAnswer::settleSeconds);
}
