// The throw clock on its own, step by step: which shots start a flight, when a flight times
// out, and when the projectile is due back.
#include "game/minigames/motion/ShotClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using InGame::ShotClock;
using Phase = ShotClock::Phase;

namespace {

TEST(ShotClockTest, ShotsStartFlightsOnlyWhileWaitingAndMissesComeAfterTheirTime) {
    // Each step: the sling's shot count at a moment, and what the answer does then.
    struct Step {
        double at;
        int shots;
        const char* action;  // "" tick, "end" a throw ended (hit or miss), "back?" the delay checked
        bool timedOut;       // what the tick says
        Phase after;
    };
    struct Case {
        const char* name;
        int shotsAtStart;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"shots before the start count nothing", 3, {{0.1, 3, "", false, Phase::waiting}, {0.2, 4, "", false, Phase::flying}}},
        {"a flight past its time is a miss, not before", 0,
         {{0, 1, "", false, Phase::flying}, {2.0, 1, "", false, Phase::flying}, {2.01, 1, "", true, Phase::flying}}},
        {"a throw that ended waits its delay, then the next shot flies", 0,
         {{0, 1, "", false, Phase::flying},
          {0.5, 1, "end", false, Phase::resetting},
          {0.9, 1, "back?", false, Phase::resetting},
          {1.0, 1, "back?", false, Phase::waiting},
          {1.2, 2, "", false, Phase::flying}}},
        {"a shot while the projectile is away starts nothing, nor later", 0,
         {{0, 1, "", false, Phase::flying},
          {0.3, 1, "end", false, Phase::resetting},
          {0.4, 2, "", false, Phase::resetting},
          {0.8, 2, "back?", false, Phase::waiting},
          {0.9, 2, "", false, Phase::waiting}}},
        {"an ended throw no longer times out", 0,
         {{0, 1, "", false, Phase::flying}, {0.5, 1, "end", false, Phase::resetting}, {5, 1, "", false, Phase::resetting}}},
    };
    const float missAfter = 2, resetDelay = 0.5f;
    for (const Case& c : cases) {
        ShotClock clock;
        clock.Start(c.shotsAtStart);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            std::string where = std::string(c.name) + ", step " + std::to_string(i);
            std::string action = s.action;
            if (action == "end") {
                clock.End(s.at);
            } else if (action == "back?") {
                bool due = clock.BackDue(s.at, resetDelay);
                EXPECT_EQ(due, s.after == Phase::waiting) << where;
            } else {
                EXPECT_EQ(clock.Tick(s.shots, s.at, missAfter), s.timedOut) << where;
            }
            EXPECT_EQ(clock.phase(), s.after) << where;
        }
    }
}

TEST(ShotClockTest, TheProjectileIsDueBackOnce) {
    ShotClock clock;
    clock.Start(0);
    clock.Tick(1, 0, 2);
    clock.End(1);
    EXPECT_TRUE(clock.BackDue(1.5, 0.5f));
    EXPECT_FALSE(clock.BackDue(3, 0.5f)) << "waiting again: nothing is away";
    EXPECT_FALSE(clock.IsNewShot(1));
    EXPECT_TRUE(clock.IsNewShot(2));
}

}  // namespace
