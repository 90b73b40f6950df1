// Module "game": the mission's orders to units: AI, speed, formations and trains, weapons
// and targets, and combat.
#include "script/ScriptModuleGame.h"

#include "mission/cMission.h"
#include "Vision/VisVector_cl.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
// Used by SetFormationKeepDistance when the script gives no distance. The "1.0" in that method's
// SCRIPT_MODULE_FORMS line repeats the value as text, so change both together.
constexpr float DEFAULT_KEEP_DISTANCE = 1.0f;
// Passed to the mission as it stands when AddUnitToFormation gets no range, so the mission has to
// accept a negative range. It is repeated as "-1.0" in the SCRIPT_MODULE_FORMS line.
constexpr float DEFAULT_FORMATION_RANGE = -1.0f;

int Call_SetUnitArea(lua_State*, const cScriptCallArgs& a)
{
    // A flag that is false when left out needs >= with &&. Two texts alone make mCount 3, so the
    // && stops and false goes on; with the flag mCount is 4 and slot 3 decides.
    a.mSelf->SetUnitArea(a.mText[1], a.mText[2], a.mCount >= 4 && a.mBool[3]);
    return 0;
}
int Call_AddUnitRandomPathArea(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->AddUnitRandomPathArea(a.mText[1], a.mText[2]);
    return 0;
}
int Call_SetUnitBehaviour(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetUnitBehaviour(a.mText[1], a.mInt[2]); return 0; }
int Call_SetUnitActionMode(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetUnitActionMode(a.mText[1], a.mInt[2]);
    return 0;
}
int Call_SetUnitLook(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetUnitLook(a.mText[1], a.mVector[2]); return 0; }
int Call_SetMaxSpeed(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetMaxSpeed(a.mText[1], a.mFloat[2]); return 0; }
int Call_SetMaxSpeedPercent(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetMaxSpeedPercent(a.mText[1], a.mFloat[2]);
    return 0;
}
int Call_SetUnitRange(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetUnitRange(a.mText[1], a.mFloat[2]); return 0; }
int Call_SetTargetPriority(lua_State*, const cScriptCallArgs& a)
{
    // Two texts come first, so the priority is slot 3, not slot 2 as for the integers of the
    // single-name orders.
    a.mSelf->SetTargetPriority(a.mText[1], a.mText[2], a.mInt[3]);
    return 0;
}
int Call_SetFormationRange(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetFormationRange(a.mText[1], a.mFloat[2]);
    return 0;
}
int Call_SetFormationKeepDistance(lua_State*, const cScriptCallArgs& a)
{
    // The flag in slot 2 is required and only the distance may be left out. A name and true have
    // mCount 3, so the mission gets true and 1.0f; a distance given along with false is still
    // passed on.
    a.mSelf->SetFormationKeepDistance(a.mText[1], a.mBool[2], a.mCount >= 4 ? a.mFloat[3] : DEFAULT_KEEP_DISTANCE);
    return 0;
}
// The fourth argument is accepted and not used.
int Call_AddUnitToFormation(lua_State*, const cScriptCallArgs& a)
{
    // Slot 3 is the range and is used from mCount 4 on. A fifth entry, the flag in slot 4, raises
    // mCount to 5 but changes nothing in this call, so scripts that pass it get the same result as
    // with 4.
    a.mSelf->AddUnitToFormation(a.mText[1], a.mText[2], a.mCount >= 4 ? a.mFloat[3] : DEFAULT_FORMATION_RANGE);
    return 0;
}
int Call_RemoveUnitFromFormation(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->RemoveUnitFromFormation(a.mText[1], a.mText[2]);
    return 0;
}
int Call_SetTrainPathIndex(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetTrainPathIndex(a.mText[1], a.mInt[2]);
    return 0;
}
// The speed is declared with F where SetMaxSpeed uses f. Both are read from mFloat, so the
// handlers look alike although their kind strings differ.
int Call_InitTrainSpeed(lua_State*, const cScriptCallArgs& a) { a.mSelf->InitTrainSpeed(a.mText[1], a.mFloat[2]); return 0; }
int Call_TeleportTrain(lua_State*, const cScriptCallArgs& a)
{
    // The vector fills slot 3 as a single argument, which puts the optional flag in slot 4 and its
    // test at mCount 5. With mCount 4 the flag is false.
    a.mSelf->TeleportTrain(a.mText[1], a.mText[2], a.mVector[3], a.mCount >= 5 && a.mBool[4]);
    return 0;
}
// The counterpart, AddPlayerTankMovementArea, is registered by ScriptModule_AddUnitCommandMethods,
// so a script has the pair only when both lists have been added to its table.
int Call_RemovePlayerTankMovementArea(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->RemovePlayerTankMovementArea(a.mText[1]);
    return 0;
}
int Call_SetTarget(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetTarget(a.mText[1], a.mText[2]); return 0; }
int Call_AddUnitWeaponTarget(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->AddUnitWeaponTarget(a.mText[1], a.mText[2]);
    return 0;
}
int Call_RemoveUnitWeaponTarget(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->RemoveUnitWeaponTarget(a.mText[1], a.mText[2]);
    return 0;
}
int Call_SetUnitWeaponTargetArea(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetUnitWeaponTargetArea(a.mText[1], a.mText[2]);
    return 0;
}
int Call_ClearUnitWeaponTargetArea(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->ClearUnitWeaponTargetArea(a.mText[1]);
    return 0;
}
int Call_SetUnitForceFire(lua_State*, const cScriptCallArgs& a)
{
    // The last text may be left out and is then "", the same as a script passing an empty text
    // itself. The mission cannot tell the two cases apart.
    a.mSelf->SetUnitForceFire(a.mText[1], a.mInt[2], a.mCount >= 4 ? a.mText[3] : "");
    return 0;
}
int Call_SelectUnitPrimaryWeapon(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SelectUnitPrimaryWeapon(a.mText[1], a.mInt[2]);
    return 0;
}
// Slot 2 is declared with I, while the primary weapon's number uses i. Keep the two kind strings
// apart when copying one handler from the other.
int Call_SelectUnitSecondaryWeapon(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SelectUnitSecondaryWeapon(a.mText[1], a.mInt[2]);
    return 0;
}
int Call_SetEnableWeapon(lua_State*, const cScriptCallArgs& a)
{
    // The switch is an integer handed on unchanged, not a bool. The weapon text in slot 2 moves it
    // to slot 3, whereas SetEnableSecondaryWeapon names no weapon and reads it from slot 2.
    a.mSelf->SetEnableWeapon(a.mText[1], a.mText[2], a.mInt[3]);
    return 0;
}
int Call_ClearPlayerLockObjects(lua_State*, const cScriptCallArgs& a) { a.mSelf->ClearPlayerLockObjects(); return 0; }
int Call_SetEnableSecondaryWeapon(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetEnableSecondaryWeapon(a.mText[1], a.mInt[2]);
    return 0;
}
int Call_SetAutoFireEnabled(lua_State*, const cScriptCallArgs& a)
{
    // Both integers have the same kind, so neither the compiler nor the kind string would show a
    // swap; the order has to follow the mission's method.
    a.mSelf->SetAutoFireEnabled(a.mText[1], a.mInt[2], a.mInt[3]);
    return 0;
}
int Call_EnableUnitControlFire(lua_State*, const cScriptCallArgs& a) { a.mSelf->EnableUnitControlFire(a.mText[1]); return 0; }
int Call_DisableUnitControlFire(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->DisableUnitControlFire(a.mText[1]);
    return 0;
}
int Call_ForceDamage(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->ForceDamage(a.mText[1], a.mText[2], a.mFloat[3]);
    return 0;
}
// Takes the same two texts as ForceDamage, in the same order and without the amount.
int Call_StopForceDamage(lua_State*, const cScriptCallArgs& a) { a.mSelf->StopForceDamage(a.mText[1], a.mText[2]); return 0; }
int Call_SetChainExplosion(lua_State*, const cScriptCallArgs& a)
{
    // With one float mCount is 3 and the second becomes 0.0f. This literal and the "0.0" in the
    // SCRIPT_MODULE_FORMS line have to agree.
    a.mSelf->SetChainExplosion(a.mText[1], a.mFloat[2], a.mCount >= 4 ? a.mFloat[3] : 0.0f);
    return 0;
}
int Call_DoBlast(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->DoBlast(a.mText[1], a.mFloat[2], a.mFloat[3], a.mFloat[4], a.mFloat[5]);
    return 0;
}
int Call_SetFireOnPath(lua_State*, const cScriptCallArgs& a)
{
    // The second text sits between the floats, in slot 4, so the float slots are 2, 3, 5 and 6.
    // The kinds "Msffsff" show the same gap.
    a.mSelf->SetFireOnPath(a.mText[1], a.mFloat[2], a.mFloat[3], a.mText[4], a.mFloat[5], a.mFloat[6]);
    return 0;
}
// The player is implied and no name is passed, so the flag is already in slot 1.
int Call_SetChaffEnabledForPlayer(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetChaffEnabledForPlayer(a.mBool[1]);
    return 0;
}
int Call_AddObjectToPlayerLock(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->AddObjectToPlayerLock(a.mText[1]);
    return 0;
}

