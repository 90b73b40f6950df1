/*
 * Checks the ground circle and ground line drawing by counting and reading the debug lines left in
 * the frame's draw list. Drawing needs the editor state to be on, so the fixture switches it on
 * and empties the list before a test, then undoes both. Tests that draw more than once clear the
 * list in between, since lines add up.
 */
#include "MyGameManager.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const VColorRef GREEN(0, 255, 0);

class EditorDebugDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Vision::SetEditorState(true, 1);
        VisDrawList_cl::Frame().Clear();
    }
    void TearDown() override
    {
        Vision::SetEditorState(false, 0);
        VisDrawList_cl::Frame().Clear();
    }
    static int Lines() { return VisDrawList_cl::Frame().GetLineCount(); }
    const MyGameManager& mManager = MyGameManager::GlobalManager();
};
}  // namespace

TEST_F(EditorDebugDrawTest, CircleSegmentsFollowTheRadiusWithinTwelveAndSixty)
{
    struct Case
    {
        float radius;
        int segments;
    };
    // The first and last radius land on the limits of 12 and 60; 300 gives 31, which shows the
    // count really follows the radius between them.
    for (const Case c : {Case{10.0f, 12}, Case{300.0f, 31}, Case{5000.0f, 60}})
    {
        VisDrawList_cl::Frame().Clear();
        mManager.DrawGroundCircle(VisVector_cl(0, 0, 50), c.radius, false, GREEN, 0.0f);
        ASSERT_EQ(Lines(), c.segments) << c.radius;
        // A closed ring of points on the radius at the centre's height.
        const VisDebugLine* first = VisDrawList_cl::Frame().GetLine(0);
        const VisDebugLine* last = VisDrawList_cl::Frame().GetLine(c.segments - 1);
        // The last segment has to end where the first began, within a small tolerance for
        // rounding.
        EXPECT_NEAR(last->mEnd.x, first->mStart.x, 1e-2f);
        EXPECT_NEAR(last->mEnd.y, first->mStart.y, 1e-2f);
        // The centre is at x = 0 and y = 0, so the distance of an end point from the origin is the
        // radius itself. The tolerance grows with it: 0.03 for a radius of 300.
        EXPECT_NEAR(std::hypot(first->mEnd.x, first->mEnd.y), c.radius, c.radius * 1e-4f);
        EXPECT_FLOAT_EQ(first->mEnd.z, 50.0f);
        EXPECT_FLOAT_EQ(first->mWidth, 100.0f);
    }
}

TEST_F(EditorDebugDrawTest, GroundLinesSitOnTheGroundPlusTheirLift)
{
    const VisVector_cl from(0, 0, 500);
    const VisVector_cl to(400, 0, 500);
    const float ground = mManager.GetGroundHeight(VisVector_cl(200, 0, 500));
    mManager.DrawGroundLine(from, to, 4, true, GREEN, 10.0f);
    ASSERT_EQ(Lines(), 4);
    const VisDebugLine* line = VisDrawList_cl::Frame().GetLine(2);
    EXPECT_FLOAT_EQ(line->mStart.x, 200.0f);
    EXPECT_FLOAT_EQ(line->mStart.z, ground + 1.0f + 10.0f);
    EXPECT_FLOAT_EQ(line->mWidth, 255.0f);

    VisDrawList_cl::Frame().Clear();
    // A segment count of 0 still draws one line. With the ground flag off the points keep their
    // own height of 500, and the lift of 10 is not added.
    mManager.DrawGroundLine(from, to, 0, false, GREEN, 10.0f);
    ASSERT_EQ(Lines(), 1);
    EXPECT_FLOAT_EQ(VisDrawList_cl::Frame().GetLine(0)->mEnd.z, 500.0f);
}

TEST_F(EditorDebugDrawTest, NothingOutsideTheEditorOrForBadValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mManager.DrawGroundCircle(VisVector_cl(nan, 0, 0), 100.0f, false, GREEN, 0.0f);
    mManager.DrawGroundCircle(VisVector_cl(0, 0, 0), nan, false, GREEN, 0.0f);
    mManager.DrawGroundCircle(VisVector_cl(0, 0, 0), -5.0f, false, GREEN, 0.0f);
    mManager.DrawGroundLine(VisVector_cl(0, 0, 0), VisVector_cl(0, nan, 0), 3, false, GREEN, 0.0f);
    // One count covers all four calls above: not-a-number in a position, a radius or an end point,
    // and a negative radius.
    EXPECT_EQ(Lines(), 0);
    // A huge editor segment count is capped.
    mManager.DrawGroundLine(VisVector_cl(0, 0, 0), VisVector_cl(10, 0, 0), 1 << 30, false, GREEN, 0.0f);
    EXPECT_EQ(Lines(), 1000);

    VisDrawList_cl::Frame().Clear();
    Vision::SetEditorState(false, 0);
    mManager.DrawGroundCircle(VisVector_cl(0, 0, 0), 100.0f, false, GREEN, 0.0f);
    mManager.DrawGroundLine(VisVector_cl(0, 0, 0), VisVector_cl(10, 0, 0), 3, false, GREEN, 0.0f);
    EXPECT_EQ(Lines(), 0);
}
