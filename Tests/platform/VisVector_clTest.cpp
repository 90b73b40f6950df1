/*
 * Pins down the vector's memory layout, arithmetic, normalising and comparisons. The rule behind
 * many of the expectations is that w is carried along but takes no part in the geometry: sums,
 * products and lengths use x, y and z, while indexing and equality cover all four. Degenerate
 * input such as zero, NaN or infinity has to end in defined values, not spread further.
 */
#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace
{
// A NaN component fails here as well, since no difference to NaN is within the tolerance.
void ExpectVector(const VisVector_cl& v, float x, float y, float z, float w, float epsilon = 1.0e-6f)
{
    EXPECT_NEAR(v.x, x, epsilon);
    EXPECT_NEAR(v.y, y, epsilon);
    EXPECT_NEAR(v.z, z, epsilon);
    EXPECT_NEAR(v.w, w, epsilon);
}
} // namespace

TEST(VisVector_cl, IsFourPackedFloatsInOrderXYZW)
{
    // Checked at compile time, because code that copies the vector as raw floats, as the memcpy
    // below does, depends on these offsets.
    static_assert(offsetof(VisVector_cl, x) == 0 && offsetof(VisVector_cl, y) == 4);
    static_assert(offsetof(VisVector_cl, z) == 8 && offsetof(VisVector_cl, w) == 12);
    const VisVector_cl v(1.0f, -2.0f, 0.5f, 3.0f);
    float raw[4];
    std::memcpy(raw, &v, sizeof(raw));
    EXPECT_EQ(raw[0], 1.0f);
    EXPECT_EQ(raw[1], -2.0f);
    EXPECT_EQ(raw[2], 0.5f);
    EXPECT_EQ(raw[3], 3.0f);
}

TEST(VisVector_cl, DefaultsToTheOriginWithWOne)
{
    ExpectVector(VisVector_cl(), 0.0f, 0.0f, 0.0f, 1.0f);
    ExpectVector(VisVector_cl(4.0f, 5.0f, 6.0f), 4.0f, 5.0f, 6.0f, 1.0f);
}

TEST(VisVector_cl, ArithmeticWorksOnXYZAndKeepsTheLeftW)
{
    // The two w values differ so that each result shows which operand its w came from: a + b keeps
    // 1, b + a keeps 0.
    const VisVector_cl a(1.0f, 2.0f, 3.0f, 1.0f);
    const VisVector_cl b(4.0f, -5.0f, 0.5f, 0.0f);
    ExpectVector(a + b, 5.0f, -3.0f, 3.5f, 1.0f);
    ExpectVector(b + a, 5.0f, -3.0f, 3.5f, 0.0f);
    ExpectVector(a - b, -3.0f, 7.0f, 2.5f, 1.0f);
    ExpectVector(a * 2.0f, 2.0f, 4.0f, 6.0f, 1.0f);
    ExpectVector(0.5f * a, 0.5f, 1.0f, 1.5f, 1.0f);
    ExpectVector(a / 4.0f, 0.25f, 0.5f, 0.75f, 1.0f);
    ExpectVector(-a, -1.0f, -2.0f, -3.0f, 1.0f);
    ExpectVector(a.CompMul(b), 4.0f, -10.0f, 1.5f, 1.0f);
    // Dividing by zero gives a zero vector, not infinities, and still keeps w.
    ExpectVector(a / 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);

    // Interpolating two positions leaves a position.
    const VisVector_cl previous(0.0f, 0.0f, 10.0f);
    const VisVector_cl current(10.0f, 0.0f, 20.0f);
    // x is 0 * 0.75 + 10 * 0.25 = 2.5 and z is 10 * 0.75 + 20 * 0.25 = 12.5. Scaling leaves w at 1
    // and the sum takes the left one; adding the two would give 2.
    ExpectVector(previous * 0.75f + current * 0.25f, 2.5f, 0.0f, 12.5f, 1.0f);
}

