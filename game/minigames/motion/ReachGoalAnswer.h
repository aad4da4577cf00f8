#pragma once
// A walk judged by where the walker gets: right once it comes within `reachDistance` of the
// goal, wrong (once) when it touches a hazard or falls below `fallLimit`, or, with
// `settleSeconds` above 0, when it has set off and then stayed still that long away from the
// goal (a dropped ball at rest on a ledge never arrives). Progress is how much of the way from
// where it started to the goal it has closed.
#include <vector>

#include "engine/core/Transform.h"
#include "game/minigame/PuzzleAnswer.h"

namespace InGame {

class ReachGoalAnswer : public PuzzleAnswer {
public:
    Engine::Ref<Engine::Transform> walker, goal;
    float reachDistance = 0.5f;
    std::vector<Engine::Ref<Engine::Transform>> hazards;
    float hazardDistance = 0.5f;
    Engine::Ref<Engine::Transform> fallLimit;  // optional: below its height the walk has failed
    float settleSeconds = 0;

    bool Failed() const { return failed_; }

protected:
    void Start() override;
    void Update() override;

private:
    void Fail();
    bool failed_ = false;
    bool Settled();
    float startDistance_ = 0;
    Engine::Vec3 start_, last_;
    bool setOff_ = false;
    float stillFor_ = 0;
};

}  // namespace InGame
