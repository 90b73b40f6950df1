// Module "game": the mission's flow, objective-marker, game-mode and environment methods.
#include "script/ScriptModuleGame.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "mission/cMission.h"
#include "script/ScriptEntityReference.h"

#include "Vision/VScriptBinding.h"
#include "Vision/VScriptVision.h"
#include "Vision/VisVector_cl.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
// Objects the script gets a reference to but never owns.
const VScriptType PARTICLE_TYPE = {"VisParticleEffect_cl *", "VisParticleEffect_cl", "_p_VisParticleEffect_cl"};
// The object reaches PushReference as a void pointer, so the compiler cannot notice a wrong
// descriptor: lights must go with this one and particles with the one above.
const VScriptType LIGHT_TYPE = {"VisLightSource_cl *", "VisLightSource_cl", "_p_VisLightSource_cl"};

// Wraps an engine pointer in a Lua userdata. Both paths leave exactly one value on the stack and
// return 1, so a caller can hand the result straight back to Lua as its result count. A null
// object becomes nil, which a script can test with a plain if.
int PushReference(lua_State* state, const VScriptType& type, void* object)
{
    if (!object)
    {
        lua_pushnil(state);
        return 1;
    }
    // The linked descriptor, not the one passed in, is stored in the userdata and also selects the
    // class table, so the two always agree.
    const VScriptType* linked = VScriptBinding_LinkType(state, type);
    // Lua does not clear the block it returns, so type, ownership and pointer are all filled in
    // before the metatable is attached.
    auto* reference = static_cast<VScriptObject*>(lua_newuserdata(state, sizeof(VScriptObject)));
    reference->mType = linked;
    // Zero marks the object as not owned by the script. The userdata holds a bare pointer and does
    // not extend the object's life.
    reference->mOwn = 0;
    reference->mPointer = object;
    VScriptBinding_PushClassTable(state, *linked);
    // The class table lies above the userdata, hence index -2. Attaching it pops the table and
    // leaves the userdata on top as the result.
    lua_setmetatable(state, -2);
    return 1;
}

