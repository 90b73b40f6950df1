/*
 * Checks the maths helpers against results worked out by hand, mostly as tables of cases run
 * through one loop. The Expect helpers carry the comparison rules: absolute tolerances per
 * component, and angles compared around the circle. Turn builds quaternions in the engine's sign
 * convention, and Multiply4x4 lets an inverse be checked by multiplying it back. Much of the input
 * sits on an edge: zero vectors, singular matrices, opposite quaternions, and parameters outside 0
 * to 1.
 */
#include "core/MathUtils.h"

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// This is an absolute tolerance, so it suits results of about unit size. Angles need the wider one
// below: near 180 neighbouring floats are already about 1.5e-5 apart.
constexpr float TOLERANCE = 1.0e-5f;
constexpr float DEGREE_TOLERANCE = 1.0e-3f;

// The w component is compared too. Vectors built from three numbers are expected to carry w = 1,
// which is why many callers pass 1 last.
void ExpectVector(const VisVector_cl& actual, float x, float y, float z, float w)
{
    EXPECT_NEAR(actual.x, x, TOLERANCE);
    EXPECT_NEAR(actual.y, y, TOLERANCE);
    EXPECT_NEAR(actual.z, z, TOLERANCE);
    EXPECT_NEAR(actual.w, w, TOLERANCE);
}

// Compares component by component, so q and -q differ here although they describe the same
// rotation. A test that passes has therefore also pinned down the sign.
void ExpectQuaternion(const VisQuaternion_cl& actual, const VisQuaternion_cl& expected)
{
    EXPECT_NEAR(actual.x, expected.x, TOLERANCE);
    EXPECT_NEAR(actual.y, expected.y, TOLERANCE);
    EXPECT_NEAR(actual.z, expected.z, TOLERANCE);
    EXPECT_NEAR(actual.w, expected.w, TOLERANCE);
}

// The nine numbers are read row by row, so a column of the matrix is elements i, i + 3 and i + 6.
// A braced list can be passed directly; one with fewer than nine values would be filled up with
// zeros.
void ExpectElements(const VisMatrix3x3_cl& actual, const float (&expected)[9])
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual.m[i], expected[i], TOLERANCE) << "element " << i;
}

// Angles compared around the circle: 180 and -180 are the same heading.
void ExpectDegrees(float actual, float expected)
{
    // fmod keeps the sign of its first argument, so the result lies between -360 and 360 and needs
    // one correction either way. For actual 179.9999 and expected -180 the difference is 359.9999,
    // which the next step turns into -0.0001.
    float difference = std::fmod(actual - expected, 360.0f);
    if (difference > 180.0f)
        difference -= 360.0f;
    if (difference < -180.0f)
        difference += 360.0f;
    EXPECT_NEAR(difference, 0.0f, DEGREE_TOLERANCE) << "actual " << actual << ", expected " << expected;
}

// Takes yaw, pitch and roll from x, y and z. The w must be exactly 1, even where the input angles
// carried another value.
void ExpectEuler(const VisVector_cl& actual, float yaw, float pitch, float roll)
{
    ExpectDegrees(actual.x, yaw);
    ExpectDegrees(actual.y, pitch);
    ExpectDegrees(actual.z, roll);
    EXPECT_EQ(actual.w, 1.0f);
}

// A turn of `degrees` about a unit axis in the engine's quaternion form: (-n sin(a/2), cos(a/2)).
VisQuaternion_cl Turn(float nx, float ny, float nz, float degrees)
{
    // Dividing by 360 instead of 180 gives the half angle in radians. A 90 degree turn about z
    // becomes (0, 0, -0.7071, 0.7071). The sine and cosine are taken in double and rounded once at
    // the end.
    const double half = degrees * 3.14159265358979323846 / 360.0;
    const float s = static_cast<float>(std::sin(half));
    return VisQuaternion_cl(-nx * s, -ny * s, -nz * s, static_cast<float>(std::cos(half)));
}

// Row-major product, summed in double so that its own rounding hardly adds to the error being
// measured. The product must be a different array from a and b, because it is written while they
// are still being read.
void Multiply4x4(const float (&a)[16], const float (&b)[16], float (&product)[16])
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a[row * 4 + k]) * b[k * 4 + column];
            product[row * 4 + column] = static_cast<float>(sum);
        }
}
}

