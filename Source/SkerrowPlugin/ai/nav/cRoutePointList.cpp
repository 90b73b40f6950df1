/*
 * Keeps route points packed from slot 0 of a fixed array and resets each slot it vacates.
 */
#include "ai/nav/cRoutePointList.h"

void cRoutePointList::Clear()
{
    for (uint32_t i = 0; i < mCount; ++i)
        mPoints[i] = cRoutePoint{};
    mCount = 0;
}

void cRoutePointList::RemoveAt(uint32_t index)
{
    if (index >= mCount)
        return;
    for (uint32_t i = index; i + 1 < mCount; ++i)
        mPoints[i] = mPoints[i + 1];
    mPoints[mCount - 1] = cRoutePoint{};
    --mCount;
}

bool cRoutePointList::AddPoint(const cRoutePoint& point)
{
    if (mCount >= CAPACITY)
        return false;
    mPoints[mCount++] = point;
    return true;
}

uint32_t cRoutePointList::AddPoints(const cRoutePointList& other)
{
    uint32_t added = 0;
    // AddPoint runs before the counter moves, so a full list ends the loop with only stored points
    // counted.
    for (uint32_t i = 0; i < other.mCount && AddPoint(other.mPoints[i]); ++i)
        ++added;
    return added;
}
