#pragma once
#include "Vision/VisVector_cl.h"
#include "core/cMersenneTwister.h"

#include <cmath>
#include <vector>

class VArchive;
class cAiUnit;
class cRoutePointList;

// Distances, checks and one-point plans the area shapes share.

// The unit's own arrival distance when it has one, else its class's.
float Area_ArrivalDistance(const cAiUnit& unit);
// Empties the list, then adds the position (w 1).
void Area_SetOnePoint(cRoutePointList& list, const VisVector_cl& position);
// A value read from an area's record that is not a number drops the record (archive error),
// logged with the area's kind, key and what the value is; false then.
bool Area_CheckReadNumber(VArchive& archive, float value, const char* kind, const char* key, const char* what);

// In the ground plane.
inline float Area_GroundDistance(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

inline bool Area_IsFinite3(const VisVector_cl& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Appends count points, each made from two draws of the stream (u, then v); none unless
// enabled. Always true.
template <class MakePoint>
bool Area_AppendRandomPoints(int count, bool enabled, std::vector<VisVector_cl>& points, cMersenneTwister& random,
                             MakePoint makePoint)
{
    if (!enabled || count <= 0)
        return true;
    points.reserve(points.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const float u = random.NextFloat();
        const float v = random.NextFloat();
        points.push_back(makePoint(u, v));
    }
    return true;
}
