/*
 * Turns an input into a signed fraction by blending the two curve points around its magnitude.
 */
#include "entities/cControlCurve.h"

#include <cmath>

void cControlCurve::Reset()
{
    for (int i = 0; i < POINT_COUNT; ++i)
        mPointsPercent[i] = static_cast<float>(i * 10);
    mCount = POINT_COUNT;
}

void cControlCurve::Clear()
{
    for (float& point : mPointsPercent)
        point = 0.0f;
    mCount = 0;
}

void cControlCurve::CopyPoints(const cControlCurve& other)
{
    for (int i = 0; i < POINT_COUNT; ++i)
        mPointsPercent[i] = other.mPointsPercent[i];
}

float cControlCurve::Evaluate(float x) const
{
    if (std::isnan(x))
        x = 0.0f;      // would otherwise reach the integer conversion below
    x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
    const bool negative = x < 0.0f;
    const float scaled = std::fabs(x) * 10.0f;
    // On the linear curve -0.25 scales to 2.5: point 2, fraction 0.5, so 20 and 30 percent blend
    // to 0.25 and the sign makes it -0.25.
    int point = static_cast<int>(scaled);
    // An input of 1 would give point 10 and read past the array; point 9 with fraction 1 yields
    // the last point.
    if (point > POINT_COUNT - 2)
        point = POINT_COUNT - 2;
    float fraction = scaled - static_cast<float>(point);
    if (fraction > 1.0f)
        fraction = 1.0f;
    const float value = (mPointsPercent[point + 1] * fraction + mPointsPercent[point] * (1.0f - fraction)) * 0.01f;
    return negative ? -value : value;
}
