/*
 * Makes light cones and keeps their shape, fade and visibility settings. Both factories check
 * their input before allocating, then place the cone through its base class and log it. The
 * setters ignore unusable values without reporting them, so a cone keeps its last good settings.
 * Each cone carries a number that ties its log lines together from creation to destruction.
 */
#include "Vision/VolumetricCone_cl.h"

#include "Vision/VModule.h"
#include "Vision/VRecorder.h"
#include "Vision/VisLightSource_cl.h"

#include <atomic>
#include <cmath>

V_IMPLEMENT_DYNAMIC(VolumetricCone_cl, VisObject3D_cl, &gEngineModule)

namespace
{
std::atomic<int> gConesMade{0};

// Zero is allowed; NaN, infinities and negative values are not.
bool IsUsableAmount(float value) { return std::isfinite(value) && value >= 0.0f; }

}

// Copies the light's position and rotation as they are at the call and keeps no pointer to the
// light. Gives null for a missing light, a length that is not positive, or a length or strength
// that is not finite.
VolumetricCone_cl* VolumetricCone_cl::CreateFromSpotlight(const VisLightSource_cl* light, float strength, float length)
{
    if (!light || !std::isfinite(length) || length <= 0.0f || !std::isfinite(strength))
        return nullptr;
    auto* cone = new VolumetricCone_cl(strength, length);
    cone->SetPosition(light->GetPosition());
    cone->SetRotationMatrix(light->GetRotationMatrix());
    VRecorder::Record("Cone %d CreateFromSpotlight light %d strength %.2f length %.2f", cone->mNumber,
                      light->GetNumber(), strength, length);
    return cone;
}

VolumetricCone_cl* VolumetricCone_cl::CreateAt(const VisVector_cl& position, const VisMatrix3x3_cl& rotation,
                                                float angleDeg, float strength, float length)
{
    // Position, length, strength and angle are checked here, but the rotation is taken as it is.
    if (!std::isfinite(length) || length <= 0.0f || !std::isfinite(strength) || !std::isfinite(angleDeg) ||
        !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return nullptr;
    auto* cone = new VolumetricCone_cl(strength, length);
    cone->SetPosition(position);
    cone->SetRotationMatrix(rotation);
    // One angle serves as both inner and outer. The range check is left to SetConeAngles: 200 is
    // finite, so the cone is still made, but it keeps its initial angles.
    cone->SetConeAngles(angleDeg, angleDeg);
    VRecorder::Record("Cone %d CreateAt angle %.2f strength %.2f length %.2f", cone->mNumber, angleDeg, strength,
                      length);
    return cone;
}

// The counter is raised before it is read, so the first cone is number 1.
VolumetricCone_cl::VolumetricCone_cl(float strength, float length)
    : mNumber(++gConesMade)
    , mStrength(strength)
    , mLength(length)
{
}

VolumetricCone_cl::~VolumetricCone_cl() { VRecorder::Record("Cone %d Destroy", mNumber); }

void VolumetricCone_cl::SetLength(float length)
{
    // Keeps the length positive and finite, as the factories do; any other value leaves the old
    // one.
    if (std::isfinite(length) && length > 0.0f)
        mLength = length;
}

void VolumetricCone_cl::SetConeAngles(float innerDeg, float outerDeg)
{
    // The two angles are accepted or refused together: (20, 180) changes neither, since each must
    // be below 180 degrees.
    if (!IsUsableAmount(innerDeg) || !IsUsableAmount(outerDeg) || innerDeg >= 180.0f || outerDeg >= 180.0f)
        return;
    mInnerAngleDeg = innerDeg;
    mOuterAngleDeg = outerDeg;
    VRecorder::Record("Cone %d SetConeAngles %.2f %.2f", mNumber, innerDeg, outerDeg);
}

void VolumetricCone_cl::SetWidthFactor(float widthPerLength)
{
    if (!IsUsableAmount(widthPerLength))
        return;
    mWidthFactor = widthPerLength;
    VRecorder::Record("Cone %d SetWidthFactor %.3f", mNumber, widthPerLength);
}

// The box lies in the cone's own space, running from its tip along x and as wide all the way as
// the cone is at its far end. Length 10 with width factor 0.5 gives a half width of 2.5, so the
// box is (0, -2.5, -2.5) to (10, 2.5, 2.5). Changing the length or width factor does not update
// it; call this again afterwards.
void VolumetricCone_cl::ComputeBoundingBox()
{
    const float halfWidth = mLength * mWidthFactor * 0.5f;
    mBoxMin = VisVector_cl(0.0f, -halfWidth, -halfWidth);
    mBoxMax = VisVector_cl(mLength, halfWidth, halfWidth);
}

void VolumetricCone_cl::SetFadeDistances(float nearDistance, float farDistance)
{
    // Keeps near at or below far; equal distances are accepted. A refused pair changes neither
    // value.
    if (!IsUsableAmount(nearDistance) || !IsUsableAmount(farDistance) || nearDistance > farDistance)
        return;
    mFadeNear = nearDistance;
    mFadeFar = farDistance;
    VRecorder::Record("Cone %d SetFadeDistances %.2f %.2f", mNumber, nearDistance, farDistance);
}

void VolumetricCone_cl::SetVisibleBitmask(uint32_t mask)
{
    mVisibleBitmask = mask;
    VRecorder::Record("Cone %d SetVisibleBitmask 0x%08X", mNumber, mask);
}

bool VolumetricCone_cl::AttachToObject(VisObject3D_cl* parent, const VisVector_cl& localPosition,
                                       const VisMatrix3x3_cl& localRotation)
{
    // The base class decides whether the parent is accepted; a refused attachment is not logged.
    if (!AttachAtLocalPlacement(parent, localPosition, localRotation))
        return false;
    VRecorder::Record("Cone %d Attach at (%.2f %.2f %.2f)", mNumber, localPosition.x, localPosition.y, localPosition.z);
    return true;
}
