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

// Plugs the update functions above into their slots, leaving each slot's event function;
// the fighting helicopters' behaviours below come with their event functions.
void BossAndHeliBehaviours_Register();

// The fighting helicopters: circling a target (Heli_CircleAround), aggressive runs
// (Heli_Agressive), circle attacks (ab_Heli_CircleAttack), a path walk for cutscenes
// (CutscenePathWalker), the boss (Hind_Boss) and the lock-on hunter (ab_Heli_TargetsLocker).
void FsmUpdate_Heli_CircleAround(cAiUnit& unit);
int32_t FsmEvent_Heli_CircleAround(cAiUnit& unit);
void FsmUpdate_Heli_Agressive(cAiUnit& unit);
int32_t FsmEvent_Heli_Agressive(cAiUnit& unit);
void FsmUpdate_Heli_CircleAttack(cAiUnit& unit);
int32_t FsmEvent_Heli_CircleAttack(cAiUnit& unit);
void FsmUpdate_CutscenePathWalker(cAiUnit& unit);
void FsmUpdate_Hind_Boss(cAiUnit& unit);
int32_t FsmEvent_Hind_Boss(cAiUnit& unit);
void FsmUpdate_Heli_TargetsLocker(cAiUnit& unit);
int32_t FsmEvent_Heli_TargetsLocker(cAiUnit& unit);
void HeliFightBehaviours_Register();

// Values every boss shares, and the one every lock-on hunter shares. The boss values are
// shared on purpose; the hunters' flag starts clear at each level start.
int32_t HindBoss_GetPhase();
bool HindBoss_IsEvadePending();
int32_t HindBoss_GetPauseCount();
bool TargetsLocker_WasAttacked();
void HeliBehaviours_ResetLevelShared();

// The disturbances these behaviours start: the driver's own operations, replaceable so a
// test can watch the requests.
class cHeliDriver;
struct cHeliDisturbanceHooks
{
    void (*mStartTurbulence)(cHeliDriver& driver, float duration, float magnitudeMax, float retargetTime) = nullptr;
    void (*mStartWander)(cHeliDriver& driver, float a, float b, float c, float d, float e) = nullptr;
    void (*mStopWander)(cHeliDriver& driver) = nullptr;
};
cHeliDisturbanceHooks& HeliBehaviours_DisturbanceHooks();
