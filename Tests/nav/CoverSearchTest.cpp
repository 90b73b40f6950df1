/*
 * Drives a path follower through taking, holding and leaving cover, with a recording area that
 * plans the ways and a recording driver that keeps the routes. A search ranks the area's covers,
 * picks a node that shields from the threat, reserves it for the unit and hands the driver a route
 * by way of an entry to the seat. The tests report marked route points to the follower by hand,
 * and those marks advance its state from moving to entered to in cover. Reservations live in the
 * covers' nodes, which the units share, so several tests check that they are given back.
 */
#include "ai/units/UnitLifeFixture.h"
#include "nav/UnitMovesSupport.h"

#include "ai/nav/cAiCircleArea.h"
#include "ai/nav/cCoverData.h"
#include "ai/nav/cCoverDataTable.h"
#include "ai/nav/cCoverRoute.h"
#include "entities/cStaticBaseEntity.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* SANDBAG = "data\\level\\asset\\objects\\sandbag.Model";

// A soldier in a circle area with two sandbag covers, at 200 and 400 east of it, and a
// threat far to the west. Sandbag nodes 1 and 2 (east side) face west.
class CoverSearch : public UnitLifeFixture
{
protected:
    CoverSearch() : UnitLifeFixture("") {}

    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so it has to be
        // asked for before going on.
        if (HasFatalFailure())
            return;
        // A later test picks a table row by its number, 53, so a table of another size could put a
        // different object there.
        ASSERT_EQ(CoverData_GetTable().GetCount(), 165);
        // The area comes first, because Soldier() and Cover() both use it.
        mArea = std::make_unique<cRecordingArea>();
        mArea->mInsideRadius = 5000.0f;
        mUnit = Soldier(VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(mUnit, nullptr);
        mNear = Cover(VisVector_cl(200.0f, 0.0f, 0.0f));
        mFar = Cover(VisVector_cl(400.0f, 0.0f, 0.0f));
        ASSERT_TRUE(mNear && mFar);
        mThreat = Soldier(VisVector_cl(-3000.0f, 0.0f, 0.0f), "Player");
        mUnit->SetTarget(mThreat);
    }

    void TearDown() override
    {
        mArea.reset();
        UnitLifeFixture::TearDown();
    }

    // Makes a live unit with a recording driver and puts it in the shared area, or returns null if
    // the unit could not be made. The driver is set up before it is moved into the unit, since the
    // move leaves the local pointer empty.
    cAiUnit* Soldier(const VisVector_cl& position, const char* team = "Enemy")
    {
        cUnitDesc desc;
        desc.team = team;
        desc.position = position;
        cAiUnit* unit = Live(desc);
        if (!unit)
            return nullptr;
        auto driver = std::make_unique<cRecordingDriver>(*unit);
        driver->SetCanFollowTerrain(false);
        driver->SetFollowTerrain(false);
        unit->SetDriver(std::move(driver));
        unit->SetArea(mArea.get(), false);
        return unit;
    }

    cStaticBaseEntity* Cover(const VisVector_cl& position, const char* model = SANDBAG)
    {
        auto* entity = Create<cStaticBaseEntity>("cStaticBaseEntity", position);
        if (!entity)
            return nullptr;
        entity->cPhysXEntity::SetModelFile(model);
        if (!entity->CreateCoverSet())
            return nullptr;
        const float matrix[16] = {1, 0, 0, position.x, 0, 1, 0, position.y, 0, 0, 1, position.z, 0, 0, 0, 1};
        entity->GetCoverPoints()->SetTransform(matrix);
        mArea->AddCoverEntity(entity);
        return entity;
    }

    // The cast holds for units from Soldier(), which gives each a cRecordingDriver; on another
    // driver type it would be undefined behaviour.
    static cRecordingDriver& DriverOf(cAiUnit& unit) { return static_cast<cRecordingDriver&>(*unit.GetDriver()); }

    // Returns the lowest node reserved by the unit, or -1. The unit must not be null, since a free
    // node's empty reference would match it.
    static int ReservedNode(const cCoverData& data, const cAiUnit* unit)
    {
        for (int i = 0; i < data.GetNodeCount(); ++i)
            if (data.GetNode(i).mReservedBy.Get() == unit)
                return i;
        return -1;
    }

    std::unique_ptr<cRecordingArea> mArea;
    cAiUnit* mUnit = nullptr;
    cAiUnit* mThreat = nullptr;
    cStaticBaseEntity* mNear = nullptr;
    cStaticBaseEntity* mFar = nullptr;
};

