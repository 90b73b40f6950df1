/*
 * Runs a placed gun that aims and fires but never drives. AimTurretsAt turns a world point into a
 * target yaw and a requested yaw, ThinkAlive moves the current angles toward the request by a
 * limited amount each step, and UpdateTurretBones blends the previous and current angles into the
 * model's bones. Angles are kept in radians in the gun's own space and become degrees only for
 * display. Model setup must find the bones before they can be posed.
 */
#include "ai/ground/cArtilleryAI.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/ground/BonePose.h"
#include "ai/ground/GroundClassSettings.h"
#include "ai/ground/cArtilleryClass.h"
#include "ai/nav/cDriver.h"
#include "ai/ground/cTankTurret.h"
#include "net/cNetworkManager.h"
#include "weapons/cWeapon.h"

#include "Vision/VArchive.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

V_IMPLEMENT_SERIAL(cArtilleryAI, cAiUnit, 0, &gSkerrowModule)
V_START_VAR_TABLE(cArtilleryAI, cAiUnit, "cArtilleryAI", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

namespace
{
constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 6.28318530717959f;
constexpr float STEP_SECONDS = 0.05f;
// In radians, a little under 3 degrees to either side.
constexpr float AIMED_TOLERANCE = 0.05f;
constexpr float RADIANS_TO_DEGREES = 360.0f / TWO_PI;

// A negative limit, or one of half a turn or more, means that the turret turns freely. A limit of
// 0 is an arc too and holds it at its rest angle.
bool IsLimitedArc(float maxTurn) { return maxTurn >= 0.0f && maxTurn < PI; }

// d clamped to [-s, s]; a turret without speed stays.
float ClampStep(float d, float s) { return d > 0.0f ? std::min(d, s) : std::max(d, -s); }

// Looks only at the first selected slot of the set; an empty slot counts as not enabled.
bool SelectedWeaponEnabled(const cUnitWeapons& weapons, bool primary)
{
    const cWeapon* weapon = weapons.GetSet(primary).mSelectedWeapons[0];
    return weapon && weapon->IsEnabled();
}

} // namespace

cArtilleryAI::cArtilleryAI(int team, float range) : cAiUnit(team, range)
{
    // A driver that never gets a route: the gun is placed, never driven.
    SetDriver(std::make_unique<cDriver>(*this));
    SetPhysicsType(PHYSICS_KINEMATIC);
}

cEntityClass* cArtilleryAI::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cArtilleryClass>(settingsKey));
}

const cArtilleryClass* cArtilleryAI::GetArtilleryClass() const
{
    // Null without a class or with one of another type, which is why each user below has a
    // fallback value.
    return dynamic_cast<const cArtilleryClass*>(GetEntityClass());
}

void cArtilleryAI::Serialize(VArchive& archive)
{
    cAiUnit::Serialize(archive);
    // After a failed load the model is left alone, but the behaviour is still cleared.
    if (archive.IsLoading() && !archive.HasError())
        SetupFromModel();
    // A gun only aims and fires: whatever behaviour the level names, it runs none.
    mStateMachine = BEHAVIOUR_NONE;
}

void cArtilleryAI::OnSceneVariablesApplied()
{
    cAiUnit::OnSceneVariablesApplied();
    SetupFromModel();
    mStateMachine = BEHAVIOUR_NONE;
}

void cArtilleryAI::InitFunction()
{
    cAiUnit::InitFunction();
    SetupFromModel();
}

void cArtilleryAI::SetupFromModel()
{
    if (Vision::IsInEditor())
        return;
    (void)SetMeshFromModelFile();
    FindBones();
    ApplyFireSwitches();
    const cArtilleryClass* gunClass = GetArtilleryClass();
    if (gunClass && gunClass->mRemoveFromSceneAfterKilled)
        AddRemovalFlags(REMOVAL_REMOVE);
    ResetTurretAngles();
}

void cArtilleryAI::ApplyFireSwitches()
{
    // Enabled first, then taken back for a gun that needs a crew. Without a class the primary
    // weapon therefore stays enabled.
    GetWeapons().SetPrimaryFireEnabled(true);
    const cArtilleryClass* gunClass = GetArtilleryClass();
    if (gunClass && gunClass->mNeedInfantryToOperate)
    {
        // Silent until a soldier takes the seat.
        GetWeapons().SetPrimaryFireEnabled(false);
        GetWeapons().SetSecondaryFireEnabled(false);
        GetWeapons().EnableAll(false);
    }
}

