/*
 * Flies one helicopter in fixed steps. Steer scales the class limits by the turbo, then fills the
 * control inputs from timed controls, the player or the current manoeuvre, and passes them to one
 * of three flight steps before the result is applied. The setters only store limits, holds and
 * pulls, which Pilot and the input filter use up over the following steps. The manoeuvres are
 * members of the driver and steer through the same inputs; a switch during flight stops the old
 * one before it starts the next.
 */
#include "ai/heli/cHeliDriver.h"
#include "ai/heli/cHeliRefuelGuidance.h"

#include "MyGameManager.h"
#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "ai/units/cUnitImpulseComponent.h"
#include "core/cMersenneTwister.h"
#include "entities/cVornHelper.h"
#include "mission/cMission.h"
#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"
#include "ui/cMenuSystem.h"
#include "weapons/cWeapon.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VArchive.h"
#include "Vision/VisMatrix3x3_cl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr float DT = cDriver::STEP_SECONDS;

// A control setting holds for half a second after the maneuver last set it.
void SetAllAxes(float (&axes)[4], const float (&values)[4], float& hold)
{
    for (int i = 0; i < 4; ++i)
        axes[i] = values[i];
    hold = 0.5f;
}

// Axes count from 1; another number only renews the hold.
void SetAxis(float (&axes)[4], int axis, float value, float& hold)
{
    if (axis >= 1 && axis <= 4)
        axes[axis - 1] = value;
    hold = 0.5f;
}

// One active slot is enough, and a unit without the component counts as not pushed. Steer asks
// this so that the lag a push causes stays out of the vertical correction.
bool IsPushed(const cAiUnit& unit)
{
    const cUnitImpulseComponent* pushes = unit.GetImpulseComponent();
    if (!pushes)
        return false;
    for (int i = 0; i < cImpulseComponent::SLOT_COUNT; ++i)
        if (pushes->GetSlot(i).IsActive())
            return true;
    return false;
}

// Defaults for a helicopter whose unit has no helicopter class.
const cHeliClass& DefaultClass()
{
    // Built on the first call and shared by all drivers that need it. The speed limit is taken
    // from the forward velocity, 400 by default, and the turn brake's -1 is replaced by the turn
    // acceleration, 150.
    static const std::unique_ptr<cHeliClass> defaults = [] {
        auto made = std::make_unique<cHeliClass>("");
        made->mSpeedMax = made->mLinearVelocityMax.x;
        made->mTurnBreakMax = made->mTurnAccelMax;
        return made;
    }();
    return *defaults;
}
}

void ControlInput_Reset(cControlInputs& block)
{
    for (float& value : block.mValues)
        value = 0.0f;
    block.mCount = cControlInputs::COUNT;
}

// The cast gives null for an owner that is not a cHeliAI, or whose cHeliAI part is not yet under
// construction, so uses of mHeli test it first. The manoeuvres receive a driver that is still
// being built and must not rely on its state in their constructors.
cHeliDriver::cHeliDriver(cAiUnit& owner)
    : cDriver(owner),
      mHeli(dynamic_cast<cHeliAI*>(&owner)),
      mAgressiveAttack(*this),
      mCircleAttack(*this),
      mHeliFollower(*this),
      mPathFollower(*this),
      mGroundAttack(*this),
      mGoAhead(*this),
      mStayAndLook(*this),
      mGoAndWinchUp(*this),
      mGoAndDropWinch(*this),
      mStayFarFrom(*this),
      mHeliAttack(*this)
{
    ResetPointBuffer();
    // These keep their default parameters in their start.
    mCircleAttack.Start(0);
    mGroundAttack.Start(0);
    mGoAhead.Start(0);
    mStayFarFrom.Start(1);
    mHeliAttack.Start(1);
    // A manoeuvre is current from the start, so the code that calls mCurrentManeuver does without
    // a null test; keep it set.
    mCurrentManeuver = &mPathFollower;
    SetFollowTerrain(false);
    SetCanFollowTerrain(false);
    ClearChangeBits();
    // Starts from the unit's real rotation, so the first step does not turn the body away from how
    // it was placed.
    mOrientation = owner.GetRotationMatrix().GetEulerAngles();
    mOrientation.w = 1.0f;
    mAppliedOrientation = mOrientation;
}

cHeliDriver::~cHeliDriver() = default;

size_t cHeliDriver::GetObstacleGroupCount() const { return mObstacleGroups.size(); }

