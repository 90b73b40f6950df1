/*
 * Checks two ring-shaped areas, one round and one rectangular, each with a hole that routes must
 * go around. The round one plans arcs in fixed angular steps from the walker's direction toward
 * the goal's; the rectangular one walks a closed loop of eight waypoints. In both, the tests pin
 * which way round is taken, how many points come out and where the last one lies. The fixture
 * supplies a unit at the origin and seeds the global random generator before each test.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/nav/cCircleRingArea.h"
#include "ai/nav/cQuadRingArea.h"
#include "ai/nav/cRoutePointList.h"
#include "core/cMersenneTwister.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float PI = 3.14159265f;

class RingArea : public AiUnitFixture
{
protected:
    RingArea() : AiUnitFixture("") {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // looked for here before a unit is made in a fixture that is not ready.
        if (HasFatalFailure())
            return;
        cMersenneTwister::Global().Seed(4242u);
        mUnit = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(mUnit, nullptr);
    }

    cAiUnit* mUnit = nullptr;
};

// Angles count counter-clockwise from +x and run from -180 to 180, which is why the clockwise
// route below ends at -84 and not at 276.
float Degrees(const VisVector_cl& p, const VisVector_cl& centre)
{
    return std::atan2(p.y - centre.y, p.x - centre.x) * 180.0f / PI;
}
}

TEST_F(RingArea, ACircleRingHasStrictBoundsAndArcsRoundItsCentreInTwelveDegreeSteps)
{
    auto* ring = Create<cCircleRingArea>("cCircleRingArea", VisVector_cl(100.0f, 200.0f, 0.0f));
    ASSERT_NE(ring, nullptr);
    ring->mRadiusOuter = 20.0f;
    ring->mRadiusInner = 10.0f;
    ring->mFollowTerrain = 0;
    struct cCase
    {
        float d;
        bool inside;
        bool withMargin;
    };
    // The band is open at both ends: 10 and 20 are outside. A margin of 1 widens it to 9 and 21,
    // which are themselves still outside.
    const cCase cases[] = {{15.0f, true, true},  {5.0f, false, false}, {25.0f, false, false}, {10.0f, false, true},
                           {20.0f, false, true}, {9.0f, false, false}, {21.0f, false, false}};
    for (const cCase& c : cases)
    {
        const VisVector_cl point(100.0f + c.d, 200.0f, 0.0f);
        EXPECT_EQ(ring->IsInside(point), c.inside) << c.d;
        EXPECT_EQ(ring->IsInsideWithMargin(point, 1.0f), c.withMargin) << c.d;
    }

    // Walker east of the centre, goal north: 90 degrees counter-clockwise.
    const VisVector_cl walker(115.0f, 200.0f, 0.0f);
    cRoutePointList route;
    ASSERT_TRUE(ring->PlanRouteToPoint(*mUnit, walker, VisVector_cl(100.0f, 300.0f, 0.0f), route, -1.0f));
    // The turn of 90 holds seven whole steps of 12, so the points lie at 0, 12 and so on up to 84.
    // The remaining 6 degrees add no point.
    ASSERT_EQ(route.GetCount(), 8u);
    EXPECT_NEAR(Degrees(route.GetPoint(0)->mPosition, ring->GetPosition()), 0.0f, 1e-3f);
    EXPECT_NEAR(Degrees(route.GetPoint(7)->mPosition, ring->GetPosition()), 84.0f, 1e-3f);
    for (uint32_t i = 0; i < route.GetCount(); ++i)
    {
        const float d = std::hypot(route.GetPoint(i)->mPosition.x - 100.0f, route.GetPoint(i)->mPosition.y - 200.0f);
        EXPECT_GE(d, 10.0f - 1e-3f);
        EXPECT_LT(d, 20.0f);
    }
    // Goal south: clockwise.
    ASSERT_TRUE(ring->PlanRouteToPoint(*mUnit, walker, VisVector_cl(100.0f, 100.0f, 0.0f), route, -1.0f));
    ASSERT_EQ(route.GetCount(), 8u);
    EXPECT_NEAR(Degrees(route.GetPoint(7)->mPosition, ring->GetPosition()), -84.0f, 1e-3f);
    // A turn of 0 is one point at the walker's direction.
    ASSERT_TRUE(ring->PlanArcRoute(ring->GetDirectionTo(walker), 0.0f, route));
    EXPECT_EQ(route.GetCount(), 1u);
    // Away from a threat to the west: round to the east, the far side.
    ASSERT_TRUE(ring->PlanRouteAwayFrom(*mUnit, VisVector_cl(100.0f, 215.0f, 0.0f), VisVector_cl(0.0f, 200.0f, 0.0f),
                                              route));
    // The walker stands at 90 degrees and the side away from the threat is at 0. Whole steps need
    // not land on it exactly, so one step of 12 is allowed.
    EXPECT_NEAR(Degrees(route.GetPoint(route.GetCount() - 1)->mPosition, ring->GetPosition()), 0.0f, 12.0f);
}

TEST_F(RingArea, AQuadRingWalksItsEightWaypointsTheShorterWayRound)
{
    auto* ring = Create<cQuadRingArea>("cQuadRingArea", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(ring, nullptr);
    ring->mLength = 20.0f;
    ring->mWidth = 10.0f;
    ring->mRingWidth = 2.0f;
    ring->mFollowTerrain = 0;
    ring->mIgnoreRandom = 1;
    // The waypoints are worked out from the sizes, so they have to be built after the fields are
    // set.
    ring->BuildWaypoints();
    // The order is counter-clockwise from the corner at +x and +y, with corners at even indices
    // and side middles at odd ones. The 7.5 lies midway between the inner edge at 5, which the
    // nearest-point check below finds, and the width of 10.
    const float expected[8][2] = {{15.0f, 7.5f},   {0.0f, 7.5f},   {-15.0f, 7.5f}, {-15.0f, 0.0f},
                                  {-15.0f, -7.5f}, {0.0f, -7.5f}, {15.0f, -7.5f}, {15.0f, 0.0f}};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ(ring->GetWaypoint(i).x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(ring->GetWaypoint(i).y, expected[i][1]) << i;
    }
    EXPECT_TRUE(ring->IsInside(VisVector_cl(15.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(ring->IsInside(VisVector_cl(5.0f, 2.0f, 0.0f)));
    VisVector_cl nearest;
    ASSERT_TRUE(ring->GetNearestPointInside(VisVector_cl(0.0f, 0.0f, 0.0f), nearest));
    EXPECT_FLOAT_EQ(nearest.y, 5.0f) << "pushed out along y";

    // 1 to 5 is four steps either way: backward, 1, 0, 7, 6, then a point on the leg to 5.
    cRoutePointList route;
    ASSERT_TRUE(ring->PlanRouteAround(1, 5, route));
    ASSERT_EQ(route.GetCount(), 5u);
    const int walked[] = {1, 0, 7, 6};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(route.GetPoint(i)->mPosition.x, ring->GetWaypoint(walked[i]).x) << i;
    const VisVector_cl& last = route.GetPoint(4)->mPosition;
    // Between 20 % and all of the way back from waypoint 5 (0, -7.5) toward 6 (15, -7.5).
    EXPECT_LE(last.x, 15.0f + 1e-3f);
    EXPECT_GE(last.x, 3.0f - 1e-3f);
    EXPECT_FLOAT_EQ(last.y, -7.5f);
    // Start and goal at the same waypoint still give one point, so a caller is not left with an
    // empty route.
    ASSERT_TRUE(ring->PlanRouteAround(3, 3, route));
    EXPECT_EQ(route.GetCount(), 1u);

    // However far the walker, it has a nearest waypoint.
    EXPECT_EQ(ring->FindNearestWaypoint(VisVector_cl(2000000.0f, 2000000.0f, 0.0f)), 0);
    ASSERT_TRUE(ring->PlanRouteToPoint(*mUnit, VisVector_cl(-2000000.0f, 0.0f, 0.0f), VisVector_cl(15.0f, -7.0f, 0.0f),
                                      route, -1.0f));
    EXPECT_GE(route.GetCount(), 1u);
    // On a loop of eight the shorter way is at most four steps, and four steps gave five points
    // above, so no route may be longer.
    EXPECT_LE(route.GetCount(), 5u);
    // NaN compares as neither nearer nor farther than anything, so no waypoint can be the nearest.
    // The planner has to report failure instead of walking from an index it never found.
    EXPECT_FALSE(ring->PlanRouteToPoint(*mUnit, VisVector_cl(std::nanf(""), 0.0f, 0.0f), VisVector_cl(0.0f, 0.0f, 0.0f),
                                       route, -1.0f));
}
