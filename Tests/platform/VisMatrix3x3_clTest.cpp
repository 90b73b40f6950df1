/*
 * Pins down the 3x3 matrix: nine floats stored row by row, products that turn column vectors, and
 * an inverse that reports failure and leaves the matrix alone. Small whole numbers are exact in a
 * float, so many comparisons use a tolerance of 0. The Euler test ties yaw, pitch and roll to
 * turns of single axes and then reads a mixed set of angles back.
 */
#include "Vision/VisMatrix3x3_cl.h"

#include "platform/ExpectMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(VisMatrix3x3_cl, StoresRowsInOrder)
{
    const VisMatrix3x3_cl matrix(1, 2, 3, 4, 5, 6, 7, 8, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(matrix.m[i], float(i + 1));
    EXPECT_EQ(matrix(1, 2), 6.0f);
    EXPECT_EQ(matrix(2, 0), 7.0f);
    EXPECT_TRUE(matrix.GetRow(1) == VisVector_cl(4, 5, 6));
    EXPECT_TRUE(matrix.GetColumn(1) == VisVector_cl(2, 5, 8));

    VisMatrix3x3_cl built;
    built.SetColumn(0, VisVector_cl(1, 4, 7));
    built.SetRow(1, VisVector_cl(4, 5, 6));
    // This runs after SetRow(1) and rewrites cell (1, 2) with the same 6, so the matrices match
    // only if the column write leaves the 4 and 5 of that row alone.
    built.SetColumn(2, VisVector_cl(3, 6, 9));
    built.SetRow(0, VisVector_cl(1, 2, 3));
    built.SetRow(2, VisVector_cl(7, 8, 9));
    EXPECT_TRUE(built == matrix);
    EXPECT_TRUE(VisMatrix3x3_cl() == VisMatrix3x3_cl(1, 0, 0, 0, 1, 0, 0, 0, 1));
}

TEST(VisMatrix3x3_cl, MultipliesRowsByColumns)
{
    const VisMatrix3x3_cl a(1, 2, 0, 0, 1, 3, 2, 0, 1);
    const VisMatrix3x3_cl b(1, 0, 1, 2, 1, 0, 0, 3, 1);
    // Worked by hand: row i of a against column j of b.
    ExpectMatrix(a * b, VisMatrix3x3_cl(5, 2, 1, 2, 10, 3, 2, 3, 3), 0.0f);
    ExpectMatrix(b * a, VisMatrix3x3_cl(3, 2, 1, 2, 5, 3, 2, 3, 10), 0.0f);
    VisMatrix3x3_cl c = a;
    c *= b;
    ExpectMatrix(c, a * b, 0.0f);

    // The w of the vector passes through: y is 0 + 2 + 9 = 11 while w stays 0.5.
    // TransformTransposed sums down the columns instead, so its x is 1 + 0 + 6 = 7.
    const VisVector_cl turned = a * VisVector_cl(1, 2, 3, 0.5f);
    EXPECT_TRUE(turned == VisVector_cl(5, 11, 5, 0.5f));
    EXPECT_TRUE(a.TransformTransposed(VisVector_cl(1, 2, 3)) == VisVector_cl(7, 4, 9));
}

TEST(VisMatrix3x3_cl, TransposesAndFindsDeterminant)
{
    VisMatrix3x3_cl matrix(2, 0, 1, 1, 3, 2, 1, 1, 2);
    EXPECT_FLOAT_EQ(matrix.GetDeterminant(), 6.0f);
    matrix.Transpose();
    ExpectMatrix(matrix, VisMatrix3x3_cl(2, 1, 1, 0, 3, 1, 1, 2, 2), 0.0f);
    EXPECT_FLOAT_EQ(matrix.GetDeterminant(), 6.0f);
    EXPECT_FLOAT_EQ(VisMatrix3x3_cl(1, 2, 3, 4, 5, 6, 7, 8, 9).GetDeterminant(), 0.0f);
}

TEST(VisMatrix3x3_cl, InvertsOrRefusesAndStaysUnchanged)
{
    const VisMatrix3x3_cl matrix(2, 0, 1, 1, 3, 2, 1, 1, 2);
    VisMatrix3x3_cl inverse;
    ASSERT_TRUE(matrix.GetInverse(inverse));
    // Adjugate worked by hand, divided by the determinant 6.
    ExpectMatrix(inverse, VisMatrix3x3_cl(4 / 6.f, 1 / 6.f, -3 / 6.f, 0, 3 / 6.f, -3 / 6.f, -2 / 6.f, -2 / 6.f, 6 / 6.f));
    ExpectMatrix(matrix * inverse, VisMatrix3x3_cl());

    struct Case
    {
        const char* name;
        VisMatrix3x3_cl matrix;
    };
    // A NaN determinant does not equal zero, so a plain zero test would let it through. The last
    // matrix has no zero on its diagonal, but its determinant of 1e-60 is far below the smallest
    // float and must be refused too.
    const Case singular[] = {
        {"rank 2", VisMatrix3x3_cl(1, 2, 3, 4, 5, 6, 7, 8, 9)},
        {"zero", VisMatrix3x3_cl(0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"NaN", VisMatrix3x3_cl(std::nanf(""), 0, 0, 0, 1, 0, 0, 0, 1)},
        {"inverse overflows", VisMatrix3x3_cl(1e-20f, 0, 0, 0, 1e-20f, 0, 0, 0, 1e-20f)},
    };
    for (const Case& c : singular)
    {
        SCOPED_TRACE(c.name);
        VisMatrix3x3_cl kept = c.matrix;
        EXPECT_FALSE(kept.Invert());
        // NaN never equals itself, so a kept NaN has to be recognised on both sides.
        for (int i = 0; i < 9; ++i)
            EXPECT_TRUE(kept.m[i] == c.matrix.m[i] || (std::isnan(kept.m[i]) && std::isnan(c.matrix.m[i])));
    }
}

TEST(VisMatrix3x3_cl, EulerAnglesTurnTheAxesTheDocumentedWay)
{
    // 90 degrees of yaw turns forward (x) onto y: counter-clockwise seen from above.
    VisMatrix3x3_cl yaw;
    yaw.SetEuler(90.0f, 0.0f, 0.0f);
    ExpectMatrix(yaw, VisMatrix3x3_cl(0, -1, 0, 1, 0, 0, 0, 0, 1));
    EXPECT_TRUE((yaw * VisVector_cl(1, 0, 0)).IsEqual(VisVector_cl(0, 1, 0), 1.0e-6f));

    VisMatrix3x3_cl pitch;
    pitch.SetEuler(0.0f, 90.0f, 0.0f);
    EXPECT_TRUE((pitch * VisVector_cl(1, 0, 0)).IsEqual(VisVector_cl(0, 0, -1), 1.0e-6f));

    VisMatrix3x3_cl roll;
    roll.SetEuler(0.0f, 0.0f, 90.0f);
    EXPECT_TRUE((roll * VisVector_cl(0, 1, 0)).IsEqual(VisVector_cl(0, 0, 1), 1.0e-6f));

    VisMatrix3x3_cl any;
    // A pitch of 20 is well away from 90, so the orientation has a single set of angles in range
    // and the input must come back.
    any.SetEuler(-35.0f, 20.0f, 110.0f);
    const VisVector_cl angles = any.GetEulerAngles();
    EXPECT_NEAR(angles.x, -35.0f, 1.0e-3f);
    EXPECT_NEAR(angles.y, 20.0f, 1.0e-3f);
    EXPECT_NEAR(angles.z, 110.0f, 1.0e-3f);
    EXPECT_EQ(angles.w, 1.0f);
}
