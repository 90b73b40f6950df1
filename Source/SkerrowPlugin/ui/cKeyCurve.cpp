/*
 * Evaluates curves of cubic Bezier segments by time and keeps the key list of the overlay's slide.
 * EvaluateKeyCurve picks the segment around the time, solves the curve parameter from the time
 * axis and then uses it on the value axis; OverlaySlideCurve maps 0..1 onto the key times and
 * scales the result.
 */
#include "ui/cKeyCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
const cCurveKey SLIDE_KEYS[] = {
    {72, 856, 0, 0, 70, -125},     {362, 416, -49, 16, 40, -14}, {478, 422, -39, 0, 28, 0},
    {561, 418, -28, 0, 15, 0},     {1247, 418, -13, 0, 33, 0},   {1341, 425, -38, 17, 87, -34},
    {1597, 14, -86, 0, 0, 0},
};

float Bezier(float p0, float p1, float p2, float p3, float u)
{
    const float v = 1.0f - u;
    return v * v * v * p0 + 3.0f * v * v * u * p1 + 3.0f * v * u * u * p2 + u * u * u * p3;
}
}

float EvaluateKeyCurve(const cCurveKey* keys, int count, float time)
{
    if (!keys || count < 1)
        return 0.0f;
    // A time that is not finite, plus infinity included, gives the first value.
    if (!std::isfinite(time) || time <= keys[0].mTime)
        return keys[0].mValue;
    if (time >= keys[count - 1].mTime)
        return keys[count - 1].mValue;
    int segment = 0;
    // Stops at the last segment so that keys[segment + 1] exists; time 400 in SLIDE_KEYS ends at
    // segment 1, between 362 and 478.
    while (segment + 1 < count - 1 && time >= keys[segment + 1].mTime)
        ++segment;
    const cCurveKey& a = keys[segment];
    const cCurveKey& b = keys[segment + 1];
    // Control points inside the segment's span keep the time monotonic, so the parameter
    // is found by bisection.
    const float x0 = a.mTime;
    const float x3 = b.mTime;
    const float x1 = std::clamp(a.mTime + a.mOutX, x0, x3);
    const float x2 = std::clamp(b.mTime + b.mInX, x0, x3);
    float low = 0.0f;
    float high = 1.0f;
    for (int i = 0; i < 32; ++i)
    {
        const float middle = 0.5f * (low + high);
        if (Bezier(x0, x1, x2, x3, middle) < time)
            low = middle;
        else
            high = middle;
    }
    const float u = 0.5f * (low + high);
    return Bezier(a.mValue, a.mValue + a.mOutY, b.mValue + b.mInY, b.mValue, u);
}

float OverlaySlideCurve(float t)
{
    const float clamped = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    const float keyTime = 72.0f + clamped * (1597.0f - 72.0f);
    // The count must match SLIDE_KEYS. At t 0.5 the key time is 834.5, where the value is 418 and
    // the result about -0.005.
    return (EvaluateKeyCurve(SLIDE_KEYS, 7, keyTime) - 420.0f) / 406.0f;
}