// Returns the number of results, not the value, so a predicate handler can end with this call.
int PushBool(lua_State* state, bool value)
{
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

// The count includes the mission itself in slot 0, so slot n was supplied when the count is at
// least n + 1. For example, a count of 3 means slots 0, 1 and 2.
int Count(const cScriptCallArgs& a) { return a.mCount; }

// Objective markers: names, slot, height [, marker parameter = -1 [, closest-target names = none]].
template <void (cMission::*tSet)(const char*, int, float, int, const char*)>
int Call_Objective(lua_State*, const cScriptCallArgs& a)
{
    (a.mSelf->*tSet)(a.mText[1], a.mInt[2], a.mFloat[3], a.mInt[4], a.mText[5]);
    return 0;
}

int Call_ClearPrimaryObjective(lua_State*, const cScriptCallArgs& a)
{
    // Slot 1 holds -1 when the script leaves the argument out, as set by the default in this
    // method's form below.
    a.mSelf->ClearPrimaryObjective(a.mInt[1]);
    return 0;
}
// The result of SetGameMode is dropped, so a script gets no value back from this call.
int Call_SetGameMode(lua_State*, const cScriptCallArgs& a) { (void)a.mSelf->SetGameMode(a.mText[1]); return 0; }
int Call_IsCoop(lua_State* state, const cScriptCallArgs& a) { return PushBool(state, a.mSelf->IsCoop()); }
int Call_IsHost(lua_State* state, const cScriptCallArgs& a) { return PushBool(state, a.mSelf->IsHost()); }
int Call_IsSinglePlayer(lua_State* state, const cScriptCallArgs& a) { return PushBool(state, a.mSelf->IsSinglePlayer()); }
int Call_SetState(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetState(a.mText[1]); return 0; }
int Call_SetWorldBorder(lua_State*, const cScriptCallArgs& a)
{
    // The two vectors are passed on in script order. Neither is compared or sorted here.
    a.mSelf->SetWorldBorder(a.mVector[1], a.mVector[2]);
    return 0;
}
int Call_SetPlayerHeightLimit(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetPlayerHeightLimit(a.mFloat[1]); return 0; }
int Call_SetSupplyStartHeight(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetSupplyStartHeight(a.mFloat[1]); return 0; }
// Both values have kind 'a' in the wrapper and arrive as integers. The result is dropped, so the
// script is not told how the call went.
int Call_SetTeamAttack(lua_State*, const cScriptCallArgs& a) { (void)a.mSelf->SetTeamAttack(a.mInt[1], a.mInt[2]); return 0; }
int Call_SetCheckpoint(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetCheckpoint(a.mInt[1]); return 0; }
int Call_SetEnableBrokenControl(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetEnableBrokenControl(a.mBool[1]); return 0; }
int Call_IsEnabledBrokenControl(lua_State* state, const cScriptCallArgs& a)
{
    return PushBool(state, a.mSelf->IsEnabledBrokenControl());
}
int Call_SetGameSpeedMultiplier(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetGameSpeedMultiplier(a.mFloat[1]); return 0; }
int Call_ReloadAllConfig(lua_State*, const cScriptCallArgs& a) { a.mSelf->ReloadAllConfig(); return 0; }
int Call_SetPlayerActionArea(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetPlayerActionArea(a.mText[1]); return 0; }

int Call_SetFarClip(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetFarClip(a.mFloat[1]); return 0; }
int Call_SetFog(lua_State*, const cScriptCallArgs& a)
{
    // All five values are floats passed by position, so a changed order would still compile. The
    // form has no defaults for them.
    a.mSelf->SetFog(a.mFloat[1], a.mFloat[2], a.mFloat[3], a.mFloat[4], a.mFloat[5]);
    return 0;
}
int Call_EnableFog(lua_State*, const cScriptCallArgs& a) { a.mSelf->EnableFog(a.mBool[1]); return 0; }
int Call_EnableSky(lua_State*, const cScriptCallArgs& a) { a.mSelf->EnableSky(a.mBool[1]); return 0; }
int Call_CollectParticles(lua_State* state, const cScriptCallArgs& a)
{
    // The result goes to Lua as a number, and the particles themselves are fetched one at a time
    // through GetParticleFromList.
    lua_pushnumber(state, a.mSelf->CollectParticles(a.mText[1]));
    return 1;
}
int Call_GetParticleFromList(lua_State* state, const cScriptCallArgs& a)
{
    // The index is passed on as the script gave it. When the mission returns null for it, the
    // script receives nil.
    return PushReference(state, PARTICLE_TYPE, a.mSelf->GetParticleFromList(a.mInt[1]));
}
int Call_CollectLights(lua_State* state, const cScriptCallArgs& a)
{
    lua_pushnumber(state, a.mSelf->CollectLights(a.mText[1]));
    return 1;
}
int Call_GetLightFromList(lua_State* state, const cScriptCallArgs& a)
{
    // Works like the particle getter, but with the light descriptor; a null light becomes nil.
    return PushReference(state, LIGHT_TYPE, a.mSelf->GetLightFromList(a.mInt[1]));
}
int Call_EnableLight(lua_State*, const cScriptCallArgs& a) { a.mSelf->EnableLight(a.mText[1], a.mBool[2]); return 0; }
int Call_SetLODAreaActive(lua_State*, const cScriptCallArgs& a)
{
    // Without the flag the count is 2 (mission and name), so the test stops before reading slot 2
    // and the area is set inactive.
    a.mSelf->SetLODAreaActive(a.mText[1], Count(a) >= 3 && a.mBool[2]);
    return 0;
}
int Call_RemoveUnitFromLODArea(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->RemoveUnitFromLODArea(a.mText[1], a.mText[2]);
    return 0;
}
int Call_LoadTerrainSectors(lua_State*, const cScriptCallArgs& a)
{
    // Slot 2 is read only when the script supplied it; otherwise the mission gets 0, the same
    // value as the default in the form below.
    a.mSelf->LoadTerrainSectors(a.mVector[1], Count(a) >= 3 ? a.mInt[2] : 0);
    return 0;
}
int Call_PurgeResources(lua_State*, const cScriptCallArgs& a) { a.mSelf->PurgeResources(); return 0; }
int Call_PrecacheEffect(lua_State* state, const cScriptCallArgs& a)
{
    // The full length as the script gave it: a NUL inside must not cut the name short.
    size_t length = 0;
    // Lua index 2 is slot 1, because Lua counts from 1 and the mission comes first. The type test
    // matters because lua_tolstring would turn a number into a string in place. For a value that
    // is not a string the length stays 0.
    if (lua_type(state, 2) == LUA_TSTRING)
        (void)lua_tolstring(state, 2, &length);
    (void)a.mSelf->PrecacheEffect(a.mText[1], length);
    return 0;
}
int Call_SetNextPath(lua_State*, const cScriptCallArgs& a)
{
    // The typed arrays are indexed by argument position, not by a counter for each type: the
    // integer is in mInt[3] because it is the third argument after the mission, though it is the
    // first integer.
    a.mSelf->SetNextPath(a.mText[1], a.mText[2], a.mInt[3]);
    return 0;
}
// Fake destruction was dropped from the game; scripts may still call it.
int Call_CreateFakeDestructionFromScript(lua_State*, const cScriptCallArgs&) { return 0; }
int Call_FindArea(lua_State* state, const cScriptCallArgs& a)
{
    // The push leaves one value on the stack, which the returned 1 reports to Lua as the single
    // result.
    ScriptEntityReference_PushArea(state, a.mSelf->FindArea(a.mText[1]));
    return 1;
}
int Call_GetPathFirstPos(lua_State* state, const cScriptCallArgs& a)
{
    VScriptVision::PushVector(state, a.mSelf->GetPathFirstPos(a.mText[1]));
    return 1;
}

int Wrap_SetPrimaryObjective(lua_State* state)
{
    // The kinds stand for mission, text, int, float, int and text, and the two defaults fill the
    // last two slots. A call with ("a", 2, 10.0) therefore arrives with -1 in slot 4 and null in
    // slot 5. This wrapper is written out because its handler is a template instance, not a
    // function named Call_SetPrimaryObjective.
    return ScriptModule_CallForms(state, "SetPrimaryObjective", "Msifis", "-1 null",
                                    &Call_Objective<&cMission::SetPrimaryObjective>);
}
int Wrap_SetPrimaryObjective_Friendly(lua_State* state)
{
    return ScriptModule_CallForms(state, "SetPrimaryObjective_Friendly", "Msifis", "-1 null",
                                    &Call_Objective<&cMission::SetPrimaryObjective_Friendly>);
}
int Wrap_SetPrimaryObjective_Neutral(lua_State* state)
{
    return ScriptModule_CallForms(state, "SetPrimaryObjective_Neutral", "Msifis", "-1 null",
                                    &Call_Objective<&cMission::SetPrimaryObjective_Neutral>);
}

// One name yields the wrapper, the handler it calls and the method name passed along with the
// call. The character at position n of Kinds decides which typed array holds slot n, and the
// handler must read that same array. The compiler cannot check this: with "Msb" the handler has to
// use mText[1] and mBool[2].
#define FLOW_WRAP(Name, Kinds) \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallChecked(state, #Name, Kinds, &Call_##Name); }

// This form adds a list of defaults for arguments that may be left out from the end. Methods
// wrapped by FLOW_WRAP have no such list.
SCRIPT_MODULE_FORMS(ClearPrimaryObjective, "Mi", "-1")
FLOW_WRAP(SetGameMode, "Ms")
FLOW_WRAP(IsCoop, "M")
FLOW_WRAP(IsHost, "K")
FLOW_WRAP(IsSinglePlayer, "K")
FLOW_WRAP(SetState, "Ms")
FLOW_WRAP(SetWorldBorder, "MVV")
FLOW_WRAP(SetPlayerHeightLimit, "Mf")
FLOW_WRAP(SetSupplyStartHeight, "Mf")
FLOW_WRAP(SetTeamAttack, "Maa")
FLOW_WRAP(SetCheckpoint, "MI")
FLOW_WRAP(SetEnableBrokenControl, "MB")
FLOW_WRAP(IsEnabledBrokenControl, "M")
FLOW_WRAP(SetGameSpeedMultiplier, "Mf")
FLOW_WRAP(ReloadAllConfig, "M")
FLOW_WRAP(SetPlayerActionArea, "Ms")
FLOW_WRAP(SetFarClip, "Mf")
FLOW_WRAP(SetFog, "Mfffff")
FLOW_WRAP(EnableFog, "Mb")
FLOW_WRAP(EnableSky, "Mb")
FLOW_WRAP(CollectParticles, "Ms")
FLOW_WRAP(GetParticleFromList, "Mi")
FLOW_WRAP(CollectLights, "Ms")
FLOW_WRAP(GetLightFromList, "Mi")
FLOW_WRAP(EnableLight, "Msb")
SCRIPT_MODULE_FORMS(SetLODAreaActive, "Msb", "false")
FLOW_WRAP(RemoveUnitFromLODArea, "Mss")
SCRIPT_MODULE_FORMS(LoadTerrainSectors, "MVi", "0")
FLOW_WRAP(PurgeResources, "M")
FLOW_WRAP(PrecacheEffect, "Ms")
FLOW_WRAP(SetNextPath, "Mssi")
FLOW_WRAP(CreateFakeDestructionFromScript, "MVVVs")
FLOW_WRAP(FindArea, "Ms")
FLOW_WRAP(GetPathFirstPos, "Ms")

#undef FLOW_WRAP

const luaL_Reg FLOW_METHODS[] = {
    {"SetPrimaryObjective", Wrap_SetPrimaryObjective},
    {"SetPrimaryObjective_Friendly", Wrap_SetPrimaryObjective_Friendly},
    {"SetPrimaryObjective_Neutral", Wrap_SetPrimaryObjective_Neutral},
    {"ClearPrimaryObjective", Wrap_ClearPrimaryObjective},
    {"SetGameMode", Wrap_SetGameMode},
    {"IsCoop", Wrap_IsCoop},
    {"IsHost", Wrap_IsHost},
    {"IsSinglePlayer", Wrap_IsSinglePlayer},
    {"SetState", Wrap_SetState},
    {"SetWorldBorder", Wrap_SetWorldBorder},
    {"SetPlayerHeightLimit", Wrap_SetPlayerHeightLimit},
    {"SetSupplyStartHeight", Wrap_SetSupplyStartHeight},
    {"SetTeamAttack", Wrap_SetTeamAttack},
    {"SetCheckpoint", Wrap_SetCheckpoint},
    {"SetEnableBrokenControl", Wrap_SetEnableBrokenControl},
    {"IsEnabledBrokenControl", Wrap_IsEnabledBrokenControl},
    {"SetGameSpeedMultiplier", Wrap_SetGameSpeedMultiplier},
    {"ReloadAllConfig", Wrap_ReloadAllConfig},
    {"SetPlayerActionArea", Wrap_SetPlayerActionArea},
    {"SetFarClip", Wrap_SetFarClip},
    {"SetFog", Wrap_SetFog},
    {"EnableFog", Wrap_EnableFog},
    {"EnableSky", Wrap_EnableSky},
    {"CollectParticles", Wrap_CollectParticles},
    {"GetParticleFromList", Wrap_GetParticleFromList},
    {"CollectLights", Wrap_CollectLights},
    {"GetLightFromList", Wrap_GetLightFromList},
    {"EnableLight", Wrap_EnableLight},
    {"SetLODAreaActive", Wrap_SetLODAreaActive},
    {"RemoveUnitFromLODArea", Wrap_RemoveUnitFromLODArea},
    {"LoadTerrainSectors", Wrap_LoadTerrainSectors},
    {"PurgeResources", Wrap_PurgeResources},
    {"PrecacheEffect", Wrap_PrecacheEffect},
    {"SetNextPath", Wrap_SetNextPath},
    {"CreateFakeDestructionFromScript", Wrap_CreateFakeDestructionFromScript},
    {"FindArea", Wrap_FindArea},
    {"GetPathFirstPos", Wrap_GetPathFirstPos},
    {nullptr, nullptr},
};
}

// With a null library name, luaL_register adds the entries to the table on top of the stack, so
// the caller must have pushed the method table first. It stays there afterwards. The null pair at
// the end of the array stops the walk, and a new method needs a handler, a wrapper and an entry
// before that pair.
void ScriptModule_AddFlowMethods(lua_State* state) { luaL_register(state, nullptr, FLOW_METHODS); }
