#pragma once
#include "Vision/VisVector_cl.h"

// A value and the one it had a step earlier, so frames can interpolate between the two.
struct cVec4History
{
    VisVector_cl mPrevious;
    VisVector_cl mCurrent;
};

inline void Vec4History_Push(cVec4History& history, const VisVector_cl& value)
{
    history.mPrevious = history.mCurrent;
    history.mCurrent = value;
}

// After a teleport or a spawn: nothing to interpolate from.
inline void Vec4History_Reset(cVec4History& history, const VisVector_cl& value)
{
    history.mPrevious = value;
    history.mCurrent = value;
}
