// Module "game": the mission's unit state methods and the unit marker constants.
#include "script/ScriptModuleGame.h"

#include "mission/cMission.h"
#include "Vision/VisVector_cl.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// A call owns no C++ object: the arguments arrive checked and converted.
namespace
{
// Slots follow the letters of the wrapper's kinds string: slot 0 is the object, which arrives as
// mSelf, so the first script argument is read from slot 1. Returning 0 tells Lua that the call
// leaves no results.
int Call_ActivateUnit(lua_State*, const cScriptCallArgs& a) { a.mSelf->ActivateUnit(a.mText[1]); return 0; }
int Call_DeactivateUnit(lua_State*, const cScriptCallArgs& a) { a.mSelf->DeactivateUnit(a.mText[1]); return 0; }
int Call_EnableUnitControl(lua_State*, const cScriptCallArgs& a) { a.mSelf->EnableUnitControl(a.mText[1]); return 0; }
int Call_DisableUnitControl(lua_State*, const cScriptCallArgs& a) { a.mSelf->DisableUnitControl(a.mText[1]); return 0; }
int Call_SetPlayerUnit(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetPlayerUnit(a.mText[1]); return 0; }
int Call_ChangeHealth(lua_State*, const cScriptCallArgs& a) { a.mSelf->ChangeHealth(a.mText[1], a.mInt[2]); return 0; }
int Call_SetSelfKillRadius(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetSelfKillRadius(a.mText[1], a.mFloat[2]);
    return 0;
}
int Call_SetUnitMarker(lua_State*, const cScriptCallArgs& a)
{
    // The count includes the object, so the float in slot 3 was given only when the count reaches
    // 4. A shorter call passes 0.0f, the value also written as "0.0" in the SCRIPT_MODULE_FORMS
    // line below; keep the two alike.
    a.mSelf->SetUnitMarker(a.mText[1], a.mInt[2], a.mCount >= 4 ? a.mFloat[3] : 0.0f);
    return 0;
}
int Call_ShowUnitHealthBar(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->ShowUnitHealthBar(a.mText[1], a.mInt[2]);
    return 0;
}
int Call_SetFlirColor(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetFlirColor(a.mText[1], a.mInt[2]); return 0; }
int Call_SetHitBlink(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetHitBlink(a.mText[1], a.mInt[2]); return 0; }
int Call_StartAnimationSequence(lua_State*, const cScriptCallArgs& a)
{
    // The same count rule with another fallback: a call that stops after the second text passes
    // 1.0f, matching the "1.0" of its form line.
    a.mSelf->StartAnimationSequence(a.mText[1], a.mText[2], a.mCount >= 4 ? a.mFloat[3] : 1.0f);
    return 0;
}
int Call_TeleportUnit(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->TeleportUnit(a.mText[1], a.mVector[2]);
    return 0;
}
int Call_DeactivateAnimationSequence(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->DeactivateAnimationSequence(a.mText[1]);
    return 0;
}

// The name serves as the wrapper's suffix, as the text handed to the checker and as the suffix of
// the Call_ function, so one spelling keeps all three in step.
#define UNIT_WRAP(Name, Kinds) \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallChecked(state, #Name, Kinds, &Call_##Name); }

// A kinds string has to agree with the slots its Call_ function reads: "Msi" puts the text in
// mText[1] and the integer in mInt[2], as ChangeHealth expects.
UNIT_WRAP(ActivateUnit, "Ms")
UNIT_WRAP(DeactivateUnit, "Ms")
UNIT_WRAP(EnableUnitControl, "Ms")
UNIT_WRAP(DisableUnitControl, "Ms")
UNIT_WRAP(SetPlayerUnit, "Ms")
UNIT_WRAP(ChangeHealth, "Msi")
UNIT_WRAP(SetSelfKillRadius, "Msf")
SCRIPT_MODULE_FORMS(SetUnitMarker, "Mskf", "0.0")
UNIT_WRAP(ShowUnitHealthBar, "Msi")
UNIT_WRAP(SetFlirColor, "Msi")
UNIT_WRAP(SetHitBlink, "Msi")
SCRIPT_MODULE_FORMS(StartAnimationSequence, "Mssf", "1.0")
UNIT_WRAP(DeactivateAnimationSequence, "Ms")
UNIT_WRAP(TeleportUnit, "MsV")

#undef UNIT_WRAP

const luaL_Reg UNIT_METHODS[] = {
    {"ActivateUnit", Wrap_ActivateUnit},
    {"DeactivateUnit", Wrap_DeactivateUnit},
    {"EnableUnitControl", Wrap_EnableUnitControl},
    {"DisableUnitControl", Wrap_DisableUnitControl},
    {"SetPlayerUnit", Wrap_SetPlayerUnit},
    {"ChangeHealth", Wrap_ChangeHealth},
    {"SetSelfKillRadius", Wrap_SetSelfKillRadius},
    {"SetUnitMarker", Wrap_SetUnitMarker},
    {"ShowUnitHealthBar", Wrap_ShowUnitHealthBar},
    {"SetFlirColor", Wrap_SetFlirColor},
    {"SetHitBlink", Wrap_SetHitBlink},
    {"StartAnimationSequence", Wrap_StartAnimationSequence},
    {"DeactivateAnimationSequence", Wrap_DeactivateAnimationSequence},
    {"TeleportUnit", Wrap_TeleportUnit},
    {nullptr, nullptr},
};

}

// With a null library name luaL_register fills the table on top of the stack and leaves it there,
// stopping at the null pair that ends the array.
void ScriptModule_AddUnitMethods(lua_State* state) { luaL_register(state, nullptr, UNIT_METHODS); }
