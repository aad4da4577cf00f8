/*
 * Checks the easing curves by calling Easing::Evaluate() at fixed times. ALL feeds the loops that
 * test exact ends, clamping and steady rise, while SAMPLES holds worked values inside the range.
 * Two sweeps of 200 steps then test the shape between those samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/tween/Ease.h"

namespace Engine {
namespace {

// A curve missing from this list is skipped by the tests that loop over it, so a new Ease value
// has to be added here by hand.
constexpr Ease ALL[] = {Ease::linear,   Ease::inSine,     Ease::outSine,   Ease::inOutSine,
                        Ease::inQuad,   Ease::outQuad,    Ease::inOutQuad, Ease::inCubic,
                        Ease::outCubic, Ease::inOutCubic, Ease::inBack,    Ease::outBack,
                        Ease::inOutBack};

struct Sample {
    Ease ease;
    float t;
    // The curve's value at t, met to within 0.00001. For example, inOutCubic at 0.25 is 4 * 0.25^3
    // = 0.0625, and its mirror at 0.75 is 1 - 0.0625 = 0.9375.
    float expected;
};

// clang-format off
constexpr Sample SAMPLES[] = {
    {Ease::linear,     0.25f, 0.25f},    {Ease::linear,     0.5f,  0.5f},
    {Ease::inSine,     0.5f,  0.292893f}, {Ease::outSine,    0.5f,  0.707107f},
    {Ease::inOutSine,  0.25f, 0.146447f}, {Ease::inOutSine,  0.5f,  0.5f},
    {Ease::inOutSine,  0.75f, 0.853553f},
    {Ease::inQuad,     0.5f,  0.25f},    {Ease::outQuad,    0.5f,  0.75f},
    {Ease::inOutQuad,  0.25f, 0.125f},   {Ease::inOutQuad,  0.5f,  0.5f},
    {Ease::inOutQuad,  0.75f, 0.875f},
    {Ease::inCubic,    0.5f,  0.125f},   {Ease::outCubic,   0.5f,  0.875f},
    {Ease::outCubic,   0.25f, 0.578125f},
    {Ease::inOutCubic, 0.25f, 0.0625f},  {Ease::inOutCubic, 0.5f,  0.5f},
    {Ease::inOutCubic, 0.75f, 0.9375f},
    {Ease::inBack,     0.5f, -0.0876975f}, {Ease::outBack,   0.5f,  1.0876975f},
    {Ease::inOutBack,  0.5f,  0.5f},     {Ease::inOutBack,  0.25f, -0.0996818f},
    {Ease::inOutBack,  0.75f, 1.0996818f},
};
// clang-format on

TEST(Ease, EndpointsAreExactForEveryCurve) {
    for (Ease e : ALL) {
        EXPECT_EQ(Easing::Evaluate(e, 0.0f), 0.0f) << Easing::Name(e);
        EXPECT_EQ(Easing::Evaluate(e, 1.0f), 1.0f) << Easing::Name(e);
    }
}

TEST(Ease, MidpointsMatchTheCurves) {
    for (const Sample& s : SAMPLES) {
        EXPECT_NEAR(Easing::Evaluate(s.ease, s.t), s.expected, 1e-5f)
            << Easing::Name(s.ease) << " at " << s.t;
    }
}

TEST(Ease, TimeOutsideTheTweenIsClamped) {
    for (Ease e : ALL) {
        EXPECT_EQ(Easing::Evaluate(e, -0.5f), 0.0f) << Easing::Name(e);
        EXPECT_EQ(Easing::Evaluate(e, 1.5f), 1.0f) << Easing::Name(e);
        // NaN is neither below 0 nor above 1, so a clamp made of two plain comparisons can let it
        // through. It has to come out as the start value.
        EXPECT_EQ(Easing::Evaluate(e, std::numeric_limits<float>::quiet_NaN()), 0.0f)
            << Easing::Name(e);
    }
}

TEST(Ease, CurvesWithoutOvershootRiseSteadilyWithinRange) {
    for (Ease e : ALL) {
        if (e == Ease::inBack || e == Ease::outBack || e == Ease::inOutBack) continue;
        float previous = 0.0f;
        for (int i = 1; i <= 200; ++i) {
            float t = i / 200.0f;
            float v = Easing::Evaluate(e, t);
            ASSERT_GE(v, previous) << Easing::Name(e) << " falls at " << t;
            ASSERT_LE(v, 1.0f) << Easing::Name(e) << " leaves [0, 1] at " << t;
            previous = v;
        }
    }
}

TEST(Ease, BackCurvesOvershootAndAreContinuousAtTheirMiddle) {
    float lowestIn = 0, highestOut = 0;
    for (int i = 0; i <= 200; ++i) {
        float t = i / 200.0f;
        lowestIn = std::min(lowestIn, Easing::Evaluate(Ease::inBack, t));
        highestOut = std::max(highestOut, Easing::Evaluate(Ease::outBack, t));
    }
    // inBack is only -0.0876975 at its midpoint, which would not pass this bound. The sweep has to
    // find the deeper part of the dip, and outBack mirrors it above 1.
    EXPECT_LT(lowestIn, -0.09f);
    EXPECT_GT(highestOut, 1.09f);
    // The two halves of the in-out curves meet at 0.5.
    for (Ease e : {Ease::inOutSine, Ease::inOutQuad, Ease::inOutCubic, Ease::inOutBack}) {
        EXPECT_NEAR(Easing::Evaluate(e, 0.49999f), Easing::Evaluate(e, 0.50001f), 1e-3f)
            << Easing::Name(e);
    }
}

}  // namespace
}  // namespace Engine
