/*
 * Checks the orders that send a unit somewhere, and the point list their routes are kept in. An
 * order needs an area and, for some, a target; it then plans the way out of any cover held, asks
 * the area for points, and only after that replaces the driver's route and starts it. A failure at
 * any step must leave the old route alone. The points carry marks that tell their source: 7 for
 * the old route, 100 for the way out, 200 for the area.
 */
#include "nav/UnitMovesSupport.h"

#include "ai/nav/cDriverTerrainLists.h"
#include "ai/nav/cUnitMoveOrders.h"
#include "core/DebugLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Goes through all 128 slots and not just those in use, so a point left behind past the count is
// noticed too. GetPoint gives null only from the capacity on, so the slots can be read without a
// check.
bool SameRoute(const cRoutePointList& a, const cRoutePointList& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (uint32_t i = 0; i < cRoutePointList::CAPACITY; ++i)
    {
        const cRoutePoint& p = *a.GetPoint(i);
        const cRoutePoint& q = *b.GetPoint(i);
        if (p.mPosition.x != q.mPosition.x || p.mFlags[0] != q.mFlags[0] || p.mFacing.w != q.mFacing.w)
            return false;
    }
    return true;
}

class UnitMoveOrders : public UnitMovesFixture
{
protected:
    void SetUp() override
    {
        UnitMovesFixture::SetUp();
        // The message about a cut route is logged once until this reset, so without it the result
        // would depend on which tests ran before.
        cUnitMoveOrders::ResetRouteCutLog();
        SetDebugLogSink([](const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); },
                        &mLog);
    }

    void TearDown() override
    {
        // The sink holds a pointer to mLog, so it has to be taken away before the fixture is
        // destroyed.
        SetDebugLogSink(nullptr, nullptr);
        UnitMovesFixture::TearDown();
    }

    // A unit standing in its area with a target in front of it; its driver already follows
    // a route of three points marked 7.
    cAiUnit* UnitInArea()
    {
        cAiUnit* unit = MovingUnit(VisVector_cl(100.0f, 0.0f, 0.0f));
        // Off the ground: the driver keeps the heights the orders give its route.
        mDriver->SetCanFollowTerrain(false);
        mDriver->SetFollowTerrain(false);
        mArea = NewArea();
        unit->SetArea(mArea, false);
        mTarget = MakeUnit("Player", VisVector_cl(300.0f, 0.0f, 0.0f));
        unit->SetTarget(mTarget);
        // Added after the area is set, because a change of area empties the route. The starts are
        // cleared last, so that a test sees only those its own orders cause.
        for (int i = 0; i < 3; ++i)
            (void)mDriver->GetRoute().AddPoint(MarkedPoint(-1.0f, 7));
        mDriver->mStarts.clear();
        return unit;
    }

    struct cOrder
    {
        const char* name;
        const char* query;        // what the area is asked; null: no query
        std::function<bool(cUnitMoveOrders&)> run;
    };

    // One ready call for each order that can ask the area something. The last one asks only when
    // neither side of the target lies inside the area. It reads mTarget when it is run, not when
    // the list is built.
    std::vector<cOrder> Orders()
    {
        return {
            {"FleeFromTarget", "PlanRouteAwayFrom", [](cUnitMoveOrders& o) { return o.FleeFromTarget(); }},
            {"MoveToRandomAreaPoint", "PlanRouteToRandomPoint", [](cUnitMoveOrders& o) { return o.MoveToRandomAreaPoint(); }},
            {"MoveTowardTarget", "PlanRouteToPoint", [](cUnitMoveOrders& o) { return o.MoveTowardTarget(5.0f); }},
            {"MoveTowardPosition", "PlanRouteToPoint",
             [](cUnitMoveOrders& o) { return o.MoveTowardPosition(VisVector_cl(50.0f, 50.0f, 0.0f), 5.0f); }},
            {"MoveToRandomPointAround", "PlanRouteToPoint",
             [](cUnitMoveOrders& o) { return o.MoveToRandomPointAround(VisVector_cl(0.0f, 0.0f, 0.0f), 10.0f, 20.0f); }},
            {"FollowAreaPathAuto", "PlanRouteAlongPath", [](cUnitMoveOrders& o) { return o.FollowAreaPathAuto(nullptr); }},
            {"MoveBesidePosition", "PlanRouteToPoint",
             [this](cUnitMoveOrders& o) { return o.MoveBesidePosition(mTarget, 30.0f, 40.0f, 5.0f); }},
        };
    }

    // The unit in the state through its own cover moves, in a sandbag west of it; it stands
    // and keeps the route where the way in left it.
    bool InCover(cAiUnit* unit, cUnitPathFollower::eFollowState state)
    {
        return CoverUnit(*unit, state, VisVector_cl(0.0f, 0.0f, 0.0f));
    }

    cRecordingArea* mArea = nullptr;
    cAiUnit* mTarget = nullptr;
    std::vector<std::string> mLog;
};
}

