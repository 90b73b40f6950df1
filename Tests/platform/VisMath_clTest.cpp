/*
 * Checks the conversions between yaw, pitch and roll in degrees and 3x3 rotation matrices, the
 * look-at matrix and the angle between two vectors. Angles travel in a vector as x = yaw, y =
 * pitch, z = roll, and the matrices turn column vectors, with yaw about z, pitch about y and roll
 * about x. The tests go from fixed matrices to round trips, then to pitches of 90 and -90, where
 * yaw and roll merge into one turn. ExpectAngles judges whole angle triples, and DirectionBasis
 * supplies matrices built from a bare direction.
 */
#include "Vision/VisMath_cl.h"

#include "platform/ExpectMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Degrees apart on the circle, so 180 and -180 count as the same angle.
float AngleGap(float a, float b)
{
    // The remainder lies between -180 and 180, so its size is the shorter way round: 179 against
    // -179 gives 358, then -2, then a gap of 2.
    return std::fabs(std::remainder(a - b, 360.0f));
}

void ExpectAngles(const VisVector_cl& actual, float yaw, float pitch, float roll, float epsilon = 1.0e-3f)
{
    EXPECT_LE(AngleGap(actual.x, yaw), epsilon) << "yaw " << actual.x;
    // Pitch is compared without wrapping because its range ends at -90 and 90 and has no seam; yaw
    // and roll meet at 180 and need AngleGap.
    EXPECT_NEAR(actual.y, pitch, epsilon);
    EXPECT_LE(AngleGap(actual.z, roll), epsilon) << "roll " << actual.z;
    // AngleGap would accept 270 for -90, so the raw values are held to their ranges as well.
    for (float angle : {actual.x, actual.y, actual.z})
        EXPECT_TRUE(angle >= -180.0f && angle <= 180.0f) << angle;
    EXPECT_GE(actual.y, -90.0f);
    EXPECT_LE(actual.y, 90.0f);
    EXPECT_EQ(actual.w, 1.0f);
}

// The matrix whose columns are the direction, the direction turned a quarter about z and
// flattened, and the z axis: how game code turns a direction into angles.
VisMatrix3x3_cl DirectionBasis(VisVector_cl d)
{
    // Changes only the by-value copy. For a sloping direction the second column is shorter than 1,
    // and for a vertical one it is zero, so the result is not a rotation, yet MatrixToEuler must
    // still read angles from it.
    d.Normalize();
    return VisMatrix3x3_cl(d.x, -d.y, 0, d.y, d.x, 0, d.z, 0, 1);
}
} // namespace

