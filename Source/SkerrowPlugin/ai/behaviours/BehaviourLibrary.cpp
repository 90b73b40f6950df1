/*
 * Gives the behaviours their shared vocabulary of small actions and conditions on one unit. A
 * missing driver or missing move orders are tolerated here, so the steps can call these without
 * checks of their own; the route checks then answer true, which keeps a step that waits for a
 * route's end from hanging.
 */
#include "ai/behaviours/BehaviourLibrary.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cUnitMoveOrders.h"
#include "core/cMersenneTwister.h"
#include "mission/cMission.h"

namespace
{
constexpr float PANIC_DELAY_SECONDS = 3.0f;
constexpr float PANIC_DURATION_SECONDS = 3.0f;
}

void Fsm_FireOn(cAiUnit& unit)
{
    unit.GetWeapons().SetPrimaryFireEnabled(true);
    unit.GetWeapons().SetSecondaryFireEnabled(true);
}

void Fsm_FireOff(cAiUnit& unit)
{
    unit.GetWeapons().SetPrimaryFireEnabled(false);
    unit.GetWeapons().SetSecondaryFireEnabled(false);
}

void Fsm_PrimaryOff(cAiUnit& unit) { unit.GetWeapons().SetPrimaryFireEnabled(false); }

// A multiplier of 0 makes the unit stand while its route is kept, which
// FsmUpdate_PathABStopAtAttack uses to halt before a tank and later walk on.
void Fsm_Speed(cAiUnit& unit, float multiplier)
{
    if (cDriver* driver = unit.GetDriver())
        driver->SetSpeedMultiplier(multiplier);
}

void Fsm_TravelSpeed(cAiUnit& unit) { Fsm_Speed(unit, unit.GetTravelSpeedFactor()); }

void Fsm_AttackSpeed(cAiUnit& unit) { Fsm_Speed(unit, unit.GetAttackSpeedFactor()); }

bool Fsm_Wander(cAiUnit& unit)
{
    cUnitMoveOrders* orders = unit.GetMoveOrders();
    return orders && orders->MoveToRandomAreaPoint();
}

bool Fsm_Flee(cAiUnit& unit)
{
    cUnitMoveOrders* orders = unit.GetMoveOrders();
    return orders && orders->FleeFromTarget();
}

bool Fsm_RouteDone(const cAiUnit& unit)
{
    const cDriver* driver = unit.GetDriver();
    return !driver || driver->GetRoute().IsEmpty();
}

bool Fsm_NearEnd(const cAiUnit& unit, float distance)
{
    const cDriver* driver = unit.GetDriver();
    return !driver || driver->IsTargetReached(distance);
}

cRefTargetEntity* Fsm_WeaponTarget(const cAiUnit& unit) { return unit.GetWeapons().GetWeaponTarget(true); }

float Fsm_Random() { return cMersenneTwister::Global().NextFloat(); }

bool Fsm_PanicStart(cAiUnit& unit) { return unit.StartPanic(PANIC_DELAY_SECONDS, PANIC_DURATION_SECONDS); }

// Without a current mission the event is dropped, not kept for later.
void Fsm_PostEvent(cAiUnit& unit, const char* eventName)
{
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->PostScriptEvent(&unit, eventName, unit.GetObjectKey());
}
