/*
 * Drives fighting soldiers through numbered steps: roam until a target shows, attack or take
 * cover, and return to step 0 when the target is lost. Except for FsmUpdate_FleeAttackToCover,
 * which leaves everything to a cover machine, the updates call FsmBeginUpdate on a static cursor
 * before touching the static timers built on it, then switch on the unit's step. Steps ask for a
 * change with SetFsmNextStep, and the event functions use the same numbers. Cover goes through the
 * path follower, moves in the open through the move orders.
 */
#include "ai/behaviours/FightingBehaviours.h"

#include "ai/behaviours/BehaviourEvents.h"
#include "ai/behaviours/BehaviourLibrary.h"
#include "ai/behaviours/RoamingBehaviours.h"
#include "ai/behaviours/StateMachineSlots.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/behaviours/cFleeAttackToCover.h"
#include "ai/behaviours/cFsmTimer.h"
#include "ai/behaviours/cRamboCoverToDestionation.h"
#include "ai/nav/cUnitMoveOrders.h"
#include "ai/nav/cUnitPathFollower.h"
#include "core/DebugLog.h"
#include "core/cMersenneTwister.h"
#include "entities/cEntityHandle.h"
#include "entities/cPhysXEntity.h"

#include <cstring>
#include <memory>
#include <set>

