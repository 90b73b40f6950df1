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

// A pool that a script fills is full: the add is refused. The warning "<pool> holds its
// <capacity>; refused (n times)" is written on the 1st, 2nd, 4th, 8th ... refusal counted
// in `refusals`, so a script refused in a loop neither floods the log nor goes unseen.
void MissionUtilities_RefuseFull(int& refusals, const char* pool, int capacity);
