/*
 * Counts the bursts reported through Add and keeps the position of the latest one.
 */
#include "weapons/cFlakBurstLog.h"

namespace
{
int gCount = 0;
VisVector_cl gLast(0.0f, 0.0f, 0.0f, 1.0f);
}

void cFlakBurstLog::Add(const VisVector_cl& point)
{
    ++gCount;
    gLast = point;
}

int cFlakBurstLog::GetCount() { return gCount; }

const VisVector_cl& cFlakBurstLog::GetLast() { return gLast; }
