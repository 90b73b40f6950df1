/*
 * Moves a weapon's aim offset toward random goals. Configure turns the angles into sizes, and each
 * Update drifts the offset, picks a new goal when the timer has run out, and then cuts the offset
 * to the size allowed at that zoom. Update draws from the global random generator, so extra draws
 * there shift later results.
 */
#include "weapons/cAimError.h"

#include "core/cMersenneTwister.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float PI = 3.14159265358979f;
constexpr float STEP = 0.05f;

bool IsFinite(float v) { return std::isfinite(v); }
}

void cAimError::Configure(float minDegrees, float maxDegrees, float changeTime)
{
    mAmplitudeMin = IsFinite(minDegrees) ? std::sin(minDegrees * 2.0f * PI / 360.0f) : 0.0f;
    mAmplitudeMax = IsFinite(maxDegrees) ? std::sin(maxDegrees * 2.0f * PI / 360.0f) : 0.0f;
    mIntervalMax = IsFinite(changeTime) ? changeTime : 1.0f;
}

float cAimError::GetAllowedSize(float zoom) const
{
    const float z = IsFinite(zoom) ? std::clamp(zoom, 0.0f, 1.0f) : 0.0f;
    // With a largest size of 0.1, zoom 0.5 allows 0.075 and zoom 1 allows 0.05.
    return std::max((1.0f - z * 0.5f) * mAmplitudeMax, 0.0f);
}

void cAimError::Update(float dt, float zoom)
{
    mTimeLeft -= dt;
    mOffset += mOffsetVelocity * dt;
    mOffset.w = 0.0f;
    const float allowed = GetAllowedSize(zoom);
    // A timer that lands exactly on 0 waits one more step; the draw order (angle, size,
    // interval) is the same on every peer.
    if (mTimeLeft < 0.0f)
    {
        cMersenneTwister& random = cMersenneTwister::Global();
        const float angle = random.NextFloat() * 2.0f * PI;
        const float size = (mAmplitudeMin + random.NextFloat() * (mAmplitudeMax - mAmplitudeMin)) * mAmplitudeScale;
        // The wait is between half and all of mIntervalMax.
        const float interval = (random.NextFloat() + 1.0f) * 0.5f * mIntervalMax;
        mOffsetTarget = VisVector_cl(0.0f, size * std::sin(angle), size * std::cos(angle) * 0.6f, 0.0f);
        // A zero or broken change time still moves at a finite pace.
        mTimeLeft = IsFinite(interval) ? std::max(interval, STEP) : STEP;
        // At this speed the offset covers 80 percent of the way to its goal before the timer ends.
        mOffsetVelocity = (mOffsetTarget - mOffset) * (0.8f / mTimeLeft);
        mOffsetVelocity.w = 0.0f;
    }
    const float length = mOffset.GetLength();
    if (!IsFinite(length))
        mOffset = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    else if (length > allowed)
        mOffset = length > 0.0f ? mOffset * (allowed / length) : mOffset;
    mOffset.w = 0.0f;
}
