#include "nav/UnitMovesSupport.h"

#include "ai/nav/cCoverData.h"
#include "ai/nav/cUnitPathFollower.h"

#include <gtest/gtest.h>

namespace
{
const cCoverNode COVER_NODE{};

using UnitCoverMoves = UnitMovesFixture;
}

// Leaving cover: the way out goes in front of the route the unit already has.
TEST_F(UnitCoverMoves, LeavingCoverPutsTheWayOutInFrontOfTheRouteOrFailsOnlyWhileHoldingTheCover)
{
    struct cCase
    {
        const char* what;
        cUnitPathFollower::eFollowState state;   // with a reserved cover; NONE: none
        bool exitPossible;
        int exitPoints;
        bool result;
        int routeAfter;        // points: the way out, then the two of the route before
        cUnitPathFollower::eFollowState stateAfter;
        bool restarted;
    };
    const cCase cases[] = {
        {"no cover: nothing to leave", cUnitPathFollower::CoverState_None, true, 2, true, 2,
         cUnitPathFollower::CoverState_None, false},
        {"in cover: the way out first", cUnitPathFollower::CoverState_InCover, true, 3, true, 5,
         cUnitPathFollower::CoverState_Leaving, true},
        {"just entered: the way out first", cUnitPathFollower::CoverState_Entered, true, 1, true, 3,
         cUnitPathFollower::CoverState_Leaving, true},
        {"in cover, no way out", cUnitPathFollower::CoverState_InCover, false, 0, false, 2,
         cUnitPathFollower::CoverState_InCover, false},
        {"still running in: the reservation is given up", cUnitPathFollower::CoverState_MovingToCover, false, 0, true, 2,
         cUnitPathFollower::CoverState_MovingToCover, false},
    };
    for (const cCase& c : cases)
    {
        cAiUnit* unit = MovingUnit();
        ASSERT_NE(unit, nullptr);
        cRoute& route = mDriver->GetRoute();
        ASSERT_TRUE(route.AddPoint(MarkedPoint(10.0f, 1)));
        ASSERT_TRUE(route.AddPoint(MarkedPoint(20.0f, 1)));
        if (c.state != cUnitPathFollower::CoverState_None)
            mFollower->ReserveCover(&COVER_NODE, c.state);
        mFollower->mExitPossible = c.exitPossible;
        mFollower->mExitPoints = c.exitPoints;
        // The scripted follower plans without releasing; only the base follower's planning does.
        const bool ok = mFollower->LeaveCover();
        EXPECT_EQ(ok, c.result) << c.what;
        EXPECT_EQ(route.GetCount(), static_cast<uint32_t>(c.routeAfter)) << c.what;
        if (c.routeAfter > 2)
        {
            EXPECT_EQ(route.GetPoint(0)->mFlags[0], 100) << c.what << ": the way out leads";
            EXPECT_EQ(route.GetPoint(static_cast<uint32_t>(c.routeAfter) - 1)->mFlags[0], 1) << c.what;
        }
        EXPECT_EQ(mFollower->GetFollowState(), c.stateAfter) << c.what;
        EXPECT_EQ(!mDriver->mStarts.empty(), c.restarted) << c.what;
    }
}

TEST_F(UnitCoverMoves, AWayOutThatLeavesNoRouteClearsTheCover)
{
    cAiUnit* unit = MovingUnit();
    ASSERT_NE(unit, nullptr);
    mFollower->ReserveCover(&COVER_NODE, cUnitPathFollower::CoverState_InCover);
    mFollower->mExitPoints = 0;
    EXPECT_TRUE(mFollower->LeaveCover());
    EXPECT_EQ(mFollower->GetReservedCover(), nullptr);
    EXPECT_EQ(mFollower->GetFollowState(), cUnitPathFollower::CoverState_None);
    EXPECT_EQ(mFollower->GetPreviousCover(), &COVER_NODE);
    ASSERT_EQ(mDriver->mStarts.size(), 1u) << "the driver restarts on the empty route: the behaviour hears it";
}

// A cover already held or approached answers without a search; with no target and no
// cover entities nothing new is found.
TEST_F(UnitCoverMoves, CoverQuestionsAnswerFromTheCoverTheUnitHolds)
{
    struct cCase
    {
        cUnitPathFollower::eFollowState state;
        bool against;
        bool safeWithoutTarget;
    };
    const cCase cases[] = {
        {cUnitPathFollower::CoverState_None, false, false},
        {cUnitPathFollower::CoverState_MovingToCover, true, false},
        {cUnitPathFollower::CoverState_Entered, true, false},
        {cUnitPathFollower::CoverState_InCover, true, true},
        {cUnitPathFollower::CoverState_Leaving, false, false},
    };
    for (const cCase& c : cases)
    {
        cAiUnit* unit = MovingUnit();
        ASSERT_NE(unit, nullptr);
        cUnitPathFollower& follower = *unit->GetPathFollower();
        if (c.state != cUnitPathFollower::CoverState_None)
            follower.ReserveCover(&COVER_NODE, c.state);
        EXPECT_EQ(follower.TakeCoverAgainstTarget(), c.against) << c.state;
        EXPECT_EQ(follower.IsCoverSafeFromTarget(), c.safeWithoutTarget) << c.state;
        EXPECT_EQ(follower.TakeCoverFromTarget(), c.state != cUnitPathFollower::CoverState_None) << c.state;
        EXPECT_FALSE(follower.TakeCoverToward(VisVector_cl(100.0f, 0.0f, 0.0f))) << c.state;
        EXPECT_FALSE(follower.IsCoverEntityDead()) << c.state;
    }

    cAiUnit* unit = MovingUnit();
    cAiUnit* foe = MakeUnit("Player", VisVector_cl(300.0f, 0.0f, 0.0f));
    ASSERT_NE(foe, nullptr);
    unit->SetTarget(foe);
    unit->GetPathFollower()->ReserveCover(&COVER_NODE, cUnitPathFollower::CoverState_InCover);
    unit->SetCoverState(true, false, 0.5f);
    EXPECT_FALSE(unit->GetPathFollower()->IsCoverSafeFromTarget()) << "a cover that does not shield from the target";
    unit->SetCoverState(true, true, 0.5f);
    EXPECT_TRUE(unit->GetPathFollower()->IsCoverSafeFromTarget());
}
