#include "Vision/VisPath_cl.h"

#include "Vision/VisMath_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
void ExpectNear(const VisVector_cl& actual, const VisVector_cl& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
}

TEST(VisPath_cl, RefusesFewerThanTwoOrNonFiniteNodes)
{
    VisPath_cl path;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(path.SetNodes({}, false));
    EXPECT_FALSE(path.SetNodes({VisVector_cl(0, 0, 0)}, false));
    EXPECT_FALSE(path.SetNodes({VisVector_cl(0, 0, 0), VisVector_cl(nan, 0, 0)}, false));
    EXPECT_EQ(path.GetPathNodeCount(), 0);
    VisVector_cl point;
    EXPECT_FALSE(path.EvalPoint(0.5f, point));
    EXPECT_EQ(path.GetNodeWorldPosition(0), VisVector_cl(0, 0, 0));
}

TEST(VisPath_cl, MeasuresAndEvaluatesOpenAndClosedPaths)
{
    // A 30-40-50 triangle: open it is 70 long over two segments, closed 120 over three.
    VisPath_cl path;
    ASSERT_TRUE(path.SetNodes({VisVector_cl(0, 0, 0), VisVector_cl(30, 0, 0), VisVector_cl(30, 40, 0)}, false));
    EXPECT_FLOAT_EQ(path.GetLen(), -1.0f) << "unknown until measured";
    EXPECT_FLOAT_EQ(path.CalcLen(), 70.0f);

    VisVector_cl point;
    VisVector_cl direction;
    ASSERT_TRUE(path.EvalPoint(0.25f, point, &direction));
    ExpectNear(point, VisVector_cl(15, 0, 0));
    ExpectNear(direction, VisVector_cl(1, 0, 0));
    ASSERT_TRUE(path.EvalPoint(0.75f, point, &direction));
    ExpectNear(point, VisVector_cl(30, 20, 0));
    ExpectNear(direction, VisVector_cl(0, 1, 0));
    ASSERT_TRUE(path.EvalPoint(7.0f, point));
    ExpectNear(point, VisVector_cl(30, 40, 0));
    ASSERT_TRUE(path.EvalPoint(std::numeric_limits<float>::quiet_NaN(), point));
    ExpectNear(point, VisVector_cl(0, 0, 0));

    ASSERT_TRUE(path.SetNodes({VisVector_cl(0, 0, 0), VisVector_cl(30, 0, 0), VisVector_cl(30, 40, 0)}, true));
    EXPECT_FLOAT_EQ(path.CalcLen(), 120.0f);
    ASSERT_TRUE(path.EvalPoint(5.0f / 6.0f, point, &direction));
    ExpectNear(point, VisVector_cl(15, 20, 0));
    ExpectNear(direction, VisVector_cl(-0.6f, -0.8f, 0));
}

TEST(VisPath_cl, NodesMoveWithThePathsPlacement)
{
    VisPath_cl path;
    ASSERT_TRUE(path.SetNodes({VisVector_cl(0, 0, 0), VisVector_cl(10, 0, 0)}, false));
    path.SetPosition(VisVector_cl(100, 0, 5));
    path.SetRotationMatrix(VisMath_cl::EulerToMatrix(90.0f, 0.0f, 0.0f));
    ExpectNear(path.GetNodeWorldPosition(1), VisVector_cl(100, 10, 5));
    VisVector_cl point;
    ASSERT_TRUE(path.EvalPoint(0.5f, point));
    ExpectNear(point, VisVector_cl(100, 5, 5));
    EXPECT_FLOAT_EQ(path.CalcLen(), 10.0f);
}