void cArtilleryAI::ResetTurretAngles()
{
    const cArtilleryClass* gunClass = GetArtilleryClass();
    const float rest = gunClass ? gunClass->mTurretDefaultAngle : 0.0f;
    // All four are set together: with the request equal to the current yaw nothing turns, and with
    // the previous one equal too no swing is blended in on screen.
    mCurrentYaw = mTargetYaw = mRequestedYaw = mPreviousYaw = rest;
}

void cArtilleryAI::FindBones()
{
    // Cleared before the skeleton test, so a model without bones leaves -1 and the posing code
    // skips it.
    mBaseBone = mTurretBone = mBarrelBone = -1;
    VisSkeleton_cl* skeleton = GetMesh() ? GetMesh()->GetSkeleton() : nullptr;
    if (!skeleton)
        return;
    mBaseBone = skeleton->GetBoneIndexByName("base");
    if (mBaseBone < 0)
        mBaseBone = skeleton->GetBoneIndexByName("root");
    mTurretBone = skeleton->GetBoneIndexByName("turret");
    mBarrelBone = skeleton->GetBoneIndexByName("barrel");
    VSmartPtr<VisAnimConfig_cl> config(new VisAnimConfig_cl(skeleton));
    SetAnimConfig(config.GetPtr());
    // Drops the cached turret matrix, which was made with the former bones. Frame numbers are
    // masked to be non-negative, so -1 never matches one.
    mMatrixFrame = -1;
}

void cArtilleryAI::OnModelChanged(bool shown)
{
    if (shown && !GetAnimConfig())
        FindBones();
}

void cArtilleryAI::OnDeserializationCallback()
{
    cAiUnit::OnDeserializationCallback();
    // The gun has a driver object but must not take part in driving, so the component is removed
    // after this base call, as also after a physics reload, a respawn and a change of activity.
    RemoveDriverComponent();
    // The activation armed every weapon of the action mode; the gun starts as its class says.
    if (!Vision::IsInEditor())
        ApplyFireSwitches();
}

void cArtilleryAI::ReloadPhysics()
{
    cAiUnit::ReloadPhysics();
    RemoveDriverComponent();
}

void cArtilleryAI::OnRespawned() { RemoveDriverComponent(); }

void cArtilleryAI::SetActive(bool active)
{
    // Read before the base call changes it, so that a real switch can be told from a repeated
    // call.
    const bool wasActive = IsActive();
    cAiUnit::SetActive(active);
    RemoveDriverComponent();
    if (!active)
    {
        if (wasActive)
            RemovePhysicsActor();
        return;
    }
    // Waiting for its activate time, or active already: nothing to restore.
    if (wasActive || !IsActive())
        return;
    if (!GetMesh() && !Vision::IsInEditor())
    {
        (void)SetMeshFromModelFile();
        FindBones();
    }
    RefreshModelShown();
    ResetTurretAngles();
    // Only a gun without a body gets one; an existing actor is kept.
    if (!GetActor())
        LoadPhysics();
}

void cArtilleryAI::LoadPhysics()
{
    // The emplacement never yields to a push, alive or wrecked.
    SetPhysicsType(PHYSICS_KINEMATIC);
    // A wreck's body follows its model's shape, a live gun keeps its box.
    SetRigidBodyGeometry(IsAlive() ? cPhysXRigidBody::GEOM_BOX : cPhysXRigidBody::GEOM_RENDER_MODEL);
    cAiUnit::LoadPhysics();
}

void cArtilleryAI::Die()
{
    // The base call comes first because LoadPhysics picks the shape by IsAlive.
    cAiUnit::Die();
    // The wreck stays where it stood, now with its model's shape.
    if (GetActor())
        LoadPhysics();
}

