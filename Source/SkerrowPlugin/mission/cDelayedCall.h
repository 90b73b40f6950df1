#pragma once

#include "Vision/VString.h"

#include <vector>

class cMissionScript;

// A line of script code to run once its delay has passed, with the local-only flag it
// was scheduled under. `mWhere` names where it was scheduled, for its errors.
struct cDelayedCall
{
    float mDelay = -1.0f;
    float mElapsed = 0.0f;
    VString mCommand;
    bool mActive = true;
    int mLocalOnly = 2;
    VString mWhere;
    bool mCallParsed = false;   // a remote call: a function name with plain values, called, never compiled
};

// Advances every active call by dt and runs those due, in order, on the script; a call
// added while the pass runs is examined in the same pass. Calls that ran are removed at
// the end.
void ProcessDelayedCalls(std::vector<cDelayedCall>& calls, cMissionScript& script, float dt);
void ClearDelayedCalls(std::vector<cDelayedCall>& calls);
