// Module "game": the mission's helicopter configuration, flight tuning, path-speed and winch
// methods that act on this peer only.
#include "script/ScriptModuleGame.h"

#include "mission/cMission.h"
#include "script/ScriptEntityReference.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
// Gives Lua scripts control over the mission's helicopters: configuration, flight tuning, winch,
// take-off and landing. A script call enters a Wrap_ function, which passes the method name, a
// string of argument kinds and sometimes defaults to the shared checker; the matching Call_
// handler then reads the converted slots and calls one cMission method. Slot 0 is the mission, so
// script arguments start at slot 1. Handlers report no results to Lua except GetWinchPickup, which
// returns one. The wrappers are listed in two tables, and ScriptModule_AddHeliMethods puts both
// into the same method table.
int Call_ChangeHeliConfig(lua_State*, const cScriptCallArgs& a) { a.mSelf->ChangeHeliConfig(a.mText[1], a.mText[2]); return 0; }
int Call_SetManeuverConfig(lua_State*, const cScriptCallArgs& a)
{
    // The middle argument has kind 'N' in the wrapper and is read as an integer, between two
    // texts.
    a.mSelf->SetManeuverConfig(a.mText[1], a.mInt[2], a.mText[3]);
    return 0;
}
int Call_SetHeliIdealFlyingAlt(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetHeliIdealFlyingAlt(a.mText[1], a.mFloat[2]); return 0; }
int Call_SetHeliMinimumFlyingAlt(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetHeliMinimumFlyingAlt(a.mText[1], a.mFloat[2]); return 0; }
// The second value has no use in the driver; the mode and the distance are taken.
int Call_SetHeliTurnToTargetEnabled(lua_State*, const cScriptCallArgs& a)
{
    // Slot 4 is part of the kinds, so a script may give it, but it is not passed on. With only a
    // name and a mode, the distance in slot 3 is the default -1.0.
    a.mSelf->SetHeliTurnToTargetEnabled(a.mText[1], a.mText[2], a.mFloat[3]);
    return 0;
}
int Call_SetHeliDamagedControl(lua_State*, const cScriptCallArgs& a)
{
    // Packs slots 2 to 6 into indices 0 to 4, since the mission takes them as one array. The
    // form's defaults cover the last two: a call with (name, 1, 2, 3) gives {1, 2, 3, 0.3, 0.0}.
    // The array exists only for the duration of this call.
    const float values[5] = {a.mFloat[2], a.mFloat[3], a.mFloat[4], a.mFloat[5], a.mFloat[6]};
    a.mSelf->SetHeliDamagedControl(a.mText[1], values);
    return 0;
}
int Call_ClearHeliDamagedControl(lua_State*, const cScriptCallArgs& a) { a.mSelf->ClearHeliDamagedControl(a.mText[1]); return 0; }
int Call_ClearAnyHeliControlModifier(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->ClearAnyHeliControlModifier(a.mText[1]);
    return 0;
}
int Call_SetHeliMoveOnPathSpeed(lua_State*, const cScriptCallArgs& a)
{
    // Slot 4 may be left out and is then 0.1; the two floats before it have no default.
    a.mSelf->SetHeliMoveOnPathSpeed(a.mText[1], a.mFloat[2], a.mFloat[3], a.mFloat[4]);
    return 0;
}
int Call_ChangeHeliMoveOnPathSpeed(lua_State*, const cScriptCallArgs& a)
{
    // Slot 3 may be left out and is then 0.5. This differs from the 0.1 that
    // SetHeliMoveOnPathSpeed uses for its last value.
    a.mSelf->ChangeHeliMoveOnPathSpeed(a.mText[1], a.mFloat[2], a.mFloat[3]);
    return 0;
}
int Call_ChangeHeliMoveOnPathLookMode(lua_State*, const cScriptCallArgs& a)
{
    // The look mode is an integer and the value after it a float. Neither has a default here,
    // unlike the forms above.
    a.mSelf->ChangeHeliMoveOnPathLookMode(a.mText[1], a.mInt[2], a.mFloat[3]);
    return 0;
}
// The second argument is an integer and goes through unchanged, so values other than 0 and 1 reach
// the mission too.
int Call_SetEnableWinch(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetEnableWinch(a.mText[1], a.mInt[2]); return 0; }
int Call_ControlWinch(lua_State*, const cScriptCallArgs& a) { a.mSelf->ControlWinch(a.mText[1]); return 0; }
int Call_AttachToWinch(lua_State*, const cScriptCallArgs& a) { a.mSelf->AttachToWinch(a.mText[1], a.mText[2]); return 0; }
// Here the script passes a boolean, and the mission receives it as exactly 1 or 0. SetEnableWinch
// above takes the integer directly.
int Call_SetHeliWinchState(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetHeliWinchState(a.mText[1], a.mBool[2] ? 1 : 0); return 0; }
int Call_HeliReleaseWinch(lua_State*, const cScriptCallArgs& a) { a.mSelf->HeliReleaseWinch(a.mText[1]); return 0; }
int Call_SetHeliWinchUpObjectBehaviour(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetHeliWinchUpObjectBehaviour(a.mText[1], a.mText[2]);
    return 0;
}
int Call_SetHeliDropObjectToAreaBehaviour(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetHeliDropObjectToAreaBehaviour(a.mText[1], a.mText[2]);
    return 0;
}

