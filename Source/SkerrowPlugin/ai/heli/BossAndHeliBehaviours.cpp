/*
 * Update functions for boss, infantry and helicopter behaviours, which
 * BossAndHeliBehaviours_Register puts into the state machine table. Each starts with
 * FsmBeginUpdate on its own static cursor, before it touches the static variables and timers built
 * on that cursor. Those with steps switch on the unit's current step, do their entry work while
 * the step is new and ask for the next one with SetFsmNextStep. The helicopter functions leave a
 * unit of another type alone. The boss also keeps its step time and rocket delay in two globals
 * that the accessors read.
 */
#include "ai/heli/BossAndHeliBehaviours.h"

#include "ai/behaviours/BehaviourLibrary.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/behaviours/cFsmTimer.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/nav/cUnitMoveOrders.h"
#include "ai/units/cUnitRegistry.h"
#include "core/DebugLog.h"
#include "mission/ObjectDrop.h"
#include "weapons/cWeapon.h"

namespace
{
constexpr float ALERTED_RANGE = 999999.0f;
constexpr float ATTACK_CHASE_DISTANCE = 50.0f;
constexpr int FIRE_NONE = 0;
constexpr int FIRE_PRIMARY = 1;
constexpr int FIRE_SECONDARY = 2;

// One pair for the whole module, not one per unit; ShilkaBoss_ResetShared puts both back to these
// starting values.
float gTimeInStep = 0.0f;
float gRocketTime = 1.0f;

cHeliAI* AsHelicopter(cAiUnit& unit) { return dynamic_cast<cHeliAI*>(&unit); }

void StartManeuver(cHeliAI& helicopter, int32_t type)
{
    if (cHeliDriver* driver = helicopter.GetHeliDriver())
        driver->StartManeuver(type, 0, false);
}

// The weapon's running fire (the continuous flame or beam objects) ends; without a current
// primary weapon there is nothing to end.
void StopContinuousFire(cAiUnit& unit)
{
    if (cWeapon* weapon = unit.GetWeapons().GetCurrentPrimaryWeapon())
        weapon->StopFireEffect();
}

// Scales a random number into the range: 10 and 14 with a draw of 0.25 give 11.
float Between(float low, float high) { return low + (high - low) * Fsm_Random(); }
}

float ShilkaBoss_GetTimeInStep() { return gTimeInStep; }

float ShilkaBoss_GetRocketTime() { return gRocketTime; }

void ShilkaBoss_ResetShared()
{
    gTimeInStep = 0.0f;
    gRocketTime = 1.0f;
}

