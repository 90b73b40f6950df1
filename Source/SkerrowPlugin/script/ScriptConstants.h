#pragma once

// The integer constants module "game" gives scripts before the text ids: the enumerations
// the script methods take (alignment, teams, behaviours, objective states, animation
// states ...) and the fixed values of the game (game modes and types, helicopters ...).
struct cScriptConstant
{
    const char* mName;
    int mValue;
};

const cScriptConstant* ScriptConstants_GetGame(int& count);
