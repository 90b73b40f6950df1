/*
 * Checks a path through a list of nodes, evaluated either along straight segments or along a
 * smooth curve. The parameter runs from 0 to 1 and gives each segment an equal share, however long
 * it is. Nodes are given relative to the path, which is itself a placed object, so results come
 * out in world space. SetNodes must succeed before a point can be evaluated, and CalcLen before
 * GetLen knows the length.
 */
#include "Vision/VisPath_cl.h"

#include "Vision/VisMath_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Compares x, y and z only; w is left out.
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
    // With no nodes, a node position reads as the origin.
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
    // Two segments share the range, so 0.25 is halfway along the first, at x = 15. Measured by
    // length it would be 17.5, a quarter of 70.
    ASSERT_TRUE(path.EvalPoint(0.25f, point, &direction));
    ExpectNear(point, VisVector_cl(15, 0, 0));
    ExpectNear(direction, VisVector_cl(1, 0, 0));
    ASSERT_TRUE(path.EvalPoint(0.75f, point, &direction));
    ExpectNear(point, VisVector_cl(30, 20, 0));
    ExpectNear(direction, VisVector_cl(0, 1, 0));
    // A parameter past 1 is held at the last node, and NaN falls back to the first.
    ASSERT_TRUE(path.EvalPoint(7.0f, point));
    ExpectNear(point, VisVector_cl(30, 40, 0));
    ASSERT_TRUE(path.EvalPoint(std::numeric_limits<float>::quiet_NaN(), point));
    ExpectNear(point, VisVector_cl(0, 0, 0));

    ASSERT_TRUE(path.SetNodes({VisVector_cl(0, 0, 0), VisVector_cl(30, 0, 0), VisVector_cl(30, 40, 0)}, true));
    EXPECT_FLOAT_EQ(path.CalcLen(), 120.0f);
    // 5/6 of three segments is 2.5, halfway along the closing segment from (30, 40, 0) back to the
    // start. Its direction is (-30, -40, 0) divided by 50.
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
    // The turn takes the node from (10, 0, 0) to (0, 10, 0), then the position is added. The
    // length stays 10, as neither step stretches the path.
    ExpectNear(path.GetNodeWorldPosition(1), VisVector_cl(100, 10, 5));
    VisVector_cl point;
    ASSERT_TRUE(path.EvalPoint(0.5f, point));
    ExpectNear(point, VisVector_cl(100, 5, 5));
    EXPECT_FLOAT_EQ(path.CalcLen(), 10.0f);
}

TEST(VisPath_cl, SmoothEvaluationPassesThroughEveryNodeAndWrapsWhenClosed)
{
    const std::vector<VisVector_cl> nodes = {VisVector_cl(0, 0, 0), VisVector_cl(100, 0, 0), VisVector_cl(100, 100, 0),
                                             VisVector_cl(0, 100, 0)};
    for (const bool closed : {false, true})
    {
        VisPath_cl path;
        ASSERT_TRUE(path.SetNodes(nodes, closed));
        // Closing adds a segment from the last node to the first.
        const int segments = closed ? 4 : 3;
        for (int i = 0; i <= segments; ++i)
        {
            VisVector_cl point, tangent;
            ASSERT_TRUE(path.EvalPointSmooth(static_cast<float>(i) / static_cast<float>(segments), point, &tangent));
            // On the closed path i reaches 4, which wraps to node 0 and checks that the curve ends
            // where it began.
            ExpectNear(point, nodes[static_cast<size_t>(i % 4)]);
        }
        // Between the corners the curve bulges out of the straight chord, rounding the turn.
        VisVector_cl middle, tangent;
        // 1.5 segments along is the middle of the side from (100, 0, 0) to (100, 100, 0), whether
        // the path is open or closed.
        ASSERT_TRUE(path.EvalPointSmooth(1.5f / static_cast<float>(segments), middle, &tangent));
        EXPECT_GT(middle.x, 100.0f);
        EXPECT_NEAR(middle.y, 50.0f, 1e-3f);
        EXPECT_GT(tangent.y, 0.0f);
        EXPECT_NEAR(tangent.x, 0.0f, 1e-3f);
    }
    VisPath_cl empty;
    VisVector_cl point, tangent;
    EXPECT_FALSE(empty.EvalPointSmooth(0.5f, point, &tangent));
}