namespace
{
bool HasTarget(cAiUnit& unit) { return unit.GetTarget() != nullptr; }

// Both parts matter: a unit whose panic has passed still finishes its run before it calms down.
bool CalmAndIdle(const cAiUnit& unit) { return !unit.IsPanicking() && Fsm_RouteDone(unit); }

// The result is dropped on purpose: callers watch the route instead, and one that stays empty
// counts as finished.
void Approach(cAiUnit& unit)
{
    if (cUnitMoveOrders* orders = unit.GetMoveOrders())
        (void)orders->MoveTowardTarget(-1.0f);
}

void PrimaryOn(cAiUnit& unit) { unit.GetWeapons().SetPrimaryFireEnabled(true); }

// Without a follower the unit holds no cover: leaving it always succeeds, nothing else does.
bool LeaveCover(cAiUnit& unit)
{
    cUnitPathFollower* follower = unit.GetPathFollower();
    return !follower || follower->LeaveCover();
}

bool TakeCover(cAiUnit& unit)
{
    cUnitPathFollower* follower = unit.GetPathFollower();
    return follower && follower->TakeCoverFromTarget();
}

bool TakeCoverAgainstTarget(cAiUnit& unit)
{
    cUnitPathFollower* follower = unit.GetPathFollower();
    return follower && follower->TakeCoverAgainstTarget();
}

bool CoverToward(cAiUnit& unit, const VisVector_cl& position)
{
    cUnitPathFollower* follower = unit.GetPathFollower();
    return follower && follower->TakeCoverToward(position);
}

bool CoverDestroyed(const cAiUnit& unit)
{
    const cUnitPathFollower* follower = unit.GetPathFollower();
    return follower && follower->IsCoverEntityDead();
}

bool CoverSafe(const cAiUnit& unit)
{
    const cUnitPathFollower* follower = unit.GetPathFollower();
    return follower && follower->IsCoverSafeFromTarget();
}

bool InCover(const cAiUnit& unit)
{
    const cUnitPathFollower* follower = unit.GetPathFollower();
    return follower && follower->IsInCover();
}

void ReleaseCover(cAiUnit& unit)
{
    if (cUnitPathFollower* follower = unit.GetPathFollower())
        follower->ReleaseCover();
}

// Only the exact text "1" means yes; any other text counts as no.
bool RunToCover(const cAiUnit& unit)
{
    return std::strcmp(unit.GetBehaviourParameter("RunToCover").AsChar(), "1") == 0;
}

// Cover toward the target entity, when there is one.
bool CoverTowardTarget(cAiUnit& unit)
{
    const cRefTargetEntity* target = unit.GetTargetEntity();
    if (!target)
        return false;
    const auto* body = dynamic_cast<const cPhysXEntity*>(target);
    return CoverToward(unit, body ? body->GetPhysicsPosition() : target->GetPosition());
}

// A step's timer starts again when the step is new or the route ended with the timer off.
bool TimerDue(const cAiUnit& unit, const cFsmTimer& timer)
{
    // Disabling a timer is therefore how a step asks for a new round: the timer stays off while
    // the unit walks and starts again once the route is empty.
    return unit.IsFsmStepNew() || (Fsm_RouteDone(unit) && !timer.IsEnabled());
}

// The calm step of most fighters: stand a while at each route end, then walk on.
void RoamStep(cAiUnit& unit, cFsmTimer& wait, float seconds)
{
    if (TimerDue(unit, wait))
        wait.Start(seconds);
    // Update comes first so that the timer is polled even while the unit is still walking. If
    // Fsm_Wander plans nothing, the route stays empty with the timer off, and the next call simply
    // starts another wait.
    if (wait.Update() && Fsm_RouteDone(unit))
    {
        wait.Disable();
        Fsm_Wander(unit);
        Fsm_TravelSpeed(unit);
    }
}

// Panic: to cover if one is found, else at the target; fire while a target is known.
void PanicStep(cAiUnit& unit)
{
    // While the panic lasts, each finished route leads to a new try for cover. Fire is chosen only
    // at these moments, so a target lost halfway does not stop the shooting until the route ends.
    if (unit.IsFsmStepNew() || Fsm_RouteDone(unit))
    {
        if (!TakeCover(unit))
            Approach(unit);
        Fsm_AttackSpeed(unit);
        if (unit.GetTargetEntity())
            Fsm_FireOn(unit);
        else
            Fsm_FireOff(unit);
    }
    if (CalmAndIdle(unit))
        unit.SetFsmNextStep(0);
}

// The step to run; a panicking unit is sent to its panic step.
int32_t StepOrPanic(cAiUnit& unit, int32_t panicStep)
{
    // The step is read before the request, so the old step still runs once in this update; callers
    // must not expect the panic step at once.
    const int32_t step = unit.GetFsmStep();
    if (step != panicStep && unit.IsPanicking())
        unit.SetFsmNextStep(panicStep);
    return step;
}

// Fires on and goes to the attack step when engage holds.
void OpenFire(cAiUnit& unit, bool engage, int32_t attackStep)
{
    if (!engage)
        return;
    Fsm_FireOn(unit);
    unit.SetFsmNextStep(attackStep);
}

// The calm step that ends when a target is seen or the unit is told to run to cover.
void RoamUntilEngaged(cAiUnit& unit, cFsmTimer& wait, bool runToCover, int32_t attackStep)
{
    // The wait lies between 5 and 10 seconds: a draw of 0.4 gives 7. A number is drawn on each
    // call, but RoamStep uses it only when it starts the timer.
    RoamStep(unit, wait, (Fsm_Random() + 1.0f) * 5.0f);
    OpenFire(unit, HasTarget(unit) || runToCover, attackStep);
}

// Toward the target at attack speed, then to step 1 at the route's end.
void ApproachStep(cAiUnit& unit)
{
    if (unit.IsFsmStepNew())
    {
        Approach(unit);
        Fsm_AttackSpeed(unit);
    }
    // If the approach planned nothing and no route was left, this holds on the first update and
    // the unit goes straight to step 1.
    if (Fsm_RouteDone(unit))
        unit.SetFsmNextStep(1);
}

// A unit whose cover was destroyed under it leaves it and starts over.
void LeaveDestroyedCover(cAiUnit& unit)
{
    // The step goes back to 0 even when LeaveCover fails. Firing is left as it was, unlike in
    // ReleaseDestroyedCover.
    if (unit.GetPathFollower() && CoverDestroyed(unit))
    {
        (void)LeaveCover(unit);
        unit.SetFsmNextStep(0);
    }
}

// A destroyed cover is given up: fire off, back to the calm step.
void ReleaseDestroyedCover(cAiUnit& unit)
{
    if (CoverDestroyed(unit))
    {
        ReleaseCover(unit);
        Fsm_FireOff(unit);
        unit.SetFsmNextStep(0);
    }
}

// A unit nothing holds in its cover leaves it for the calm step, fire off.
void LeaveCoverUnlessHeld(cAiUnit& unit, bool held)
{
    if (held)
        return;
    // When LeaveCover fails, step and fire stay as they are and the next update tries again. A
    // unit without a follower gets through at once, so losing its target still ends the attack.
    if (LeaveCover(unit))
    {
        unit.SetFsmNextStep(0);
        Fsm_FireOff(unit);
    }
}

// The designer hears of a missing destination once for each unit.
void LogMissingDestination(const cAiUnit& unit)
{
    // One set serves all units and is not emptied here. The insert reports false for a handle it
    // already holds, which silences the repeats; without it the message would come with each
    // update.
    static std::set<cEntityHandle> sLogged;
    if (!sLogged.insert(cEntityHandle(&unit)).second)
        return;
    // The Hungarian text says that the destination position belonging to the unit cannot be found;
    // the unit's key comes first, then the parameter's text.
    DebugLog("Nem talalom '%s' unithoz tartozo '%s' DestionationPosition-t!", unit.GetObjectKey(),
             unit.GetBehaviourParameter("DestinationPosition").AsChar());
}

// A cover machine of the kind, the one attached or a fresh one in its first state.
template <class tMachine>
tMachine& AttachedMachine(cAiUnit& unit)
{
    // A machine of another kind fails the cast and is replaced below by a fresh one.
    if (auto* machine = dynamic_cast<tMachine*>(unit.GetCoverStateMachine()))
        return *machine;
    auto fresh = std::make_unique<tMachine>(unit);
    // The reference is taken before the pointer is moved away. The unit then owns the machine, and
    // the reference stays good only as long as the unit keeps it.
    tMachine& machine = *fresh;
    machine.Start();
    unit.SetCoverStateMachine(std::move(fresh));
    return machine;
}
}

