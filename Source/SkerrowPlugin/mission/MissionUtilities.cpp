#include "mission/MissionUtilities.h"

#include "Vision/VisError_cl.h"

#include <chrono>

namespace
{
// Keeps `mine` only where it is strictly on the wanted side of `theirs`; every failed
// comparison, NaN included, takes the other value.
void KeepBelow(float& mine, float theirs) { mine = mine < theirs ? mine : theirs; }
void KeepAbove(float& mine, float theirs) { mine = mine > theirs ? mine : theirs; }

void TakeIn(cAlignedBBox& box, const VisVector_cl& point)
{
    KeepBelow(box.mMin.x, point.x);
    KeepBelow(box.mMin.y, point.y);
    KeepBelow(box.mMin.z, point.z);
    KeepAbove(box.mMax.x, point.x);
    KeepAbove(box.mMax.y, point.y);
    KeepAbove(box.mMax.z, point.z);
}

using tClock = std::chrono::steady_clock;
int64_t gFrequency = 0;
bool gFrequencyAsked = false;
}

void AlignedBBoxExpand(cAlignedBBox& box, const cAlignedBBox& other)
{
    // The other box's corners go in as points, minimum first: a box whose minimum lies above
    // its maximum on an axis still widens to both values there.
    TakeIn(box, other.mMin);
    TakeIn(box, other.mMax);
}

int64_t GetPerformanceCounter() { return static_cast<int64_t>(tClock::now().time_since_epoch().count()); }

int64_t GetPerformanceFrequency()
{
    if (!gFrequencyAsked)
    {
        gFrequency = static_cast<int64_t>(tClock::period::den / tClock::period::num);
        gFrequencyAsked = true;
    }
    return gFrequency;
}

void MissionUtilities_RefuseFull(int& refusals, const char* pool, int capacity)
{
    if (refusals < 0x40000000)
        ++refusals;
    if ((refusals & (refusals - 1)) == 0)
        VisError_cl::Get().Warning("%s holds its %d; refused (%d times)", pool, capacity, refusals);
}
