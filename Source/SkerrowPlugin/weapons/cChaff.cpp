#include "weapons/cChaff.h"

#include "SkerrowModule.h"
#include "ai/cAiUnit.h"
#include "core/cMersenneTwister.h"

#include "Vision/VVarTableRegistration.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VolumetricCone_cl.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cChaff, cPhysXEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cChaff, cPhysXEntity, "cChaff", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

namespace
{
constexpr float DEG_TO_RAD = 3.14159265f / 180.0f;
}

cChaff::cChaff() = default;

cChaff::~cChaff() = default;

void cChaff::Serialize(VArchive& archive) { cPhysXEntity::Serialize(archive); }

VolumetricCone_cl* cChaff::GetBeam() const { return mBeam.GetPtr(); }

void cChaff::Launch(cAiUnit* owner, float lifeSeconds, float range, const VisVector_cl& startVelocity,
                    const VisVector_cl& gravity)
{
    if (!owner)
        return;
    mOwner = owner;
    mLife = lifeSeconds;
    mRange = range;
    mLaunchVelocity = startVelocity;
    mLaunchVelocity.w = 1.0f;
    mAcceleration = gravity;
    mAcceleration.w = 1.0f;
    mHoldOnly = false;
    cMersenneTwister& random = cMersenneTwister::Global();
    const float factor = random.NextFloatRange(0.8f, 1.2f);
    VisVector_cl v(startVelocity.x * factor, startVelocity.y * factor, startVelocity.z * factor, 1.0f);
    v = owner->GetRotationMatrix() * v;
    const VisVector_cl carried = owner->GetVelocity();
    v = VisVector_cl(v.x + carried.x, v.y + carried.y, v.z + carried.z, 1.0f);
    const float turn = random.NextFloatRange(-20.0f, 20.0f) * DEG_TO_RAD;
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    mEjectVelocity = VisVector_cl(c * v.x - s * v.y, s * v.x + c * v.y, v.z, 1.0f);
    WakeUp();
    SetVelocity(mEjectVelocity);
    mScanTimer = mScanInterval;
}

void cChaff::LaunchLaser(cAiUnit* owner, float lifeSeconds, float range)
{
    if (!owner)
        return;
    mOwner = owner;
    mLife = lifeSeconds;
    mRange = range;
    mHoldOnly = true;
    mBeam = nullptr;
    VolumetricCone_cl* beam =
        VolumetricCone_cl::CreateAt(owner->GetPosition(), owner->GetRotationMatrix(), 45.0f, 1.0f, 10.0f);
    if (!beam)
        return;
    mBeam = beam;
    beam->SetLength(200.0f);
    beam->ComputeBoundingBox();
    beam->SetFadeDistances(0.1f, 0.1f);
    beam->ComputeBoundingBox();
    beam->SetWidthFactor(2.0f * std::tan(0.05f * DEG_TO_RAD));
    beam->ComputeBoundingBox();
    beam->SetColor(VColorRef(255, 0, 0, 255));
}