// Kinds must match what the handler reads: position n in the string is slot n, so "Mss" goes with
// mText[1] and mText[2].
#define HELI_WRAP(Name, Kinds) \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallChecked(state, #Name, Kinds, &Call_##Name); }
// Same as HELI_WRAP, plus defaults for arguments left out from the end. They are separated by
// spaces and line up with the last kinds: the two values for "Mssff" belong to slots 3 and 4.
#define HELI_FORMS(Name, Kinds, Defaults) \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallForms(state, #Name, Kinds, Defaults, &Call_##Name); }

HELI_WRAP(ChangeHeliConfig, "Mss")
HELI_WRAP(SetManeuverConfig, "MsNs")
HELI_WRAP(SetHeliIdealFlyingAlt, "Msf")
HELI_WRAP(SetHeliMinimumFlyingAlt, "Msf")
HELI_FORMS(SetHeliTurnToTargetEnabled, "Mssff", "-1.0 200.0")
HELI_FORMS(SetHeliDamagedControl, "Msfffff", "0.3 0.0")
HELI_WRAP(ClearHeliDamagedControl, "Ms")
HELI_WRAP(ClearAnyHeliControlModifier, "Ms")
HELI_FORMS(SetHeliMoveOnPathSpeed, "Msfff", "0.1")
HELI_FORMS(ChangeHeliMoveOnPathSpeed, "Msff", "0.5")
HELI_WRAP(ChangeHeliMoveOnPathLookMode, "Msif")
HELI_WRAP(SetEnableWinch, "Msi")
HELI_WRAP(ControlWinch, "Ms")
HELI_WRAP(AttachToWinch, "Mss")
HELI_WRAP(SetHeliWinchState, "Msb")
HELI_WRAP(HeliReleaseWinch, "Ms")
HELI_WRAP(SetHeliWinchUpObjectBehaviour, "Mss")
HELI_WRAP(SetHeliDropObjectToAreaBehaviour, "Mss")

#undef HELI_WRAP
#undef HELI_FORMS

const luaL_Reg HELI_METHODS[] = {
    {"ChangeHeliConfig", Wrap_ChangeHeliConfig},
    {"SetManeuverConfig", Wrap_SetManeuverConfig},
    {"SetHeliIdealFlyingAlt", Wrap_SetHeliIdealFlyingAlt},
    {"SetHeliMinimumFlyingAlt", Wrap_SetHeliMinimumFlyingAlt},
    {"SetHeliTurnToTargetEnabled", Wrap_SetHeliTurnToTargetEnabled},
    {"SetHeliDamagedControl", Wrap_SetHeliDamagedControl},
    {"ClearHeliDamagedControl", Wrap_ClearHeliDamagedControl},
    {"ClearAnyHeliControlModifier", Wrap_ClearAnyHeliControlModifier},
    {"SetHeliMoveOnPathSpeed", Wrap_SetHeliMoveOnPathSpeed},
    {"ChangeHeliMoveOnPathSpeed", Wrap_ChangeHeliMoveOnPathSpeed},
    {"ChangeHeliMoveOnPathLookMode", Wrap_ChangeHeliMoveOnPathLookMode},
    {"SetEnableWinch", Wrap_SetEnableWinch},
    {"ControlWinch", Wrap_ControlWinch},
    {"AttachToWinch", Wrap_AttachToWinch},
    {"SetHeliWinchState", Wrap_SetHeliWinchState},
    {"HeliReleaseWinch", Wrap_HeliReleaseWinch},
    {"SetHeliWinchUpObjectBehaviour", Wrap_SetHeliWinchUpObjectBehaviour},
    {"SetHeliDropObjectToAreaBehaviour", Wrap_SetHeliDropObjectToAreaBehaviour},
    {nullptr, nullptr},
};
}

