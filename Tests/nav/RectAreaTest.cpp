/*
 * Checks which points a rectangular and a cross-shaped navigation area hold, and where the routes
 * they plan end. The fixture builds a rectangle of known size and turns it by a yaw, while the
 * cross gets its bars from an editor scale in its own test. Terrain following is off, so the
 * expected positions come from the sizes alone. The planners take the walker's position apart from
 * the unit, so a test can plan from places where the unit does not stand. The global random
 * generator is seeded before routes are drawn, so a failing draw can be repeated.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/nav/cAiCircleArea.h"
#include "ai/nav/cAiCrossArea.h"
#include "ai/nav/cAiRectArea.h"
#include "ai/nav/cRoutePointList.h"
#include "core/cMersenneTwister.h"

#include "Vision/VisMatrix3x3_cl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class RectArea : public AiUnitFixture
{
protected:
    RectArea() : AiUnitFixture("") {}

    // 100 by 40 (half-extents) at (1000, 500), turned by the yaw, on no ground of its own.
    cAiRectArea* Rect(float yawDegrees)
    {
        // The centre lies off the origin, so an inside test that forgot to subtract the area's
        // position would fail the cases.
        auto* area = Create<cAiRectArea>("cAiRectArea", VisVector_cl(1000.0f, 500.0f, 20.0f));
        if (!area)
            return nullptr;
        area->mLength = 100.0f;
        area->mWidth = 40.0f;
        area->mFollowTerrain = 0;
        VisMatrix3x3_cl rotation;
        rotation.SetEuler(yawDegrees, 0.0f, 0.0f);
        area->SetRotationMatrix(rotation);
        return area;
    }
};
}

TEST_F(RectArea, InsideTestsWorkInTheAreasOwnAxes)
{
    struct cCase
    {
        const char* name;
        float yaw;
        float dx, dy;
        bool inside;
    };
    // Offsets are from the centre in world axes. At a yaw of 90 the offset (0, 99) lies 99 along
    // the length, under 100 and inside, while (41, 0) lies 41 across the width, over 40 and
    // outside. The edge at exactly 100 is outside, since the bounds are strict.
    const cCase cases[] = {
        {"along the length", 0.0f, 99.0f, 0.0f, true},     {"past the length", 0.0f, 101.0f, 0.0f, false},
        {"past the width", 0.0f, 0.0f, 41.0f, false},      {"turned: length along y", 90.0f, 0.0f, 99.0f, true},
        {"turned: width along x", 90.0f, 41.0f, 0.0f, false}, {"on the edge", 0.0f, 100.0f, 0.0f, false},
    };
    for (const cCase& c : cases)
    {
        cAiRectArea* area = Rect(c.yaw);
        ASSERT_NE(area, nullptr);
        // The height of 900 is far from the area's 20 and must not change the answer.
        EXPECT_EQ(area->IsInside(VisVector_cl(1000.0f + c.dx, 500.0f + c.dy, 900.0f)), c.inside) << c.name;
        EXPECT_TRUE(area->IsInsideWithMargin(VisVector_cl(1000.0f + c.dx, 500.0f + c.dy, 0.0f), 5.0f) ||
                    std::fabs(c.dx) > 100.0f || std::fabs(c.dy) > 40.0f)
            << c.name;
    }
}

TEST_F(RectArea, RoutesGoToTheBorderTowardAGoalTheFarCornerOrStayWhenThere)
{
    cMersenneTwister::Global().Seed(5489u);
    cAiRectArea* area = Rect(0.0f);
    ASSERT_NE(area, nullptr);
    cAiUnit* unit = MakeUnit("Enemy", VisVector_cl(1000.0f, 500.0f, 20.0f));
    ASSERT_NE(unit, nullptr);
    cRoutePointList route;
    for (int i = 0; i < 50; ++i)
    {
        // The goal lies 500 east of the centre and is pulled back to the border at 100. Jitter may
        // then move the point inward only, by less than 10.
        ASSERT_TRUE(area->PlanRouteToPoint(*unit, unit->GetPosition(), VisVector_cl(1500.0f, 500.0f, 0.0f), route, -1.0f));
        ASSERT_EQ(route.GetCount(), 1u);
        const float x = route.GetPoint(0)->mPosition.x - 1000.0f;
        EXPECT_GT(x, 90.0f);
        EXPECT_LE(x, 100.0f);
    }
    ASSERT_TRUE(area->PlanRouteToPoint(*unit, unit->GetPosition(), VisVector_cl(1500.0f, 500.0f, 0.0f), route, 0.0f));
    EXPECT_FLOAT_EQ(route.GetPoint(0)->mPosition.x, 1100.0f) << "a bound of 0 leaves no jitter";

    // Standing on the target already: one point, its own place, and still an answer.
    const VisVector_cl here(1020.0f, 510.0f, 20.0f);
    // The target is about 5.4 away (5 in x, 2 in y), near enough to count as reached, so the route
    // holds the start and not the target.
    ASSERT_TRUE(area->PlanRouteToPoint(*unit, here, VisVector_cl(1025.0f, 512.0f, 20.0f), route, -1.0f));
    EXPECT_FLOAT_EQ(route.GetPoint(0)->mPosition.x, 1020.0f);

    // Seen from the centre the threat lies toward +x and -y, so the far corner is (-100, +40),
    // which is (900, 540) in the world.
    ASSERT_TRUE(area->PlanRouteAwayFrom(*unit, here, VisVector_cl(1200.0f, 300.0f, 0.0f), route));
    EXPECT_FLOAT_EQ(route.GetPoint(0)->mPosition.x, 900.0f);
    EXPECT_FLOAT_EQ(route.GetPoint(0)->mPosition.y, 540.0f);

    for (int i = 0; i < 50; ++i)
    {
        ASSERT_TRUE(area->PlanRouteToRandomPoint(*unit, here, route));
        EXPECT_TRUE(area->IsInsideWithMargin(route.GetPoint(0)->mPosition, 1e-3f));
    }
    VisVector_cl nearest;
    // Each axis is clamped on its own: 300 becomes 100 and 400 becomes 40.
    ASSERT_TRUE(area->GetNearestPointInside(VisVector_cl(1300.0f, 900.0f, 20.0f), nearest));
    EXPECT_FLOAT_EQ(nearest.x, 1100.0f);
    EXPECT_FLOAT_EQ(nearest.y, 540.0f);
}

TEST_F(RectArea, ACrossFromTheEditorScaleIsTwoEqualBarsAndRoutesBetweenArmsCrossTheMiddle)
{
    auto* cross = Create<cAiCrossArea>("cAiCrossArea", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(cross, nullptr);
    cross->mFollowTerrain = 0;
    // The second bar is the first with length and width swapped, so both pairs of arms reach 8
    // although the scale differs in x and y.
    cross->ApplyEditorScale(VisVector_cl(8.0f, 6.0f, 1.0f));
    EXPECT_FLOAT_EQ(cross->mLength, 8.0f);
    EXPECT_FLOAT_EQ(cross->mWidth, 2.0f);
    EXPECT_FLOAT_EQ(cross->mLength2, 2.0f);
    EXPECT_FLOAT_EQ(cross->mWidth2, 8.0f);
    cross->ApplyEditorScale(VisVector_cl(8.0f, 6.0f, 1.0f));
    EXPECT_FLOAT_EQ(cross->mWidth, 2.0f) << "the same scale changes nothing";

    struct cCase
    {
        float x, y;
        int mask;
    };
    // Bit 1 stands for the first bar and bit 2 for the second. (1, 1) is within 2 of both axes and
    // gets 3; (7, 7) is in neither bar and gets 0.
    const cCase cases[] = {{7.0f, 1.0f, 1}, {1.0f, 7.0f, 2}, {1.0f, 1.0f, 3}, {7.0f, 7.0f, 0}};
    for (const cCase& c : cases)
        EXPECT_EQ(cross->GetBarMask(VisVector_cl(c.x, c.y, 0.0f)), c.mask) << c.x << " " << c.y;

    cAiUnit* unit = MakeUnit("Enemy", VisVector_cl(7.0f, 0.5f, 0.0f));
    ASSERT_NE(unit, nullptr);
    cRoutePointList route;
    cMersenneTwister::Global().Seed(77u);
    for (int i = 0; i < 20; ++i)
    {
        // From the arm along +x to the end of the arm along +y.
        ASSERT_TRUE(cross->PlanRouteToPoint(*unit, VisVector_cl(7.0f, 0.5f, 0.0f), VisVector_cl(0.0f, 30.0f, 0.0f),
                                           route, -1.0f));
        // A straight walk would leave the cross: halfway from (7, 0.5) to (0, 8) is (3.5, 4.25),
        // outside both bars. Hence the extra point in the middle.
        ASSERT_EQ(route.GetCount(), 2u);
        EXPECT_EQ(cross->GetBarMask(route.GetPoint(0)->mPosition), 3) << "via the central square";
        EXPECT_FLOAT_EQ(route.GetPoint(1)->mPosition.y, 8.0f) << "the arm end";
    }
    ASSERT_TRUE(cross->PlanRouteAwayFrom(*unit, VisVector_cl(1.0f, 1.0f, 0.0f), VisVector_cl(0.0f, -30.0f, 0.0f),
                                               route));
    // Only the last point is checked, because the start already lies in the central square and the
    // test does not fix how many points lead out of it.
    EXPECT_FLOAT_EQ(route.GetPoint(route.GetCount() - 1)->mPosition.y, 8.0f) << "the arm end away from the threat";
    for (int i = 0; i < 50; ++i)
    {
        VisVector_cl point;
        ASSERT_TRUE(cross->GetRandomPoint(point));
        EXPECT_TRUE(cross->IsInsideWithMargin(point, 1e-3f));
    }
}