// Makes the function Lua calls for a method with one fixed form. The name text passed to
// ScriptModule_CallChecked comes from the same token as the handler, so renaming a handler means
// renaming its ORDER_WRAP line and the row in ORDER_METHODS, where the script name is written out
// separately.
#define ORDER_WRAP(Name, Kinds) \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallChecked(state, #Name, Kinds, &Call_##Name); }

// The kinds describe the longest form and the last text holds the defaults for the arguments at
// its end: "Mssb" with "false" allows mCount 3 or 4. The handler tests mCount itself, so its
// fallback and this text must match.
SCRIPT_MODULE_FORMS(SetUnitArea, "Mssb", "false")
ORDER_WRAP(AddUnitRandomPathArea, "Mss")
ORDER_WRAP(SetUnitBehaviour, "Msr")
ORDER_WRAP(SetUnitActionMode, "Msi")
ORDER_WRAP(SetUnitLook, "MsV")
ORDER_WRAP(SetMaxSpeed, "Msf")
ORDER_WRAP(SetMaxSpeedPercent, "Msf")
ORDER_WRAP(SetUnitRange, "Msf")
ORDER_WRAP(SetTargetPriority, "Mssi")
ORDER_WRAP(SetFormationRange, "Msf")
SCRIPT_MODULE_FORMS(SetFormationKeepDistance, "Msbf", "1.0")
ORDER_WRAP(RemoveUnitFromFormation, "Mss")
ORDER_WRAP(SetTrainPathIndex, "Msi")
ORDER_WRAP(InitTrainSpeed, "MsF")
SCRIPT_MODULE_FORMS(TeleportTrain, "MssVb", "false")
ORDER_WRAP(RemovePlayerTankMovementArea, "Ms")
ORDER_WRAP(SetTarget, "Mss")
ORDER_WRAP(AddUnitWeaponTarget, "Mss")
ORDER_WRAP(RemoveUnitWeaponTarget, "Mss")
ORDER_WRAP(SetUnitWeaponTargetArea, "Mss")
ORDER_WRAP(ClearUnitWeaponTargetArea, "Ms")
SCRIPT_MODULE_FORMS(SetUnitForceFire, "Msis", "\"\"")
ORDER_WRAP(SelectUnitPrimaryWeapon, "Msi")
ORDER_WRAP(SelectUnitSecondaryWeapon, "MsI")
ORDER_WRAP(SetEnableWeapon, "Mssi")
ORDER_WRAP(ClearPlayerLockObjects, "M")
ORDER_WRAP(SetEnableSecondaryWeapon, "Msi")
ORDER_WRAP(SetAutoFireEnabled, "Msii")
ORDER_WRAP(EnableUnitControlFire, "Ms")
ORDER_WRAP(DisableUnitControlFire, "Ms")
ORDER_WRAP(ForceDamage, "Mssf")
ORDER_WRAP(StopForceDamage, "Mss")
SCRIPT_MODULE_FORMS(SetChainExplosion, "Msff", "0.0")
ORDER_WRAP(DoBlast, "Msffff")
ORDER_WRAP(SetFireOnPath, "Msffsff")
ORDER_WRAP(AddObjectToPlayerLock, "Ms")
ORDER_WRAP(SetChaffEnabledForPlayer, "Mb")

