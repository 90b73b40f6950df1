/*
 * Compares 1000 clock readings, each with the one before; equal readings pass, as two calls may
 * share a tick.
 */
#include "System/cMonotonicClock.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(cMonotonicClock, NeverRunsBackwards)
{
    double previous = cMonotonicClock::NowSeconds();
    ASSERT_TRUE(std::isfinite(previous));
    for (int i = 0; i < 1000; ++i)
    {
        const double now = cMonotonicClock::NowSeconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
}
