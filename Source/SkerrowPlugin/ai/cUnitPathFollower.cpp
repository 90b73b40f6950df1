#include "ai/cUnitPathFollower.h"

#include "ai/cAiUnit.h"
#include "ai/cDriver.h"
#include "ai/cRoutePointList.h"

void cUnitPathFollower::SetUnit(const cAiUnit* unit, bool nonCombatant)
{
    mUnit.Set(unit);
    mNonCombatant = nonCombatant;
}

cAiUnit* cUnitPathFollower::GetUnit() const { return dynamic_cast<cAiUnit*>(mUnit.Get()); }

bool cUnitPathFollower::HoldsCover() const
{
    return mReservedCover && mFollowState != STATE_NONE && mFollowState != STATE_MOVING_TO_COVER;
}

void cUnitPathFollower::ReserveCover(const cCoverNode* cover, eFollowState state)
{
    mReservedCover = cover;
    mFollowState = cover ? state : STATE_NONE;
}

void cUnitPathFollower::ReleaseCover()
{
    if (mReservedCover)
        mPreviousCover = mReservedCover;
    mReservedCover = nullptr;
    mFollowState = STATE_NONE;
}

bool cUnitPathFollower::PlanCoverExit(cRoutePointList& list)
{
    if (mFollowState == STATE_LEAVING || mFollowState == STATE_MOVING_TO_COVER)
    {
        if (mReservedCover)
            mPreviousCover = mReservedCover;
        mReservedCover = nullptr;
        if (mFollowState == STATE_MOVING_TO_COVER)
            mFollowState = STATE_NONE;
        return true;
    }
    // Without a cover graph the way out is to walk off from where the unit stands.
    list.Clear();
    return true;
}

bool cUnitPathFollower::LeaveCover()
{
    if (!mReservedCover || mFollowState == STATE_NONE)
        return true;
    const bool holding = mFollowState == STATE_ENTERED || mFollowState == STATE_IN_COVER;
    cRoutePointList exit;
    if (!PlanCoverExit(exit))
        return !holding;
    // A follower still running in or already leaving gave its reservation up while planning.
    if (!holding)
        return true;
    cAiUnit* unit = GetUnit();
    cDriver* driver = unit ? unit->GetDriver() : nullptr;
    if (!driver)
    {
        ReleaseCover();
        return true;
    }
    cRoute& route = driver->GetRoute();
    const cRoutePointList rest = route;
    route.Clear();
    (void)route.AddPoints(exit);
    (void)route.AddPoints(rest);
    mFollowState = STATE_LEAVING;
    if (route.IsEmpty())
        ReleaseCover();
    driver->StartRoute(true);
    return true;
}

bool cUnitPathFollower::TakeCoverFromTarget() { return false; }

bool cUnitPathFollower::TakeCoverAgainstTarget()
{
    if (mFollowState == STATE_LEAVING)
        return false;
    return mReservedCover && mFollowState != STATE_NONE;
}

bool cUnitPathFollower::TakeCoverToward(const VisVector_cl&) { return false; }

bool cUnitPathFollower::IsCoverSafeFromTarget() const
{
    if (!IsInCover())
        return false;
    const cAiUnit* unit = GetUnit();
    return !unit || !unit->GetTargetEntity() || unit->IsCoverSafeFromTarget();
}

// No cover is reserved together with its owner before the cover search.
bool cUnitPathFollower::IsCoverEntityDead() const { return false; }
