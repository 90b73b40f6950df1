#pragma once
#include "Vision/VisVector_cl.h"

#include <cstdint>

// Ground circles that stay on screen for a while in the level editor, aged once a play step.
struct cTimedDebugCircle
{
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    float mRadius = 0.1f;
    float mSecondsLeft = -1.0f;    // 0 or below: not drawn
    int32_t mBlue = 0;             // 0 white, else blue
};

struct cTimedDebugCircles
{
    static constexpr int CAPACITY = 20;
    cTimedDebugCircle mCircles[CAPACITY];
    uint32_t mCount = 0;
};

extern cTimedDebugCircles gTimedDebugCircles;

// A new bullet fills the table with idle circles the first time (the count is 0).
void TimedDebugCircles_FillIdle();
// Once a play step: every circle with time left loses a step and is drawn, the last time too.
void UpdateTimedDebugCircles();