TEST(RoutePointList, RemoveAtShiftsLaterPointsAndResetsTheFreedSlotPastTheCountNothingHappens)
{
    cRoutePointList list;
    for (uint16_t mark = 1; mark <= 4; ++mark)
        ASSERT_TRUE(list.AddPoint(MarkedPoint(mark, mark)));
    // Index 1 holds mark 2; marks 3 and 4 move down and slot 3 falls free.
    list.RemoveAt(1);
    EXPECT_EQ(Marks(list), (std::vector<uint16_t>{1, 3, 4}));
    EXPECT_EQ(list.GetPoint(3)->mFlags[0], 0) << "the freed slot holds the default point";
    EXPECT_EQ(list.GetPoint(3)->mPosition.w, 1.0f);
    list.RemoveAt(2);
    EXPECT_EQ(Marks(list), (std::vector<uint16_t>{1, 3}));
    EXPECT_EQ(list.GetPoint(2)->mFlags[0], 0);
    // With two points left, 2 is the first index past the count and 500 is past the capacity.
    // 0xFFFFFFFF would wrap to 0 if one were added to it before the comparison.
    for (uint32_t index : {2u, 3u, 500u, 0xFFFFFFFFu})
    {
        list.RemoveAt(index);
        EXPECT_EQ(Marks(list), (std::vector<uint16_t>{1, 3})) << index;
    }
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetPoint(0)->mFlags[0], 0);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(RoutePointList, HoldsAtMost128Points)
{
    cRoutePointList list;
    for (uint32_t i = 0; i < cRoutePointList::CAPACITY; ++i)
        ASSERT_TRUE(list.AddPoint(MarkedPoint(0.0f, static_cast<uint16_t>(i + 1))));
    EXPECT_FALSE(list.AddPoint(MarkedPoint(0.0f, 999)));
    EXPECT_EQ(list.GetCount(), 128u);
    EXPECT_EQ(list.GetPoint(127)->mFlags[0], 128);
    EXPECT_EQ(list.GetPoint(128), nullptr);
    cRoutePointList other;
    // AddPoints returns how many points it took, so a full list answers 0.
    EXPECT_EQ(other.AddPoints(list), 128u);
    EXPECT_EQ(other.AddPoints(list), 0u);
}

TEST_F(UnitMoveOrders, EveryOrderFailsWithoutAnAreaAndTheDriverKeepsItsRoute)
{
    cAiUnit* unit = UnitInArea();
    unit->SetArea(nullptr, false);
    // Taking the area away emptied the route, so it is filled again to have something to lose.
    for (int i = 0; i < 3; ++i)
        (void)mDriver->GetRoute().AddPoint(MarkedPoint(-1.0f, 7));
    const cRoutePointList before = mDriver->GetRoute();
    mDriver->mStarts.clear();
    for (const cOrder& order : Orders())
    {
        EXPECT_FALSE(order.run(*unit->GetMoveOrders())) << order.name;
        EXPECT_TRUE(SameRoute(mDriver->GetRoute(), before)) << order.name;
    }
    EXPECT_FALSE(unit->GetMoveOrders()->FollowAreaPath(true, false));
    EXPECT_TRUE(mDriver->mStarts.empty());
    EXPECT_TRUE(mArea->mCalls.empty());
}