// Fights in the open without seeking cover. Step 0 roams, 1 attacks, 3 approaches after a soldier
// event and 4 runs about in panic; there is no step 2, and a unit sent there would do nothing.
void FsmUpdate_Rambo(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer wait(cursor, 10.0f);
    static cFsmTimer attack(cursor, 10.0f);

    switch (StepOrPanic(unit, 4))
    {
    case 0:
        if (TimerDue(unit, wait))
            wait.Start((Fsm_Random() + 1.0f) * 5.0f);
        // A unit that never stops skips the wait and takes a new random point as soon as its route
        // ends.
        if (unit.GetNeverStop() && Fsm_RouteDone(unit))
            Fsm_Wander(unit);
        else if (wait.IsEnabled() && wait.Update() && Fsm_RouteDone(unit))
        {
            wait.Disable();
            Fsm_Wander(unit);
            Fsm_TravelSpeed(unit);
        }
        OpenFire(unit, HasTarget(unit), 1);
        break;
    case 1:
        if (TimerDue(unit, attack))
        {
            Approach(unit);
            Fsm_AttackSpeed(unit);
            attack.Start((Fsm_Random() + 1.0f) * 5.0f);
        }
        // Step 0 switches fire on before coming here, but step 3 does not, so a unit that arrives
        // from there starts firing at this point.
        if (Fsm_RouteDone(unit))
            Fsm_FireOn(unit);
        // Switching the timer off lets TimerDue order the next approach once the route is done, so
        // the unit keeps closing in while the target is known.
        if (attack.IsEnabled() && attack.Update())
            attack.Disable();
        if (!HasTarget(unit))
            unit.SetFsmNextStep(0);
        break;
    case 3:
        ApproachStep(unit);
        break;
    case 4:
        // One random run follows another at attack speed for as long as the panic lasts.
        if (unit.IsFsmStepNew() || Fsm_RouteDone(unit))
        {
            Fsm_AttackSpeed(unit);
            Fsm_Wander(unit);
        }
        if (CalmAndIdle(unit))
            unit.SetFsmNextStep(0);
        break;
    default:
        break;
    }
}

