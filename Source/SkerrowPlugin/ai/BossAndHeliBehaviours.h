#pragma once
#include <cstdint>

class cAiUnit;

// The boss vehicle's attack-and-escape cycle (Shilka_Boss), the hand-over of a soldier to
// its animated component (AnimatedInfantry) and the helicopter behaviours that fly without
// the helicopter's own machines: following (Heli_Follower), a chosen manoeuvre
// (ManeuverSelect), stalking a target (Heli_Stalker) and carrying winch loads
// (Heli_ObjectTransport).
void FsmUpdate_Shilka_Boss(cAiUnit& unit);
void FsmUpdate_AnimatedInfantry(cAiUnit& unit);
void FsmUpdate_Heli_Follower(cAiUnit& unit);
void FsmUpdate_ManeuverSelect(cAiUnit& unit);
void FsmUpdate_Heli_Stalker(cAiUnit& unit);
void FsmUpdate_Heli_ObjectTransport(cAiUnit& unit);

// The boss's time in its current step and the time in the escape from which rockets may
// fire, shared by every boss: any boss entering a step restarts the count, the last one to
// start an escape sets the rocket time. Reset puts the values a fresh process starts with.
float ShilkaBoss_GetTimeInStep();
float ShilkaBoss_GetRocketTime();
void ShilkaBoss_ResetShared();

// Plugs the update functions above into their slots, leaving each slot's event function.
void BossAndHeliBehaviours_Register();
