/*
 * Checks quaternions against the matrices and Euler angles they stand for. GetMatrix uses the
 * transpose of the textbook element order, so a positive yaw gives a negative z, and SetEuler,
 * SetMatrix and the product must all keep to that convention. Most tests therefore convert to a
 * matrix and compare there, or use IsSameRotation, since q and -q describe the same turn. Lengths
 * of zero and NaN fall back to the identity.
 */
#include "Vision/VisQuaternion_cl.h"

#include "platform/ExpectMatrix.h"
#include "Vision/VisMath_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
VisQuaternion_cl FromEuler(float yaw, float pitch, float roll)
{
    VisQuaternion_cl q;
    q.SetEuler(yaw, pitch, roll);
    return q;
}
} // namespace

TEST(VisQuaternion_cl, DefaultIsTheIdentity)
{
    const VisQuaternion_cl q;
    EXPECT_TRUE(q.IsEqual(VisQuaternion_cl(0, 0, 0, 1), 0.0f));
    ExpectMatrix(q.GetMatrix(), VisMatrix3x3_cl(), 0.0f);
}

TEST(VisQuaternion_cl, GetMatrixUsesTheEngineElementOrder)
{
    // Storage order 1-2(yy+zz), 2(xy+zw), 2(xz-yw), 2(xy-zw), 1-2(xx+zz), 2(yz+xw), 2(xz+yw), 2(yz-xw),
    // 1-2(xx+yy), worked by hand for two quaternions.
    ExpectMatrix(VisQuaternion_cl(0.5f, 0.5f, 0.5f, 0.5f).GetMatrix(), VisMatrix3x3_cl(0, 1, 0, 0, 0, 1, 1, 0, 0));
    const float h = std::sqrt(0.5f);
    // In the textbook order this quaternion is a yaw of +90; here it gives the matrix for -90.
    ExpectMatrix(VisQuaternion_cl(0, 0, h, h).GetMatrix(), VisMatrix3x3_cl(0, 1, 0, -1, 0, 0, 0, 0, 1));
}

TEST(VisQuaternion_cl, SetEulerOfNinetyDegreesAboutZ)
{
    const float h = std::sqrt(0.5f);
    const VisQuaternion_cl q = FromEuler(90, 0, 0);
    EXPECT_TRUE(q.IsSameRotation(VisQuaternion_cl(0, 0, -h, h), 1.0e-6f));
    ExpectMatrix(q.GetMatrix(), VisMatrix3x3_cl(0, -1, 0, 1, 0, 0, 0, 0, 1));
    EXPECT_TRUE(q.Transform(VisVector_cl(1, 0, 0)).IsEqual(VisVector_cl(0, 1, 0), 1.0e-6f));

    // Yaw 90 after roll 90: the three axes trade places.
    const VisQuaternion_cl both = FromEuler(90, 0, 90);
    EXPECT_TRUE(both.IsSameRotation(VisQuaternion_cl(-0.5f, -0.5f, -0.5f, 0.5f), 1.0e-6f));
    ExpectMatrix(both.GetMatrix(), VisMatrix3x3_cl(0, 0, 1, 1, 0, 0, 0, 1, 0));
}

TEST(VisQuaternion_cl, SetEulerAgreesWithTheMatrixConvention)
{
    // The pitch includes -90 and 90: building a quaternion from angles is well defined there, and
    // only reading angles back is ambiguous.
    for (float yaw = -180.0f; yaw <= 180.0f; yaw += 45.0f)
        for (float pitch = -90.0f; pitch <= 90.0f; pitch += 30.0f)
            for (float roll = -150.0f; roll <= 180.0f; roll += 55.0f)
            {
                SCOPED_TRACE(std::to_string(yaw) + " " + std::to_string(pitch) + " " + std::to_string(roll));
                const VisQuaternion_cl q = FromEuler(yaw, pitch, roll);
                EXPECT_NEAR(q.Dot(q), 1.0f, 1.0e-5f);
                ExpectMatrix(q.GetMatrix(), VisMath_cl::EulerToMatrix(yaw, pitch, roll));
            }
}

