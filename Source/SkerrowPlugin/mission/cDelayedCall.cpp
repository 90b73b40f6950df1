#include "mission/cDelayedCall.h"

#include "mission/cMissionScript.h"

#include <algorithm>

void ProcessDelayedCalls(std::vector<cDelayedCall>& calls, cMissionScript& script, float dt)
{
    // The list may grow or be emptied while a command runs: indexes only, the length read
    // again each time, and the command copied before it runs.
    for (size_t i = 0; i < calls.size(); ++i)
    {
        if (!calls[i].mActive)
            continue;
        calls[i].mElapsed += dt;
        if (calls[i].mElapsed < calls[i].mDelay)
            continue;
        calls[i].mActive = false;
        const VString command = calls[i].mCommand;
        const VString where = calls[i].mWhere;
        const int saved = cMissionScript::sLocalOnly;
        cMissionScript::sLocalOnly = calls[i].mLocalOnly;
        if (calls[i].mCallParsed)
            (void)script.CallText(command.AsChar(), where.AsChar());
        else
            (void)script.Run(command.AsChar(), where.AsChar());
        cMissionScript::sLocalOnly = saved;
    }
    calls.erase(std::remove_if(calls.begin(), calls.end(), [](const cDelayedCall& call) { return !call.mActive; }),
                calls.end());
}

void ClearDelayedCalls(std::vector<cDelayedCall>& calls) { calls.clear(); }