TEST_F(UnitMoveOrders, AFailedQueryOrCoverExitLeavesTheRouteAsItWas)
{
    cAiUnit* unit = UnitInArea();
    const cRoutePointList before = mDriver->GetRoute();
    mArea->mSucceed = false;
    for (const cOrder& order : Orders())
    {
        mArea->mCalls.clear();
        EXPECT_FALSE(order.run(*unit->GetMoveOrders())) << order.name;
        ASSERT_EQ(mArea->mCalls.size(), 1u) << order.name;
        // A single query is expected: an order does not try a second plan when the first fails.
        EXPECT_EQ(mArea->mCalls[0].mQuery, order.query) << order.name;
        EXPECT_TRUE(SameRoute(mDriver->GetRoute(), before)) << order.name;
    }
    // A unit in cover whose way out cannot be planned asks the area nothing.
    mArea->mSucceed = true;
    ASSERT_TRUE(InCover(unit, cUnitPathFollower::CoverState_InCover));
    const cRoutePointList seated = mDriver->GetRoute();
    // The way out is planned before the area is asked. The follower is therefore called once, and
    // its refusal ends the order with no query made.
    mFollower->mExitPossible = false;
    EXPECT_FALSE(unit->GetMoveOrders()->MoveToRandomAreaPoint());
    EXPECT_EQ(mFollower->mPlans, 1);
    EXPECT_TRUE(mArea->mCalls.empty());
    EXPECT_TRUE(SameRoute(mDriver->GetRoute(), seated));
    EXPECT_TRUE(mDriver->mStarts.empty());
}

TEST_F(UnitMoveOrders, AUnitHoldingCoverGoesOutOfItFirstOneRunningToCoverPlansNoWayOut)
{
    cAiUnit* unit = UnitInArea();
    // In the first three states the unit holds the cover, so the follower's two points come before
    // the area's one. A unit still running to cover, or with none, gets the area's point alone.
    struct cCase
    {
        cUnitPathFollower::eFollowState state;
        std::vector<uint16_t> marks;
    } cases[] = {
        {cUnitPathFollower::CoverState_InCover, {100, 100, 200}},
        {cUnitPathFollower::CoverState_Entered, {100, 100, 200}},
        {cUnitPathFollower::CoverState_Leaving, {100, 100, 200}},
        {cUnitPathFollower::CoverState_MovingToCover, {200}},
        {cUnitPathFollower::CoverState_None, {200}},
    };
    for (const cCase& c : cases)
    {
        // Out of the cover of the case before, back where it stood.
        mFollower->ReleaseCover();
        unit->Teleport(VisVector_cl(100.0f, 0.0f, 0.0f));
        if (c.state != cUnitPathFollower::CoverState_None)
        {
            ASSERT_TRUE(InCover(unit, c.state)) << c.state;
        }
        ASSERT_EQ(mFollower->GetFollowState(), c.state);
        mDriver->mStarts.clear();
        // Stopped first, so that a running driver afterwards is the order's doing.
        mDriver->Deactivate();
        ASSERT_TRUE(unit->GetMoveOrders()->MoveToRandomAreaPoint()) << c.state;
        EXPECT_EQ(Marks(mDriver->GetRoute()), c.marks) << c.state;
        EXPECT_EQ(mDriver->mStarts, std::vector<bool>{true}) << "started keeping cover, " << c.state;
        EXPECT_TRUE(mDriver->IsRunning()) << c.state;
    }
    EXPECT_EQ(mArea->mCalls.back().mQuery, "PlanRouteToRandomPoint");
    EXPECT_EQ(mArea->mCalls.back().mFrom.x, 100.0f);
}

TEST_F(UnitMoveOrders, ARouteLongerThan128PointsKeepsItsFirst128AndSaysSoOnce)
{
    cAiUnit* unit = UnitInArea();
    ASSERT_TRUE(InCover(unit, cUnitPathFollower::CoverState_InCover));
    // 100 points out of cover and 50 from the area make 150. The cut falls at the end, so the way
    // out stays whole and the area keeps 28, the last of them at x 1000 + 27.
    mFollower->mExitPoints = 100;
    mArea->mPointCount = 50;
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_TRUE(unit->GetMoveOrders()->MoveToRandomAreaPoint());
        const cRoute& route = mDriver->GetRoute();
        ASSERT_EQ(route.GetCount(), 128u);
        EXPECT_EQ(route.GetPoint(99)->mFlags[0], 100);
        EXPECT_EQ(route.GetPoint(100)->mFlags[0], 200);
        EXPECT_EQ(route.GetPoint(127)->mPosition.x, 1027.0f) << "the area's 28th point is the last kept";
    }
    int cuts = 0;
    for (const std::string& line : mLog)
        cuts += line.find("keeps its first 128") != std::string::npos ? 1 : 0;
    EXPECT_EQ(cuts, 1);
}