// Attacks from cover. Step 0 roams, 1 holds cover or approaches when none is found, 2 approaches
// after a soldier event and 3 is the shared panic step.
void FsmUpdate_RamboAttackToCover(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer wait(cursor, 10.0f);
    static cFsmTimer cover(cursor, 10.0f);

    LeaveDestroyedCover(unit);
    switch (StepOrPanic(unit, 3))
    {
    case 0:
        RoamUntilEngaged(unit, wait, false, 1);
        break;
    case 1:
        if (TimerDue(unit, cover))
        {
            if (!TakeCover(unit))
                Approach(unit);
            Fsm_Speed(unit, 1.0f);
            // Between 15 and 20 seconds: a draw of 0.5 gives 17.5.
            cover.Start(Fsm_Random() * 5.0f + 15.0f);
        }
        // While the cover still shields the unit the timer stays on, and so the unit stays put.
        // Only a cover that fails this test lets TimerDue look for another one. CoverSafe is also
        // false without a follower, so such a unit approaches again after each period.
        if (cover.IsEnabled() && cover.Update() && !CoverSafe(unit))
            cover.Disable();
        ReleaseDestroyedCover(unit);
        LeaveCoverUnlessHeld(unit, HasTarget(unit));
        break;
    case 2:
        ApproachStep(unit);
        break;
    case 3:
        PanicStep(unit);
        break;
    default:
        break;
    }
}

// Moves from cover to cover while a target is known. Step 0 leads to 2, which picks the next
// cover, and 1 waits there before 2 comes round again. Panic plays no part: the step is read
// directly and FsmEvent_RamboCoverChange ignores its notices.
void FsmUpdate_RamboCoverChange(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer wait(cursor, 10.0f);
    static cFsmTimer cover(cursor, 10.0f);

    LeaveDestroyedCover(unit);
    const bool runToCover = RunToCover(unit);

    switch (unit.GetFsmStep())
    {
    case 0:
        RoamUntilEngaged(unit, wait, runToCover, 2);
        break;
    case 1:
        if (TimerDue(unit, cover))
            cover.Start((Fsm_Random() + 1.0f) * 5.0f);
        // The timer is polled only after arrival, so a unit does not turn to another cover in the
        // middle of its run.
        if (Fsm_RouteDone(unit) && cover.Update())
        {
            cover.Disable();
            unit.SetFsmNextStep(2);
        }
        ReleaseDestroyedCover(unit);
        // With RunToCover set the unit keeps changing cover even when no target is known.
        LeaveCoverUnlessHeld(unit, runToCover || HasTarget(unit));
        break;
    case 2:
        // Leaving cover may itself take a walk, so the next goal is chosen only when that route is
        // done as well.
        if (LeaveCover(unit) && Fsm_RouteDone(unit))
        {
            if (!CoverTowardTarget(unit))
                Approach(unit);
            // Step 1 follows even when neither move was planned; its timer then spaces out the
            // tries.
            unit.SetFsmNextStep(1);
            Fsm_AttackSpeed(unit);
        }
        break;
    default:
        break;
    }
}

// Like FsmUpdate_RamboCoverChange, but it panics, gives up a cover as soon as it stops shielding,
// and often runs to a random point instead of the next cover.
void FsmUpdate_RamboLastActionHero(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer wait(cursor, 10.0f);
    static cFsmTimer cover(cursor, 10.0f);

    const bool runToCover = RunToCover(unit);
    switch (StepOrPanic(unit, 3))
    {
    case 0:
        RoamUntilEngaged(unit, wait, runToCover, 2);
        break;
    case 1:
        if (TimerDue(unit, cover))
            cover.Start(Fsm_Random() * 5.0f + 15.0f);
        // A cover that no longer shields it is left at once.
        if (InCover(unit) && !CoverSafe(unit))
        {
            cover.Disable();
            unit.SetFsmNextStep(2);
        }
        if (cover.Update())
        {
            cover.Disable();
            unit.SetFsmNextStep(2);
        }
        LeaveCoverUnlessHeld(unit, runToCover || HasTarget(unit));
        break;
    case 2:
        if (LeaveCover(unit) && Fsm_RouteDone(unit))
        {
            // The lowest bit of the draw is a coin toss: odd tries for cover, even runs to a
            // random point. Without a target entity no number is drawn.
            const bool tryCover = unit.GetTargetEntity() && (cMersenneTwister::Global().NextUInt32() & 1u) != 0;
            // A failed search for cover ends in the random run too, so the unit leaves its old
            // place either way.
            if (!(tryCover && CoverTowardTarget(unit)))
                Fsm_Wander(unit);
            unit.SetFsmNextStep(1);
            Fsm_AttackSpeed(unit);
        }
        break;
    case 3:
        PanicStep(unit);
        break;
    default:
        break;
    }
}

