// Module "game": the mission's flight-limit checks, water, level words, score values, reverb,
// ground hits, tree waving and objective markers, and the old commands kept as no-ops.
#include "script/ScriptModuleGame.h"

#include "mission/cMission.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
// The returned 1 is the number of Lua results, so a Call_ function can return this call directly.
int PushBool(lua_State* state, bool value)
{
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

// Slot 0 holds self, so the script's first own argument is at index 1. Returning 0 hands no value
// back to the script.
int Call_CheckLevelBorder(lua_State*, const cScriptCallArgs& a) { a.mSelf->CheckLevelBorder(a.mBool[1]); return 0; }
int Call_CheckMaxHeight(lua_State*, const cScriptCallArgs& a) { a.mSelf->CheckMaxHeight(a.mBool[1]); return 0; }
int Call_CheckWaterHeight(lua_State*, const cScriptCallArgs& a) { a.mSelf->CheckWaterHeight(a.mBool[1]); return 0; }
int Call_CheckTerrainAvoidance(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->CheckTerrainAvoidance(a.mBool[1]);
    return 0;
}
int Call_IsUnderWater(lua_State* state, const cScriptCallArgs& a)
{
    return PushBool(state, a.mSelf->IsUnderWater(a.mText[1]));
}
// The mission method's result is dropped, so a script cannot tell from this call whether the
// height was taken.
int Call_SetWaterHeight(lua_State*, const cScriptCallArgs& a) { (void)a.mSelf->SetWaterHeight(a.mFloat[1]); return 0; }
int Call_SetWaterName(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetWaterName(a.mText[1]); return 0; }
int Call_SetLevelParameters(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetLevelParameters(a.mText[1], a.mText[2]);
    return 0;
}
// Each array is indexed by argument position, not by a count per type: in "Msf" the text is slot 1
// and the number is mFloat[2], not mFloat[0].
int Call_SetScoreValue(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetScoreValue(a.mText[1], a.mFloat[2]); return 0; }
// Without a name (or with nil) reverb goes off.
int Call_SetReverb(lua_State*, const cScriptCallArgs& a)
{
    // SCRIPT_MODULE_FORMS fills a left-out name from the default "null", so slot 1 can be read
    // without testing mCount, and SetReverb must accept a null pointer.
    a.mSelf->SetReverb(a.mText[1]);
    return 0;
}
// The kind letter 'm' delivers its converted value through mInt. The mission method's result is
// discarded.
int Call_SetGroundHitMaterial(lua_State*, const cScriptCallArgs& a)
{
    (void)a.mSelf->SetGroundHitMaterial(a.mInt[1]);
    return 0;
}
// A call with self alone arrives here with 1500.0 in slot 1, supplied by the default in the
// registration below.
int Call_SetTreeWaveRadius(lua_State*, const cScriptCallArgs& a)
{
    (void)a.mSelf->SetTreeWaveRadius(a.mFloat[1]);
    return 0;
}
int Call_SetEnableTreeWave(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetEnableTreeWave(a.mText[1], a.mBool[2]); return 0; }
int Call_EnableMeshUnloadingForActionAreas(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->EnableMeshUnloadingForActionAreas(a.mBool[1]);
    return 0;
}
int Call_GetDifficulty(lua_State* state, const cScriptCallArgs& a)
{
    // The value goes out as a Lua number, whatever arithmetic type the mission returns.
    lua_pushnumber(state, a.mSelf->GetDifficulty());
    return 1;
}
int Call_SaveCheckpoint(lua_State*, const cScriptCallArgs& a) { a.mSelf->SaveCheckpoint(a.mInt[1]); return 0; }
int Call_AddMarkerToObjective(lua_State*, const cScriptCallArgs& a)
{
    // The slots follow "Msysf": text, integer, text, float. Only the last has a default, so a call
    // that stops after the second text reads 0.0 from mFloat[4].
    a.mSelf->AddMarkerToObjective(a.mText[1], a.mInt[2], a.mText[3], a.mFloat[4]);
    return 0;
}
// Kept for the scripts that still call them: the arguments are checked, nothing happens.
int Call_ReloadPlayerWeapons(lua_State*, const cScriptCallArgs&) { return 0; }
// The wrapper still demands a text and two flags, so a script passing wrong arguments gets an
// error even though a correct call changes nothing.
int Call_RemoveBuildingMeshes(lua_State*, const cScriptCallArgs&) { return 0; }
int Call_DebugMessage(lua_State*, const cScriptCallArgs&) { return 0; }

// Name is both pasted and turned into a string, so Call_Name, Wrap_Name and the method name in
// error messages stay the same. A Call_ function must be defined before its line here.
#define CHECK_WRAP(Name, Kinds) \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallChecked(state, #Name, Kinds, &Call_##Name); }

// Each kinds string has one letter per slot, starting with self, and must agree with the array and
// index its Call_ function reads. Changing a letter or inserting one means changing that function
// too, since the compiler cannot notice a mismatch.
CHECK_WRAP(CheckLevelBorder, "Mb")
CHECK_WRAP(CheckMaxHeight, "Mb")
CHECK_WRAP(CheckWaterHeight, "Mb")
CHECK_WRAP(CheckTerrainAvoidance, "Mb")
CHECK_WRAP(IsUnderWater, "Ms")
CHECK_WRAP(SetWaterHeight, "MF")
CHECK_WRAP(SetWaterName, "Ms")
CHECK_WRAP(SetLevelParameters, "Mss")
CHECK_WRAP(SetScoreValue, "Msf")
SCRIPT_MODULE_FORMS(SetReverb, "Ms", "null")
CHECK_WRAP(SetGroundHitMaterial, "Mm")
SCRIPT_MODULE_FORMS(SetTreeWaveRadius, "Mf", "1500.0")
CHECK_WRAP(SetEnableTreeWave, "Msb")
CHECK_WRAP(EnableMeshUnloadingForActionAreas, "Mb")
CHECK_WRAP(GetDifficulty, "K")
CHECK_WRAP(SaveCheckpoint, "MI")
SCRIPT_MODULE_FORMS(AddMarkerToObjective, "Msysf", "0.0")
CHECK_WRAP(ReloadPlayerWeapons, "M")
CHECK_WRAP(RemoveBuildingMeshes, "Msbb")
CHECK_WRAP(DebugMessage, "Ms")

#undef CHECK_WRAP

const luaL_Reg CHECK_METHODS[] = {
    {"CheckLevelBorder", Wrap_CheckLevelBorder},
    {"CheckMaxHeight", Wrap_CheckMaxHeight},
    {"CheckWaterHeight", Wrap_CheckWaterHeight},
    {"CheckTerrainAvoidance", Wrap_CheckTerrainAvoidance},
    {"IsUnderWater", Wrap_IsUnderWater},
    {"SetWaterHeight", Wrap_SetWaterHeight},
    {"SetWaterName", Wrap_SetWaterName},
    {"SetLevelParameters", Wrap_SetLevelParameters},
    {"SetScoreValue", Wrap_SetScoreValue},
    {"SetReverb", Wrap_SetReverb},
    {"SetGroundHitMaterial", Wrap_SetGroundHitMaterial},
    {"SetTreeWaveRadius", Wrap_SetTreeWaveRadius},
    {"SetEnableTreeWave", Wrap_SetEnableTreeWave},
    {"EnableMeshUnloadingForActionAreas", Wrap_EnableMeshUnloadingForActionAreas},
    {"GetDifficulty", Wrap_GetDifficulty},
    {"SaveCheckpoint", Wrap_SaveCheckpoint},
    {"AddMarkerToObjective", Wrap_AddMarkerToObjective},
    {"ReloadPlayerWeapons", Wrap_ReloadPlayerWeapons},
    {"RemoveBuildingMeshes", Wrap_RemoveBuildingMeshes},
    {"DebugMessage", Wrap_DebugMessage},
    {nullptr, nullptr},
};
}

// The method table must be on top of the stack when this runs, and it stays there for the next
// group. A name already in the table is overwritten, and the null pair ends the list.
void ScriptModule_AddCheckMethods(lua_State* state) { luaL_register(state, nullptr, CHECK_METHODS); }