void cArtilleryAI::AimTurretsAt(const VisVector_cl& point)
{
    const VisVector_cl& position = GetPosition();
    const VisVector_cl offset(point.x - position.x, point.y - position.y, point.z - position.z, 0.0f);
    // The transposed rotation undoes the gun's own rotation, so the offset is measured along the
    // gun's axes and the yaw does not depend on how the gun was placed.
    const VisVector_cl local = GetRotationMatrix().TransformTransposed(offset);
    // A broken point is ignored and the former aim stays.
    if (!std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.z))
        return;
    mTargetYaw = WrapTurretAngle(std::atan2(local.y, local.x));
    mRequestedYaw = mTargetYaw;
    const cArtilleryClass* gunClass = GetArtilleryClass();
    // The request stops at the edge of the arc while the target keeps the true direction. With a
    // rest angle of 0 and a limit of 1.0, a target at 1.5 gives a request of 1.0.
    if (gunClass && IsLimitedArc(gunClass->mTurretMaxTurnAngle))
    {
        const float m = gunClass->mTurretMaxTurnAngle;
        const float rest = gunClass->mTurretDefaultAngle;
        const float t = WrapTurretAngle(mTargetYaw - rest);
        if (t > m)
            mRequestedYaw = rest + m;
        else if (t < -m)
            mRequestedYaw = rest - m;
        mRequestedYaw = WrapTurretAngle(mRequestedYaw);
    }
    if (mAutomaticPitch)
    {
        // The + 1 keeps a point straight above (or on the gun) finite and below 90 degrees.
        const float length = std::sqrt(local.x * local.x + local.y * local.y + local.z * local.z);
        // A point 10 away and 5 up gives asin(5 / 11), about 0.47 radians, slightly below the true
        // 0.52.
        mRequestedPitch = std::asin(local.z / (length + 1.0f));
    }
}

void cArtilleryAI::ResetTurretAim()
{
    const cArtilleryClass* gunClass = GetArtilleryClass();
    // Only the request changes, so the turret swings back at its normal speed; the target yaw and
    // the pitch stay.
    mRequestedYaw = gunClass ? gunClass->mTurretDefaultAngle : 0.0f;
}

bool cArtilleryAI::IsAimedToFire() const
{
    // Measured against the target and not the clamped request, so a gun stopped at the edge of its
    // arc does not count as aimed at a point beyond it.
    return std::fabs(WrapTurretAngle(mTargetYaw - mCurrentYaw)) < AIMED_TOLERANCE;
}

void cArtilleryAI::SetTurretPitch(float angle)
{
    if (!std::isfinite(angle))
        return;
    mRequestedPitch = angle;
    // From here on AimTurretsAt changes the yaw only and leaves this pitch in place.
    mAutomaticPitch = 0;
}

void cArtilleryAI::ThinkAlive()
{
    const cArtilleryClass* gunClass = GetArtilleryClass();
    // The largest turn in one step: a speed of 1 radian a second gives 0.05. Without a class it is
    // 0 and the gun stays still.
    const float s = gunClass ? gunClass->mTurretTurnSpd * STEP_SECONDS : 0.0f;
    const cUnitWeapons& weapons = GetWeapons();
    if (SelectedWeaponEnabled(weapons, true) || SelectedWeaponEnabled(weapons, false))
    {
        // Saved before the turn, since the display blends from this yaw to the new one.
        mPreviousYaw = mCurrentYaw;
        if (mRequestedYaw != mCurrentYaw)
        {
            float d = WrapTurretAngle(mRequestedYaw - mCurrentYaw);
            if (gunClass && IsLimitedArc(gunClass->mTurretMaxTurnAngle))
            {
                // The turret never swings through the side of its arc away from its rest angle.
                const float o = WrapTurretAngle(mCurrentYaw - gunClass->mTurretDefaultAngle);
                // Both angles are taken from the rest angle to see on which side the request lies.
                // At rest 0, going from 2.5 to -2.5, the short way is +1.28 across the back; as o
                // is above v, a full turn is subtracted and the turret goes -5.0 through its rest
                // angle.
                const float v = WrapTurretAngle(mRequestedYaw - gunClass->mTurretDefaultAngle);
                if (o < v && d < 0.0f)
                    d += TWO_PI;
                else if (o > v && d > 0.0f)
                    d -= TWO_PI;
            }
            mCurrentYaw = WrapTurretAngle(mCurrentYaw + ClampStep(d, s));
        }
    }
    else
        mRequestedYaw = mCurrentYaw;
    // The pitch uses the same step size as the yaw, but moves whether or not a weapon is enabled.
    mPreviousPitch = mCurrentPitch;
    if (mRequestedPitch != mCurrentPitch)
        mCurrentPitch = WrapTurretAngle(mCurrentPitch + ClampStep(WrapTurretAngle(mRequestedPitch - mCurrentPitch), s));
    // Headless there is no frame of its own: the bones follow the step.
    UpdateTurretBones();
}

