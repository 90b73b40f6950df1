#pragma once
#include <cstdint>

// An 11-point response curve in percent, at inputs 0, 0.1, ..., 1.0. Read by linear
// interpolation with the input's sign kept, so one curve shapes both directions of a stick
// or the fade of an impulse.
class cControlCurve
{
public:
    static constexpr int POINT_COUNT = 11;

    constexpr cControlCurve() = default;
    explicit constexpr cControlCurve(const float (&pointsPercent)[POINT_COUNT]) : mCount(POINT_COUNT)
    {
        for (int i = 0; i < POINT_COUNT; ++i)
            mPointsPercent[i] = pointsPercent[i];
    }

    void Reset();                                   // linear: 0, 10, ..., 100
    void Clear();                                   // every point 0, none set
    void CopyPoints(const cControlCurve& other);    // the points only; the count stays

    // x is clamped to [-1, 1] (NaN reads as 0); the result is a fraction, not percent. All
    // 11 points are read whatever the count says.
    float Evaluate(float x) const;

    float GetPointPercent(int point) const { return point >= 0 && point < POINT_COUNT ? mPointsPercent[point] : 0.0f; }
    uint32_t GetCount() const { return mCount; }

private:
    float mPointsPercent[POINT_COUNT] = {};
    uint32_t mCount = 0;
};