// Builds a point for reporting to the follower, on which only the cover marks are set: 1 for the
// first point, 2 for the last, 3 for both at once.
cRoutePoint Marked(uint8_t coverFlags)
{
    cRoutePoint point;
    point.SetCoverFlags(coverFlags);
    return point;
}
}

TEST_F(CoverSearch, AFleeingSoldierTakesTheFartherCoverThroughItsNearestEntryAndReservesTheNode)
{
    cUnitPathFollower& follower = *mUnit->GetPathFollower();
    ASSERT_TRUE(follower.TakeCoverFromTarget());
    EXPECT_EQ(follower.GetFollowState(), cUnitPathFollower::CoverState_MovingToCover);
    EXPECT_EQ(follower.GetCoverEntity(), mFar) << "the distance search tries the farthest cover first";
    cCoverData& cover = *mFar->GetCoverPoints();
    EXPECT_EQ(follower.GetCoverData(), &cover);
    // West-facing shielding nodes are 1 (12, 15.1) and 2 (12, -15.0, stored a tenth nearer
    // zero); 2 is nearer. The nearest entry to the soldier is node 11 (-31.9, -15.0).
    EXPECT_EQ(ReservedNode(cover, mUnit), 2);
    const cRoute& route = mUnit->GetDriver()->GetRoute();
    ASSERT_GE(route.GetCount(), 3u);
    const uint32_t n = route.GetCount();
    // The way across the area first, then entry 10 and the nodes to 1 through the graph.
    EXPECT_EQ(route.GetPoint(0)->GetCoverFlags(), 0);
    // Entry 11 in world space: 400 - 31.9 = 368.1, at y -15.0.
    const cRoutePoint& entry = *route.GetPoint(1);
    EXPECT_EQ(entry.GetCoverFlags(), cRoutePoint::COVER_FIRST_POINT);
    EXPECT_NEAR(entry.mPosition.x, 400.0f - 31.9f, 0.01f);
    EXPECT_NEAR(entry.mPosition.y, -15.0f, 0.01f);
    // Node 2 at 400 + 12 = 412, facing west towards the threat at x -3000.
    const cRoutePoint& seat = *route.GetPoint(n - 1);
    EXPECT_EQ(seat.GetCoverFlags(), cRoutePoint::COVER_LAST_POINT);
    EXPECT_NEAR(seat.mPosition.x, 412.0f, 0.01f);
    EXPECT_NEAR(seat.mFacing.x, -1.0f, 1e-5f);
    // Starts at 1, because point 0 comes from the area and not from the cover graph.
    for (uint32_t i = 1; i < n; ++i)
        EXPECT_EQ(route.GetPoint(i)->GetMarker(), 8) << i;
    EXPECT_EQ(DriverOf(*mUnit).mStarts.back(), true) << "the cover route keeps the cover";

    // A second soldier takes the other free shielding node; a third finds the nearer cover.
    cAiUnit* second = Soldier(VisVector_cl(0.0f, 10.0f, 0.0f));
    cAiUnit* third = Soldier(VisVector_cl(0.0f, -10.0f, 0.0f));
    second->SetTarget(mThreat);
    third->SetTarget(mThreat);
    ASSERT_TRUE(second->GetPathFollower()->TakeCoverFromTarget());
    EXPECT_EQ(ReservedNode(cover, second), 1);
    ASSERT_TRUE(third->GetPathFollower()->TakeCoverFromTarget());
    // With nodes 1 and 2 of the far cover both reserved, the search goes on to the next candidate.
    EXPECT_EQ(third->GetPathFollower()->GetCoverEntity(), mNear);

    // A reservation of a unit that is gone counts as free.
    Destroy(second);
    cAiUnit* fourth = Soldier(VisVector_cl(0.0f, 5.0f, 0.0f));
    fourth->SetTarget(mThreat);
    ASSERT_TRUE(fourth->GetPathFollower()->TakeCoverFromTarget());
    EXPECT_EQ(fourth->GetPathFollower()->GetCoverEntity(), mFar);
    EXPECT_EQ(ReservedNode(cover, fourth), 1);
}