void cHeliDriver::SetObstacleGroups(std::vector<cObstacleCluster> groups) { mObstacleGroups = std::move(groups); }

// Types run from 1 to 11 and anything else gives null, which callers must test. The driver owns
// what is returned.
cHeliManeuver* cHeliDriver::GetManeuver(int32_t type)
{
    switch (type)
    {
        case 1: return &mPathFollower;
        case 2: return &mHeliFollower;
        case 3: return &mAgressiveAttack;
        case 4: return &mCircleAttack;
        case 5: return &mGroundAttack;
        case 6: return &mGoAhead;
        case 7: return &mStayAndLook;
        case 8: return &mGoAndWinchUp;
        case 9: return &mGoAndDropWinch;
        case 10: return &mStayFarFrom;
        case 11: return &mHeliAttack;
        default: return nullptr;
    }
}

void cHeliDriver::StartManeuver(int32_t type, int32_t argument, bool force)
{
    // Counts each call, even one that changes nothing, while mStarts counts only the real starts.
    ++mRequests;
    cHeliManeuver* maneuver = GetManeuver(type);
    // A type of no manoeuvre would leave the driver without one.
    if (!maneuver)
        return;
    // Asking again for the running manoeuvre with the same argument leaves its progress alone.
    // Type 4 with argument 0 on each step starts the circle attack once; force restarts it.
    if (maneuver == mCurrentManeuver && maneuver->GetStartArgument() == argument && !force)
        return;
    mCurrentManeuver->Stop();
    mCurrentManeuver = maneuver;
    maneuver->Start(argument);
    ++mStarts;
}

// The first settings name stays: a later call without force is ignored once the manoeuvre has one.
// A null name is passed on as an empty one.
void cHeliDriver::ConfigureManeuver(int32_t type, const char* settingsName, bool force)
{
    cHeliManeuver* maneuver = GetManeuver(type);
    if (!maneuver)
        return;
    if (!force && !maneuver->GetSettingsName().IsEmpty())
        return;
    maneuver->Configure(settingsName ? settingsName : "");
}

// A unit that is not a cHeliAI reports state 0 here and rotor speed 1 below, which Steer takes as
// flying.
int32_t cHeliDriver::GetFlyState() const { return mHeli ? mHeli->GetFlyState() : 0; }

float cHeliDriver::GetRotorSpeed() const { return mHeli ? mHeli->GetRotorSpeed() : 1.0f; }

// Does not return null, so callers dereference the result directly.
const cHeliClass* cHeliDriver::GetHeliClass() const
{
    const cHeliClass* heliClass = mHeli ? mHeli->GetHeliClass() : nullptr;
    return heliClass ? heliClass : &DefaultClass();
}

// Only fly state 0 takes impulses; after that an override manoeuvre decides before the current
// one.
bool cHeliDriver::AcceptsImpulses() const
{
    if (GetFlyState() != 0)
        return false;
    if (mOverrideManeuver)
        return mOverrideManeuver->AcceptsImpulses();
    return mCurrentManeuver->AcceptsImpulses();
}

// False while an override runs, even if the player controls the unit: the manoeuvre then steers
// and its inputs pass through AiInputFilter.
bool cHeliDriver::IsPlayerPiloted() const { return !mOverrideManeuver && GetOwner().IsPlayerControlled(); }

float cHeliDriver::WaterHeight() const
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission ? mission->GetWaterHeight() : cMission::NO_WATER_HEIGHT;
}

// A scale of 0 or less counts as 1. With water at 0, an offset of 50 and a scale of 2, the floor
// is 0 + 100 + 20 = 120.
float cHeliDriver::FloorHeight() const
{
    const cHeliClass& c = *GetHeliClass();
    return WaterHeight() + c.mLandingHeightOffset * (c.mScale > 0.0f ? c.mScale : 1.0f) + 20.0f;
}

// Without water the height limit counts from 0, and without a mission there is no ceiling in
// practice, which leaves Steer's ceiling factor at 0.
float cHeliDriver::CeilingHeight() const
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission)
        return std::numeric_limits<float>::max();
    const float water = mission->GetWaterHeight();
    return (water <= cMission::NO_WATER_HEIGHT ? 0.0f : water) + mission->GetPlayerHeightLimit();
}