TEST_F(UnitMoveOrders, TargetOrdersWithoutATargetTouchNeitherFollowerNorDriver)
{
    cAiUnit* unit = UnitInArea();
    ASSERT_TRUE(InCover(unit, cUnitPathFollower::CoverState_InCover));
    unit->SetTarget(nullptr);
    const cRoutePointList before = mDriver->GetRoute();
    // The target is checked before cover is left. In the other order a unit would give up its
    // cover for a move that cannot be made.
    EXPECT_FALSE(unit->GetMoveOrders()->MoveTowardTarget(5.0f));
    EXPECT_FALSE(unit->GetMoveOrders()->FleeFromTarget());
    EXPECT_EQ(mFollower->mPlans, 0);
    EXPECT_EQ(mFollower->GetFollowState(), cUnitPathFollower::CoverState_InCover);
    EXPECT_TRUE(mArea->mCalls.empty());
    EXPECT_TRUE(SameRoute(mDriver->GetRoute(), before));
}

TEST_F(UnitMoveOrders, QueriesGetTheUnitsPlaceTheTargetAndTheSpread)
{
    cAiUnit* unit = UnitInArea();
    ASSERT_TRUE(unit->GetMoveOrders()->MoveTowardTarget(5.0f));
    EXPECT_EQ(mArea->mCalls.back().mGoal.x, 300.0f);
    EXPECT_EQ(mArea->mCalls.back().mSpread, 5.0f);
    ASSERT_TRUE(unit->GetMoveOrders()->FleeFromTarget());
    EXPECT_EQ(mArea->mCalls.back().mFrom.x, 100.0f);
    // For a flight the goal is the place to get away from, so it is the target's position.
    EXPECT_EQ(mArea->mCalls.back().mGoal.x, 300.0f);
    // A goal drawn at exactly the one distance allowed, planned with the spread 10.
    const VisVector_cl centre(-40.0f, 60.0f, 12.0f);
    // The direction is random, hence the repeats; equal least and greatest distances fix the
    // length at 25. The height is the centre's own.
    for (int i = 0; i < 8; ++i)
    {
        ASSERT_TRUE(unit->GetMoveOrders()->MoveToRandomPointAround(centre, 25.0f, 25.0f));
        const cRecordingArea::cCall& call = mArea->mCalls.back();
        EXPECT_NEAR(std::hypot(call.mGoal.x - centre.x, call.mGoal.y - centre.y), 25.0f, 1e-3f);
        EXPECT_EQ(call.mGoal.z, 12.0f);
        EXPECT_EQ(call.mSpread, 10.0f);
    }
}

TEST_F(UnitMoveOrders, FollowAreaPathOnAnAreaWithoutAPathStartsTheDriverOnTheWayOutOfCoverAlone)
{
    cAiUnit* unit = UnitInArea();
    // Succeeds without a path to follow: the three old points are dropped and the driver is
    // started on an empty route.
    ASSERT_TRUE(unit->GetMoveOrders()->FollowAreaPath(true, false));
    EXPECT_EQ(mDriver->GetRoute().GetCount(), 0u);
    EXPECT_EQ(mDriver->mStarts, std::vector<bool>{true});
    ASSERT_TRUE(InCover(unit, cUnitPathFollower::CoverState_InCover));
    ASSERT_TRUE(unit->GetMoveOrders()->FollowAreaPath(false, true));
    EXPECT_EQ(Marks(mDriver->GetRoute()), (std::vector<uint16_t>{100, 100}));
    EXPECT_TRUE(mArea->mCalls.empty());
}