// Attacks in the open with the primary weapon and hides only after a close impact, when
// FsmEvent_RespondToCover asks for step 2.
void FsmUpdate_RespondToCover(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer wait(cursor, 10.0f);
    static cFsmTimer attack(cursor, 10.0f);

    switch (unit.GetFsmStep())
    {
    case 0:
        RoamStep(unit, wait, (Fsm_Random() + 1.0f) * 5.0f);
        if (HasTarget(unit))
        {
            unit.SetFsmNextStep(1);
            PrimaryOn(unit);
        }
        break;
    case 1:
        if (TimerDue(unit, attack))
        {
            Approach(unit);
            Fsm_Speed(unit, 1.0f);
            attack.Start(Fsm_Random() * 5.0f + 15.0f);
        }
        if (attack.IsEnabled() && attack.Update())
            attack.Disable();
        if (!HasTarget(unit))
            unit.SetFsmNextStep(0);
        break;
    case 2:
        // Cover is sought once, on entry; if none is found the unit goes back to attacking in the
        // open.
        if (unit.IsFsmStepNew() && !TakeCover(unit))
            unit.SetFsmNextStep(1);
        // A known target keeps the unit in cover. The early return also skips the request for step
        // 0 below, so a failed search for cover still leads to step 1.
        if (HasTarget(unit))
            return;
        if (LeaveCover(unit))
            unit.SetFsmNextStep(0);
        break;
    default:
        break;
    }
}

// Hides or runs from its target and never attacks. Step 0 roams, 1 hides or flees, and 2 is a
// pause in which the unit ignores targets.
void FsmUpdate_FleeToCover(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer wait(cursor, 10.0f);
    static cFsmTimer cover(cursor, 10.0f);
    static cFsmTimer pause(cursor, 10.0f);

    // Fire is switched off on each update, before anything can return, so shooting enabled
    // elsewhere does not last.
    unit.GetWeapons().SetPrimaryFireEnabled(false);
    unit.GetWeapons().SetSecondaryFireEnabled(false);
    const bool runToCover = RunToCover(unit);
    if (unit.StartFleePath())
        return;

    switch (unit.GetFsmStep())
    {
    case 0:
        if (TimerDue(unit, wait))
            wait.Start((Fsm_Random() + 1.0f) * 5.0f);
        if (HasTarget(unit))
        {
            // With RunToCover set no number is drawn and the unit always hides. Otherwise a draw
            // of 0.5 hides, while 0.9 falls among the 15 in 100 that pause for 10 to 20 seconds.
            if (runToCover || Fsm_Random() < 0.85f)
                unit.SetFsmNextStep(1);
            else
            {
                pause.Start((Fsm_Random() + 1.0f) * 10.0f);
                // The flag stays up for the length of the pause and step 2 lowers it; a new way
                // out of step 2 has to lower it too.
                unit.SetBehaviourOnceFlag(true);
                unit.SetFsmNextStep(2);
                // Returning here keeps the roaming block below from sending the pausing unit on a
                // walk.
                return;
            }
        }
        {
            const bool walkOn = unit.GetNeverStop() || wait.Update();
            if (walkOn && Fsm_RouteDone(unit))
            {
                wait.Disable();
                Fsm_Wander(unit);
                if (unit.IsPanicking())
                    Fsm_AttackSpeed(unit);
                else
                    Fsm_TravelSpeed(unit);
            }
        }
        break;
    case 1:
        if (TimerDue(unit, cover))
        {
            if (!TakeCoverAgainstTarget(unit))
                Fsm_Flee(unit);
            Fsm_AttackSpeed(unit);
            cover.Start((Fsm_Random() + 1.0f) * 5.0f);
        }
        if (cover.Update() && !CoverSafe(unit))
            cover.Disable();
        if (CoverDestroyed(unit))
        {
            ReleaseCover(unit);
            unit.SetFsmNextStep(0);
        }
        // The unit stays hidden while it knows a target or is told to run to cover; only after
        // that does it try to leave.
        if (runToCover || HasTarget(unit))
            return;
        if (LeaveCover(unit))
            unit.SetFsmNextStep(0);
        break;
    case 2:
        if (pause.Update())
        {
            unit.SetBehaviourOnceFlag(false);
            unit.SetFsmNextStep(0);
        }
        break;
    default:
        break;
    }
}

