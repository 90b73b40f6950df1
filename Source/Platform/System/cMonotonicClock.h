#pragma once

// The machine's steady clock: never jumps with the wall clock, so frame times
// and profiling stay sane across clock changes.
class cMonotonicClock
{
public:
    static double NowSeconds();   // CLOCK_MONOTONIC; only differences mean anything
};