TEST_F(UnitMoveOrders, DriverTerrainListsRefuseThe65thEntryAndKeepTheCombinedFlag)
{
    cAiUnit* unit = UnitInArea();
    cDriver& driver = *unit->GetDriver();
    EXPECT_EQ(driver.GetTerrainMeshes(), nullptr);
    driver.AddTerrainMesh(0, 1);
    EXPECT_EQ(driver.GetTerrainMeshes(), nullptr) << "key 0 is no mesh";
    // Keys 1 to 64 fill the list with flag 1, and 65 is refused but brings flag 0. The combined
    // flag stays 1 only while each flag given is 1, so that refused entry turns it to 0.
    for (uint32_t key = 1; key <= 65; ++key)
        driver.AddTerrainMesh(key, key == 65 ? 0 : 1);
    ASSERT_NE(driver.GetTerrainMeshes(), nullptr);
    EXPECT_EQ(driver.GetTerrainMeshes()->mCount, 64u);
    EXPECT_EQ(driver.GetTerrainMeshes()->mEntries[63].mKey, 64u);
    EXPECT_EQ(driver.GetTerrainFlags(), 0) << "a refused entry's flag still counts";

    std::vector<cAiUnit*> objects;
    for (int i = 0; i < 3; ++i)
        objects.push_back(MakeUnit("Neutral", VisVector_cl(0.0f, 0.0f, 0.0f)));
    // Two objects take turns, so each is listed 32 times: duplicates are allowed and use up room.
    // The list is then full, and neither the third object nor a null changes the count.
    for (int i = 0; i < 64; ++i)
        driver.AddTerrainObject(objects[static_cast<size_t>(i % 2)], 1);
    driver.AddTerrainObject(objects[2], 1);
    driver.AddTerrainObject(nullptr, 1);
    const cTerrainObjectList& list = *driver.GetTerrainObjects();
    EXPECT_EQ(list.mCount, 64u);
    // Removes all 32 entries of the object, not just the first, and closes the gaps, so the
    // other's entries fill slots 0 to 31 and there is room to add again.
    driver.RemoveTerrainObject(objects[0]);
    ASSERT_EQ(list.mCount, 32u);
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_EQ(list.mEntries[i].mEntity.Get(), objects[1]) << i;
    driver.AddTerrainObject(objects[2], 1);
    EXPECT_EQ(list.mCount, 33u);
}

TEST_F(UnitMoveOrders, MoveBesidePositionTakesTheSideInsideTheAreaElsePlansTowardTheSecond)
{
    cAiUnit* unit = UnitInArea();
    // The target stands at x 300, the unit at x 100: 40 toward the unit and 30 to either side.
    struct cCase
    {
        VisVector_cl inside;
        float insideRadius;
        float x, y;
        bool asksArea;
    } cases[] = {
        {VisVector_cl(260.0f, 30.0f, 0.0f), 10.0f, 260.0f, 30.0f, false},
        {VisVector_cl(260.0f, -30.0f, 0.0f), 10.0f, 260.0f, -30.0f, false},
        {VisVector_cl(0.0f, 0.0f, 0.0f), 0.0f, 1000.0f, 0.0f, true},
    };
    // The circle that counts as inside is laid around one side and then the other. The sides are
    // 60 apart and the radius is 10, so it never holds both, and the side found becomes the route
    // without a query. In the last case the radius is 0 and neither is inside: the area is asked
    // for the side at y 30, and the route gets the area's own point at x 1000.
    for (const cCase& c : cases)
    {
        mArea->mInsideCentre = c.inside;
        mArea->mInsideRadius = c.insideRadius;
        mArea->mCalls.clear();
        ASSERT_TRUE(unit->GetMoveOrders()->MoveBesidePosition(mTarget, 30.0f, 40.0f, 5.0f));
        ASSERT_EQ(mDriver->GetRoute().GetCount(), 1u);
        const VisVector_cl& point = mDriver->GetRoute().GetPoint(0)->mPosition;
        EXPECT_NEAR(point.x, c.x, 1e-3f);
        EXPECT_NEAR(point.y, c.y, 1e-3f);
        ASSERT_EQ(mArea->mCalls.size(), c.asksArea ? 1u : 0u);
        if (c.asksArea)
        {
            EXPECT_NEAR(mArea->mCalls[0].mGoal.x, 260.0f, 1e-3f);
            EXPECT_NEAR(mArea->mCalls[0].mGoal.y, 30.0f, 1e-3f);
            EXPECT_NEAR(mArea->mCalls[0].mGoal.z, 5.0f, 1e-3f);
            EXPECT_EQ(mArea->mCalls[0].mSpread, -1.0f);
        }
        else
            EXPECT_NEAR(point.z, 5.0f, 1e-3f);
    }
}