// Step 0 reads the parameters, step 1 wanders until there is a target, step 2 attacks and step 3
// escapes. After that, 2 and 3 alternate on their timers; the boss does not go back to 1, even
// without a target.
void FsmUpdate_Shilka_Boss(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmFloat attackTimeMin(cursor, "AttackTimeMin");
    static cFsmFloat attackTimeMax(cursor, "AttackTimeMax");
    static cFsmFloat escapeTimeMin(cursor, "EscapeTimeMin");
    static cFsmFloat escapeTimeMax(cursor, "EscapeTimeMax");
    static cFsmFloat firstRocketDelay(cursor, "FirstRocketDelay");
    static cFsmTimer moveTimer(cursor, 2.0f);
    static cFsmTimer escapeTimer(cursor, 10.0f);
    static cFsmTimer phaseTimer(cursor, 10.0f);

    // Counts 0.5 for each update and starts at 0 on a step's first one, so the third update of a
    // step reads 1.0. Step 3 compares it with the rocket delay.
    gTimeInStep = unit.IsFsmStepNew() ? 0.0f : gTimeInStep + 0.5f;

    switch (unit.GetFsmStep())
    {
    case 0:
        Fsm_TravelSpeed(unit);
        unit.SetFireMode(FIRE_NONE);
        unit.SetFsmNextStep(1);
        (void)Fsm_Wander(unit);
        // The attack limits read here are read again, with another default, when it attacks.
        attackTimeMin.Set(unit.GetBehaviourParameterFloat("AttackTimeMin", 10.0f));
        attackTimeMax.Set(unit.GetBehaviourParameterFloat("AttackTimeMax", 12.0f));
        escapeTimeMin.Set(unit.GetBehaviourParameterFloat("EscapeTimeMin", 6.0f));
        escapeTimeMax.Set(unit.GetBehaviourParameterFloat("EscapeTimeMax", 9.0f));
        firstRocketDelay.Set(unit.GetBehaviourParameterFloat("FirstRocketDelay", 3.0f));
        break;
    case 1:
        if (unit.IsFsmStepNew())
        {
            Fsm_TravelSpeed(unit);
            unit.SetFireMode(FIRE_NONE);
            phaseTimer.Start(Fsm_Random() + 1.0f);
        }
        // The driver's speed serves as the distance, so a faster unit picks its next goal earlier.
        if (Fsm_NearEnd(unit, unit.GetDriverSpeed()))
            (void)Fsm_Wander(unit);
        // The target is looked at when the timer runs out, not at each update; without one the
        // timer is started again.
        if (phaseTimer.IsEnabled() && phaseTimer.Update())
        {
            if (unit.GetTarget())
                unit.SetFsmNextStep(2);
            else
                phaseTimer.Start(Fsm_Random() + 1.0f);
        }
        break;
    case 2:
        if (unit.IsFsmStepNew())
        {
            attackTimeMin.Set(unit.GetBehaviourParameterFloat("AttackTimeMin", 10.0f));
            attackTimeMax.Set(unit.GetBehaviourParameterFloat("AttackTimeMax", 14.0f));
            unit.StopDriver();
            unit.SetUnitRange(ALERTED_RANGE);
            (void)unit.GetTarget();  // makes sure its target selection runs
            Fsm_TravelSpeed(unit);
            moveTimer.Start(1.0f);
            phaseTimer.Start(Between(attackTimeMin.Get(), attackTimeMax.Get()));
        }
        unit.SetFireMode(FIRE_PRIMARY);
        // The course is renewed on the timer, or sooner when the unit is near the end of its move,
        // so it keeps up with a moving target. Without a target it wanders but stays in the step.
        if ((moveTimer.IsEnabled() && moveTimer.Update()) || Fsm_NearEnd(unit, ATTACK_CHASE_DISTANCE))
        {
            const cRefTargetEntity* target = unit.GetTargetEntity();
            cUnitMoveOrders* orders = unit.GetMoveOrders();
            if (target)
                (void)(orders && orders->MoveTowardPosition(target->GetPosition(), -1.0f));
            else
                (void)Fsm_Wander(unit);
            moveTimer.Start((Fsm_Random() + 1.0f) * 1.2f);
        }
        // The attack ends by time alone, whether or not the target is still there.
        if (phaseTimer.Update())
            unit.SetFsmNextStep(3);
        break;
    case 3:
        if (unit.IsFsmStepNew())
        {
            escapeTimeMin.Set(unit.GetBehaviourParameterFloat("EscapeTimeMin", 6.0f));
            escapeTimeMax.Set(unit.GetBehaviourParameterFloat("EscapeTimeMax", 9.0f));
            firstRocketDelay.Set(unit.GetBehaviourParameterFloat("FirstRocketDelay", 3.0f));
            unit.StopDriver();
            // The escape begins without any target: weapon targets and unit target are cleared,
            // and the running flame or beam is ended along with the fire mode.
            unit.GetWeapons().ClearWeaponTargets();
            unit.SetTarget(nullptr);
            unit.SetFireMode(FIRE_NONE);
            StopContinuousFire(unit);
            Fsm_AttackSpeed(unit);
            (void)Fsm_Wander(unit);
            moveTimer.Start(2.0f);
            escapeTimer.Start(Between(escapeTimeMin.Get(), escapeTimeMax.Get()));
            // Varies the configured delay: with 3.0 and a draw of 0.5 it is 0.975 x 3.0 = 2.925.
            gRocketTime = (Fsm_Random() * 0.45f + 0.75f) * firstRocketDelay.Get();
        }
        if ((moveTimer.IsEnabled() && moveTimer.Update()) || Fsm_NearEnd(unit, unit.GetDriverSpeed()))
        {
            moveTimer.Start(Fsm_Random() + 1.5f);
            (void)Fsm_Wander(unit);
        }
        // Holds fire until the step time reaches the rocket delay, then fires the secondary weapon
        // for the rest of the escape. A delay of 2.925 is passed at step time 3.0, the seventh
        // update.
        unit.SetFireMode(gRocketTime > gTimeInStep ? FIRE_NONE : FIRE_SECONDARY);
        if (escapeTimer.Update())
            unit.SetFsmNextStep(2);
        break;
    default:
        break;
    }
}

