#include "ai/cUnitPathFollower.h"

#include "ai/cAiUnit.h"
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