TEST(MathUtils, SignOfNegativePositiveZeroAndNaN)
{
    struct Case { float value; float sign; };
    // The comparison uses ==, for which -0 equals 0, so the sign of a returned zero is not
    // checked. NaN is neither above nor below zero and is expected to give 0.
    const Case cases[] = {{-3.5f, -1.0f}, {-1.0e-30f, -1.0f}, {0.0f, 0.0f}, {-0.0f, 0.0f},
                          {2.0f, 1.0f},   {INFINITY, 1.0f},   {NAN, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Sign(c.value), c.sign);
    }
}

TEST(MathUtils, NormalizeVectorKeepsZeroComponentsAndZeroVectors)
{
    // The length is 5, from 3 and 4 alone. If w took part, the length would be about 8.6 and y
    // would not come out as 0.6.
    VisVector_cl v(0.0f, 3.0f, 4.0f, 7.0f);
    NormalizeVector(v);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_EQ(v.w, 7.0f);   // not part of the direction

    VisVector_cl zero(0.0f, 0.0f, 0.0f);
    NormalizeVector(zero);
    ExpectVector(zero, 0.0f, 0.0f, 0.0f, 1.0f);
}

TEST(MathUtils, NormalizeVectorCopesWithVeryLongAndVeryShortVectors)
{
    // Squared in float these would overflow to infinity or vanish to zero.
    VisVector_cl longVector(3.0e30f, 0.0f, 4.0e30f);
    // 3.0e30 squared is 9e60, far past the float limit of about 3.4e38, yet the 3-4-5 ratio must
    // still come out as 0.6 and 0.8.
    NormalizeVector(longVector);
    ExpectVector(longVector, 0.6f, 0.0f, 0.8f, 1.0f);

    VisVector_cl shortVector(0.0f, -3.0e-30f, 4.0e-30f);
    NormalizeVector(shortVector);
    ExpectVector(shortVector, 0.0f, -0.6f, 0.8f, 1.0f);
}

TEST(MathUtils, VectorSetLengthScalesAlongTheDirection)
{
    // The length is 5, so asking for 10 doubles x and z and keeps their signs.
    VisVector_cl v(3.0f, 0.0f, -4.0f);
    VectorSetLength(v, 10.0f);
    ExpectVector(v, 6.0f, 0.0f, -8.0f, 1.0f);

    VisVector_cl zero(0.0f, 0.0f, 0.0f);
    // A zero vector has no direction to stretch along, so it stays zero whatever length is asked
    // for.
    VectorSetLength(zero, 5.0f);
    ExpectVector(zero, 0.0f, 0.0f, 0.0f, 1.0f);
}

