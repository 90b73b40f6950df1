/*
 * Drives a unit through four states: roaming, fighting in the open, fighting from cover and
 * retreating. A state entry first clears all handlers and timers and then registers its own, so
 * nothing armed by the previous state can fire later. The base's update calls these handlers on
 * target, cover and route events, and they pick the next state.
 */
#include "ai/behaviours/cFleeAttackToCover.h"

#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cUnitMoveOrders.h"
#include "ai/nav/cUnitPathFollower.h"

namespace
{
void SetSpeed(cAiUnit& unit, float multiplier)
{
    if (cDriver* driver = unit.GetDriver())
        driver->SetSpeedMultiplier(multiplier);
}

// The primary fire and the speed a state starts with.
void FireAndSpeed(cAiUnit& unit, bool primaryFire, float multiplier)
{
    unit.GetWeapons().SetPrimaryFireEnabled(primaryFire);
    SetSpeed(unit, multiplier);
}
}

cFleeAttackToCover::cFleeAttackToCover(cAiUnit& unit) : tStateMachine(KIND) { mOwner = &unit; }

void cFleeAttackToCover::ToIdle()
{
    ClearHandlers();
    mState = STATE_IDLE;
    AddHandler(mTargetAcquired, &cFleeAttackToCover::OnTargetAcquired);
    AddHandler(mRouteFinishedHandlers, &cFleeAttackToCover::ArmWander);
    AddHandler(mCoverDestroyed, &cFleeAttackToCover::ToOpenAttack);
    // The first walk starts at once; each later one waits for a route to finish and then 3 s.
    Wander();
    SetSpeed(*mOwner, mOwner->GetTravelSpeedFactor());
}

void cFleeAttackToCover::ToOpenAttack()
{
    ClearHandlers();
    mState = STATE_OPEN_ATTACK;
    AddHandler(mTargetLost, &cFleeAttackToCover::ToIdle);
    // The end of the flight route changes nothing here; only the loss of the target leads on.
    AddHandler(mRouteFinishedHandlers, &cFleeAttackToCover::Nothing);
    if (cUnitMoveOrders* orders = mOwner->GetMoveOrders())
        (void)orders->FleeFromTarget();
    FireAndSpeed(*mOwner, true, mOwner->GetAttackSpeedFactor());
}

void cFleeAttackToCover::ToCoverAttack()
{
    ClearHandlers();
    mState = STATE_COVER_ATTACK;
    AddHandler(mTargetLost, &cFleeAttackToCover::OnTargetLost);
    // The primary fire is on from entry and goes off when a route ends.
    AddHandler(mRouteFinishedHandlers, &cFleeAttackToCover::HoldFire);
    AddHandler(mCoverDestroyed, &cFleeAttackToCover::ToOpenAttack);
    FireAndSpeed(*mOwner, true, mOwner->GetAttackSpeedFactor());
}

void cFleeAttackToCover::ToRetreat()
{
    ClearHandlers();
    mState = STATE_RETREAT;
    // The retreat gives no move order itself, so it lasts until a route finishes or a target
    // appears.
    AddHandler(mRouteFinishedHandlers, &cFleeAttackToCover::ToIdle);
    AddHandler(mTargetAcquired, &cFleeAttackToCover::OnTargetAcquired);
    FireAndSpeed(*mOwner, false, mOwner->GetTravelSpeedFactor());
}

void cFleeAttackToCover::OnTargetAcquired()
{
    cUnitPathFollower* follower = mOwner->GetPathFollower();
    if (follower && follower->TakeCoverAgainstTarget())
        ToCoverAttack();
    else
        ToOpenAttack();
}

void cFleeAttackToCover::OnTargetLost()
{
    cUnitPathFollower* follower = mOwner->GetPathFollower();
    // Without a follower, or when LeaveCover returns true, the unit retreats; otherwise it roams
    // at once.
    if (!follower || follower->LeaveCover())
        ToRetreat();
    else
        ToIdle();
}

void cFleeAttackToCover::ArmWander() { ArmTimer(0, WANDER_DELAY_SECONDS, &cFleeAttackToCover::Wander); }

void cFleeAttackToCover::Wander()
{
    if (cUnitMoveOrders* orders = mOwner->GetMoveOrders())
        (void)orders->MoveToRandomAreaPoint();
}

void cFleeAttackToCover::HoldFire() { mOwner->GetWeapons().SetPrimaryFireEnabled(false); }