// Works once: step 0 hands a machine gun soldier over to animation control and moves to step 1,
// where later updates return at once. Units of another type just change step.
void FsmUpdate_AnimatedInfantry(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    // Kept for the layout the behaviour has always had; nothing starts them.
    static cFsmTimer unusedFirst(cursor, 10.0f);
    static cFsmTimer unusedSecond(cursor, 10.0f);

    if (unit.GetFsmStep() != 0)
        return;
    if (auto* soldier = dynamic_cast<cMachineGunAI*>(&unit))
        soldier->SwitchToAnimationControl();
    unit.SetFsmNextStep(1);
}

// Has no steps: fire mode and follow maneuver are asked for again at each update.
void FsmUpdate_Heli_Follower(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    cHeliAI* helicopter = AsHelicopter(unit);
    if (!helicopter)
        return;
    unit.SetFireMode(FIRE_PRIMARY);
    StartManeuver(*helicopter, cHeliDriver::MANEUVER_FOLLOW);
}

void FsmUpdate_ManeuverSelect(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmInt maneuverIndex(cursor, "maneuverIndex");
    cHeliAI* helicopter = AsHelicopter(unit);
    if (!helicopter)
        return;
    // Read again at each update, so a changed parameter reaches the driver with the next one; the
    // default is 0.
    maneuverIndex.Set(unit.GetBehaviourParameterInt("ManeuverIndex", 0));
    StartManeuver(*helicopter, maneuverIndex.Get());
}

// Step 0 roams with primary fire off, step 1 keeps moving around the target with it on. Each
// change of step must switch the fire as well, since nothing else here does.
void FsmUpdate_Heli_Stalker(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer roamTimer(cursor, 10.0f);
    static cFsmTimer stalkTimer(cursor, 2.0f);
    if (!AsHelicopter(unit))
        return;

    switch (unit.GetFsmStep())
    {
    case 0:
    {
        const bool roamed = roamTimer.IsEnabled() && roamTimer.Update();
        // A new goal comes when the timer runs out or the route is done, whichever is first;
        // either way the timer starts afresh.
        if (roamed || Fsm_RouteDone(unit))
        {
            roamTimer.Start((Fsm_Random() + 1.0f) * 6.0f);
            (void)Fsm_Wander(unit);
        }
        if (unit.GetTarget())
        {
            unit.SetFsmNextStep(1);
            unit.GetWeapons().SetPrimaryFireEnabled(true);
        }
        break;
    }
    case 1:
    {
        // A target gone since the last update: no move beside it, back to roaming.
        const cRefTargetEntity* target = unit.GetTargetEntity();
        if (!target)
        {
            unit.SetFsmNextStep(0);
            unit.GetWeapons().SetPrimaryFireEnabled(false);
            break;
        }
        const bool due = stalkTimer.IsEnabled() && stalkTimer.Update();
        // The first update of the step moves at once instead of waiting for a timer left from an
        // earlier stalk.
        if (due || unit.IsFsmStepNew())
        {
            // 400 to 800 from the target, on its near or far side, and 200 to 400 aside.
            const float side = (Fsm_Random() + 1.0f) * 200.0f;
            // Adding or taking away 400 keeps the helicopter from being sent closer than that: a
            // draw of 0.75 gives 200 and then 600, a draw of 0.25 gives -200 and then -600.
            const float b = Fsm_Random() * 800.0f - 400.0f;
            cUnitMoveOrders* orders = unit.GetMoveOrders();
            (void)(orders && orders->MoveBesidePosition(target, side, b > 0.0f ? b + 400.0f : b - 400.0f, 0.0f));
            stalkTimer.Start((Fsm_Random() + 1.0f) * 2.0f);
        }
        // Asked again after the move, so that a target lost during this update ends the stalk now
        // and not at the next one.
        if (!unit.GetTarget())
        {
            unit.SetFsmNextStep(0);
            unit.GetWeapons().SetPrimaryFireEnabled(false);
        }
        break;
    }
    default:
        break;
    }
}

