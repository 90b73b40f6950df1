/*
 * Turns the notice a unit has just received into a step change, a panic or a script event. The
 * step numbers used here are the case labels of the matching update functions, so the two must
 * change together. Registration sets the event half of a slot and keeps the update half.
 */
#include "ai/behaviours/BehaviourEvents.h"

#include "ai/behaviours/BehaviourLibrary.h"
#include "ai/behaviours/RoamingBehaviours.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/units/cAiUnit.h"
#include "core/DebugLog.h"

namespace
{
// The boss hears every impact from afar once it has been hit.
constexpr float SHILKA_ALERTED_RANGE = 999999.0f;

// When no new panic begins the step stays as it is, so a further impact does not restart the panic
// step.
void NextOnPanic(cAiUnit& unit, int32_t step)
{
    if (Fsm_PanicStart(unit))
        unit.SetFsmNextStep(step);
}

// A soldier's event sends the unit to its event step; else a close impact may panic it.
int32_t SoldierEventOrPanic(cAiUnit& unit, int32_t eventStep, int32_t panicStep)
{
    if (unit.IsSoldierEventNotice())
        unit.SetFsmNextStep(eventStep);
    else if (unit.IsCloseImpactNotice())
        NextOnPanic(unit, panicStep);
    return 0;
}
}

// In FsmUpdate_Rambo step 3 approaches the target and step 4 is the panic run.
int32_t FsmEvent_Rambo(cAiUnit& unit) { return SoldierEventOrPanic(unit, 3, 4); }

int32_t FsmEvent_RamboAttackToCover(cAiUnit& unit) { return SoldierEventOrPanic(unit, 2, 3); }

int32_t FsmEvent_FleeAttackToCover(cAiUnit& unit) { return FsmEvent_PanicOnCloseImpact(unit); }

int32_t FsmEvent_PathAB_attacker(cAiUnit& unit) { return FsmEvent_PanicOnCloseImpact(unit); }

int32_t FsmEvent_RamboCoverChange(cAiUnit&) { return 0; }

int32_t FsmEvent_RamboLastActionHero(cAiUnit& unit)
{
    if (unit.IsCloseImpactNotice())
        NextOnPanic(unit, 3);
    return 0;
}

int32_t FsmEvent_Sniper(cAiUnit& unit)
{
    if (!unit.IsCloseImpactNotice())
        return 0;
    // Posted for each close impact, while EnterPanicMode follows only when a new panic begins.
    Fsm_PostEvent(unit, "CloseImpact");
    if (Fsm_PanicStart(unit))
        Fsm_PostEvent(unit, "EnterPanicMode");
    return 0;
}

int32_t FsmEvent_RespondToCover(cAiUnit& unit)
{
    if (unit.IsCloseImpactNotice())
        unit.SetFsmNextStep(2);
    return 0;
}

int32_t FsmEvent_Shilka_Boss(cAiUnit& unit)
{
    // Only steps 0 and 1 react; from step 2 on, another impact must not throw the boss back to 2.
    if (unit.IsCloseImpactNotice() && unit.GetFsmStep() < 2)
    {
        unit.SetUnitRange(SHILKA_ALERTED_RANGE);
        unit.SetFsmNextStep(2);
    }
    return 0;
}

void BehaviourEvents_Register()
{
    struct cSlot
    {
        int32_t mId;
        tFsmEventFunction mEvent;
    };
    static constexpr cSlot SLOTS[] = {
        {ab_Rambo, &FsmEvent_Rambo},
        {ab_RamboCover, &FsmEvent_RamboAttackToCover},
        {ab_FleeAttack, &FsmEvent_FleeAttackToCover},
        {ab_Flee, &FsmEvent_PanicOnCloseImpact},
        {ab_PathWalker, &FsmEvent_PanicOnCloseImpact},
        {ab_PathAB_Attacker, &FsmEvent_PathAB_attacker},
        {ab_RamboCoverChange, &FsmEvent_RamboCoverChange},
        {ab_RamboLastActionHero, &FsmEvent_RamboLastActionHero},
        {ab_Sniper, &FsmEvent_Sniper},
        {ab_PathAB_StopAtAttack, &FsmEvent_PanicOnCloseImpact},
        {ab_RespondToCover, &FsmEvent_RespondToCover},
        {ab_ShilkaBoss, &FsmEvent_Shilka_Boss},
    };
    // The current update function is read and written back, because StateMachine_SetFunctions sets
    // both halves at once.
    for (const cSlot& slot : SLOTS)
        if (!StateMachine_SetFunctions(slot.mId, StateMachine_GetUpdateFunction(slot.mId), slot.mEvent))
            DebugLog("Behaviour events: slot %d refused its function", slot.mId);
}
