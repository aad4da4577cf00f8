/*
 * Checks that SmoothDamp moves a point smoothly to a fixed target without passing it. The caller
 * keeps a velocity that is handed back on each call, so every followed point needs its own.
 */
#include "engine/core/SmoothDamp.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

TEST(SmoothDampTest, ReachesAStillTargetWithoutOvershootInAboutItsSmoothingTime) {
    Vec3 v, x{0, 0, 0};
    const Vec3 target{4, -2, 0};
    float lastDistance = Vec3::Distance(x, target);
    for (int i = 0; i < 50; ++i) {  // one second of 0.02 s steps, 0.1 s smoothing
        x = SmoothDamp(x, target, v, 0.1f, 0.02f);
        float d = Vec3::Distance(x, target);
        ASSERT_LE(d, lastDistance + 1e-6f) << "step " << i << ": it moved away";
        // The dot product is 20 at the start and falls to 0 at the target. It would turn negative
        // once x had gone past.
        ASSERT_GE(Vec3::Dot(target - Vec3{0, 0, 0}, target - x), -1e-5f) << "step " << i << ": it overshot";
        lastDistance = d;
    }
    EXPECT_LT(lastDistance, 1e-3f);
}

TEST(SmoothDampTest, AShortSmoothingFollowsFasterThanALongOne) {
    Vec3 fastV, slowV, fast, slow;
    const Vec3 target{1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        // Five steps of 0.02 s are twice the short smoothing time but a fifth of the long one.
        fast = SmoothDamp(fast, target, fastV, 0.05f, 0.02f);
        slow = SmoothDamp(slow, target, slowV, 0.5f, 0.02f);
    }
    EXPECT_GT(fast.x, slow.x * 2);
    EXPECT_GT(slow.x, 0);
}

// With a step of zero both the position and the stored velocity must come back exactly as they
// were, so a paused frame does not disturb the motion.
TEST(SmoothDampTest, NoTimeStepMovesNothing) {
    Vec3 v{1, 1, 1};
    Vec3 x = SmoothDamp({2, 2, 2}, {0, 0, 0}, v, 0.1f, 0);
    EXPECT_EQ(x, (Vec3{2, 2, 2}));
    EXPECT_EQ(v, (Vec3{1, 1, 1}));
}

}  // namespace
