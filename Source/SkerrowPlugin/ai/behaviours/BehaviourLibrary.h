#pragma once

class cAiUnit;
class cRefTargetEntity;

// The conditions and actions every behaviour is written in; each is one call into the unit,
// its driver, its weapons or its move orders. A unit without a driver or move orders takes
// the moves as failed ones and counts its route as done.

// Both fire-enabled flags, primary and secondary.
void Fsm_FireOn(cAiUnit& unit);
void Fsm_FireOff(cAiUnit& unit);
void Fsm_PrimaryOff(cAiUnit& unit);
void Fsm_TravelSpeed(cAiUnit& unit);
void Fsm_AttackSpeed(cAiUnit& unit);
void Fsm_Speed(cAiUnit& unit, float multiplier);
// To a random point of the unit's area; false when nothing was planned.
bool Fsm_Wander(cAiUnit& unit);
// To the area's border away from the unit's target.
bool Fsm_Flee(cAiUnit& unit);
// The driver's route holds no points.
bool Fsm_RouteDone(const cAiUnit& unit);
// Route done, or its one last point closer than the distance.
bool Fsm_NearEnd(const cAiUnit& unit, float distance);
// The primary weapon's target; null for none.
cRefTargetEntity* Fsm_WeaponTarget(const cAiUnit& unit);
// A fresh draw in [0, 1).
float Fsm_Random();
// Panic for 3 s after 3 s; true when a new panic began.
bool Fsm_PanicStart(cAiUnit& unit);
// The script hears the event with the unit's object key.
void Fsm_PostEvent(cAiUnit& unit, const char* eventName);
