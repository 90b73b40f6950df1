#pragma once

struct lua_State;
class cMission;

// Opens module "game" in the state: the mission's methods (reached through the mission
// object the scripts get as `self` and as the first argument of every callback), the
// cast commands, the constants, and the global functions swig_type and swig_equals.
// Opening it again refreshes it. Returns 1.
int ScriptModule_OpenGame(lua_State* state);
// Opens module "Text": the text ids as constants, text_min and text_max around them. Returns 1.
int ScriptModule_OpenText(lua_State* state);

// Pushes the mission as a wrapped object the script does not own.
void ScriptModule_PushMission(lua_State* state, cMission* mission);
