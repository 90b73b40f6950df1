#pragma once

struct lua_State;

// The string library's pattern functions (find, match, gmatch, gsub) with the answers of
// Lua 5.1's own, but counted: every matching step is charged to the running script's
// instruction budget, so a pattern that backtracks for ever is stopped like any endless
// loop. Nesting deeper than MAX_DEPTH fails as "pattern too complex".
class VScriptPatterns
{
public:
    static constexpr int MAX_DEPTH = 200;
    // Charged to the budget once per this many steps, and at the end.
    static constexpr int STEPS_PER_CHARGE = 1024;

    // Replaces the four functions in the state's string table (global "string").
    static void Open(lua_State* state);
};