// ---- Rotors, winch pickups, pickup types, acceleration, take-off, landing and landing watches.
namespace
{
int Call_SetHeliRotorVisibility(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetHeliRotorVisibility(a.mText[1], a.mBool[2]);
    return 0;
}
int Call_GetWinchPickup(lua_State* state, const cScriptCallArgs& a)
{
    // The pickup is pushed as an entity reference, and the returned 1 hands that single value to
    // the script.
    ScriptEntityReference_Push(state, a.mSelf->GetWinchPickup(a.mText[1]));
    return 1;
}
// The type has kind 'p' in the wrapper and arrives in the integer array.
int Call_SetPickupType(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetPickupType(a.mText[1], a.mInt[2]); return 0; }
int Call_SetHeliAccelParameters(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetHeliAccelParameters(a.mText[1], a.mFloat[2], a.mFloat[3]);
    return 0;
}
int Call_SetHeliGfxRotationAccel(lua_State*, const cScriptCallArgs& a)
{
    // Three floats in slots 2 to 4, one more than SetHeliAccelParameters takes; none of them has a
    // default.
    a.mSelf->SetHeliGfxRotationAccel(a.mText[1], a.mFloat[2], a.mFloat[3], a.mFloat[4]);
    return 0;
}
int Call_StartTakeOff(lua_State*, const cScriptCallArgs& a) { a.mSelf->StartTakeOff(a.mText[1]); return 0; }
int Call_StartLanding(lua_State*, const cScriptCallArgs& a) { a.mSelf->StartLanding(a.mText[1]); return 0; }
int Call_CheckLanding(lua_State*, const cScriptCallArgs& a) { a.mSelf->CheckLanding(a.mText[1], a.mText[2]); return 0; }
int Call_UncheckLanding(lua_State*, const cScriptCallArgs& a) { a.mSelf->UncheckLanding(a.mText[1], a.mText[2]); return 0; }

// Defined again because the macro was removed after the first group. No variant with defaults
// exists for this group, so its methods have no optional arguments.
#define HELI_WRAP(Name, Kinds) \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallChecked(state, #Name, Kinds, &Call_##Name); }

HELI_WRAP(SetHeliRotorVisibility, "Msb")
HELI_WRAP(GetWinchPickup, "Ms")
HELI_WRAP(SetPickupType, "Msp")
HELI_WRAP(SetHeliAccelParameters, "Msff")
HELI_WRAP(SetHeliGfxRotationAccel, "Msfff")
HELI_WRAP(StartTakeOff, "Ms")
HELI_WRAP(StartLanding, "Ms")
HELI_WRAP(CheckLanding, "Mss")
HELI_WRAP(UncheckLanding, "Mss")

#undef HELI_WRAP

const luaL_Reg HELI_CONTROL_METHODS[] = {
    {"SetHeliRotorVisibility", Wrap_SetHeliRotorVisibility},
    {"GetWinchPickup", Wrap_GetWinchPickup},
    {"SetPickupType", Wrap_SetPickupType},
    {"SetHeliAccelParameters", Wrap_SetHeliAccelParameters},
    {"SetHeliGfxRotationAccel", Wrap_SetHeliGfxRotationAccel},
    {"StartTakeOff", Wrap_StartTakeOff},
    {"StartLanding", Wrap_StartLanding},
    {"CheckLanding", Wrap_CheckLanding},
    {"UncheckLanding", Wrap_UncheckLanding},
    {nullptr, nullptr},
};
}

void ScriptModule_AddHeliMethods(lua_State* state)
{
    // Both calls add to the table on top of the stack, which the caller must have pushed.
    // luaL_register leaves it there, so the second call finds the same table. If a name stood in
    // both lists, the entry from the second would replace the first.
    luaL_register(state, nullptr, HELI_METHODS);
    luaL_register(state, nullptr, HELI_CONTROL_METHODS);
}
