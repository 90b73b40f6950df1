/*
 * Keeps the current manoeuvre and its argument, counting every request apart from those that take
 * effect.
 */
#include "ai/cHeliDriver.h"

void cHeliDriver::StartManeuver(int32_t type, int32_t argument, bool force)
{
    ++mRequests;
    if (!force && type == mManeuverType && argument == mManeuverArgument)
        return;
    mManeuverType = type;
    mManeuverArgument = argument;
    ++mStarts;
}
