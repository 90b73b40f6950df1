/*
 * Makes a weapon's aim wander by drifting an offset toward randomly drawn goals. Configure turns
 * the angle limits into sines; Update moves the offset, draws a new goal once the timer has run
 * out and finally limits the result to GetAllowedSize for the current zoom.
 */
#include "weapons/cWeaponAimError.h"

#include "core/cMersenneTwister.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float PI = 3.14159265358979f;
constexpr float STEP = 0.05f;

bool IsFinite(float v) { return std::isfinite(v); }
}

void cWeaponAimError::Configure(float minDegrees, float maxDegrees, float changeTime)
{
    mSinMin = IsFinite(minDegrees) ? std::sin(minDegrees * 2.0f * PI / 360.0f) : 0.0f;
    mSinMax = IsFinite(maxDegrees) ? std::sin(maxDegrees * 2.0f * PI / 360.0f) : 0.0f;
    mChangeTime = IsFinite(changeTime) ? changeTime : 1.0f;
}

float cWeaponAimError::GetAllowedSize(float zoom) const
{
    // A zoom that is not finite counts as 0 and gives the full size.
    const float z = IsFinite(zoom) ? std::clamp(zoom, 0.0f, 1.0f) : 0.0f;
    return std::max((1.0f - z * 0.5f) * mSinMax, 0.0f);
}

void cWeaponAimError::Update(float dt, float zoom)
{
    mTimer -= dt;
    mOffset += mVelocity * dt;
    mOffset.w = 0.0f;
    const float allowed = GetAllowedSize(zoom);
    // A timer that lands exactly on 0 waits one more step; the draw order (angle, size,
    // interval) is the same on every peer.
    if (mTimer < 0.0f)
    {
        cMersenneTwister& random = cMersenneTwister::Global();
        const float angle = random.NextFloat() * 2.0f * PI;
        const float size = (mSinMin + random.NextFloat() * (mSinMax - mSinMin)) * mScale;
        const float interval = (random.NextFloat() + 1.0f) * 0.5f * mChangeTime;
        mGoal = VisVector_cl(0.0f, size * std::sin(angle), size * std::cos(angle) * 0.6f, 0.0f);
        // A zero or broken change time still moves at a finite pace.
        mTimer = IsFinite(interval) ? std::max(interval, STEP) : STEP;
        // The pace covers about 80% of the way to the goal before the next draw.
        mVelocity = (mGoal - mOffset) * (0.8f / mTimer);
        mVelocity.w = 0.0f;
    }
    // Limited on every update, not just at a new goal: zooming in shrinks the limit at once, and
    // mScale can put a goal beyond it.
    const float length = mOffset.GetLength();
    if (!IsFinite(length))
        mOffset = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    else if (length > allowed)
        mOffset = length > 0.0f ? mOffset * (allowed / length) : mOffset;
    mOffset.w = 0.0f;
}
