#pragma once
#include <cstdint>

class cAiUnit;

// Behaviour ids as the editor, the scripts and both dispatch tables number them.
enum eAiBehaviour : int32_t
{
    ab_None = 0,
    ab_Rambo,
    ab_RamboCover,
    ab_FleeAttack,
    ab_Flee,
    ab_Heli_Stalker,
    ab_Wandering,
    ab_PatrolRandom,
    ab_PathWalker,
    ab_CircleAround,
    ab_PathAB_Attacker,
    ab_Heli_Follower,
    ab_Critter,
    ab_RamboCoverChange,
    ab_RamboCoverToDestination,
    ab_RamboLastActionHero,
    ab_Sniper,
    ab_CivilPatrolRandom,
    ab_PathAB_StopAtAttack,
    ab_PathWalkerDontShoot,
    ab_Alarm,
    ab_Heli_Agressive,
    ab_Heli_HindBoss,
    ab_CivilWorker,
    ab_FleePath,
    ab_RespondToCover,
    ab_Heli_TargetsLocker,
    ab_Heli_CircleAttack,
    ab_ShilkaBoss,
    ab_Heli_ObjectTransport,
    ab_AnimatedInfantry,
    ab_Heli_ManeuverSelect,
    ab_CutscenePathWalker,
    ab_MAX,
};

// One behaviour period of a unit; nobody reads a result.
using tFsmUpdateFunction = void (*)(cAiUnit& unit);
// A notice passed to the running behaviour; only a maneuver notice reads the result.
using tFsmEventFunction = int32_t (*)(cAiUnit& unit);

// The editor's choice list of `mStateMachine`, in id order: the chosen position is the id.
constexpr const char* STATE_MACHINE_EDITOR_CHOICES =
    "Nincs,Rambo,RamboAttackToCover,FleeAttackToCover,FleeToCover,Heli_Stalker,Wandering,RandomPatrol,PathWalker,"
    "Heli_CircleAround,PathABAttack,Heli_Follower,Critter,RamboAttackToCoverChange,RamboCoverToDestination,"
    "RamboLastActionHero,Sniper,CivilPatrolRandom,PathWalker_StopAtAttack,PathWalkerDontShoot,Alarm,"
    "Heli_AgressiveAttack,Heli_HindBossFight,CivilWorker,FleePath,RespondToCover,Heli_TargetsLocker,"
    "Heli_CircleAttack,Shilka_Boss,Heli_ObjectTransport,AnimatedInfantry,HeliManeuverSelect,CutscenePathWalker";

// Null for 0 and for every id outside 1..32, negative ones included; null too for a
// behaviour whose functions are not there yet.
tFsmUpdateFunction StateMachine_GetUpdateFunction(int32_t id);
tFsmEventFunction StateMachine_GetEventFunction(int32_t id);
// Plugs a behaviour's functions into its slots (null empties one); false, changing nothing,
// for an id outside 1..32.
[[nodiscard]] bool StateMachine_SetFunctions(int32_t id, tFsmUpdateFunction update, tFsmEventFunction event);
// The display name of an id, "LAST_ONE" for ab_MAX; null outside 0..33.
const char* StateMachine_GetDebugName(int32_t id);
// The shared event function of behaviours that take no notices: nothing, 0.
int32_t FsmEvent_Ignore(cAiUnit& unit);
