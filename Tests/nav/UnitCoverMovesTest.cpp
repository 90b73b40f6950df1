#include "nav/UnitMovesSupport.h"

#include "ai/nav/cUnitPathFollower.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Units of an area with a sandbag 100 east of them and a foe beyond it.
class UnitCoverMoves : public UnitMovesFixture
{
protected:
    void SetUp() override
    {
        UnitMovesFixture::SetUp();
        if (HasFatalFailure())
            return;
        mArea = NewArea();
        mFoe = MakeUnit("Player", VisVector_cl(300.0f, 0.0f, 0.0f));
        ASSERT_NE(mFoe, nullptr);
    }

    // A unit that took cover from the foe by its own moves and got as far as the state
    // (none: it stays in the open), targeting the foe.
    cAiUnit* UnitIn(cUnitPathFollower::eFollowState state)
    {
        cAiUnit* unit = MovingUnit();
        if (!unit)
            return nullptr;
        unit->SetArea(mArea, false);
        unit->SetTarget(mFoe);
        if (state != cUnitPathFollower::CoverState_None && !CoverUnit(*unit, state, VisVector_cl(100.0f, 0.0f, 0.0f)))
            return nullptr;
        return unit;
    }

    cRecordingArea* mArea = nullptr;
    cAiUnit* mFoe = nullptr;
};
}

// Leaving cover: a unit holding it walks the way out alone; one still running in gives its
// reservation up and keeps its route.
TEST_F(UnitCoverMoves, LeavingCoverWalksTheWayOutOrFailsOnlyWhileHoldingTheCover)
{
    enum class eRoute
    {
        Kept,          // as it was
        WayOutAlone,   // the way out's points, nothing of the route before
    };
    struct cCase
    {
        const char* what;
        cUnitPathFollower::eFollowState state;
        bool exitPossible;
        int exitPoints;
        bool result;
        eRoute routeAfter;
        cUnitPathFollower::eFollowState stateAfter;
        bool restarted;
    };
    const cCase cases[] = {
        {"no cover: nothing to leave", cUnitPathFollower::CoverState_None, true, 2, true, eRoute::Kept,
         cUnitPathFollower::CoverState_None, false},
        {"in cover: the way out alone", cUnitPathFollower::CoverState_InCover, true, 3, true, eRoute::WayOutAlone,
         cUnitPathFollower::CoverState_Leaving, true},
        {"just entered: the way out instead of the rest of the way in", cUnitPathFollower::CoverState_Entered, true, 1,
         true, eRoute::WayOutAlone, cUnitPathFollower::CoverState_Leaving, true},
        {"in cover, no way out", cUnitPathFollower::CoverState_InCover, false, 0, false, eRoute::Kept,
         cUnitPathFollower::CoverState_InCover, false},
        {"still running in: the reservation is given up", cUnitPathFollower::CoverState_MovingToCover, true, 0, true,
         eRoute::Kept, cUnitPathFollower::CoverState_None, true},
    };
    for (const cCase& c : cases)
    {
        cAiUnit* unit = UnitIn(c.state);
        ASSERT_NE(unit, nullptr) << c.what;
        ASSERT_EQ(mFollower->GetFollowState(), c.state) << c.what;
        cRoute& route = mDriver->GetRoute();
        ASSERT_TRUE(route.AddPoint(MarkedPoint(10.0f, 1)));
        ASSERT_TRUE(route.AddPoint(MarkedPoint(20.0f, 1)));
        const std::vector<uint16_t> before = Marks(route);
        mFollower->mExitPossible = c.exitPossible;
        mFollower->mExitPoints = c.exitPoints;
        // The scripted follower plans without releasing; only the base follower's planning does.
        const bool ok = mFollower->LeaveCover();
        EXPECT_EQ(ok, c.result) << c.what;
        if (c.routeAfter == eRoute::Kept)
            EXPECT_EQ(Marks(route), before) << c.what;
        else
            EXPECT_EQ(Marks(route), std::vector<uint16_t>(static_cast<size_t>(c.exitPoints), 100)) << c.what;
        EXPECT_EQ(mFollower->GetFollowState(), c.stateAfter) << c.what;
        EXPECT_EQ(!mDriver->mStarts.empty(), c.restarted) << c.what;
        Destroy(unit);
    }
}

TEST_F(UnitCoverMoves, AWayOutThatLeavesNoRouteClearsTheCover)
{
    cAiUnit* unit = UnitIn(cUnitPathFollower::CoverState_InCover);
    ASSERT_NE(unit, nullptr);
    mFollower->mExitPoints = 0;
    EXPECT_TRUE(mFollower->LeaveCover());
    EXPECT_EQ(mFollower->GetReservedCover(), nullptr);
    EXPECT_EQ(mFollower->GetFollowState(), cUnitPathFollower::CoverState_None);
    EXPECT_EQ(mFollower->GetCoverData(), nullptr);
    EXPECT_EQ(mFollower->GetCoverEntity(), nullptr);
    ASSERT_EQ(mDriver->mStarts.size(), 1u) << "the driver restarts on the empty route: the behaviour hears it";
}

// A cover already held or approached answers without a search; with no target nothing new
// is found.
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
        cAiUnit* unit = UnitIn(c.state);
        ASSERT_NE(unit, nullptr) << c.state;
        unit->SetTarget(nullptr);
        cUnitPathFollower& follower = *unit->GetPathFollower();
        EXPECT_EQ(follower.TakeCoverAgainstTarget(), c.against) << c.state;
        EXPECT_EQ(follower.IsCoverSafeFromTarget(), c.safeWithoutTarget) << c.state;
        EXPECT_EQ(follower.TakeCoverFromTarget(), c.state != cUnitPathFollower::CoverState_None) << c.state;
        EXPECT_FALSE(follower.TakeCoverToward(VisVector_cl(100.0f, 0.0f, 0.0f))) << c.state;
        EXPECT_FALSE(follower.IsCoverEntityDead()) << c.state;
        Destroy(unit);
    }

    // Seated on the sandbag's west side, facing east to the foe.
    cAiUnit* unit = UnitIn(cUnitPathFollower::CoverState_InCover);
    ASSERT_NE(unit, nullptr);
    mFoe->Teleport(VisVector_cl(-300.0f, 0.0f, 0.0f));
    EXPECT_FALSE(unit->GetPathFollower()->IsCoverSafeFromTarget()) << "a cover that does not shield from the target";
    mFoe->Teleport(VisVector_cl(300.0f, 0.0f, 0.0f));
    EXPECT_TRUE(unit->GetPathFollower()->IsCoverSafeFromTarget());
}
