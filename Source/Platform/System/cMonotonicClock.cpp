/*
 * Joins whole seconds and nanoseconds: 2 and 500,000,000 give 2.5.
 */
#include "System/cMonotonicClock.h"

#include <time.h>

double cMonotonicClock::NowSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
