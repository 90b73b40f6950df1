#pragma once
#include <cstdio>

// The program's unit trace: in play, every so many seconds of game time (counted in fixed
// steps), one line per live unit with its object key, shape class and place.
class cUnitTrace
{
public:
    // Seconds between two blocks; 0 or less (or no number) switches the trace off.
    static void SetInterval(float seconds);
    static float GetInterval();
    // Once a fixed step in play, after the game time moved on; writes a block when due.
    static void Step(float gameTime, FILE* out = stdout);
};