TEST_F(CoverSearch, EdgeKindsBecomeTerrainModesAndMarkers)
{
    // The kind of edge, then the terrain mode and marker expected on the copied point: kind 3
    // gives mode 1 and marker 9, while kind 0 is the one here that leaves the mode at 0.
    const struct
    {
        int32_t kind;
        int16_t terrain, marker;
    } kinds[] = {{0, 0, 8}, {2, 1, 8}, {3, 1, 9}, {18, 1, 12}};
    cCoverRoute cover;
    for (const auto& k : kinds)
    {
        cCoverRoutePoint point;
        point.mKind = k.kind;
        ASSERT_TRUE(cover.Add(point));
    }
    // The path marks turn into cover flags: start becomes 1, end becomes 2.
    cover.GetPoint(0).mPathStart = 1;
    cover.GetPoint(3).mPathEnd = 1;
    cRoute route;
    cUnitPathFollower::CopyCoverRouteToRoute(cover, route);
    ASSERT_EQ(route.GetCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(route.GetPoint(i)->GetTerrainMode(), kinds[i].terrain) << kinds[i].kind;
        EXPECT_EQ(route.GetPoint(i)->GetMarker(), kinds[i].marker) << kinds[i].kind;
        EXPECT_EQ(route.GetPoint(i)->GetExtraByte(), 0);
    }
    EXPECT_EQ(route.GetPoint(0)->GetCoverFlags(), 1);
    EXPECT_EQ(route.GetPoint(3)->GetCoverFlags(), 2);

    // The tall tower's path up: each point carries the kind of the edge that reaches it.
    cCoverData tower = CoverData_GetTable().GetRow(53);
    cCoverRoute up;
    ASSERT_TRUE(tower.FindPath(4, 0, up));
    ASSERT_EQ(up.GetCount(), 5);
    // The first point has no edge leading to it and carries 0; the four edges after it are 0, 3,
    // 18 and 2.
    const int32_t expected[] = {0, 0, 3, 18, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(up.GetPoint(i).mKind, expected[i]) << i;
    EXPECT_EQ(up.GetPoint(0).mPathStart, 1);
    EXPECT_EQ(up.GetPoint(4).mPathEnd, 1);
    cCoverRoute single;
    ASSERT_TRUE(tower.FindPath(2, 2, single));
    ASSERT_EQ(single.GetCount(), 1);
    EXPECT_EQ(single.GetPoint(0).mPathStart, 0) << "start and goal alike: only the last-point mark";
    EXPECT_EQ(single.GetPoint(0).mPathEnd, 1);
}

TEST_F(CoverSearch, AFacingShieldsOnlyWithin45DegreesUnlessTheRowIgnoresFacing)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float rad = 3.14159265f / 180.0f;
    // 44 and 50 degrees lie on either side of the 45 degree limit, -50 checks the other side, and
    // 180 puts the threat behind the node.
    const struct
    {
        float degrees;
        bool shields;
    } cases[] = {{0.0f, true}, {44.0f, true}, {50.0f, false}, {-50.0f, false}, {180.0f, false}};
    for (const auto& c : cases)
    {
        cCoverData data;
        data.AddFacingNode(cnf_Flee, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        // A threat 1000 away at the given angle from the node's facing along +x: 50 degrees gives
        // about (643, 766).
        const VisVector_cl threat(1000.0f * std::cos(c.degrees * rad), 1000.0f * std::sin(c.degrees * rad), 0.0f);
        EXPECT_EQ(data.GetNode(0).ShieldsFrom(threat, identity), c.shields) << c.degrees;
        cCoverSearchRequest request;
        request.mNeedFlee = true;
        request.mThreat = threat;
        request.mHasThreat = true;
        EXPECT_EQ(data.FindCoverNode(VisVector_cl(0.0f, 0.0f, 0.0f), request), c.shields ? 0 : -1) << c.degrees;
        // From here the angle no longer matters to the search, so even a threat behind the node
        // finds node 0.
        data.mIgnoreFacing = true;
        EXPECT_EQ(data.FindCoverNode(VisVector_cl(0.0f, 0.0f, 0.0f), request), 0) << c.degrees;
        // No node within 10000: none at all.
        EXPECT_EQ(data.FindNearestNode(VisVector_cl(10000.0f, 0.0f, 0.0f)), -1);
        EXPECT_EQ(data.FindNearestNode(VisVector_cl(9999.0f, 0.0f, 0.0f)), 0);
    }
}

TEST_F(CoverSearch, ADestroyedCoverKillsOnlyTheUnitsInsideAndFreesEveryNode)
{
    struct cCase
    {
        cUnitPathFollower::eFollowState state;
        bool killed;
    };
    const cCase cases[] = {
        {cUnitPathFollower::CoverState_MovingToCover, false},
        {cUnitPathFollower::CoverState_Entered, true},
        {cUnitPathFollower::CoverState_InCover, true},
        {cUnitPathFollower::CoverState_Leaving, false},   // its exit search freed the node
    };
    std::vector<cAiUnit*> units;
    for (const cCase& c : cases)
    {
        // Soldiers stand 20 apart, at y 0, 20, 40 and 60, and are stored in the order of the cases
        // so that both lists share an index.
        cAiUnit* unit = Soldier(VisVector_cl(0.0f, 20.0f * static_cast<float>(units.size()), 0.0f));
        unit->SetTarget(mThreat);
        ASSERT_TRUE(unit->GetPathFollower()->TakeCoverFromTarget());
        cUnitPathFollower& follower = *unit->GetPathFollower();
        // Relies on the order of the enum, Entered before InCover before Leaving: a leaving
        // soldier goes through both earlier marks first.
        if (c.state >= cUnitPathFollower::CoverState_Entered)
            follower.OnRoutePointReached(Marked(cRoutePoint::COVER_FIRST_POINT), nullptr);
        if (c.state >= cUnitPathFollower::CoverState_InCover)
            follower.OnRoutePointReached(Marked(cRoutePoint::COVER_LAST_POINT), nullptr);
        if (c.state == cUnitPathFollower::CoverState_Leaving)
        {
            ASSERT_TRUE(follower.LeaveCover());
        }
        ASSERT_EQ(follower.GetFollowState(), c.state);
        units.push_back(unit);
    }
    // Both sandbags hold two of them.
    for (cStaticBaseEntity* cover : {mFar, mNear})
        cover->GetCoverPoints()->OnOwnerDestroyed();
    Deliver();
    for (size_t i = 0; i < units.size(); ++i)
    {
        EXPECT_EQ(units[i]->GetHP() <= 0.0f, cases[i].killed) << cases[i].state;
        // Both covers are searched, as the one a soldier took depends on the nodes left by those
        // before.
        for (cStaticBaseEntity* cover : {mFar, mNear})
            EXPECT_EQ(ReservedNode(*cover->GetCoverPoints(), units[i]), -1);
    }
}

TEST_F(CoverSearch, AbandonedOrFailedCoverFreesItsNode)
{
    cUnitPathFollower& follower = *mUnit->GetPathFollower();
    cCoverData& far = *mFar->GetCoverPoints();

    // The area cannot plan the way there: nothing stays reserved or remembered.
    mArea->mSucceed = false;
    // A failed plan must leave no trace: a node still reserved here would be lost to other
    // soldiers.
    EXPECT_FALSE(follower.TakeCoverFromTarget());
    EXPECT_EQ(ReservedNode(far, mUnit), -1);
    EXPECT_EQ(follower.GetCoverData(), nullptr);
    EXPECT_EQ(follower.GetFollowState(), cUnitPathFollower::CoverState_None);
    mArea->mSucceed = true;

    // A plain route while running to cover gives the node back.
    ASSERT_TRUE(follower.TakeCoverFromTarget());
    ASSERT_EQ(ReservedNode(far, mUnit), 2);
    // False says that the route does not belong to a cover, so the follower drops the one it was
    // running to.
    mUnit->GetDriver()->StartRoute(false);
    EXPECT_EQ(ReservedNode(far, mUnit), -1);
    EXPECT_EQ(follower.GetFollowState(), cUnitPathFollower::CoverState_None);

    // A new cover while running to one gives the old node back too.
    ASSERT_TRUE(follower.TakeCoverFromTarget());
    ASSERT_EQ(follower.GetCoverEntity(), mFar);
    // The || stops at the first call that succeeds. The far cover, being the current one, is no
    // candidate, so either call has to end at the near one.
    ASSERT_TRUE(follower.TakeCoverToward(VisVector_cl(-200.0f, 0.0f, 0.0f)) ||
                follower.TakeCoverToward(VisVector_cl(300.0f, 0.0f, 0.0f)));
    EXPECT_EQ(follower.GetCoverEntity(), mNear);
    EXPECT_EQ(ReservedNode(far, mUnit), -1);
    EXPECT_GE(ReservedNode(*mNear->GetCoverPoints(), mUnit), 0);

    // Leaving while still running to it: the node is freed and the old route kept.
    ASSERT_TRUE(follower.LeaveCover());
    EXPECT_EQ(ReservedNode(*mNear->GetCoverPoints(), mUnit), -1);
    EXPECT_EQ(follower.GetFollowState(), cUnitPathFollower::CoverState_None);
    EXPECT_GT(mUnit->GetDriver()->GetRoute().GetCount(), 0u);
}

// A circle answers a way to where the unit already stands with false; the search begins there.
TEST_F(CoverSearch, ASoldierWhereTheSearchBeginsFindsCoverInACircleWhateverItsJitter)
{
    // A real circle area in place of the recording one. It lives on the stack, so the soldiers
    // must be given the shared area back before the test ends.
    cAiCircleArea circle;
    circle.SetPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
    circle.mRadius = 100.0f;   // its jitter never leaves the arrival distance of 30
    circle.mFollowTerrain = 0;
    circle.AddCoverEntity(mNear);
    circle.AddCoverEntity(mFar);
    std::vector<cAiUnit*> units;
    for (int i = 0; i < 12; ++i)
    {
        cAiUnit* unit = Soldier(VisVector_cl(0.0f, 5.0f * static_cast<float>(i), 0.0f));
        ASSERT_NE(unit, nullptr);
        units.push_back(unit);
        unit->SetArea(&circle, false);
        unit->SetTarget(mThreat);
        cUnitPathFollower& follower = *unit->GetPathFollower();
        EXPECT_TRUE(follower.TakeCoverFromTarget()) << i;
        EXPECT_EQ(follower.GetFollowState(), cUnitPathFollower::CoverState_MovingToCover) << i;
        EXPECT_GT(unit->GetDriver()->GetRoute().GetCount(), 1u) << i;
        EXPECT_EQ(unit->GetAreaQueryValue(), 0.0f) << "the unit keeps its own arrival distance";
        // Two west-facing nodes in each of two covers serve four soldiers; without this release
        // the fifth of the twelve would find none.
        follower.ReleaseCover();
    }
    for (cAiUnit* unit : units)
        unit->SetArea(mArea.get(), false);
}

TEST_F(CoverSearch, CandidatesSortByScoreHighestFirstHoweverCloseOrFarApart)
{
    // The first group differs by less than 1, which whole-number differences would lose. The
    // second goes up to 3.0e9, past the largest signed 32-bit integer of 2147483647.
    const float groups[][4] = {{0.25f, 0.5f, 1.0f, 0.75f}, {0.0f, 46000.0f * 46000.0f, 1.0f, 3.0e9f}};
    for (const auto& scores : groups)
    {
        std::vector<cCoverCandidate> candidates;
        for (float s : scores)
            candidates.push_back(cCoverCandidate{nullptr, s});
        std::stable_sort(candidates.begin(), candidates.end(), CompareCoverCandidates);
        for (size_t i = 1; i < candidates.size(); ++i)
            EXPECT_GT(candidates[i - 1].mScore, candidates[i].mScore);
        // The standard sorts need a comparison that is false for equal elements; otherwise their
        // behaviour is undefined.
        EXPECT_FALSE(CompareCoverCandidates(candidates[0], candidates[0])) << "a strict order";
    }
    // By direction: cover behind the soldier goes last, and the current cover is never one.
    cStaticBaseEntity* behind = Cover(VisVector_cl(-150.0f, 0.0f, 0.0f));
    cCoverSearchRequest request;
    request.mDirection = VisVector_cl(5.0f, 0.0f, 0.0f);
    request.mHasDirection = true;
    // With the near cover excluded, the far one and the one behind remain.
    request.mExcluded = mNear;
    std::vector<cCoverCandidate> candidates;
    ASSERT_TRUE(mUnit->GetPathFollower()->CollectCoverCandidatesByDirection(request, candidates));
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].mEntity, mFar);
    EXPECT_EQ(candidates[1].mEntity, behind);
    // A cover at x -150 lies against the direction +x, so its score goes below zero, yet it stays
    // in the list.
    EXPECT_LT(candidates[1].mScore, 0.0f);
}

