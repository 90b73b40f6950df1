// Module "game": the mission's camera methods.
#include "script/ScriptModuleGame.h"

#include "mission/cMission.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
// Slot 4 exists only when five arguments came in, self included, so the count is tested before the
// flag is read.
int Call_StartPathWalkerCamera(lua_State* state, const cScriptCallArgs& a)
{
    // Without its flag the path is walked smoothly.
    const bool smooth = a.mCount >= 5 ? a.mBool[4] : true;
    a.mSelf->RequestPathWalkerCamera(a.mText[1], a.mText[2], a.mFloat[3], smooth);
    (void)state;
    return 0;
}

int Wrap_StartPathWalkerCamera(lua_State* state)
{
    // A call with three arguments is checked against "Mssfb", as is any count but four.
    const char* kinds = lua_gettop(state) == 4 ? "Mssf" : "Mssfb";
    return ScriptModule_CallChecked(state, "StartPathWalkerCamera", kinds, &Call_StartPathWalkerCamera);
}

const luaL_Reg CAMERA_METHODS[] = {
    {"StartPathWalkerCamera", Wrap_StartPathWalkerCamera},
    {nullptr, nullptr},
};
}

// With a null library name, luaL_register fills the table already on the stack top and leaves it
// there.
void ScriptModule_AddCameraMethods(lua_State* state) { luaL_register(state, nullptr, CAMERA_METHODS); }
