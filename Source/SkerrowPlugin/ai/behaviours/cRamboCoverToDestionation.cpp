/*
 * Moves a unit that has a target from cover to cover toward a destination fixed at construction.
 * Acquiring a target leads from idle to the in-cover state, which opens fire and asks for cover.
 * The end of the route starts a wait, and its timer enters the in-cover state again, which asks
 * for the next cover. The shared base detects these events and calls the registered handlers.
 */
#include "ai/behaviours/cRamboCoverToDestionation.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cUnitMoveOrders.h"
#include "ai/nav/cUnitPathFollower.h"
#include "core/cMersenneTwister.h"
#include "mission/cMission.h"

cRamboCoverToDestionation::cRamboCoverToDestionation(cAiUnit& unit) : tStateMachine(KIND)
{
    // The result can be ignored because the destination is filled in either way.
    mOwner = &unit;
    (void)FindDestination(unit, mDestination);
    SetDebugTrace(true);
}

bool cRamboCoverToDestionation::FindDestination(cAiUnit& unit, VisVector_cl& destination)
{
    // Without a mission the name cannot be looked up, so the fallback below applies.
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const char* name = unit.GetBehaviourParameter("DestinationPosition").AsChar();
    if (const VisBaseEntity_cl* entity = mission ? mission->FindEntity(name) : nullptr)
    {
        destination = entity->GetPosition();
        return true;
    }
    // Never the world's origin: the target, or where the unit stands.
    const cRefTargetEntity* target = unit.GetTargetEntity();
    destination = target ? target->GetPosition() : unit.GetPosition();
    return false;
}

void cRamboCoverToDestionation::ToIdle()
{
    ClearHandlers();
    mState = STATE_IDLE;
    AddHandler(mTargetAcquired, &cRamboCoverToDestionation::ToInCover);
    AddHandler(mCoverDestroyed, &cRamboCoverToDestionation::SeekCover);
    Trace("ToIdle");
}

void cRamboCoverToDestionation::ToInCover()
{
    ClearHandlers();
    mState = STATE_IN_COVER;
    AddHandler(mTargetLost, &cRamboCoverToDestionation::LeaveCover);
    AddHandler(mRouteFinishedHandlers, &cRamboCoverToDestionation::ToWaitInCover);
    AddHandler(mCoverDestroyed, &cRamboCoverToDestionation::SeekCover);
    mOwner->GetWeapons().SetPrimaryFireEnabled(true);
    mOwner->GetWeapons().SetSecondaryFireEnabled(true);
    if (cDriver* driver = mOwner->GetDriver())
        driver->SetSpeedMultiplier(mOwner->GetAttackSpeedFactor());
    // Each entry asks for cover anew, also the one from the wait timer; this is what carries the
    // unit onward.
    SeekCover();
    Trace("ToInCover");
}

void cRamboCoverToDestionation::ToWaitInCover()
{
    ClearHandlers();
    mState = STATE_WAIT_IN_COVER;
    // A draw of 0.4 gives a wait of 2.4 s. Entering another state clears the timer.
    ArmTimer(0, RandomFloatRange(0.0f, 1.0f) + 2.0f, &cRamboCoverToDestionation::ToInCover);
    AddHandler(mTargetLost, &cRamboCoverToDestionation::LeaveCover);
    mOwner->GetWeapons().SetPrimaryFireEnabled(true);
    mOwner->GetWeapons().SetSecondaryFireEnabled(true);
    if (cDriver* driver = mOwner->GetDriver())
        driver->HoldPosition();
    Trace("ToWaitInCover");
}

void cRamboCoverToDestionation::SeekCover()
{
    cUnitPathFollower* follower = mOwner->GetPathFollower();
    if (follower && follower->TakeCoverToward(mDestination))
        return;
    // When no cover is taken, the unit heads for its target instead of the destination.
    if (cUnitMoveOrders* orders = mOwner->GetMoveOrders())
        (void)orders->MoveTowardTarget(-1.0f);
}

void cRamboCoverToDestionation::LeaveCover()
{
    if (cUnitPathFollower* follower = mOwner->GetPathFollower())
        (void)follower->LeaveCover();
}
