/*
 * Steps an offset and a rotation by their velocities, draws both back toward rest, then damps the
 * velocities. The damping comes last, so a step moves with the speeds it started with. A time step
 * that is zero, negative or not finite changes nothing.
 */
#include "entities/cForceComponent.h"

#include <algorithm>
#include <cmath>

template class tComponentManager2<cForceComponent>;

namespace
{
constexpr float PI = 3.14159265358979f;

// The vector's x, y, z shortened by the amount (to zero when shorter); w stays.
void Shrink(VisVector_cl& v, float amount)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated tests also zero a vector whose length is not a number. Otherwise (3, 4, 0)
    // shortened by 2 is scaled by 0.6 to (1.8, 2.4, 0).
    if (!(length > amount) || !(length > 0.0f))
    {
        v.x = v.y = v.z = 0.0f;
        return;
    }
    const float scale = (length - amount) / length;
    v.x *= scale;
    v.y *= scale;
    v.z *= scale;
}

// The rotation of that many degrees about the axis, the engine's way round.
VisQuaternion_cl AxisRotation(const VisVector_cl& axis, float degrees)
{
    const float half = -(degrees * 2.0f * PI / 360.0f) * 0.5f;
    const float s = std::sin(half);
    return VisQuaternion_cl(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}
}

void cForceComponent::Update(float dtSeconds)
{
    if (!std::isfinite(dtSeconds) || dtSeconds <= 0.0f)
        return;
    mOffset.x += mLinearVelocity.x * dtSeconds;
    mOffset.y += mLinearVelocity.y * dtSeconds;
    mOffset.z += mLinearVelocity.z * dtSeconds;

    VisVector_cl axis(mAngularVelocity.x, mAngularVelocity.y, mAngularVelocity.z, 0.0f);
    const float degreesPerSecond = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Without a turning speed there is no axis to divide out.
    if (degreesPerSecond > 0.0f)
    {
        axis.x /= degreesPerSecond;
        axis.y /= degreesPerSecond;
        axis.z /= degreesPerSecond;
        mRotation = mRotation * AxisRotation(axis, degreesPerSecond * dtSeconds);
        (void)mRotation.Normalize();
    }

    Shrink(mOffset, mOffsetReturnRate * dtSeconds);

    // The rotation's angle goes back toward none about the same axis.
    const float w = std::clamp(mRotation.w, -1.0f, 1.0f);
    const float angle = 2.0f * std::acos(w) * 180.0f / PI;
    const float sinHalf = std::sqrt(std::max(0.0f, 1.0f - w * w));
    const float left = angle - mRotationReturnRate * dtSeconds;
    // With no sine left there is no axis to scale, and a return past zero must not turn the other
    // way; both end at rest.
    if (left <= 0.0f || sinHalf <= 0.0f)
        mRotation = VisQuaternion_cl(0.0f, 0.0f, 0.0f, 1.0f);
    else
    {
        // Half the remaining angle in radians. From 90 degrees with 30 to take off, 60 are left:
        // the factor is sin 30 / sin 45, about 0.707, which keeps the axis and the unit length.
        const float half = left * PI / 360.0f;
        const float factor = std::sin(half) / sinHalf;
        mRotation = VisQuaternion_cl(mRotation.x * factor, mRotation.y * factor, mRotation.z * factor, std::cos(half));
    }

    Shrink(mLinearVelocity, mLinearDamping * dtSeconds);
    Shrink(mAngularVelocity, mAngularDamping * dtSeconds);
}
