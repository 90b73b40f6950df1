/*
 * Inline distance and validity helpers that look at x, y and z and ignore w.
 */
#pragma once
#include "Vision/VisVector_cl.h"

#include <cmath>

// Distances and checks the area shapes share.

inline float Area_Distance3(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// In the ground plane.
inline float Area_GroundDistance(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// A single NaN or infinite coordinate is enough to fail, so it can screen points before they enter
// distance sums.
inline bool Area_IsFinite3(const VisVector_cl& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
