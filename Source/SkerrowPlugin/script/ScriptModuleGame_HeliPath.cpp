// Module "game": the mission's scripted helicopter path-flight methods.
#include "script/ScriptModuleGame.h"

#include "mission/cMission.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
// The arguments from the names on: move, look, speed(s), acceleration, look mode and
// direction, physics switch, fly and smooth times, up path. first is the names' slot.
cMission::cHeliPathCommand Command(const cScriptCallArgs& a, int first, bool withDistance)
{
    cMission::cHeliPathCommand c;
    int i = first;
    c.mNames = a.mText[i++];
    c.mPathMove = a.mText[i++];
    c.mPathLook = a.mText[i++];
    c.mMoveSpeed = a.mFloat[i++];
    if (withDistance)
        c.mMoveDist = a.mFloat[i++];
    c.mAccelSpeed = a.mFloat[i++];
    c.mLookMode = a.mInt[i++];
    c.mLookDir = a.mFloat[i++];
    c.mTurnPhysicsOff = a.mBool[i++];
    c.mForcedFinishTime = a.mFloat[i++];
    c.mSmoothTime = a.mFloat[i++];
    c.mPathUp = a.mText[i++];
    return c;
}

// The Start forms place the helicopter on the path at once; the Blend forms take the blend
// time first. The Fixed forms send the distance negated.
int Start(const cScriptCallArgs& a, bool blend, bool withDistance, bool fixed)
{
    cMission::cHeliPathCommand c = Command(a, blend ? 2 : 1, withDistance);
    c.mCurveBlendTime = blend ? a.mFloat[1] : -1.0f;
    if (fixed)
        c.mMoveDist = -c.mMoveDist;
    if (withDistance)
        a.mSelf->StartHeliMoveOnPathNew(c);
    else
        a.mSelf->StartHeliMoveOnPath(c);
    return 0;
}

int Call_StartHeliMoveOnPath(lua_State*, const cScriptCallArgs& a) { return Start(a, false, false, false); }
int Call_BlendHeliMoveOnPath(lua_State*, const cScriptCallArgs& a) { return Start(a, true, false, false); }
int Call_StartHeliMoveOnPathNew(lua_State*, const cScriptCallArgs& a) { return Start(a, false, true, false); }
int Call_BlendHeliMoveOnPathNew(lua_State*, const cScriptCallArgs& a) { return Start(a, true, true, false); }
int Call_StartHeliMoveOnPathFixed(lua_State*, const cScriptCallArgs& a) { return Start(a, false, true, true); }
int Call_BlendHeliMoveOnPathFixed(lua_State*, const cScriptCallArgs& a) { return Start(a, true, true, true); }
int Call_EndHeliMoveOnPath(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->EndHeliMoveOnPath(a.mText[1]);
    return 0;
}

#define HELI_PATH_WRAP(Name, Kinds) \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallChecked(state, #Name, Kinds, &Call_##Name); }
// Look mode, look direction, physics switch, the two times and the up path may be left
// out from the end.
#define HELI_PATH_FORMS(Name, Kinds) \
    int Wrap_##Name(lua_State* state)                                                                   \
    {                                                                                                   \
        return ScriptModule_CallForms(state, #Name, Kinds, "0 0.0 true -1.0 -1.0 null", &Call_##Name); \
    }

HELI_PATH_FORMS(StartHeliMoveOnPath, "Msssffifbffs")
HELI_PATH_FORMS(BlendHeliMoveOnPath, "MFsssffifbffs")
HELI_PATH_FORMS(StartHeliMoveOnPathNew, "Msssfffifbffs")
HELI_PATH_FORMS(BlendHeliMoveOnPathNew, "MFsssfffifbffs")
HELI_PATH_FORMS(StartHeliMoveOnPathFixed, "Msssfffifbffs")
HELI_PATH_FORMS(BlendHeliMoveOnPathFixed, "MFsssfffifbffs")
HELI_PATH_WRAP(EndHeliMoveOnPath, "Ms")

#undef HELI_PATH_WRAP
#undef HELI_PATH_FORMS

const luaL_Reg HELI_PATH_METHODS[] = {
    {"StartHeliMoveOnPath", Wrap_StartHeliMoveOnPath},
    {"BlendHeliMoveOnPath", Wrap_BlendHeliMoveOnPath},
    {"StartHeliMoveOnPathNew", Wrap_StartHeliMoveOnPathNew},
    {"BlendHeliMoveOnPathNew", Wrap_BlendHeliMoveOnPathNew},
    {"StartHeliMoveOnPathFixed", Wrap_StartHeliMoveOnPathFixed},
    {"BlendHeliMoveOnPathFixed", Wrap_BlendHeliMoveOnPathFixed},
    {"EndHeliMoveOnPath", Wrap_EndHeliMoveOnPath},
    {nullptr, nullptr},
};
}

// ---- The path flight's look target.
namespace
{
int Call_SetHeliMoveOnPathLookUnit(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetHeliMoveOnPathLookUnit(a.mText[1], a.mText[2], a.mFloat[3], a.mFloat[4], a.mFloat[5], a.mFloat[6]);
    return 0;
}

// Left out, the smoothing is 0.1, the weight 0.8 and the extra angle 0 degrees.
SCRIPT_MODULE_FORMS(SetHeliMoveOnPathLookUnit, "Mssffff", "0.1 0.8 0.0")

const luaL_Reg HELI_PATH_LOOK_METHODS[] = {
    {"SetHeliMoveOnPathLookUnit", Wrap_SetHeliMoveOnPathLookUnit},
    {nullptr, nullptr},
};
}

void ScriptModule_AddHeliPathMethods(lua_State* state)
{
    luaL_register(state, nullptr, HELI_PATH_METHODS);
    luaL_register(state, nullptr, HELI_PATH_LOOK_METHODS);
}
