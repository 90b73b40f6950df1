/*
 * Checks a curve of eleven percent points spaced 0.1 apart over 0 to 1. Evaluate clamps its input
 * to -1..1, blends linearly between the two neighbouring points and gives the result the sign of
 * the input. Clear, CopyPoints and the point accessor are checked for what they leave unchanged.
 */
#include "entities/cControlCurve.h"

#include "entities/cImpulseComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(cControlCurve, InterpolatesBetweenPointsAndKeepsTheSign)
{
    cControlCurve linear;
    linear.Reset();
    const cControlCurve& fade = IMPULSE_DEFAULT_CURVE;   // 0 20 39 54 66 77 86 94 99 100 100
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        const cControlCurve& curve;
        float x;
        float expected;
    };
    // For 0.33 the position is 3.3, between point 3 (54) and point 4 (66): 54 + 0.3 * 12 = 57.6
    // percent, or 0.576. A negative input takes the same path and is negated at the end.
    const Case cases[] = {
        {"linear, small negative", linear, -0.05f, -0.05f},
        {"linear, mid", linear, 0.37f, 0.37f},
        {"linear, above 1 clamps", linear, 2.0f, 1.0f},
        {"linear, below -1 clamps", linear, -3.0f, -1.0f},
        {"fade, last point", fade, 1.0f, 1.0f},
        {"fade, between the two last", fade, 0.95f, 1.0f},
        {"fade, between 99 and 100", fade, 0.85f, 0.995f},
        {"fade, on a point", fade, 0.1f, 0.2f},
        {"fade, between 39 and 54", fade, 0.25f, 0.465f},
        {"fade, 30 percent of 54 to 66", fade, 0.33f, 0.576f},
        {"fade, mirrored", fade, -0.25f, -0.465f},
        {"fade, zero", fade, 0.0f, 0.0f},
        {"fade, infinity clamps", fade, inf, 1.0f},
        {"fade, minus infinity clamps", fade, -inf, -1.0f},
        {"fade, NaN reads as 0", fade, std::nanf(""), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve.Evaluate(c.x), c.expected, 1e-5f);
    }
    EXPECT_EQ(linear.Evaluate(2.0f), linear.Evaluate(1.0f));
}

TEST(cControlCurve, ClearAndCopyTouchOnlyWhatTheySay)
{
    cControlCurve curve;
    curve.Reset();
    EXPECT_EQ(curve.GetCount(), 11u);
    EXPECT_EQ(curve.GetPointPercent(10), 100.0f);
    curve.Clear();
    EXPECT_EQ(curve.GetCount(), 0u);
    // Clear zeroes the points as well as the count, so no input is left with a value.
    EXPECT_EQ(curve.Evaluate(0.7f), 0.0f);

    // The points come over, the count stays; evaluation reads all points regardless.
    curve.CopyPoints(IMPULSE_DEFAULT_CURVE);
    EXPECT_EQ(curve.GetCount(), 0u);
    EXPECT_NEAR(curve.Evaluate(0.25f), 0.465f, 1e-5f);
    EXPECT_EQ(curve.GetPointPercent(11), 0.0f);
    EXPECT_EQ(curve.GetPointPercent(-1), 0.0f);
}
