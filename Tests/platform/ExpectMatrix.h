#pragma once
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisMatrix4x4_cl.h"

#include <gtest/gtest.h>

// Element by element in storage order, so a failure names the element that differs.
inline void ExpectMatrix(const VisMatrix3x3_cl& actual, const VisMatrix3x3_cl& expected, float epsilon = 1.0e-5f)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], epsilon) << "element " << i;
}

inline void ExpectMatrix(const VisMatrix4x4_cl& actual, const VisMatrix4x4_cl& expected, float epsilon = 1.0e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], epsilon) << "element " << i;
}