const VisMatrix4x4_cl& cArtilleryAI::GetTurretWorldMatrix()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    const int32_t frame = network ? static_cast<int32_t>(network->GetFrameNumber() & 0x7FFFFFFF) : 0;
    if (mMatrixFrame == frame)
        return mTurretWorld;
    mMatrixFrame = frame;
    mTurretWorld = GetWorldMatrix();
    VisMatrix4x4_cl bone;
    // Falls back to the base bone when there is no turret bone, and to the gun's own world matrix
    // when no bone matrix can be had.
    if (BoneObjectMatrix(GetAnimConfig(), mTurretBone >= 0 ? mTurretBone : mBaseBone, bone))
        mTurretWorld = mTurretWorld * bone;
    return mTurretWorld;
}

void cArtilleryAI::UpdateTurretBones()
{
    VisAnimConfig_cl* config = GetAnimConfig();
    VisAnimFinalSkeletalResult_cl* final = config ? config->GetFinalResult() : nullptr;
    const VisSkeleton_cl* skeleton = config ? config->GetSkeleton() : nullptr;
    if (!final || !skeleton)
        return;
    const float f = MyGameManager::GlobalManager().GetInterpolationFactor();
    // The difference is wrapped before it is scaled, so a step across the half-turn mark is shown
    // the short way and not as a spin around.
    const float yawDegrees = (mPreviousYaw + WrapTurretAngle(mCurrentYaw - mPreviousYaw) * f) * RADIANS_TO_DEGREES;
    const VisMatrix3x3_cl yawTurn = VisMath_cl::EulerToMatrix(yawDegrees, 0.0f, 0.0f);
    VisMatrix4x4_cl rest;
    if (mBaseBone >= 0 && skeleton->GetBindPose(mBaseBone, rest))
    {
        VisQuaternion_cl q;
        // The rotation replaces the bone's whole object-space pose, so the rest rotation has to be
        // multiplied in or the model's own orientation would be lost.
        q.SetMatrix(yawTurn * rest.GetRotation());
        (void)final->SetCustomBoneRotation(mBaseBone, q, VIS_BONE_MODE_REPLACE_OBJECT_SPACE);
    }
    if (mTurretBone >= 0 && skeleton->GetBindPose(mTurretBone, rest))
    {
        // The shown pitch stops at the class's limit; the stored pitch keeps its value.
        const float limit = GetArtilleryClass() ? GetArtilleryClass()->mTurretMaxVerticalAngle : 60.0f;
        // Compared in degrees and only upward: without a class, 1.2 radians, about 69 degrees, is
        // shown as 60, while a downward pitch is not limited.
        const float pitchDegrees =
            std::min((mPreviousPitch + (mCurrentPitch - mPreviousPitch) * f) * RADIANS_TO_DEGREES, limit);
        VisQuaternion_cl q;
        // In the model's space the turret rides on the base's yaw.
        q.SetMatrix(yawTurn * rest.GetRotation() * VisMath_cl::EulerToMatrix(0.0f, 0.0f, pitchDegrees));
        (void)final->SetCustomBoneRotation(mTurretBone, q, VIS_BONE_MODE_REPLACE_OBJECT_SPACE);
    }
    VisMatrix4x4_cl bone;
    // Done after the bones are set, so the weapon models sit on the turret as just posed, at the
    // gun's interpolated position.
    if (BoneObjectMatrix(config, mTurretBone, bone))
        Weapon_PlaceSelectedPrimaryModels(GetWeapons(), -1,
                                          VisMatrix4x4_cl(GetRotationMatrix(), GetInterpolatedPosition()) * bone);
}