#undef ORDER_WRAP

// The range and the unused flag are optional in turn.
SCRIPT_MODULE_FORMS(AddUnitToFormation, "Mssfb", "-1.0 false")

const luaL_Reg ORDER_METHODS[] = {
    {"SetUnitArea", Wrap_SetUnitArea},
    {"AddUnitRandomPathArea", Wrap_AddUnitRandomPathArea},
    {"SetUnitBehaviour", Wrap_SetUnitBehaviour},
    {"SetUnitActionMode", Wrap_SetUnitActionMode},
    {"SetUnitLook", Wrap_SetUnitLook},
    {"SetMaxSpeed", Wrap_SetMaxSpeed},
    {"SetMaxSpeedPercent", Wrap_SetMaxSpeedPercent},
    {"SetUnitRange", Wrap_SetUnitRange},
    {"SetTargetPriority", Wrap_SetTargetPriority},
    {"SetFormationRange", Wrap_SetFormationRange},
    {"SetFormationKeepDistance", Wrap_SetFormationKeepDistance},
    {"AddUnitToFormation", Wrap_AddUnitToFormation},
    {"RemoveUnitFromFormation", Wrap_RemoveUnitFromFormation},
    {"SetTrainPathIndex", Wrap_SetTrainPathIndex},
    {"InitTrainSpeed", Wrap_InitTrainSpeed},
    {"TeleportTrain", Wrap_TeleportTrain},
    {"RemovePlayerTankMovementArea", Wrap_RemovePlayerTankMovementArea},
    {"SetTarget", Wrap_SetTarget},
    {"AddUnitWeaponTarget", Wrap_AddUnitWeaponTarget},
    {"RemoveUnitWeaponTarget", Wrap_RemoveUnitWeaponTarget},
    {"SetUnitWeaponTargetArea", Wrap_SetUnitWeaponTargetArea},
    {"ClearUnitWeaponTargetArea", Wrap_ClearUnitWeaponTargetArea},
    {"SetUnitForceFire", Wrap_SetUnitForceFire},
    {"SelectUnitPrimaryWeapon", Wrap_SelectUnitPrimaryWeapon},
    {"SelectUnitSecondaryWeapon", Wrap_SelectUnitSecondaryWeapon},
    {"SetEnableWeapon", Wrap_SetEnableWeapon},
    {"ClearPlayerLockObjects", Wrap_ClearPlayerLockObjects},
    {"SetEnableSecondaryWeapon", Wrap_SetEnableSecondaryWeapon},
    {"SetAutoFireEnabled", Wrap_SetAutoFireEnabled},
    {"EnableUnitControlFire", Wrap_EnableUnitControlFire},
    {"DisableUnitControlFire", Wrap_DisableUnitControlFire},
    {"ForceDamage", Wrap_ForceDamage},
    {"StopForceDamage", Wrap_StopForceDamage},
    {"SetChainExplosion", Wrap_SetChainExplosion},
    {"DoBlast", Wrap_DoBlast},
    {"SetFireOnPath", Wrap_SetFireOnPath},
    {"AddObjectToPlayerLock", Wrap_AddObjectToPlayerLock},
    {"SetChaffEnabledForPlayer", Wrap_SetChaffEnabledForPlayer},
    {nullptr, nullptr},
};
}

// Needs the method table on top of the Lua stack, because a null library name makes luaL_register
// fill that table rather than create one. The table stays on the stack afterwards, and a method
// already stored under the same name is replaced.
void ScriptModule_AddUnitOrderMethods(lua_State* state) { luaL_register(state, nullptr, ORDER_METHODS); }