// Copies only the x and y of the box's two corners, hence the jump over index 2. On false the
// caller's array is untouched.
bool cHeliDriver::GetLevelBorder(float border[4]) const
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission)
        return false;
    const float* box = mission->GetWorldBorder();
    border[0] = box[0];
    border[1] = box[1];
    border[2] = box[3];
    border[3] = box[4];
    return true;
}

// The default height matters only with a map; without one the game manager answers from the point
// alone.
float cHeliDriver::GroundHeight(const cHeightMap* map, const VisVector_cl& point, float defaultHeight)
{
    if (map)
        return map->GetHeight(point.x, point.y, defaultHeight, true);
    return MyGameManager::GlobalManager().GetGroundHeight(point);
}

VisVector_cl cHeliDriver::BodyPosition() const { return GetOwner().GetPhysicsPosition(); }

// The driver places the body itself each step (position plus velocity times the step), so
// the body's own velocity stays at rest and the physics step does not move it twice.
VisVector_cl cHeliDriver::BodyVelocity() const { return mOwnBodyVelocity; }

void cHeliDriver::SetBodyVelocity(const VisVector_cl& v)
{
    mOwnBodyVelocity = VisVector_cl(v.x, v.y, v.z, 0.0f);
    GetOwner().SetVelocity(VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
}

void cHeliDriver::SetBodyRotation(const VisVector_cl& yawPitchRoll)
{
    VisMatrix3x3_cl rotation;
    rotation.SetEuler(yawPitchRoll.x, yawPitchRoll.y, yawPitchRoll.z);
    GetOwner().SetRotationNoWake(rotation);
}

bool cHeliDriver::IsBodyDisabled() const
{
    // A frozen body is held by someone else (a cutscene, the winch of another unit).
    const vPhysXActor* actor = GetOwner().GetActor();
    return actor && (actor->GetBodyFlags() & V_PHYSX_BF_FROZEN) == V_PHYSX_BF_FROZEN;
}

void cHeliDriver::HoldPosition()
{
    cDriver::HoldPosition();
    // Without a class the present base speed is kept.
    const float classSpeed = GetOwner().GetActorClass() ? GetOwner().GetActorClass()->mSpeedMax : GetBaseMaxSpeed();
    SetBaseMaxSpeed(classSpeed);
    SetBodyVelocity(VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
    SetCanFollowTerrain(false);
    if (GetFollowTerrain())
        SetFollowTerrain(false);
    mVerticalCorrection = 0.0f;
    // The body may stand somewhere else by now, and a lift remembered from before would be given
    // back as a sink that no bounce had earned.
    mContactLift.Forget();
    mOrientation = GetOwner().GetRotationMatrix().GetEulerAngles();
    mOrientation.w = 1.0f;
    mAppliedOrientation = mOrientation;
    mBrakeSmoothing = VisVector_cl(1.0f, 1.0f, 1.0f, 1.0f);
    mTurboCharge = 1.0f;
    mTurboRequested = false;
    mTurboActive = false;
    mCeilingFactor = 0.0f;
    mTilt = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    mOverrideManeuver = nullptr;
    cHeightMapRegistry* list = cHeightMapRegistry::Instance();
    cHeightMap* trees = HeightMapList_Find(list, cHeightMap::TYPE_TREES_AND_SMALL_BUILDINGS, 0);
    cHeightMap* landscape = HeightMapList_Find(list, cHeightMap::TYPE_LANDSCAPE, 0);
    if (trees || landscape)
    {
        // The map with trees is preferred. With the landscape alone trees do not show in the
        // heights, so the minimum altitude is raised to at least 150. If neither map exists, the
        // previous ones stay.
        mHeightMap = trees ? trees : landscape;
        mHeightMapFallback = landscape;
        if (!trees && mMinimumFlyingAltitude <= 150.0f)
            mMinimumFlyingAltitude = 150.0f;
    }
}

void cHeliDriver::ResetSpeed()
{
    cDriver::ResetSpeed();
    const cAiActorClass* actorClass = GetOwner().GetActorClass();
    if (actorClass)
        SetBaseMaxSpeed(actorClass->mSpeedMax);
    // A helicopter never follows the ground.
    SetCanFollowTerrain(false);
    if (GetFollowTerrain())
        SetFollowTerrain(false);
    mVerticalCorrection = 0.0f;
    mContactLift.Forget();
    mAppliedOrientation = mOrientation;
    (void)LoadSway(GetOwner().GetSettingsKey().AsChar());
}

void cHeliDriver::SetCurrentMotionState(float seconds, float forward, float side, float climb, float turn)
{
    // One value that is not finite rejects the whole call before anything is stored, so it cannot
    // spread into the velocity.
    if (!std::isfinite(seconds) || !std::isfinite(forward) || !std::isfinite(side) || !std::isfinite(climb) ||
        !std::isfinite(turn))
        return;
    mTimedControlTime = seconds;
    mTimedControl[0] = forward;
    mTimedControl[1] = side;
    mTimedControl[2] = climb;
    mTimedControl[3] = turn;
    // The controls are ratios of the limits that the last Steer computed, turbo included: forward
    // 0.5 with a limit of 400 starts at 200, turned into world space by the unit's rotation.
    const VisVector_cl local(forward * mClassMaxVelocity.x, side * mClassMaxVelocity.y, climb * mClassMaxVelocity.z,
                             0.0f);
    SetBodyVelocity(GetOwner().GetRotationMatrix() * local);
    // Steers at once instead of waiting for the next step, which can already use up one step of
    // the time just set.
    Steer(DT);
}

// The altitude is taken even when no map of that kind is registered; the current map then stays in
// use.
void cHeliDriver::SetMinimumAltitude(int heightMapKind, float value)
{
    if (!std::isfinite(value))
        return;
    mMinimumFlyingAltitude = value;
    if (cHeightMap* map = HeightMapList_Find(cHeightMapRegistry::Instance(), heightMapKind, 0))
        mHeightMap = map;
}

// Axes are forward, side, climb and turn. A value below 1 caps how far that input may change in
// one step; AiInputFilter lets it grow back after the hold, so 0.5 is gone half a second after the
// hold ends.
void cHeliDriver::SetControlRateLimits(const float (&limits)[4])
{
    SetAllAxes(mControlRateLimit, limits, mControlRateHold);
}

void cHeliDriver::SetControlRateLimit(int axis, float value)
{
    SetAxis(mControlRateLimit, axis, value, mControlRateHold);
}

void cHeliDriver::SetControlMinimums(const float (&minimums)[4])
{
    SetAllAxes(mControlMinimum, minimums, mControlMinimumHold);
}

void cHeliDriver::SetControlMinimum(int axis, float value)
{
    SetAxis(mControlMinimum, axis, value, mControlMinimumHold);
}

// Pilot takes 0.1 off the weight each step once the rotor is at full speed, so a weight of 1 fades
// in about ten steps unless it is set again.
void cHeliDriver::SetPull(const VisVector_cl& point, float weight)
{
    mPullPoint = point;
    mPullWeight = weight;
}

void cHeliDriver::ResetVelocities()
{
    const VisVector_cl zero(0.0f, 0.0f, 0.0f, 1.0f);
    mAppliedVelocityPrev = zero;
    SetMotionVelocity(VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
    mAvgVelocity = zero;
    mLocalVelocity = zero;
    mCommandedAccel = zero;
    mTargetVelocity = zero;
    // The history is overwritten too, so no old velocity is left in it to count in later steps.
    FillVelocityHistory(zero);
}

// A new request needs more than a fifth of the charge, but one already made may run below that. At
// 0.1 a held turbo goes on and a fresh request is refused, which stops it flickering near empty.
void cHeliDriver::RequestTurbo(bool on) { mTurboRequested = on && (mTurboRequested || mTurboCharge > 0.2f); }

void cHeliDriver::Serialize(VArchive& archive)
{
    if (archive.IsSaving())
    {
        cDriver::Serialize(archive);
        for (int i = 0; i < 4; ++i)
            archive << mOrientation[i];
        archive << mSpeedFactor << mGroundHeight;
        for (const VisVector_cl& reserved : mReserved)
            for (int i = 0; i < 4; ++i)
                archive << reserved[i];
        archive << mMinimumFlyingAltitude;
        return;
    }
    // The driver keeps its own state rather than fly a broken record, base fields included.
    cBaseRecord base;
    if (!ReadBaseRecord(archive, base))
        return;
    // The order must match the saving branch: four for the orientation, speed factor, ground
    // height, eight reserved values and the minimum altitude, fifteen in all.
    float values[15] = {};
    for (float& value : values)
        if (!archive.ReadFloat(value))
            return;
    for (const float value : values)
        if (!std::isfinite(value))
            return;
    // Reading and checking are finished here, so the base fields and the driver's own change
    // together or not at all.
    ApplyBaseRecord(base);
    mOrientation = VisVector_cl(values[0], values[1], values[2], values[3]);
    mAppliedOrientation = mOrientation;
    mSpeedFactor = values[4];
    mGroundHeight = values[5];
    mReserved[0] = VisVector_cl(values[6], values[7], values[8], values[9]);
    mReserved[1] = VisVector_cl(values[10], values[11], values[12], values[13]);
    mMinimumFlyingAltitude = values[14];
}

// A player's helicopter that carries soldiers is handed to the drop manoeuvre until the transport
// is gone. If the player loses control before that, the override stays.
void cHeliDriver::UpdateDropOverride()
{
    if (!mHeli)
        return;
    const bool transport = mHeli->HasSoldierTransport();
    if (transport && GetOwner().IsPlayerControlled())
    {
        if (mOverrideManeuver == &mGoAndDropWinch)
            return;
        mOverrideManeuver = &mGoAndDropWinch;
        mCurrentManeuver->Stop();
        mCurrentManeuver = &mGoAndDropWinch;
        mGoAndDropWinch.Start(0);
        mHeli->SetCollisionGroupByRotor();
    }
    else if (!transport && mOverrideManeuver)
    {
        mOverrideManeuver = nullptr;
        // Cleared so that Pilot does not bring back an older manoeuvre over the path follower
        // started here.
        mSavedManeuver = nullptr;
        mCurrentManeuver->Stop();
        mCurrentManeuver = &mPathFollower;
        mPathFollower.Start(0);
        mHeli->SetCollisionGroupByRotor();
    }
}

void cHeliDriver::Steer(float /*dtSeconds*/)
{
    cAiUnit& unit = GetOwner();
    // Another peer flies this one; its copy here follows what that peer sends.
    if (mHeli && mHeli->IsRemote())
    {
        mHeli->UpdateRemote();
        return;
    }
    const cHeliClass& heliClass = *GetHeliClass();
    const bool flying = GetFlyState() == 0 && GetRotorSpeed() > 0.8f;

    // Turbo blend of the class limits.
    const float t = mTurboBlend;
    // Blends linearly from 1 to the class multiplier: with 2.5 and a blend of 0.5 the limits grow
    // by 1.75.
    const float speedMul = t <= 0.0f ? 1.0f : t >= 1.0f ? heliClass.mTurboSpeedMul
                                                         : 1.0f + (heliClass.mTurboSpeedMul - 1.0f) * t;
    mClassMaxVelocity = VisVector_cl(heliClass.mLinearVelocityMax.x * speedMul,
                                     heliClass.mLinearVelocityMax.y * speedMul,
                                     heliClass.mLinearVelocityMax.z * speedMul, 1.0f);
    float accelMul = t <= 0.0f ? 1.0f : t >= 1.0f ? heliClass.mTurboAccelMul
                                                   : 1.0f + (heliClass.mTurboAccelMul - 1.0f) * t;
    // A helicopter faster than its limit, as when the turbo fades, gets more acceleration in
    // proportion so it can slow down: 800 against a limit of 400 doubles it. An axis with a limit
    // of 0 is skipped because it would divide by zero.
    for (int i = 0; i < 3; ++i)
        if (mClassMaxVelocity[i] != 0.0f)
            accelMul = std::max(accelMul, std::fabs(mLocalVelocity[i] / mClassMaxVelocity[i]));
    mMaxAccel = VisVector_cl(heliClass.mLinearAccelerationMax.x * accelMul,
                             heliClass.mLinearAccelerationMax.y * accelMul,
                             heliClass.mLinearAccelerationMax.z * accelMul, 1.0f);

    if (flying && !IsScriptedMove())
        RefreshObstacles();
    // Comes before PreUpdate, so a manoeuvre switched here already gets that call in this step.
    UpdateDropOverride();

    // Moves by one step's time towards the target and stops exactly on it, so it does not swing
    // around it.
    if (mInertia < mInertiaTarget)
        mInertia = std::min(mInertiaTarget, mInertia + DT);
    else if (mInertia > mInertiaTarget)
        mInertia = std::max(mInertiaTarget, mInertia - DT);

    // Loses a quarter each step and is cut to zero below a length of 1, so a push of 100 is gone
    // after 17 steps.
    mExternalPush *= 0.75f;
    if (mExternalPush.GetLengthSquared() < 1.0f)
        mExternalPush = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);

    // A frozen body gets no piloting and no placement in this step, though turbo limits, inertia
    // and push have moved on.
    if (IsBodyDisabled())
        return;
    // While a push runs, the body is meant to lag the commanded climb.
    const float measuredShortfall =
        IsPushed(unit) ? 0.0f : std::clamp(mAppliedVelocity.z - BodyVelocity().z, -20.0f, 20.0f);
    // Takes in a tenth of the shortfall each step, so a single bad reading hardly counts: a steady
    // 20 gives 2, then 3.8, and closes in on 20.
    mVerticalCorrection = 0.9f * mVerticalCorrection + 0.1f * measuredShortfall;
    mCurrentManeuver->PreUpdate();

    SetCanFollowTerrain(false);
    if (GetFollowTerrain())
        SetFollowTerrain(false);
    mAltitudeControlWeight = 1.0f;
    mCeilingFactor = 0.0f;

    const bool scripted = IsScriptedMove() || mSettleFrames != 0;
    const int behaviour = unit.GetStateMachine();
    const bool transport = mHeli && mHeli->GetTransportRecord() != nullptr;
    if (!unit.IsPlayerControlled() && !scripted && !transport && behaviour != 8 && behaviour != 19 && behaviour != 32)
    {
        const float s = CeilingHeight() - BodyPosition().z;
        // Rises from 0 at 100 below the ceiling to 1 at 100 above it, and is 0.5 right at the
        // ceiling.
        mCeilingFactor = s <= -100.0f ? 1.0f : s >= 100.0f ? 0.0f : 1.0f - (s + 100.0f) * 0.005f;
    }

    if (!scripted)
    {
        if (flying)
        {
            UpdateTurbo();
            // At least 1, because the speed factor divides by it.
            const float classSpeed = std::max(heliClass.mSpeedMax, 1.0f);
            const float winchSlowdown = IsWinchInUse() ? mWinchSpeedMul : 1.0f;
            mSpeedFactor = GetActMaxSpeed() * winchSlowdown / classSpeed;
        }
        mMaxVelocity = mClassMaxVelocity * mSpeedFactor;
        mMaxVelocity.w = 1.0f;
        // A remainder within float error of the step counts as spent.
        if (mTimedControlTime > 1e-4f)
        {
            mTimedControlTime -= DT;
            // Timed controls own the whole step: Pilot is not called and a running disturbance is
            // ended.
            ControlInput_Reset(mControlInputs);
            for (int i = 0; i < 4; ++i)
                mControlInputs.mValues[i] = mTimedControl[i];
            mDisturbanceState = 0;
        }
        else
        {
            mTimedControlTime = 0.0f;
            UpdateDisturbance();
            Pilot();
        }
        // Moves a slowdown from the limits into the inputs. At a factor of 0.5, full forward
        // becomes 0.5 of the full limit, the same speed as before. The turn input is left alone,
        // and a factor above 1 stays in the limits.
        if (mSpeedFactor < 1.0f)
        {
            for (int i = 0; i < 3; ++i)
                mControlInputs.mValues[i] *= mSpeedFactor;
            mMaxVelocity = mClassMaxVelocity;
            mSpeedFactor = 1.0f;
        }
    }
    else
    {
        mSpeedFactor = 1.0f;
        mMaxVelocity = mClassMaxVelocity;
        UpdateDisturbance();
        // A scripted move needs no steering of its own, so Pilot runs only for the player or to
        // add a disturbance.
        if (IsPlayerPiloted() || mDisturbanceState != 0)
            Pilot();
    }

    if (!IsPlayerPiloted())
        AiInputFilter();
    else if (mHeli)
    {
        // The gunship's turrets follow where the pilot aims the current primary weapon.
        if (const cWeapon* weapon = GetOwner().GetWeapons().GetCurrentPrimaryWeapon())
            mHeli->AimTurretsAt(weapon->GetAim().GetAimPoint(), -1);
    }

    // A scripted move goes before settling, and the settle frames count down only in steps that
    // settle.
    if (IsScriptedMove())
        FlyScriptedPath();
    else if (mSettleFrames > 0)
    {
        FlySettle();
        --mSettleFrames;
    }
    else
        FlyFree();
    ApplyFlight();
    // Stored after the flight step, which can still compare it with the present state to notice a
    // change.
    mWasScripted = scripted;
    if (mHeli)
        mHeli->SetEngineControlInputs(mControlInputs.mValues);
}

void cHeliDriver::Pilot()
{
    cAiUnit& unit = GetOwner();
    ControlInput_Reset(mControlInputs);
    // Far below the usual range of -1 to 1, so it limits nothing unless it is raised during the
    // step.
    mClimbFloor = -10.0f;
    // Below full rotor speed only the landing code steers; player and manoeuvres wait.
    if (GetRotorSpeed() < 1.0f)
    {
        mAltitudeControlWeight = 0.0f;
        PilotLanding();
        return;
    }
    if (mPullWeight > 0.0f)
    {
        mPullWeight = std::max(0.0f, mPullWeight - 0.1f);
        if (mPullWeight <= 0.0f)
            mPullVelocity = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    }
    SpinYaw();
    // An AI unit without control in state 0 leaves before its manoeuvre is updated.
    if (!unit.IsControlEnabled() && !IsScriptedMove() && unit.GetStateMachine() == 0 && !IsPlayerPiloted())
        return;
    if (IsPlayerPiloted())
    {
        // The tanker's wake shakes a player's helicopter while a refuelling has a target.
        if (const cHeliRefuelGuidance* refuel = HeliRefuel_GetGuidance(); refuel && refuel->mTanker && mDisturbanceState == 0)
            StartRefuelWake(refuel->mTanker);
        // Either permission is enough to read the player, then the half that is not allowed is
        // zeroed: 0 to 3 steer, 4 to 7 belong to fire.
        if (unit.IsControlEnabled() || unit.IsControlFireEnabled())
        {
            TakePlayerInputs();
            if (!unit.IsControlEnabled())
                for (int i = 0; i < 4; ++i)
                    mControlInputs.mValues[i] = 0.0f;
            else if (!unit.IsControlFireEnabled())
                for (int i = 4; i < 8; ++i)
                    mControlInputs.mValues[i] = 0.0f;
            // While a cutscene runs the player's steering does not reach the helicopter.
            if (!unit.IsPlayerInputEnabled())
                for (float& value : mControlInputs.mValues)
                    value = 0.0f;
            // Called after the zeroing, so the assist starts from the inputs that are really
            // allowed.
            AssistRefuelling();
        }
    }
    else if (!IsScriptedMove())
    {
        const bool transport = mHeli && mHeli->GetTransportRecord() != nullptr;
        if (transport)
        {
            // Saved only once. On the next step the drop manoeuvre is already current and would
            // overwrite the one to return to.
            if (!mSavedManeuver)
                mSavedManeuver = mCurrentManeuver;
            if (mCurrentManeuver != &mGoAndDropWinch || mGoAndDropWinch.GetStartArgument() != 0)
            {
                mCurrentManeuver->Stop();
                mCurrentManeuver = &mGoAndDropWinch;
                mGoAndDropWinch.Start(0);
            }
        }
        else if (mSavedManeuver)
        {
            cHeliManeuver* saved = mSavedManeuver;
            // Cleared before the restart, so the return happens once per transport. The saved
            // manoeuvre starts with argument 0 unless it already runs that way.
            mSavedManeuver = nullptr;
            if (saved != mCurrentManeuver || saved->GetStartArgument() != 0)
            {
                mCurrentManeuver->Stop();
                mCurrentManeuver = saved;
                saved->Start(0);
            }
        }
        mCurrentManeuver->Update();
    }
    // The disturbance is added on top of the steering. Only state 3 is bounded, so there a forward
    // input of 1 plus 0.5 ends at 1.2.
    if (mDisturbanceState >= 1 && mDisturbanceState <= 3)
    {
        float* in = mControlInputs.mValues;
        in[0] += mDisturbance.mForward;
        in[1] += mDisturbance.mSide;
        in[2] += mDisturbance.mClimb;
        if (mDisturbanceState == 3)
        {
            in[0] = std::clamp(in[0], -1.2f, 1.2f);
            in[1] = std::clamp(in[1], -1.2f, 1.2f);
            in[2] = std::clamp(in[2], -1.0f, 1.0f);
        }
    }
    // Applied last, so a disturbance cannot push the climb under the floor either.
    if (mControlInputs.mValues[2] < mClimbFloor)
        mControlInputs.mValues[2] = mClimbFloor;
}

bool cHeliDriver::IsMenuShown()
{
    const cMenuSystem* menus = cMenuSystem::Instance();
    return menus && menus->IsBlackScreenShown();
}

bool cHeliDriver::IsTurboOn() const { return mTurboRequested && mTurboActive && !IsMenuShown(); }

void cHeliDriver::UpdateTurbo()
{
    if (IsMenuShown())
    {
        mTurboRequested = false;
        mTurboBlend = 0.0f;
    }
    const cHeliClass& heliClass = *GetHeliClass();
    const float classSpeed = std::max(heliClass.mSpeedMax, 1.0f);
    // The share of turbo the speed allows: 0 up to a tenth of the class speed, 1 from nine tenths.
    // At a class speed of 400, flying at 200 gives 0.5.
    const float e = std::clamp((mLocalVelocity.GetLength() / classSpeed - 0.1f) * 1.25f, 0.0f, 1.0f);
    const bool possible = heliClass.mTurboUseTime > 0.0f && (mDisturbanceState == 0 || mDisturbanceState == 2) &&
                          e > 0.0f;
    mTurboActive = possible && !mOverrideManeuver && !IsScriptedMove() && !IsRefuelDocked();
    if (!mTurboRequested || !mTurboActive)
    {
        // The blend fades within five steps while the charge refills over the reload time; a
        // reload time of 0 or less refills it at once.
        mTurboBlend = std::max(0.0f, mTurboBlend - 0.2f);
        if (heliClass.mTurboReloadTime > 0.0f)
            mTurboCharge = std::min(1.0f, mTurboCharge + DT / heliClass.mTurboReloadTime);
        else
            mTurboCharge = 1.0f;
        return;
    }
    // At full share the blend reaches 1 in three steps. The drain follows the blend, so a full
    // charge lasts the use time only at full turbo. That time is above 0 here, as mTurboActive
    // requires it.
    mTurboBlend = std::min(1.0f, mTurboBlend + 0.4f * e);
    mTurboCharge -= mTurboBlend * DT / heliClass.mTurboUseTime;
    // Dropping the request forces a new one, which RequestTurbo accepts only above 0.2.
    if (mTurboCharge < 0.0f)
        mTurboRequested = false;
}

// Raises the inputs to their minimums first and limits their change afterwards, so even a minimum
// comes in gradually. Player inputs do not pass here.
void cHeliDriver::AiInputFilter()
{
    if (mControlRateHold > 0.0f)
        mControlRateHold -= DT;
    else
        for (float& limit : mControlRateLimit)
            if (limit < 1.0f)
                limit += DT;
    if (mControlMinimumHold > 0.0f)
        mControlMinimumHold -= DT;
    else
        for (int i = 0; i < 3; ++i)
            if (mControlMinimum[i] > 0.0f)
                mControlMinimum[i] -= DT;
    float* in = mControlInputs.mValues;
    if (mControlMinimum[0] > 0.0f && in[0] < mControlMinimum[0])
        in[0] = mControlMinimum[0];
    // This minimum is for forward and side together and keeps their direction: 0.3 and 0.4 with a
    // minimum of 1 become 0.6 and 0.8. The 0.01 avoids dividing by zero, and inputs of 0 stay 0.
    if (mControlMinimum[1] > 0.0f)
    {
        const float length = std::max(std::hypot(in[0], in[1]), 0.01f);
        if (length < mControlMinimum[1])
        {
            in[0] *= mControlMinimum[1] / length;
            in[1] *= mControlMinimum[1] / length;
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        // A limit of 1 or more is off. With 0.1 and a previous input of 0.5, a wanted 1 becomes
        // 0.6.
        const float r = mControlRateLimit[i];
        if (r < 1.0f)
            in[i] = std::clamp(in[i], mPrevControlInputs.mValues[i] - r, mPrevControlInputs.mValues[i] + r);
    }
    // Keeps the limited values, so the next step measures its change from what was actually flown.
    mPrevControlInputs = mControlInputs;
}

// Turns x towards y for a positive angle, so 90 degrees takes (1, 0) to (0, 1); z and w pass
// unchanged.
VisVector_cl HeliDriver_ByYaw(const VisVector_cl& v, float yawDegrees)
{
    const float radians = yawDegrees * 0.017453292519943295f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return VisVector_cl(v.x * c - v.y * s, v.x * s + v.y * c, v.z, v.w);
}