void FsmUpdate_FleeAttackToCover(cAiUnit& unit)
{
    // The unit's steps stay unused: its machine holds the state.
    AttachedMachine<cFleeAttackToCover>(unit).Update();
}

// Works its way toward a named destination, firing its primary weapon. Step 0 sets out by way of
// cover or, failing that, directly; 2 waits for arrival and a short rest; 3 rests once more and
// returns to 0.
void FsmUpdate_RamboCoverToDestination(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer unused(cursor, 10.0f);   // part of the layout, never started
    static cFsmTimer moving(cursor, 10.0f);
    static cFsmTimer inCover(cursor, 10.0f);
    (void)unused;

    // The machine is made and started only; the steps below drive the unit.
    (void)AttachedMachine<cRamboCoverToDestionation>(unit);
    VisVector_cl destination;
    const bool named = cRamboCoverToDestionation::FindDestination(unit, destination);
    if (!named)
        LogMissingDestination(unit);
    // Without a destination or a target the unit holds its place.
    const bool hasGoal = named || unit.GetTargetEntity();
    PrimaryOn(unit);

    switch (unit.GetFsmStep())
    {
    case 0:
        if (LeaveCover(unit) && Fsm_RouteDone(unit))
        {
            if (hasGoal && CoverToward(unit, destination))
                (void)unit.GetTarget();
            else if (hasGoal)
            {
                if (cUnitMoveOrders* orders = unit.GetMoveOrders())
                    (void)orders->MoveTowardPosition(destination, -1.0f);
            }
            PrimaryOn(unit);
            unit.SetFsmNextStep(2);
            Fsm_AttackSpeed(unit);
        }
        break;
    case 2:
        // Not TimerDue: a new step alone must not start this timer, since the rest of 2 to 4
        // seconds counts from arrival. A draw of 0.25 gives 2.5 seconds.
        if (Fsm_RouteDone(unit) && !moving.IsEnabled())
            moving.Start((Fsm_Random() + 1.0f) * 2.0f);
        if (moving.Update() && Fsm_RouteDone(unit))
        {
            (void)unit.GetTarget();
            // A timer left on would make the check above skip the start on the next visit.
            moving.Disable();
            unit.SetFsmNextStep(3);
        }
        break;
    case 3:
        // This timer does start on entry, so it needs no Disable before the unit goes back to step
        // 0.
        if (TimerDue(unit, inCover))
            inCover.Start((Fsm_Random() + 1.0f) * 2.0f);
        if (inCover.Update())
        {
            PrimaryOn(unit);
            unit.SetFsmNextStep(0);
        }
        // A destroyed cover cuts the rest short.
        if (CoverDestroyed(unit))
        {
            ReleaseCover(unit);
            PrimaryOn(unit);
            unit.SetFsmNextStep(0);
        }
        break;
    default:
        break;
    }
}

void FightingBehaviours_Register()
{
    // For the ids that BehaviourEvents_Register also lists, the event functions are the same ones.
    // Keep the two tables equal, or the result will depend on which registration runs last.
    static constexpr cFsmSlot SLOTS[] = {
        {ab_Rambo, &FsmUpdate_Rambo, &FsmEvent_Rambo},
        {ab_RamboCover, &FsmUpdate_RamboAttackToCover, &FsmEvent_RamboAttackToCover},
        {ab_FleeAttack, &FsmUpdate_FleeAttackToCover, &FsmEvent_FleeAttackToCover},
        {ab_Flee, &FsmUpdate_FleeToCover, &FsmEvent_PanicOnCloseImpact},
        {ab_RamboCoverChange, &FsmUpdate_RamboCoverChange, &FsmEvent_RamboCoverChange},
        {ab_RamboCoverToDestination, &FsmUpdate_RamboCoverToDestination, &FsmEvent_Ignore},
        {ab_RamboLastActionHero, &FsmUpdate_RamboLastActionHero, &FsmEvent_RamboLastActionHero},
        {ab_RespondToCover, &FsmUpdate_RespondToCover, &FsmEvent_RespondToCover},
    };
    StateMachine_SetSlots("Fighting behaviours", SLOTS);
}