TEST(VisQuaternion_cl, EulerAnglesRoundTripThroughTheQuaternion)
{
    struct Case
    {
        const char* name;
        VisVector_cl angles;
        VisVector_cl expected;
    };
    const Case cases[] = {
        {"general", VisVector_cl(-120, 35, 60), VisVector_cl(-120, 35, 60)},
        {"soldier on a turret", VisVector_cl(-90, 0, -90), VisVector_cl(-90, 0, -90)},
        {"gimbal lock", VisVector_cl(40, 90, 15), VisVector_cl(25, 90, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VisVector_cl angles = FromEuler(c.angles.x, c.angles.y, c.angles.z).GetEulerAngles();
        EXPECT_NEAR(angles.x, c.expected.x, 0.05f);
        EXPECT_NEAR(angles.y, c.expected.y, 0.05f);
        EXPECT_NEAR(angles.z, c.expected.z, 0.05f);
    }
}

TEST(VisQuaternion_cl, SetMatrixRecoversTheRotation)
{
    struct Case
    {
        const char* name;
        VisMatrix3x3_cl rotation;
    };
    // Half turns about each axis reach every branch of the conversion.
    const Case cases[] = {
        {"identity", VisMatrix3x3_cl()},
        {"general", VisMath_cl::EulerToMatrix(-70, 25, 140)},
        {"half turn about x", VisMath_cl::EulerToMatrix(0, 0, 180)},
        {"half turn about y", VisMath_cl::EulerToMatrix(0, 180, 0)},
        {"half turn about z", VisMath_cl::EulerToMatrix(180, 0, 0)},
        {"near half turn about a diagonal", VisMath_cl::EulerToMatrix(179, 1, 178)},
        {"axes trading places", VisMatrix3x3_cl(0, 0, 1, 1, 0, 0, 0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from unrelated values so that a component SetMatrix failed to write would show.
        VisQuaternion_cl q(0.3f, -0.2f, 0.9f, 0.1f);
        q.SetMatrix(c.rotation);
        EXPECT_NEAR(q.Dot(q), 1.0f, 1.0e-6f);
        // Both q and -q fit the matrix; the conversion returns the one whose w is not negative.
        EXPECT_GE(q.w, 0.0f);
        ExpectMatrix(q.GetMatrix(), c.rotation);
    }
}

TEST(VisQuaternion_cl, ProductComposesLikeMatrices)
{
    const VisQuaternion_cl a = FromEuler(30, -40, 70);
    const VisQuaternion_cl b = FromEuler(-100, 15, -20);
    // The right-hand quaternion turns first, as with matrices. Because GetMatrix is the transpose
    // of the textbook form, the textbook product formula would give the opposite order, so the two
    // must be changed together.
    ExpectMatrix((a * b).GetMatrix(), a.GetMatrix() * b.GetMatrix());
    ExpectMatrix((b * a).GetMatrix(), b.GetMatrix() * a.GetMatrix());
    VisQuaternion_cl c = a;
    c *= b;
    EXPECT_TRUE(c.IsEqual(a * b, 0.0f));

    // Two quarter turns of yaw make a half turn.
    ExpectMatrix((FromEuler(90, 0, 0) * FromEuler(90, 0, 0)).GetMatrix(), VisMath_cl::EulerToMatrix(180, 0, 0));
}

TEST(VisQuaternion_cl, InverseAndConjugateUndoTheTurn)
{
    const VisQuaternion_cl q = FromEuler(55, -25, 160);
    EXPECT_TRUE((q * q.GetInverse()).IsSameRotation(VisQuaternion_cl(), 1.0e-6f));
    ExpectMatrix(q.GetConjugate().GetMatrix(), q.GetMatrix().GetTransposed());

    // A quaternion of length 2 turns the same way; its inverse still undoes it.
    const VisQuaternion_cl scaled(q.x * 2, q.y * 2, q.z * 2, q.w * 2);
    const VisQuaternion_cl product = scaled * scaled.GetInverse();
    EXPECT_TRUE(product.IsSameRotation(VisQuaternion_cl(), 1.0e-6f));

    EXPECT_TRUE(VisQuaternion_cl(0, 0, 0, 0).GetInverse().IsEqual(VisQuaternion_cl(), 0.0f));
    EXPECT_NEAR(q.Dot(FromEuler(55, -25, 160)), 1.0f, 1.0e-6f);
    // The dot product of two unit quaternions is the cosine of half the angle between them, so a
    // half turn gives cos 90 = 0.
    EXPECT_NEAR(FromEuler(0, 0, 0).Dot(FromEuler(180, 0, 0)), 0.0f, 1.0e-6f);
}

TEST(VisQuaternion_cl, NormalizeReturnsTheOldLengthAndFallsBackToIdentity)
{
    VisQuaternion_cl q(0, 3, 0, 4);
    EXPECT_FLOAT_EQ(q.Normalize(), 5.0f);
    EXPECT_TRUE(q.IsEqual(VisQuaternion_cl(0, 0.6f, 0, 0.8f), 1.0e-6f));

    VisQuaternion_cl zero(0, 0, 0, 0);
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_TRUE(zero.IsEqual(VisQuaternion_cl(), 0.0f));

    // The length is NaN too, so it must be caught before dividing; the result is the identity and
    // a returned length of 0.
    VisQuaternion_cl broken(std::nanf(""), 0, 0, 1);
    EXPECT_EQ(broken.Normalize(), 0.0f);
    EXPECT_TRUE(broken.IsEqual(VisQuaternion_cl(), 0.0f));
}
