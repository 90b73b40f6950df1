// Module "game": the mission's direct unit controls: collisions, physics removal, the
// players' units and skin, lights, forced sound emitters, infantry animations, motion
// states, terrain meshes, birth and render model.
#include "script/ScriptModuleGame.h"

#include "mission/cMission.h"

#include "Vision/VisVector_cl.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
// The handlers in this file do not look at mCount. Where an argument may be left out, they rely on
// its slot already holding the default named in the SCRIPT_MODULE_FORMS line, so a new optional
// argument needs its default there.
int Call_SetCollisionGroup(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetCollisionGroup(a.mText[1], a.mInt[2]); return 0; }
int Call_TurnCollisionOn(lua_State*, const cScriptCallArgs& a) { a.mSelf->TurnCollisionOn(a.mText[1], a.mInt[2]); return 0; }
int Call_SetUnitCanRemovePhysx(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetUnitCanRemovePhysx(a.mText[1], a.mBool[2]);
    return 0;
}
int Call_SetUnitDeathHPPercentage(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetUnitDeathHPPercentage(a.mText[1], a.mFloat[2]);
    return 0;
}
int Call_SetDestroyDirection(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetDestroyDirection(a.mText[1], a.mVector[2]);
    return 0;
}
int Call_UnmountUnit(lua_State*, const cScriptCallArgs& a) { a.mSelf->UnmountUnit(a.mText[1]); return 0; }
int Call_SetPlayerUnit2(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetPlayerUnit2(a.mText[1], a.mText[2], a.mText[3]);
    return 0;
}
int Call_SetPlayerSkin(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetPlayerSkin(a.mText[1]); return 0; }
// The only getter in this file, hence the pushed number and the 1 returned. Its kind string is "K"
// where the others begin with M, yet the handler still reaches the mission through mSelf.
int Call_GetModelIndex(lua_State* state, const cScriptCallArgs& a)
{
    lua_pushnumber(state, a.mSelf->GetModelIndex());
    return 1;
}
int Call_ForceBirth(lua_State*, const cScriptCallArgs& a) { a.mSelf->ForceBirth(a.mText[1]); return 0; }
int Call_SetRenderModel(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetRenderModel(a.mText[1], a.mText[2]); return 0; }
int Call_SetPlayerCurrentMotionState(lua_State*, const cScriptCallArgs& a)
{
    // No unit is named, so the floats start in slot 1. In SetUnitCurrentMotionState the name takes
    // slot 1 and the five floats move up to slots 2 to 6.
    a.mSelf->SetPlayerCurrentMotionState(a.mFloat[1], a.mFloat[2], a.mFloat[3], a.mFloat[4], a.mFloat[5]);
    return 0;
}
int Call_SetUnitCurrentMotionState(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetUnitCurrentMotionState(a.mText[1], a.mFloat[2], a.mFloat[3], a.mFloat[4], a.mFloat[5], a.mFloat[6],
                                       a.mBool[7]);
    return 0;
}
int Call_SetUnitCurrentMotionStateToMove(lua_State*, const cScriptCallArgs& a)
{
    // The vector takes one slot, not three, so the float after it is slot 3 and the optional flag
    // slot 4.
    a.mSelf->SetUnitCurrentMotionStateToMove(a.mText[1], a.mVector[2], a.mFloat[3], a.mBool[4]);
    return 0;
}
int Call_EnableForcePlaySoundEntity(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->EnableForcePlaySoundEntity(a.mText[1]);
    return 0;
}
int Call_DisableForcePlaySoundEntity(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->DisableForcePlaySoundEntity(a.mText[1]);
    return 0;
}
int Call_SetAllLightsForEntity(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetAllLightsForEntity(a.mText[1], a.mBool[2]);
    return 0;
}
int Call_SetLightForEntity(lua_State*, const cScriptCallArgs& a)
{
    // The integer in slot 2 pushes the flag back to slot 3; SetAllLightsForEntity has no such
    // number and reads its flag from slot 2.
    a.mSelf->SetLightForEntity(a.mText[1], a.mInt[2], a.mBool[3]);
    return 0;
}
int Call_AddUnitTerrainMesh(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->AddUnitTerrainMesh(a.mText[1], a.mText[2], a.mBool[3]);
    return 0;
}
int Call_RemoveUnitTerrainMesh(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->RemoveUnitTerrainMesh(a.mText[1], a.mText[2]);
    return 0;
}
int Call_AddAnimationForInfantry(lua_State*, const cScriptCallArgs& a)
{
    // The last two floats are optional by position. A name and a number alone stand for 0.0 and
    // 1.0 in slots 3 and 4, and a script that wants another speed has to give the duration as
    // well.
    a.mSelf->AddAnimationForInfantry(a.mText[1], a.mInt[2], a.mFloat[3], a.mFloat[4]);
    return 0;
}
int Call_StartAnimationForInfantry(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->StartAnimationForInfantry(a.mText[1], a.mBool[2]);
    return 0;
}