TEST(VisMath_cl, EulerToMatrixMatchesHandWorkedRotations)
{
    const float h = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        float yaw, pitch, roll;
        VisMatrix3x3_cl expected;
    };
    const Case cases[] = {
        {"none", 0, 0, 0, VisMatrix3x3_cl(1, 0, 0, 0, 1, 0, 0, 0, 1)},
        {"yaw 90", 90, 0, 0, VisMatrix3x3_cl(0, -1, 0, 1, 0, 0, 0, 0, 1)},
        {"yaw -90", -90, 0, 0, VisMatrix3x3_cl(0, 1, 0, -1, 0, 0, 0, 0, 1)},
        {"yaw 45", 45, 0, 0, VisMatrix3x3_cl(h, -h, 0, h, h, 0, 0, 0, 1)},
        {"pitch 90", 0, 90, 0, VisMatrix3x3_cl(0, 0, 1, 0, 1, 0, -1, 0, 0)},
        {"roll 90", 0, 0, 90, VisMatrix3x3_cl(1, 0, 0, 0, 0, -1, 0, 1, 0)},
        // Roll is applied first, yaw last: x stays x then turns onto y; z goes to -y, then onto x.
        {"yaw 90 after roll 90", 90, 0, 90, VisMatrix3x3_cl(0, 0, 1, 1, 0, 0, 0, 1, 0)},
        {"yaw 90 after pitch 90", 90, 90, 0, VisMatrix3x3_cl(0, -1, 0, 0, 0, 1, -1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectMatrix(VisMath_cl::EulerToMatrix(c.yaw, c.pitch, c.roll), c.expected);
        ExpectMatrix(VisMath_cl::EulerToMatrix(VisVector_cl(c.yaw, c.pitch, c.roll)), c.expected);
    }
}

TEST(VisMath_cl, MatrixToEulerRoundTripsAwayFromGimbalLock)
{
    // Yaw ends exactly on 180, the seam of its range. Pitch stops at 85, where the cosine is about
    // 0.087: the matrix entries that carry yaw and roll shrink by that factor, so rounding moves
    // those angles about eleven times as far, and the 5.0e-3 tolerance leaves room for it.
    for (float yaw = -170.0f; yaw <= 180.0f; yaw += 25.0f)
        for (float pitch = -85.0f; pitch <= 85.0f; pitch += 17.0f)
            for (float roll = -175.0f; roll <= 180.0f; roll += 35.0f)
            {
                SCOPED_TRACE(std::to_string(yaw) + " " + std::to_string(pitch) + " " + std::to_string(roll));
                ExpectAngles(VisMath_cl::MatrixToEuler(VisMath_cl::EulerToMatrix(yaw, pitch, roll)), yaw, pitch, roll,
                             5.0e-3f);
            }
}

TEST(VisMath_cl, MatrixToEulerKeepsAnglesInTheirRanges)
{
    ExpectAngles(VisMath_cl::MatrixToEuler(VisMath_cl::EulerToMatrix(180, 0, 0)), 180, 0, 0);
    ExpectAngles(VisMath_cl::MatrixToEuler(VisMath_cl::EulerToMatrix(-180, 0, 0)), 180, 0, 0);
    ExpectAngles(VisMath_cl::MatrixToEuler(VisMath_cl::EulerToMatrix(0, 0, -180)), 0, 0, 180);
    ExpectAngles(VisMath_cl::MatrixToEuler(VisMath_cl::EulerToMatrix(270, 0, 0)), -90, 0, 0);
    // A pitch past 90 is the same orientation as a smaller pitch facing the other way, rolled over.
    ExpectAngles(VisMath_cl::MatrixToEuler(VisMath_cl::EulerToMatrix(0, 120, 0)), 180, 60, 180);
}

TEST(VisMath_cl, MatrixToEulerAtGimbalLockPutsTheTurnIntoYaw)
{
    struct Case
    {
        const char* name;
        float yaw, pitch, roll;
        VisVector_cl expected;
    };
    // At pitch +90 only yaw - roll matters; at -90 only yaw + roll.
    const Case cases[] = {
        {"nose down, no roll", 30, 90, 0, VisVector_cl(30, 90, 0)},
        {"nose down, rolled", 30, 90, 20, VisVector_cl(10, 90, 0)},
        {"nose up, rolled", 30, -90, 20, VisVector_cl(50, -90, 0)},
        {"nose up, wraps", 170, -90, 40, VisVector_cl(-150, -90, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VisMatrix3x3_cl rotation = VisMath_cl::EulerToMatrix(c.yaw, c.pitch, c.roll);
        const VisVector_cl angles = VisMath_cl::MatrixToEuler(rotation);
        // Near 90 degrees the sine hardly changes, so an error of 6e-8 in it moves the pitch by
        // about 0.02 degrees; 0.05 allows for that. The angles may differ from the input, as 30,
        // 90, 20 comes back as 10, 90, 0, so the rebuilt matrix is what proves that the
        // orientation survived.
        ExpectAngles(angles, c.expected.x, c.expected.y, c.expected.z, 0.05f);
        ExpectMatrix(VisMath_cl::EulerToMatrix(angles), rotation, 1.0e-3f);
    }
}

TEST(VisMath_cl, MatrixToEulerReadsADirectionBasis)
{
    struct Case
    {
        const char* name;
        VisVector_cl direction;
        VisVector_cl expected;
    };
    // The directions need not have length 1, as DirectionBasis normalizes them. (1, 1, sqrt 2) has
    // length 2, so its z becomes 0.707 and the pitch -45: a negative pitch looks up.
    const Case cases[] = {
        {"along x", VisVector_cl(2, 0, 0), VisVector_cl(0, 0, 0)},
        {"along -y", VisVector_cl(0, -1, 0), VisVector_cl(-90, 0, 0)},
        {"up and north-east", VisVector_cl(1, 1, std::sqrt(2.0f)), VisVector_cl(45, -45, 0)},
        {"down and west", VisVector_cl(-1, 0, -1), VisVector_cl(180, 45, 0)},
        {"straight up", VisVector_cl(0, 0, 1), VisVector_cl(0, -90, 0)},
        {"straight down", VisVector_cl(0, 0, -5), VisVector_cl(0, 90, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectAngles(VisMath_cl::MatrixToEuler(DirectionBasis(c.direction)), c.expected.x, c.expected.y, c.expected.z);
        // And the angles point the forward axis back along the direction.
        const VisVector_cl forward = VisMath_cl::EulerToMatrix(c.expected) * VisVector_cl(1, 0, 0);
        EXPECT_TRUE(forward.IsEqual(c.direction.GetNormalized(), 1.0e-5f));
    }
}

TEST(VisMath_cl, MatrixLookAtPointsForwardAlongTheViewWithZUp)
{
    const VisMatrix3x3_cl north = VisMath_cl::MatrixLookAt(VisVector_cl(5, 5, 5), VisVector_cl(5, 9, 5));
    ExpectMatrix(north, VisMath_cl::EulerToMatrix(90, 0, 0));

    const VisVector_cl from(1, 2, 3);
    const VisVector_cl to(4, -2, 8);
    const VisMatrix3x3_cl look = VisMath_cl::MatrixLookAt(from, to);
    EXPECT_TRUE(look.GetColumn(0).IsEqual((to - from).GetNormalized(), 1.0e-6f));
    EXPECT_NEAR(look.GetColumn(1).z, 0.0f, 1.0e-6f);  // no roll: the side axis stays level
    EXPECT_GT(look.GetColumn(2).z, 0.0f);
    // A mirrored matrix would also pass the product check below; the determinant of +1 tells a
    // rotation from a reflection.
    EXPECT_NEAR(look.GetDeterminant(), 1.0f, 1.0e-5f);
    ExpectMatrix(look * look.GetTransposed(), VisMatrix3x3_cl());
    EXPECT_NEAR(VisMath_cl::MatrixToEuler(look).z, 0.0f, 1.0e-3f);
}

TEST(VisMath_cl, MatrixLookAtStaysARotationInDegenerateCases)
{
    struct Case
    {
        const char* name;
        VisVector_cl to;
        VisVector_cl up;
    };
    // Here the view direction is parallel to up, or up is zero, so their cross product gives no
    // side axis. The test leaves open which side axis is picked instead, but demands a proper
    // rotation with forward along the view.
    const Case cases[] = {
        {"straight up", VisVector_cl(0, 0, 10), VisVector_cl(0, 0, 1)},
        {"straight down", VisVector_cl(0, 0, -10), VisVector_cl(0, 0, 1)},
        {"along a custom up", VisVector_cl(0, 3, 0), VisVector_cl(0, 1, 0)},
        {"zero up", VisVector_cl(1, 0, 0), VisVector_cl(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VisMatrix3x3_cl look = VisMath_cl::MatrixLookAt(VisVector_cl(0, 0, 0), c.to, c.up);
        EXPECT_TRUE(look.GetColumn(0).IsEqual(c.to.GetNormalized(), 1.0e-6f));
        EXPECT_NEAR(look.GetDeterminant(), 1.0f, 1.0e-5f);
        ExpectMatrix(look * look.GetTransposed(), VisMatrix3x3_cl());
    }
    // Equal points give no direction at all; the answer is then exactly the identity.
    ExpectMatrix(VisMath_cl::MatrixLookAt(VisVector_cl(1, 1, 1), VisVector_cl(1, 1, 1)), VisMatrix3x3_cl(), 0.0f);
}

TEST(VisMath_cl, AngleBetweenVectorsIsDegreesFromZeroTo180)
{
    struct Case
    {
        const char* name;
        VisVector_cl a, b;
        float degrees;
    };
    // The tiny angle is 1.0e-4 radians. Its cosine, 1 - 5e-9, rounds to 1 in a float, so an arc
    // cosine of that would return 0 and miss the tolerance. A zero vector has no angle and must
    // yield 0 rather than NaN.
    const Case cases[] = {
        {"same", VisVector_cl(1, 2, 3), VisVector_cl(2, 4, 6), 0.0f},
        {"right angle", VisVector_cl(1, 0, 0), VisVector_cl(0, 5, 0), 90.0f},
        {"opposite", VisVector_cl(1, 1, 0), VisVector_cl(-2, -2, 0), 180.0f},
        {"45", VisVector_cl(1, 0, 0), VisVector_cl(1, 1, 0), 45.0f},
        {"135", VisVector_cl(1, 0, 0), VisVector_cl(-1, 0, 1), 135.0f},
        {"tiny", VisVector_cl(1, 0, 0), VisVector_cl(1, 1.0e-4f, 0), 5.7295780e-3f},
        {"zero vector", VisVector_cl(0, 0, 0), VisVector_cl(1, 0, 0), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(VisMath_cl::AngleBetweenVectors(c.a, c.b), c.degrees, 1.0e-4f);
    }
}