TEST(VisVector_cl, DotCrossAndLengthMatchHandWorkedValues)
{
    const VisVector_cl xAxis(1.0f, 0.0f, 0.0f);
    const VisVector_cl yAxis(0.0f, 1.0f, 0.0f);
    ExpectVector(xAxis.Cross(yAxis), 0.0f, 0.0f, 1.0f, 1.0f);
    ExpectVector(yAxis.Cross(xAxis), 0.0f, 0.0f, -1.0f, 1.0f);
    // Worked by hand: 2 * 6 - 3 * 5 = -3, 3 * 4 - 1 * 6 = 6 and 1 * 5 - 2 * 4 = -3.
    ExpectVector(VisVector_cl(1.0f, 2.0f, 3.0f).Cross(VisVector_cl(4.0f, 5.0f, 6.0f)), -3.0f, 6.0f, -3.0f, 1.0f);
    // 4 - 10 + 18 = 12. The w values of 9 would add 81 if they were counted.
    EXPECT_FLOAT_EQ(VisVector_cl(1.0f, 2.0f, 3.0f, 9.0f).Dot(VisVector_cl(4.0f, -5.0f, 6.0f, 9.0f)), 12.0f);
    EXPECT_FLOAT_EQ(VisVector_cl(3.0f, 0.0f, 4.0f, 7.0f).GetLength(), 5.0f);
    EXPECT_FLOAT_EQ(VisVector_cl(3.0f, 0.0f, 4.0f).GetLengthSquared(), 25.0f);
    EXPECT_FLOAT_EQ(VisVector_cl(1.0f, 1.0f, 1.0f).GetDistanceTo(VisVector_cl(3.0f, 1.0f, 1.0f)), 2.0f);
}

TEST(VisVector_cl, NormalizeReturnsTheOldLengthAndNeverMakesNaN)
{
    VisVector_cl v(0.0f, 3.0f, -4.0f);
    EXPECT_FLOAT_EQ(v.Normalize(), 5.0f);
    ExpectVector(v, 0.0f, 0.6f, -0.8f, 1.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        VisVector_cl input;
        float length;
        VisVector_cl expected;
    };
    // Vectors without a usable direction become zero and report length 0. The huge and tiny rows
    // do have a direction, but their squares, around 1e61 and 1e-59, overflow or vanish in a
    // float, so the length cannot be taken from a plain float sum of squares.
    const Case cases[] = {
        {"zero", VisVector_cl(0.0f, 0.0f, 0.0f), 0.0f, VisVector_cl(0.0f, 0.0f, 0.0f)},
        {"NaN", VisVector_cl(nan, 1.0f, 0.0f), 0.0f, VisVector_cl(0.0f, 0.0f, 0.0f)},
        {"infinite", VisVector_cl(inf, 1.0f, 0.0f), 0.0f, VisVector_cl(0.0f, 0.0f, 0.0f)},
        {"huge", VisVector_cl(3.0e30f, 4.0e30f, 0.0f), 5.0e30f, VisVector_cl(0.6f, 0.8f, 0.0f)},
        {"tiny", VisVector_cl(0.0f, 3.0e-30f, 4.0e-30f), 5.0e-30f, VisVector_cl(0.0f, 0.6f, 0.8f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VisVector_cl unit = c.input;
        const float length = unit.Normalize();
        // The tolerance scales with the length, as a fixed one would mean nothing at 5e30 or
        // 5e-30. For the zero-length rows it is 0, which demands an exact result.
        EXPECT_NEAR(length, c.length, c.length * 1.0e-6f);
        EXPECT_TRUE(unit.IsEqual(c.expected, 1.0e-6f));
        EXPECT_TRUE(c.input.GetNormalized().IsEqual(c.expected, 1.0e-6f));
    }
}

TEST(VisVector_cl, IndexesAndComparesAllFourComponents)
{
    VisVector_cl v(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[3], 4.0f);
    v[2] = 9.0f;
    EXPECT_EQ(v.z, 9.0f);

    const VisVector_cl a(1.0f, 2.0f, 3.0f, 1.0f);
    EXPECT_TRUE(a == VisVector_cl(1.0f, 2.0f, 3.0f));
    // Only w differs here, and that is enough to make the vectors unequal.
    EXPECT_FALSE(a == VisVector_cl(1.0f, 2.0f, 3.0f, 0.0f));
    EXPECT_TRUE(a.IsEqual(VisVector_cl(1.0005f, 1.9995f, 3.0f), 0.001f));
    EXPECT_FALSE(a.IsEqual(VisVector_cl(1.002f, 2.0f, 3.0f), 0.001f));
    // Even a tolerance of 1 must not let NaN through, so the comparison has to be written in a way
    // that fails on it.
    EXPECT_FALSE(a.IsEqual(VisVector_cl(1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()), 1.0f));
    EXPECT_TRUE(VisVector_cl(0.0f, 1.0e-7f, 0.0f).IsZero(1.0e-6f));
    // The default tolerance is tighter than 1e-7, so callers who want to ignore such remainders
    // must pass their own.
    EXPECT_FALSE(VisVector_cl(0.0f, 1.0e-7f, 0.0f).IsZero());
    EXPECT_FALSE(VisVector_cl(0.0f, std::numeric_limits<float>::infinity(), 0.0f).IsValid());
    EXPECT_TRUE(a.IsValid());
}
