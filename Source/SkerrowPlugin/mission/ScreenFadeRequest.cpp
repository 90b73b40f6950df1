/*
 * Keeps just the latest fade request beside a running count, so repeating identical values still
 * shows as a new request.
 */
#include "mission/ScreenFadeRequest.h"

namespace
{
cScreenFadeRequest gLast;
int gCount = 0;
}

void ScreenFadeRequest_Add(int type, float timeIn, float timeOut, VColorRef colour)
{
    gLast = cScreenFadeRequest{type, timeIn, timeOut, colour};
    ++gCount;
}

const cScreenFadeRequest& ScreenFadeRequest_GetLast() { return gLast; }

int ScreenFadeRequest_GetCount() { return gCount; }
