/*
 * Runs one chaff from launch to end and draws it between fixed steps. Launch throws a body that
 * ThinkFunction flies and gives a flare effect, while LaunchLaser makes one that stays put and
 * holds a single rocket under a beam. Both kinds age and scan for rockets in ThinkFunction, which
 * calls End when their life is over. A list kept by the constructor and destructor gives
 * Chaff_FramePass the chaffs whose UpdateVisuals blends the last two steps.
 */
#include "weapons/cChaff.h"

#include "SkerrowModule.h"
#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "states/cGameState.h"
#include "core/cMersenneTwister.h"
#include "net/cNetEntityTable.h"
#include "physics/cEffectSystem.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletPoolManager.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"
#include "Vision/VolumetricCone_cl.h"

#include <algorithm>
#include <cmath>
#include <vector>

V_IMPLEMENT_SERIAL(cChaff, cPhysXEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cChaff, cPhysXEntity, "cChaff", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

namespace
{
constexpr float DEG_TO_RAD = 3.14159265f / 180.0f;
constexpr uint32_t BEAM_SHOWN = 0xFFFFFFFFu;

std::vector<cChaff*>& LiveChaffs()
{
    static std::vector<cChaff*> live;
    return live;
}

VisVector_cl Blend(const VisVector_cl& from, const VisVector_cl& to, float a)
{
    VisVector_cl at = from * (1.0f - a) + to * a;
    at.w = 1.0f;
    return at;
}

VisVector_cl InterpolatedPosition(const cPhysXEntity& entity, float a)
{
    return Blend(entity.GetPreviousTrackedPosition(), entity.GetTrackedPosition(), a);
}
}

cChaff::cChaff()
{
    if (cNetEntityTable* table = cNetEntityTable::Instance())
        (void)table->Register(this);
    LiveChaffs().push_back(this);
}

cChaff::~cChaff()
{
    std::vector<cChaff*>& live = LiveChaffs();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (cGameState::IsPlayState() && GetNetId() != 0)
        if (cNetEntityTable* table = cNetEntityTable::Instance())
            table->Unregister(this);
    if (VisParticleEffect_cl* effect = mEffect.GetPtr())
    {
        effect->SetFinished();
        effect->SetHandleWhenVisible(false);
    }
    mEffect = nullptr;
    mBeam = nullptr;
}

int cChaff::GetLiveCount() { return static_cast<int>(LiveChaffs().size()); }

// An index holds only until a chaff is destroyed, as the later ones then move down by one. Out of
// range gives null.
cChaff* cChaff::GetLive(int index)
{
    const std::vector<cChaff*>& live = LiveChaffs();
    return index >= 0 && index < static_cast<int>(live.size()) ? live[index] : nullptr;
}

void cChaff::Serialize(VArchive& archive) { cPhysXEntity::Serialize(archive); }

VolumetricCone_cl* cChaff::GetBeam() const { return mBeam.GetPtr(); }

VisParticleEffect_cl* cChaff::GetEffect() const { return mEffect.GetPtr(); }

cAiUnit* cChaff::GetOwner() const { return dynamic_cast<cAiUnit*>(mOwner.Get()); }

cBullet* cChaff::GetHeldBullet() const
{
    auto* bullet = dynamic_cast<cBullet*>(mHeldBullet.Get());
    // The entity alone is not enough: it must still be on the flight that was held, and that
    // flight must be active.
    if (!bullet || bullet->GetNetId() != mHeldFlightId || !bullet->IsActiveFlight())
        return nullptr;
    return bullet;
}

void cChaff::InitFunction()
{
    cPhysXEntity::InitFunction();
    const VisVector_cl at = GetPosition();
    // Both step positions start at the same place, so a frame drawn before the first step does not
    // blend from an unset point.
    mStepPositions[0] = mStepPositions[1] = at;
    if (Vision::IsInEditor())
        return;
    (void)CreateRigidBody();
    LoadPhysics();
    RaiseBodyFlag(V_PHYSX_BF_DISABLE_GRAVITY);
    SetCollisionGroup(COLLISION_GROUP, true);
}

void cChaff::Launch(cAiUnit* owner, float lifeSeconds, float range, const VisVector_cl& startVelocity,
                    const VisVector_cl& gravity)
{
    if (!owner)
        return;
    mOwner.Set(owner);
    mLife = lifeSeconds;
    mRange = range;
    mLaunchVelocity = startVelocity;
    mLaunchVelocity.w = 1.0f;
    mAcceleration = gravity;
    mAcceleration.w = 1.0f;
    mHoldOnly = false;
    cMersenneTwister& random = cMersenneTwister::Global();
    // One factor for all three axes changes the speed but not the direction: (100, -200, 300) at
    // 0.8 becomes (80, -160, 240).
    const float factor = random.NextFloatRange(0.8f, 1.2f);
    VisVector_cl v(startVelocity.x * factor, startVelocity.y * factor, startVelocity.z * factor, 1.0f);
    v = owner->GetRotationMatrix() * v;
    const VisVector_cl carried = owner->GetVelocity();
    v = VisVector_cl(v.x + carried.x, v.y + carried.y, v.z + carried.z, 1.0f);
    // The turn comes after the launcher's velocity is added, so it swings the whole sum about the
    // vertical, not just the ejection.
    const float turn = random.NextFloatRange(-20.0f, 20.0f) * DEG_TO_RAD;
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    mEjectVelocity = VisVector_cl(c * v.x - s * v.y, s * v.x + c * v.y, v.z, 1.0f);
    WakeUp();
    SetVelocity(mEjectVelocity);
    // The first scan waits a full interval, about seven steps of 0.05 s at 0.35 s.
    mScanTimer = mScanInterval;
}

void cChaff::LaunchLaser(cAiUnit* owner, float lifeSeconds, float range)
{
    if (!owner)
        return;
    mOwner.Set(owner);
    mLife = lifeSeconds;
    mRange = range;
    // Unlike Launch, this leaves the scan timer alone; at its initial 0 the first step scans at
    // once. Without a beam the chaff still holds its rocket.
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
    // Shown only while a rocket is held.
    beam->SetVisibleBitmask(0u);
}

void cChaff::HoldBullet(cBullet* bullet)
{
    if (!bullet)
        return;
    // The handle is not cleared when the held flight ends, so no second rocket can take its place;
    // ThinkFunction ends the chaff instead.
    if (!mHeldBullet.IsEmpty() && !mHeldBullet.RefersTo(bullet))
        return;
    if (!mHeldBullet.IsEmpty() && bullet->GetNetId() != mHeldFlightId)
        return;  // the same pooled entity on a later flight is another rocket
    mHeldBullet = bullet->GetHandle();
    mHeldFlightId = bullet->GetNetId();
}

void cChaff::RunScan()
{
    if (cBulletPoolManager* pools = cBulletPoolManager::Instance())
        pools->DivertToChaff(*this);
}

void cChaff::End()
{
    if (VisParticleEffect_cl* effect = mEffect.GetPtr())
    {
        effect->SetFinished();
        effect->SetHandleWhenVisible(false);
    }
    mEffect = nullptr;
    if (VolumetricCone_cl* beam = mBeam.GetPtr())
        beam->SetVisibleBitmask(0u);
    mBeam = nullptr;
    SetThinkFunctionStatus(false);
    Free();
}

void cChaff::ThinkFunction()
{
    if (IsRemoved())
        return;
    // The older position is saved before the body's new one is read; UpdateVisuals needs them in
    // this order.
    mStepPositions[0] = mStepPositions[1];
    mStepPositions[1] = GetPhysicsPosition();
    mAge += STEP;
    if (mLife <= mAge)
    {
        // The return matters: after End the entity is freed and must not scan or spawn an effect.
        End();
        return;
    }
    mScanTimer -= STEP;
    if (mScanTimer <= 0.0f)
    {
        RunScan();
        mScanTimer = mScanInterval;
    }
    if (mHoldOnly)
    {
        // Once the held flight is over the age jumps to the full life, so the next step calls End.
        // A chaff that has held nothing yet lives on.
        if (!mHeldBullet.IsEmpty() && !GetHeldBullet())
            mAge = mLife;
        return;
    }
    // InitFunction turned the body's own gravity off, so the fall is added here: -500 over a 0.05
    // s step takes 25 off the vertical speed.
    if (mActor)
        SetVelocity(GetVelocity() + mAcceleration * STEP);
    // Tried again on each step while there is no effect. The owner's class may name its own file;
    // without an owner or a name the default is used.
    if (!mEffect)
    {
        const cAiUnit* owner = GetOwner();
        const cAiActorClass* unitClass = owner ? owner->GetActorClass() : nullptr;
        const char* file =
            unitClass && !unitClass->mChaffEffectFile.IsEmpty() ? unitClass->mChaffEffectFile.AsChar() : DEFAULT_EFFECT;
        cEffectSystem& effects = cEffectSystem::Get();
        (void)effects.RequestParticleEffect(file);
        mEffect = effects.SpawnParticleEffect(file, mStepPositions[1], VisVector_cl(0.0f, 90.0f, 0.0f), 1.0f);
    }
}

void cChaff::UpdateVisuals(float interpolation)
{
    // A factor that is not finite counts as 1 and shows the latest step.
    const float a = std::clamp(std::isfinite(interpolation) ? interpolation : 1.0f, 0.0f, 1.0f);
    if (VisParticleEffect_cl* effect = mEffect.GetPtr())
        effect->SetPosition(Blend(mStepPositions[0], mStepPositions[1], a));
    VolumetricCone_cl* beam = mBeam.GetPtr();
    if (!beam)
        return;
    const cBullet* held = GetHeldBullet();
    const cAiUnit* owner = GetOwner();
    if (!held || !owner)
    {
        beam->SetVisibleBitmask(0u);
        return;
    }
    // Both ends use the same blend, so the beam meets the unit and the rocket where the
    // interpolated frame puts them.
    const VisVector_cl from = InterpolatedPosition(*owner, a);
    const VisVector_cl to = InterpolatedPosition(*held, a);
    beam->SetPosition(from);
    beam->SetRotationMatrix(VisMath_cl::MatrixLookAt(from, to));
    // At distance 0 the beam keeps its former length instead of collapsing to nothing.
    const float distance = from.GetDistanceTo(to);
    if (distance > 0.0f)
    {
        beam->SetLength(distance);
        beam->SetFadeDistances(distance, distance);
        beam->ComputeBoundingBox();
    }
    beam->SetVisibleBitmask(BEAM_SHOWN);
}

void Chaff_FramePass(float interpolation)
{
    // A copy: nothing removes a chaff inside the pass, but the list must not be walked while
    // it could change.
    const std::vector<cChaff*> live = LiveChaffs();
    for (cChaff* chaff : live)
        if (chaff && !chaff->IsRemoved())
            chaff->UpdateVisuals(interpolation);
}
