#pragma once
#include "Vision/VisVector_cl.h"

#include <cstdint>

// An axis-aligned box as entities keep it: the smallest and the largest corner. Only x, y
// and z are box values; the fourth float of each corner is left to its owner.
struct cAlignedBBox
{
    VisVector_cl mMin;
    VisVector_cl mMax;
};

// Grows the box so that it holds both corners of the other box, each taken in as a point.
// A side of the grown box that does not compare (equal, or not a number) takes the other
// box's value, so an empty box seeded with a point, or one holding a NaN, heals.
void AlignedBBoxExpand(cAlignedBBox& box, const cAlignedBBox& other);

// The high-resolution clock: a steady tick count and its fixed rate in ticks per second.
// Seconds between two counts are (later - earlier) / frequency.
int64_t GetPerformanceCounter();
int64_t GetPerformanceFrequency();