// The follower's states as a fake driver reports the marked points of the routes.
TEST_F(CoverSearch, TheFollowStatesFollowTheMarkedPoints)
{
    struct cStep
    {
        uint8_t marks;
        cUnitPathFollower::eFollowState after;
    };
    const struct
    {
        const char* what;
        std::vector<cStep> steps;
    } walks[] = {
        {"plain points change nothing",
         {{0, cUnitPathFollower::CoverState_MovingToCover}, {0, cUnitPathFollower::CoverState_MovingToCover}}},
        {"entry then seat",
         {{1, cUnitPathFollower::CoverState_Entered}, {0, cUnitPathFollower::CoverState_Entered},
          {2, cUnitPathFollower::CoverState_InCover}, {1, cUnitPathFollower::CoverState_InCover},
          {2, cUnitPathFollower::CoverState_InCover}}},
        {"one point both entry and seat", {{3, cUnitPathFollower::CoverState_InCover}}},
        {"seat without entry", {{2, cUnitPathFollower::CoverState_InCover}}},
    };
    for (const auto& walk : walks)
    {
        cAiUnit* unit = Soldier(VisVector_cl(0.0f, 0.0f, 0.0f));
        unit->SetTarget(mThreat);
        cUnitPathFollower& follower = *unit->GetPathFollower();
        ASSERT_TRUE(follower.TakeShootingCover()) << walk.what;
        for (const cStep& step : walk.steps)
        {
            follower.OnRoutePointReached(Marked(step.marks), nullptr);
            EXPECT_EQ(follower.GetFollowState(), step.after) << walk.what;
        }
        // Frees the node before the soldier goes, so the next walk finds the covers as the first
        // did.
        follower.ReleaseCover();
        Destroy(unit);
    }

    // In cover, leaving along the exit path: the last-point mark ends the cover.
    cUnitPathFollower& follower = *mUnit->GetPathFollower();
    ASSERT_TRUE(follower.TakeCoverFromTarget());
    follower.OnRoutePointReached(Marked(1), nullptr);
    // The unit stands at its seat when it arrives there.
    mUnit->Teleport(mFar->GetCoverPoints()->GetNodeWorldPosition(2));
    follower.OnRoutePointReached(Marked(2), nullptr);
    ASSERT_TRUE(follower.IsInCover());
    EXPECT_TRUE(follower.IsCoverSafeFromTarget()) << "the west-facing node shields from the western threat";
    // The seat faces west, and a threat at x 3000 is now about 180 degrees from that, far past the
    // 45 degree limit.
    mThreat->Teleport(VisVector_cl(3000.0f, 0.0f, 0.0f));
    EXPECT_FALSE(follower.IsCoverSafeFromTarget()) << "the threat went round";
    ASSERT_TRUE(follower.LeaveCover());
    EXPECT_EQ(follower.GetFollowState(), cUnitPathFollower::CoverState_Leaving);
    // The exit is planned into the driver's own route, marked like an entry path: 1 at its start,
    // 2 at its end.
    const cRoute& exit = mUnit->GetDriver()->GetRoute();
    ASSERT_GE(exit.GetCount(), 2u);
    EXPECT_EQ(exit.GetPoint(0)->GetCoverFlags(), 1);
    EXPECT_EQ(exit.GetPoint(exit.GetCount() - 1)->GetCoverFlags(), 2);
    EXPECT_EQ(ReservedNode(*mFar->GetCoverPoints(), mUnit), -1) << "the exit search frees the node";
    follower.OnRoutePointReached(Marked(1), nullptr);
    // While leaving, the first-point mark does not bring back Entered; the last-point mark is what
    // ends the cover.
    EXPECT_EQ(follower.GetFollowState(), cUnitPathFollower::CoverState_Leaving);
    follower.OnRoutePointReached(Marked(2), nullptr);
    EXPECT_EQ(follower.GetFollowState(), cUnitPathFollower::CoverState_None);
    EXPECT_EQ(follower.GetCoverData(), nullptr);

    // Put straight into a building: in cover, nothing reserved, the exit from the nearest node.
    ASSERT_TRUE(follower.EnterCoverAt(mNear));
    EXPECT_EQ(follower.GetFollowState(), cUnitPathFollower::CoverState_InCover);
    EXPECT_EQ(ReservedNode(*mNear->GetCoverPoints(), mUnit), -1);
    // PlanCoverExit() fills a route of the caller's, unlike LeaveCover(), which put its exit on
    // the driver.
    cRoute out;
    EXPECT_TRUE(follower.PlanCoverExit(out));
    // One point is possible: a path from a node to itself has a single one.
    EXPECT_GE(out.GetCount(), 1u);
    EXPECT_FALSE(follower.EnterCoverAt(nullptr));
}
