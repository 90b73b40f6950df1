#pragma once

#include <algorithm>
#include <climits>

// a + b held to the int range: a number from a script or a level may sit at either end of
// it, and an index shifted by one must not overflow.
inline int ClampedAdd(int a, int b)
{
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}
