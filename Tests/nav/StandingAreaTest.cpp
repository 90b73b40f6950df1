/*
 * Checks that cStandingArea acts as a single spot: being inside goes by distance from its
 * position, and the planned routes end at that position whatever target is given. Spot() places
 * the area, and both tests compare its answers with that placement. For an area that follows the
 * terrain, the expected point is first snapped to the ground.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "MyGameManager.h"
#include "ai/nav/cRoutePointList.h"
#include "ai/nav/cStandingArea.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class StandingArea : public AiUnitFixture
{
protected:
    StandingArea() : AiUnitFixture("") {}

    // Null when creation fails, so callers assert first. The tests repeat the position (300, -200,
    // 40) in their expectations and must change with it.
    cStandingArea* Spot(bool followTerrain)
    {
        auto* area = Create<cStandingArea>("cStandingArea", VisVector_cl(300.0f, -200.0f, 40.0f));
        if (area)
            area->mFollowTerrain = followTerrain ? 1 : 0;
        return area;
    }
};
}

TEST_F(StandingArea, InsideIsWithinTwoAndTheMarginAddsToOne)
{
    cStandingArea* area = Spot(false);
    ASSERT_NE(area, nullptr);
    struct cCase
    {
        const char* name;
        float dx, dy, dz;
        float margin;
        bool inside, insideWithMargin;
    };
    // The plain test reaches 2, the limit itself excluded, and ignores the 500 of height. The
    // margin test reaches 1 plus the margin: 1.5 gives 2.5, so 2.4 is in and 2.6 is out, while
    // -0.6 gives 0.4 and shuts out 0.5.
    const cCase cases[] = {
        {"on the spot", 0.0f, 0.0f, 0.0f, 0.0f, true, true},
        {"1.9 away, far above", 1.9f, 0.0f, 500.0f, 0.0f, true, false},
        {"exactly 2 away", 0.0f, 2.0f, 0.0f, 1.5f, false, true},
        {"2.4 away, margin 1.5", 2.4f, 0.0f, 0.0f, 1.5f, false, true},
        {"2.6 away, margin 1.5", 2.6f, 0.0f, 0.0f, 1.5f, false, false},
        {"0.5 away, margin -0.6", 0.5f, 0.0f, 0.0f, -0.6f, true, false},
    };
    for (const cCase& c : cases)
    {
        const VisVector_cl point(300.0f + c.dx, -200.0f + c.dy, 40.0f + c.dz);
        EXPECT_EQ(area->IsInside(point), c.inside) << c.name;
        EXPECT_EQ(area->IsInsideWithMargin(point, c.margin), c.insideWithMargin) << c.name;
    }
}

TEST_F(StandingArea, EveryRouteLeadsToTheSpotWhateverIsAsked)
{
    cAiUnit* unit = MakeUnit("Enemy", VisVector_cl(900.0f, 900.0f, 0.0f));
    ASSERT_NE(unit, nullptr);
    for (const bool followTerrain : {false, true})
    {
        cStandingArea* area = Spot(followTerrain);
        ASSERT_NE(area, nullptr);
        VisVector_cl expected(300.0f, -200.0f, 40.0f, 1.0f);
        if (followTerrain)
            MyGameManager::GlobalManager().SnapToGround(expected);

        const VisVector_cl far(5000.0f, 5000.0f, 0.0f);
        cRoutePointList route;
        // The three planners share one list, so later rounds also start with the previous result
        // in it. A count of 1 shows that both old points are gone.
        for (int query = 0; query < 3; ++query)
        {
            // A stale point in the list shows it is emptied first.
            cRoutePoint stale;
            stale.mPosition = VisVector_cl(1.0f, 2.0f, 3.0f);
            ASSERT_TRUE(route.AddPoint(stale));
            bool planned = false;
            if (query == 0)
                planned = area->PlanRouteToRandomPoint(*unit, unit->GetPosition(), route);
            else if (query == 1)
                planned = area->PlanRouteToPoint(*unit, unit->GetPosition(), far, route, 50.0f);
            else
                planned = area->PlanRouteAwayFrom(*unit, unit->GetPosition(), far, route);
            ASSERT_TRUE(planned) << query;
            ASSERT_EQ(route.GetCount(), 1u) << query;
            const cRoutePoint& point = *route.GetPoint(0);
            EXPECT_FLOAT_EQ(point.mPosition.x, expected.x) << query;
            EXPECT_FLOAT_EQ(point.mPosition.y, expected.y) << query;
            EXPECT_FLOAT_EQ(point.mPosition.z, expected.z) << query << " follow " << followTerrain;
            EXPECT_FLOAT_EQ(point.mPosition.w, 1.0f);
            EXPECT_EQ(point.GetTerrainMode(), 0);
            EXPECT_FLOAT_EQ(point.mFacing.x, 0.0f);
        }
        VisVector_cl nearest;
        // The answer is the spot itself, not the point on the edge of the area that faces far.
        ASSERT_TRUE(area->GetNearestPointInside(far, nearest));
        EXPECT_FLOAT_EQ(nearest.x, expected.x);
        EXPECT_FLOAT_EQ(nearest.z, expected.z);
    }
}
