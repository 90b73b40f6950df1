/*
 * Pins down the 4x4 placement matrix, which holds a rotation and a position and turns column
 * vectors. The tests cover its row-by-row layout, the different treatment of points and
 * directions, the order of products and the inverse. Placements come from EulerToMatrix plus a
 * position, while raw arrays of 16 floats supply matrices that are not placements. A failed
 * inversion must leave its target as it was.
 */
#include "Vision/VisMatrix4x4_cl.h"

#include "platform/ExpectMatrix.h"
#include "Vision/VisMath_cl.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(VisMatrix4x4_cl, KeepsRotationUpperLeftAndPositionInTheFourthColumn)
{
    const VisMatrix3x3_cl rotation(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const VisMatrix4x4_cl placement(rotation, VisVector_cl(10, 20, 30));
    // The position lands in elements 3, 7 and 11, so placement(1, 3) is element 7, or 20. The
    // constructor from 16 floats reads the same order.
    const float expected[16] = {1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(placement.m[i], expected[i]) << "element " << i;
    EXPECT_TRUE(placement.GetRotation() == rotation);
    EXPECT_TRUE(placement.GetTranslation() == VisVector_cl(10, 20, 30));
    EXPECT_EQ(placement(1, 3), 20.0f);
    ExpectMatrix(VisMatrix4x4_cl(expected), placement, 0.0f);
}

TEST(VisMatrix4x4_cl, TransformsPointsAndDirections)
{
    // 90 degrees about z, then moved to (10, 20, 30).
    const VisMatrix4x4_cl placement(VisMath_cl::EulerToMatrix(90, 0, 0), VisVector_cl(10, 20, 30));
    EXPECT_TRUE(placement.TransformPoint(VisVector_cl(1, 0, 0)).IsEqual(VisVector_cl(10, 21, 30), 1.0e-5f));
    // TransformPoint adds the position even though w is 0 here, and returns w as 1: (0, 2, 5)
    // turns to (-2, 0, 5) and moves to (8, 20, 35). The plain product below obeys w instead: 1
    // moves the vector, 0 only turns it.
    EXPECT_TRUE(placement.TransformPoint(VisVector_cl(0, 2, 5, 0)).IsEqual(VisVector_cl(8, 20, 35, 1), 1.0e-5f));
    EXPECT_TRUE(placement.TransformDirection(VisVector_cl(1, 0, 0, 0)).IsEqual(VisVector_cl(0, 1, 0, 0), 1.0e-6f));
    EXPECT_TRUE((placement * VisVector_cl(1, 0, 0, 1)).IsEqual(VisVector_cl(10, 21, 30, 1), 1.0e-5f));
    EXPECT_TRUE((placement * VisVector_cl(1, 0, 0, 0)).IsEqual(VisVector_cl(0, 1, 0, 0), 1.0e-6f));
}

TEST(VisMatrix4x4_cl, ProductAppliesTheRightHandMatrixFirst)
{
    const VisMatrix4x4_cl parent(VisMath_cl::EulerToMatrix(90, 0, 0), VisVector_cl(100, 0, 0));
    const VisMatrix4x4_cl child(VisMatrix3x3_cl(), VisVector_cl(0, 5, 0));
    // Order matters: child * parent would put the translation at (100, 5, 0) instead of (95, 0,
    // 0).
    const VisMatrix4x4_cl world = parent * child;
    // The child's offset of 5 along the parent's y, which the parent turned onto -x.
    EXPECT_TRUE(world.GetTranslation().IsEqual(VisVector_cl(95, 0, 0), 1.0e-5f));
    const VisVector_cl point(1, 2, 3);
    EXPECT_TRUE(world.TransformPoint(point).IsEqual(parent.TransformPoint(child.TransformPoint(point)), 1.0e-5f));

    VisMatrix4x4_cl accumulated = parent;
    accumulated *= child;
    ExpectMatrix(accumulated, world, 0.0f);
}

TEST(VisMatrix4x4_cl, InvertsPlacementsAndGeneralMatrices)
{
    const VisMatrix4x4_cl placement(VisMath_cl::EulerToMatrix(30, -20, 75), VisVector_cl(-4, 12, 7));
    VisMatrix4x4_cl inverse;
    ASSERT_TRUE(placement.GetInverse(inverse));
    const VisVector_cl point(3, -1, 2);
    EXPECT_TRUE(inverse.TransformPoint(placement.TransformPoint(point)).IsEqual(point, 1.0e-5f));
    ExpectMatrix(placement * inverse, VisMatrix4x4_cl());
    // The inverse of a rotation and move: the transposed rotation, and the move turned back.
    EXPECT_TRUE(inverse.GetRotation().IsEqual(placement.GetRotation().GetTransposed(), 1.0e-6f));

    // The bottom row is not 0, 0, 0, 1, so transposing the rotation and turning the move back
    // would not invert this matrix; it needs the full 4x4 inverse. The product is checked from
    // both sides.
    const float general[16] = {2, 0, 1, 3, 1, 3, 2, 0, 1, 1, 2, 1, 0, 2, 1, 4};
    VisMatrix4x4_cl matrix(general);
    EXPECT_NEAR(matrix.GetDeterminant(), 30.0f, 1.0e-4f);  // Laplace expansion by hand
    ASSERT_TRUE(matrix.Invert());
    ExpectMatrix(matrix * VisMatrix4x4_cl(general), VisMatrix4x4_cl());
    ExpectMatrix(VisMatrix4x4_cl(general) * matrix, VisMatrix4x4_cl());
}

TEST(VisMatrix4x4_cl, RefusesSingularMatricesAndStaysUnchanged)
{
    // The second row is twice the first, which makes the determinant zero.
    const float flat[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 0, 1};
    VisMatrix4x4_cl matrix(flat);
    EXPECT_FLOAT_EQ(matrix.GetDeterminant(), 0.0f);
    EXPECT_FALSE(matrix.Invert());
    ExpectMatrix(matrix, VisMatrix4x4_cl(flat), 0.0f);

    VisMatrix4x4_cl broken;
    broken.m[5] = std::nanf("");
    // Starts as the identity and must still be the identity after the refusal, since GetInverse
    // may write its output only on success.
    VisMatrix4x4_cl untouched;
    EXPECT_FALSE(broken.GetInverse(untouched));
    ExpectMatrix(untouched, VisMatrix4x4_cl(), 0.0f);
}

TEST(VisMatrix4x4_cl, TransposeSwapsRowsAndColumns)
{
    const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    VisMatrix4x4_cl matrix(values);
    matrix.Transpose();
    EXPECT_EQ(matrix(0, 3), 13.0f);
    EXPECT_EQ(matrix(3, 0), 4.0f);
    EXPECT_EQ(matrix(2, 1), 7.0f);
    EXPECT_EQ(matrix(1, 1), 6.0f);
}