TEST(MathUtils, QuaternionSetIdentity)
{
    // Starts from a quaternion in which all four components differ from the identity, so leaving
    // any one unwritten would show.
    VisQuaternion_cl q(0.5f, -0.5f, 0.5f, 0.5f);
    Quaternion_SetIdentity(q);
    ExpectQuaternion(q, VisQuaternion_cl(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(MathUtils, InvertMatrix4x4OfAScaledPlacement)
{
    // Scale 2, 4, 8 and position (1, 2, 3) in the fourth column, inverted by hand.
    float matrix[16] = {2, 0, 0, 1,
                        0, 4, 0, 2,
                        0, 0, 8, 3,
                        0, 0, 0, 1};
    // The diagonal holds the reciprocal scales, and the fourth column is the negated position
    // divided by the scale of its row: -1/2, -2/4 and -3/8.
    const float expected[16] = {0.5f, 0, 0, -0.5f,
                                0, 0.25f, 0, -0.5f,
                                0, 0, 0.125f, -0.375f,
                                0, 0, 0, 1};
    // Stops here on failure, since the matrix would then not hold an inverse to compare.
    ASSERT_TRUE(InvertMatrix4x4(matrix));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(matrix[i], expected[i], TOLERANCE) << "element " << i;
}

TEST(MathUtils, InvertMatrix4x4TimesTheOriginalIsTheIdentity)
{
    // The upper left 3 x 3 block is a rotation, but the bottom row is not (0, 0, 0, 1). A shortcut
    // that handles only rotation and position would fail here.
    const float original[16] = {0.36f, -0.48f, 0.8f,  12.5f,
                                0.8f,  0.6f,   0.0f,  -3.0f,
                                -0.48f, 0.64f, 0.6f,  40.0f,
                                0.1f,  0.2f,   -0.3f, 2.0f};
    float inverse[16];
    // The inversion works in place, so it gets a copy and the original stays available for the
    // products.
    std::memcpy(inverse, original, sizeof(inverse));
    ASSERT_TRUE(InvertMatrix4x4(inverse));

    float product[16];
    Multiply4x4(original, inverse, product);
    // Elements 0, 5, 10 and 15 are the diagonal. The tolerance is wider than elsewhere because
    // entries as large as 40 magnify the rounding of the inverse.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], (i % 5 == 0) ? 1.0f : 0.0f, 1.0e-4f) << "element " << i;
    Multiply4x4(inverse, original, product);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], (i % 5 == 0) ? 1.0f : 0.0f, 1.0e-4f) << "element " << i;
}

TEST(MathUtils, InvertMatrix4x4LeavesASingularMatrixAlone)
{
    struct Case { const char* name; float matrix[16]; };
    const Case cases[] = {
        {"zero", {}},
        {"two equal rows", {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 0, 0, 0, 1}},
        {"zero column", {1, 0, 3, 4, 5, 0, 7, 8, 9, 0, 11, 12, 0, 0, 0, 1}},
        {"row a sum of two others", {1, 2, 0, 0, 0, 1, 2, 0, 1, 3, 2, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float matrix[16];
        std::memcpy(matrix, c.matrix, sizeof(matrix));
        EXPECT_FALSE(InvertMatrix4x4(matrix));
        // Compares the bytes, so even a half-finished elimination left behind in the matrix would
        // be noticed. A caller that gets false still has its input.
        EXPECT_EQ(std::memcmp(matrix, c.matrix, sizeof(matrix)), 0);
    }
}

TEST(MathUtils, NormalizeMatrixAxesScalesEachColumn)
{
    // The second column is (0, 3, 4) with length 5 and becomes (0, 0.6, 0.8). Scaling rows instead
    // would change the third row, (0, 4, 5), by a different factor.
    VisMatrix3x3_cl matrix(2.0f, 0.0f, 0.0f,
                           0.0f, 3.0f, 0.0f,
                           0.0f, 4.0f, 5.0f);
    NormalizeMatrixAxes(matrix);
    ExpectElements(matrix, {1, 0, 0, 0, 0.6f, 0, 0, 0.8f, 1});

    // A collapsed axis stays zero rather than turning into NaN.
    VisMatrix3x3_cl collapsed(0.0f, 0.0f, 2.0f,
                              0.0f, 3.0f, 0.0f,
                              0.0f, 0.0f, 0.0f);
    NormalizeMatrixAxes(collapsed);
    ExpectElements(collapsed, {0, 0, 1, 0, 1, 0, 0, 0, 0});
}

TEST(MathUtils, AxisAngleMatricesWorkedByHand)
{
    struct Case { const char* name; VisVector_cl axis; float degrees; float elements[9]; };
    // Each column is the image of one axis. For z by 90 the first column is (0, 1, 0), so x turns
    // to y; the diagonal case sends x to y, y to z and z to x. The long axis shows that its length
    // does not scale the result.
    const Case cases[] = {
        {"z by 90", VisVector_cl(0, 0, 1), 90.0f, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
        {"long z axis by 90", VisVector_cl(0, 0, 2.5f), 90.0f, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
        {"x by 90", VisVector_cl(1, 0, 0), 90.0f, {1, 0, 0, 0, 0, -1, 0, 1, 0}},
        {"y by -90", VisVector_cl(0, 1, 0), -90.0f, {0, 0, -1, 0, 1, 0, 1, 0, 0}},
        {"z by 180", VisVector_cl(0, 0, 1), 180.0f, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
        {"diagonal by 120 cycles the axes", VisVector_cl(1, 1, 1), 120.0f, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VisMatrix3x3_cl matrix;
        EXPECT_TRUE(Matrix3_FromAxisAngleDegrees(matrix, c.axis, c.degrees));
        ExpectElements(matrix, c.elements);
    }
}

TEST(MathUtils, AxisAngleWithoutAnAxisGivesTheIdentity)
{
    // The limit is not exact zero: an axis 0.0001 long still counts as no axis.
    for (const VisVector_cl& axis : {VisVector_cl(0, 0, 0), VisVector_cl(0.00005f, 0, 0), VisVector_cl(0, 0.0001f, 0)})
    {
        SCOPED_TRACE(axis.x + axis.y);
        // Filled with other numbers first, so the identity has to be written even though the call
        // returns false.
        VisMatrix3x3_cl matrix(1, 2, 3, 4, 5, 6, 7, 8, 9);
        EXPECT_FALSE(Matrix3_FromAxisAngleDegrees(matrix, axis, 45.0f));
        ExpectElements(matrix, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    }
}

TEST(MathUtils, SlerpWithTheNegatedQuaternionReturnsTheFirst)
{
    const VisQuaternion_cl q1 = Turn(0.6f, 0.0f, 0.8f, 70.0f);
    // Both describe the same rotation, but their dot product is -1. Slerp has to flip the second
    // one to see that there is no arc to travel, and then each t gives q1, including t = 1 and
    // values outside 0 to 1.
    const VisQuaternion_cl q2(-q1.x, -q1.y, -q1.z, -q1.w);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, -0.5f, 2.0f})
    {
        SCOPED_TRACE(t);
        ExpectQuaternion(QuaternionSlerp(q1, q2, t), q1);
    }
}

TEST(MathUtils, SlerpFollowsTheArcWorkedByHand)
{
    // A turn by a has a dot product of cos(a/2) with the identity: 0.707 for 90 degrees and 0.966
    // for 30, so the switch to the linear branch lies between those. For 270 degrees it is -0.707;
    // the negative sign makes Slerp negate the second quaternion, which leaves a turn of -90.
    const VisQuaternion_cl identity;
    // 90 degrees apart: the arc branch; halfway is the 45-degree turn.
    ExpectQuaternion(QuaternionSlerp(identity, Turn(0, 0, 1, 90.0f), 0.5f), VisQuaternion_cl(0, 0, -0.3826834f, 0.9238795f));
    ExpectQuaternion(QuaternionSlerp(identity, Turn(0, 0, 1, 90.0f), 0.0f), identity);
    ExpectQuaternion(QuaternionSlerp(identity, Turn(0, 0, 1, 90.0f), 1.0f), Turn(0, 0, 1, 90.0f));
    // 30 degrees apart: the linear branch; its normalised midpoint is still the 15-degree turn.
    ExpectQuaternion(QuaternionSlerp(identity, Turn(0, 0, 1, 30.0f), 0.5f), VisQuaternion_cl(0, 0, -0.1305262f, 0.9914449f));
    // 270 degrees one way is 90 the other: the shorter arc passes through -45 degrees.
    ExpectQuaternion(QuaternionSlerp(identity, Turn(0, 0, 1, 270.0f), 0.5f), VisQuaternion_cl(0, 0, 0.3826834f, 0.9238795f));
}

TEST(MathUtils, BlendClampsAndFollowsTheArc)
{
    const VisQuaternion_cl identity;
    const VisQuaternion_cl quarter = Turn(1, 0, 0, 90.0f);
    // Halfway along a quarter turn is the 45 degree turn. A weight of -1 counts as 0 and a weight
    // of 3 as 1, so blending does not run past either end.
    ExpectQuaternion(QuaternionBlend(identity, quarter, 0.5f), Turn(1, 0, 0, 45.0f));
    ExpectQuaternion(QuaternionBlend(identity, quarter, -1.0f), identity);
    ExpectQuaternion(QuaternionBlend(identity, quarter, 3.0f), quarter);
    // Equal inputs: the linear weights, no division by a zero sine.
    ExpectQuaternion(QuaternionBlend(quarter, quarter, 0.3f), quarter);
}

TEST(MathUtils, BlendOfNearlyOppositeQuaternionsTurnsThroughAPerpendicularOne)
{
    const VisQuaternion_cl identity;
    // Its dot product with the identity is -1, where the usual formula would divide by a zero
    // sine. Blend does not flip the sign as Slerp does; it swings towards a quaternion at right
    // angles to the start.
    const VisQuaternion_cl opposite(0.0f, 0.0f, 0.0f, -1.0f);
    // s0 = s1 = sin(45 deg): (0, 0, s1, s0) normalised.
    ExpectQuaternion(QuaternionBlend(identity, opposite, 0.5f), VisQuaternion_cl(0, 0, 0.7071068f, 0.7071068f));
    // At weight 0 the start comes back unchanged. At weight 1 the result is the perpendicular
    // quaternion and not the second input.
    ExpectQuaternion(QuaternionBlend(identity, opposite, 0.0f), identity);
    // s0 = 0, s1 = 1: (-q2.y, q2.x, -q2.w, q2.z).
    ExpectQuaternion(QuaternionBlend(identity, opposite, 1.0f), VisQuaternion_cl(0, 0, 1, 0));
    // The same branch is taken without an exact opposite. From q2 = (0, -0.6, 0.00001, -0.8) the
    // rule (-q2.y, q2.x, -q2.w, q2.z) gives (0.6, 0, 0.8, 0.00001).
    const VisQuaternion_cl q(0.0f, 0.6f, 0.0f, 0.8f);
    const VisQuaternion_cl nearlyMinusQ(0.0f, -0.6f, 0.00001f, -0.8f);
    ExpectQuaternion(QuaternionBlend(q, nearlyMinusQ, 1.0f), VisQuaternion_cl(0.6f, 0.0f, 0.8f, 0.00001f));
}

TEST(MathUtils, InterpolateEulerTurnsAlongTheShorterArc)
{
    ExpectEuler(InterpolateEuler(VisVector_cl(0, 0, 0), VisVector_cl(90, 0, 0), 0.5f), 45.0f, 0.0f, 0.0f);
    ExpectEuler(InterpolateEuler(VisVector_cl(0, 0, 0), VisVector_cl(0, 40, 0), 0.5f), 0.0f, 20.0f, 0.0f);
    // From 170 to -170 the short way is 20 degrees across the back, so halfway is 180. Averaging
    // the numbers would give 0, the opposite heading.
    ExpectEuler(InterpolateEuler(VisVector_cl(170, 0, 0), VisVector_cl(-170, 0, 0), 0.5f), 180.0f, 0.0f, 0.0f);
    ExpectEuler(InterpolateEuler(VisVector_cl(10, 0, 0), VisVector_cl(80, 0, 0), 0.0f), 10.0f, 0.0f, 0.0f);
    ExpectEuler(InterpolateEuler(VisVector_cl(10, 0, 0), VisVector_cl(80, 0, 0), 1.0f), 80.0f, 0.0f, 0.0f);
}

TEST(MathUtils, InterpolateEulerBetweenEqualAnglesGivesThemBack)
{
    // Three non-zero angles at once would expose a conversion that combines the axes in one order
    // and reads them back in another. The w of 5 must not reach the result.
    const VisVector_cl angles(30.0f, 20.0f, -10.0f, 5.0f);
    for (float t : {0.0f, 0.4f, 1.0f})
    {
        SCOPED_TRACE(t);
        ExpectEuler(InterpolateEuler(angles, angles, t), 30.0f, 20.0f, -10.0f);
    }
}

TEST(MathUtils, DirectionToEulerOfTheAxes)
{
    // Positive pitch tips the nose down, so looking up is -90.
    struct Case { const char* name; VisVector_cl direction; float yaw; float pitch; };
    // Yaw runs from +x towards +y. Straight up and down have no horizontal part, and their yaw is
    // expected as 0; the zero vector gives zero angles. The long vectors show that length plays no
    // part.
    const Case cases[] = {
        {"+x", VisVector_cl(1, 0, 0), 0.0f, 0.0f},
        {"+y", VisVector_cl(0, 1, 0), 90.0f, 0.0f},
        {"-x", VisVector_cl(-1, 0, 0), 180.0f, 0.0f},
        {"-y", VisVector_cl(0, -1, 0), -90.0f, 0.0f},
        {"up", VisVector_cl(0, 0, 1), 0.0f, -90.0f},
        {"down", VisVector_cl(0, 0, -1), 0.0f, 90.0f},
        {"long +y", VisVector_cl(0, 25, 0), 90.0f, 0.0f},
        {"forward and up", VisVector_cl(2, 0, 2), 0.0f, -45.0f},
        {"diagonal", VisVector_cl(1, 1, 0), 45.0f, 0.0f},
        {"zero", VisVector_cl(0, 0, 0), 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectEuler(DirectionToEuler(c.direction), c.yaw, c.pitch, 0.0f);
    }
}

TEST(MathUtils, CubicBezierEndpointsMidpointAndClamping)
{
    // The end points carry w of 5 and 3, yet each result must have w = 1, so w is not blended
    // along the curve.
    const VisVector_cl p0(0, 0, 0, 5.0f);
    const VisVector_cl p1(8, 0, 0);
    const VisVector_cl p2(8, 8, 0);
    const VisVector_cl p3(0, 8, 8, 3.0f);
    ExpectVector(CubicBezierPoint(p0, p1, p2, p3, 0.0f), 0, 0, 0, 1);
    // At the midpoint below, x is (24 + 24) / 8 = 6, y is (24 + 8) / 8 = 4 and z is 8 / 8 = 1.
    ExpectVector(CubicBezierPoint(p0, p1, p2, p3, 1.0f), 0, 8, 8, 1);
    // (p0 + 3 p1 + 3 p2 + p3) / 8
    ExpectVector(CubicBezierPoint(p0, p1, p2, p3, 0.5f), 6, 4, 1, 1);
    // A parameter outside 0 to 1 gives the nearer end point instead of following the polynomial
    // beyond the curve.
    ExpectVector(CubicBezierPoint(p0, p1, p2, p3, -2.0f), 0, 0, 0, 1);
    ExpectVector(CubicBezierPoint(p0, p1, p2, p3, 7.0f), 0, 8, 8, 1);
}