// Joins Name to Wrap_ and Call_, so a handler must be defined above before it can be wrapped. It
// suits methods with a single form; those with optional arguments get their wrapper from
// SCRIPT_MODULE_FORMS instead.
#define CONTROL_WRAP(Name, Kinds) \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallChecked(state, #Name, Kinds, &Call_##Name); }

// Each letter stands for one slot, the first being the mission. The letters i, I, l and n are read
// from mInt, and both V and v from mVector, so the letter alone does not name the array.
CONTROL_WRAP(SetCollisionGroup, "Msi")
CONTROL_WRAP(TurnCollisionOn, "MsI")
CONTROL_WRAP(SetUnitCanRemovePhysx, "Msb")
CONTROL_WRAP(SetUnitDeathHPPercentage, "Msf")
CONTROL_WRAP(SetDestroyDirection, "MsV")
CONTROL_WRAP(UnmountUnit, "Ms")
CONTROL_WRAP(SetPlayerUnit2, "Msss")
CONTROL_WRAP(SetPlayerSkin, "Ms")
CONTROL_WRAP(GetModelIndex, "K")
CONTROL_WRAP(ForceBirth, "Ms")
CONTROL_WRAP(SetRenderModel, "Mss")
CONTROL_WRAP(SetPlayerCurrentMotionState, "Mfffff")
CONTROL_WRAP(EnableForcePlaySoundEntity, "Ms")
CONTROL_WRAP(DisableForcePlaySoundEntity, "Ms")
CONTROL_WRAP(SetAllLightsForEntity, "Msb")
CONTROL_WRAP(SetLightForEntity, "Mslb")
CONTROL_WRAP(RemoveUnitTerrainMesh, "Mss")

#undef CONTROL_WRAP

// Left out: the flags false, the terrain kept, the duration 0 (until the animation has
// played out), the speed 1, the list looping.
SCRIPT_MODULE_FORMS(SetUnitCurrentMotionState, "Msfffffb", "false")
SCRIPT_MODULE_FORMS(SetUnitCurrentMotionStateToMove, "Msvfb", "false")
SCRIPT_MODULE_FORMS(AddUnitTerrainMesh, "MssB", "true")
SCRIPT_MODULE_FORMS(AddAnimationForInfantry, "Msnff", "0.0 1.0")
SCRIPT_MODULE_FORMS(StartAnimationForInfantry, "Msb", "true")

#define CONTROL_ROW(Name) {#Name, Wrap_##Name},
const luaL_Reg CONTROL_METHODS[] = {
    CONTROL_ROW(SetCollisionGroup) CONTROL_ROW(TurnCollisionOn) CONTROL_ROW(SetUnitCanRemovePhysx)
    CONTROL_ROW(SetUnitDeathHPPercentage) CONTROL_ROW(SetDestroyDirection) CONTROL_ROW(UnmountUnit)
    CONTROL_ROW(SetPlayerUnit2) CONTROL_ROW(SetPlayerSkin) CONTROL_ROW(GetModelIndex) CONTROL_ROW(ForceBirth)
    CONTROL_ROW(SetRenderModel) CONTROL_ROW(SetPlayerCurrentMotionState) CONTROL_ROW(SetUnitCurrentMotionState)
    CONTROL_ROW(SetUnitCurrentMotionStateToMove) CONTROL_ROW(EnableForcePlaySoundEntity)
    CONTROL_ROW(DisableForcePlaySoundEntity) CONTROL_ROW(SetAllLightsForEntity) CONTROL_ROW(SetLightForEntity)
    CONTROL_ROW(AddUnitTerrainMesh) CONTROL_ROW(RemoveUnitTerrainMesh) CONTROL_ROW(AddAnimationForInfantry)
    CONTROL_ROW(StartAnimationForInfantry)
    {nullptr, nullptr},
};
#undef CONTROL_ROW
}

// Adds the rows to the table on top of the Lua stack, since the library name is null, and leaves
// the table in place. The caller has to push it beforehand and can go on to add other method lists
// to it.
void ScriptModule_AddUnitControlMethods(lua_State* state) { luaL_register(state, nullptr, CONTROL_METHODS); }
