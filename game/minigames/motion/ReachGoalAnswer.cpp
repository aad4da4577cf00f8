#include "game/minigames/motion/ReachGoalAnswer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

namespace InGame {

using namespace Engine;

void ReachGoalAnswer::Start() {
    if (!walker || !goal) {
        Log::Error("ReachGoalAnswer on '" + gameObject().name + "' needs a walker and a goal; it judges nothing");
        return;
    }
    startDistance_ = Vec3::Distance(walker->position(), goal->position());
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
    if (startDistance_ > reachDistance) {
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
        .Field("fallLimit", &ReachGoalAnswer::fallLimit);
}