// Step 0 waits for work, step 1 winches a load up, step 2 drops it. Both jobs return to step 0,
// which chooses the next from what hangs on the winch.
void FsmUpdate_Heli_ObjectTransport(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    cHeliAI* helicopter = AsHelicopter(unit);
    if (!helicopter)
        return;

    switch (unit.GetFsmStep())
    {
    case 0:
        // A loaded helicopter waits for a drop target and an empty one for something to pick up,
        // so a pickup target is not considered while a load hangs.
        if (helicopter->GetWinchedEntity())
        {
            if (helicopter->GetDropTarget())
                unit.SetFsmNextStep(2);
        }
        else if (helicopter->GetWinchUpTarget())
            unit.SetFsmNextStep(1);
        if (cUnitRegistry* registry = cUnitRegistry::Instance())
            registry->AddHelicopter(unit);
        break;
    case 1:
        if (unit.IsFsmStepNew())
            StartManeuver(*helicopter, cHeliDriver::MANEUVER_WINCH_UP);
        // The load on the winch is the sign that the pickup is done; the maneuver itself is
        // started once and not asked about.
        if (helicopter->GetWinchedEntity())
            unit.SetFsmNextStep(0);
        break;
    case 2:
        if (unit.IsFsmStepNew())
        {
            const cRefTargetEntity* load = helicopter->GetWinchedEntity();
            const cRefTargetEntity* dropTarget = helicopter->GetDropTarget();
            // Both are fetched again, as either may have gone since step 0 chose the drop.
            if (load && dropTarget)
            {
                StartObjectDrop(load, dropTarget, 50.0f, 40.0f, 0.25f, VisVector_cl(1.0f, 100.0f, 500.0f));
                StartManeuver(*helicopter, cHeliDriver::MANEUVER_DROP_WINCH);
            }
        }
        // The mirror of step 1: the drop counts as done once the winch is empty.
        if (!helicopter->GetWinchedEntity())
            unit.SetFsmNextStep(0);
        break;
    default:
        break;
    }
}

// Replaces just the update function of each slot: the event function already there is read and
// handed back with it. A refused slot is logged and the rest are still registered.
void BossAndHeliBehaviours_Register()
{
    struct cSlot
    {
        int32_t mId;
        tFsmUpdateFunction mUpdate;
    };
    static constexpr cSlot SLOTS[] = {
        {ab_Heli_Stalker, &FsmUpdate_Heli_Stalker},
        {ab_Heli_Follower, &FsmUpdate_Heli_Follower},
        {ab_ShilkaBoss, &FsmUpdate_Shilka_Boss},
        {ab_Heli_ObjectTransport, &FsmUpdate_Heli_ObjectTransport},
        {ab_AnimatedInfantry, &FsmUpdate_AnimatedInfantry},
        {ab_Heli_ManeuverSelect, &FsmUpdate_ManeuverSelect},
    };
    for (const cSlot& slot : SLOTS)
        if (!StateMachine_SetFunctions(slot.mId, slot.mUpdate, StateMachine_GetEventFunction(slot.mId)))
            DebugLog("Boss and helicopter behaviours: slot %d refused its function", slot.mId);
    HeliFightBehaviours_Register();
}
