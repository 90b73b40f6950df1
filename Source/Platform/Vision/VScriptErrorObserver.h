#pragma once

struct lua_State;

// Told of each script error while the failing script's frames still stand, so a developer's
// error window can list them; null for none.
using tScriptErrorObserver = void (*)(lua_State* state, const char* message);
void VScriptManager_SetErrorObserver(tScriptErrorObserver observer);
