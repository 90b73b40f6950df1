/*
 * Tables indexed by behaviour id that tie a unit's behaviour to its code: one function for the
 * regular update, one for notices. Groups of behaviours fill them through
 * StateMachine_SetFunctions, and cAiUnit looks its id up at each use, so a change reaches all
 * units of that behaviour at their next lookup.
 */
#include "ai/behaviours/StateMachineTables.h"

namespace
{
// Must keep the order of eAiBehaviour, with one entry more than the function tables for ab_MAX.
// The texts are not the editor's: id 7 is PatrolRandom here and RandomPatrol there.
constexpr const char* DEBUG_NAMES[ab_MAX + 1] = {
    "None",
    "Rambo",
    "RamboAttackToCover",
    "FleeAttackToCover",
    "FleeToCover",
    "Heli_Stalker",
    "Wandering",
    "PatrolRandom",
    "PathWalker",
    "Heli_CircleAround",
    "PathAB_attacker",
    "Heli_Follower",
    "Critter",
    "RamboCoverChange",
    "RamboCoverToDestination",
    "RamboLastActionHero",
    "Sniper",
    "CivilPatrolRandom",
    "PathABStopAtAttack",
    "PathWalkerDontShoot",
    "Alarm",
    "Heli_Agressive",
    "Hind_Boss",
    "CivilWorker",
    "FleePath",
    "RespondToCover",
    "ab_Heli_TargetsLocker",
    "ab_Heli_CircleAttack",
    "Shilka_Boss",
    "Heli_ObjectTransport",
    "AnimatedInfantry",
    "ManeuverSelect",
    "CutscenePathWalker",
    "LAST_ONE",
};

// An empty slot runs nothing; the behaviours plug themselves in.
tFsmUpdateFunction gUpdateFunctions[ab_MAX] = {};

// The position is the id. A null entry acts like FsmEvent_Ignore for the caller, as
// CallBehaviourEvent answers 0 for it.
tFsmEventFunction gEventFunctions[ab_MAX] = {
    nullptr,           // None
    nullptr,           // Rambo
    nullptr,           // RamboAttackToCover
    nullptr,           // FleeAttackToCover
    nullptr,           // FleeToCover
    &FsmEvent_Ignore,  // Heli_Stalker
    &FsmEvent_Ignore,  // Wandering
    nullptr,           // PatrolRandom
    nullptr,           // PathWalker
    nullptr,           // Heli_CircleAround
    nullptr,           // PathAB_attacker
    &FsmEvent_Ignore,  // Heli_Follower
    &FsmEvent_Ignore,  // Critter
    nullptr,           // RamboCoverChange
    &FsmEvent_Ignore,  // RamboCoverToDestination
    nullptr,           // RamboLastActionHero
    nullptr,           // Sniper
    nullptr,           // CivilPatrolRandom
    nullptr,           // PathABStopAtAttack
    &FsmEvent_Ignore,  // PathWalkerDontShoot
    &FsmEvent_Ignore,  // Alarm
    nullptr,           // Heli_Agressive
    nullptr,           // Hind_Boss
    nullptr,           // CivilWorker
    &FsmEvent_Ignore,  // FleePath
    nullptr,           // RespondToCover
    nullptr,           // Heli_TargetsLocker
    nullptr,           // Heli_CircleAttack
    nullptr,           // Shilka_Boss
    &FsmEvent_Ignore,  // Heli_ObjectTransport
    &FsmEvent_Ignore,  // AnimatedInfantry
    &FsmEvent_Ignore,  // ManeuverSelect
    &FsmEvent_Ignore,  // CutscenePathWalker
};

// Compared unsigned, so a negative id is out of range as well.
bool IsBehaviourId(int32_t id) { return static_cast<uint32_t>(id) - 1u < static_cast<uint32_t>(ab_MAX - 1); }
}

int32_t FsmEvent_Ignore(cAiUnit&) { return 0; }

tFsmUpdateFunction StateMachine_GetUpdateFunction(int32_t id)
{
    // Id 0 wraps round to the largest unsigned value in the test, so ab_None gives null like a
    // negative id.
    return IsBehaviourId(id) ? gUpdateFunctions[id] : nullptr;
}

tFsmEventFunction StateMachine_GetEventFunction(int32_t id)
{
    return IsBehaviourId(id) ? gEventFunctions[id] : nullptr;
}

const char* StateMachine_GetDebugName(int32_t id)
{
    // Here ab_MAX itself is a valid index, and 0 too, unlike in the function tables.
    return static_cast<uint32_t>(id) <= static_cast<uint32_t>(ab_MAX) ? DEBUG_NAMES[id] : nullptr;
}

bool StateMachine_SetFunctions(int32_t id, tFsmUpdateFunction update, tFsmEventFunction event)
{
    if (!IsBehaviourId(id))
        return false;
    // Both entries are overwritten, so a null event also removes the one the table started with.
    gUpdateFunctions[id] = update;
    gEventFunctions[id] = event;
    return true;
}
