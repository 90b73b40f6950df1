/*
 * Shared base behaviour of the helicopter maneuvers, plus the setup, start and stop code of
 * several of them and the step code of two. A settings name leads to a group in the game's
 * settings, and Configure copies the keys it finds into the fields; some fields are a base value
 * with a random spread on top. Start resets the state of a run, Update works out a goal and a look
 * point and hands both to the driver's SteerTo, and Stop puts driver values back for whatever runs
 * next. The driver is shared between the maneuvers, so what one of them changes there lasts until
 * something resets it.
 */
#include "ai/heli/cHeliManeuver.h"

#include "MyGameManager.h"
#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliDriver.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "render/cHeightMap.h"
#include "weapons/cWeapon.h"
#include "weapons/cWeaponLaser.h"

#include <algorithm>
#include <cmath>

namespace
{
// Timers here advance by this fixed step, not by measured time, so they count correctly only if
// Update runs once per driver step.
constexpr float DT = cDriver::STEP_SECONDS;

// Draws come from one global generator, so adding, removing or reordering a call shifts the values
// that later draws get.
float Rand() { return cMersenneTwister::Global().NextFloat(); }

// Four values are written "x/y/z/w", three "x/y/z"; a missing key leaves them as they are.
template <int N>
void ReadControls(const cSettingsGroup& group, const char* key, float (&out)[N], bool* present = nullptr)
{
    static_assert(N == 3 || N == 4);
    VisVector_cl v;
    const bool found = N == 4 ? group.GetVector4(key, &v) : group.GetVector3(key, &v);
    if (found)
        for (int i = 0; i < N; ++i)
            out[i] = v[i];
    // Written on a miss too, so a caller can reuse one flag for several keys without clearing it
    // in between.
    if (present)
        *present = found;
}

// The ground under the point: the map with its default, or the game's ground.
float Ground(const cHeightMap* map, const VisVector_cl& point)
{
    if (map)
        return map->GetHeight(point.x, point.y, cHeightMap::NO_HEIGHT, true);
    return MyGameManager::GlobalManager().GetGroundHeight(point);
}
}

void cHeliManeuver::Update() { HoldAndLook(0); }

void cHeliManeuver::Start(int32_t argument)
{
    mStartArgument = argument;
    mElapsed = 0.0f;
}

// Overrides call this first and then undo their own changes. The 10 replaces the larger approach
// distance that the ground attack sets in its Start.
void cHeliManeuver::Stop()
{
    mDriver->mApproachDistanceMin = 10.0f;
    // A lead the maneuver gave its guns ends with it.
    const cUnitWeapons& weapons = mDriver->GetOwner().GetWeapons();
    // Covers both weapon sets. An empty slot needs no check of its own, because dynamic_cast of a
    // null pointer gives null.
    for (const bool primary : {true, false})
        if (auto* laser = dynamic_cast<cWeaponLaser*>(weapons.GetSet(primary).mSelectedWeapons[0]))
            laser->SetLeadTimeBias(0.0f);
}

// Null is stored as an empty name, which FindSettings and Reconfigure both take as "no settings".
void cHeliManeuver::Configure(const char* settingsName) { mSettingsName = settingsName ? settingsName : ""; }

const cSettingsGroup* cHeliManeuver::FindSettings() const
{
    if (mSettingsName.IsEmpty())
        return nullptr;
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    // The pointer refers to the database's own group rather than a copy. With a name and a
    // database it is never null.
    return settings ? &settings->GetGroup(mSettingsName.AsChar()) : nullptr;
}

const cSettingsGroup* cHeliManeuver::NameSettings(const char* settingsName)
{
    // The qualified call bypasses virtual dispatch. Overrides of Configure call NameSettings, so a
    // plain Configure call here would land in the override again and recurse without end.
    cHeliManeuver::Configure(settingsName);
    return FindSettings();
}

bool cHeliManeuver::Reconfigure()
{
    if (mSettingsName.IsEmpty())
        return false;
    const VString name = mSettingsName;   // a copy: Configure assigns the stored name from it
    // Virtual on purpose: the override reads the maneuver's own keys and repeats any random draws
    // it makes.
    Configure(name.AsChar());
    return true;
}

void cHeliManeuver::ReadFloats(const cSettingsGroup& group, std::initializer_list<cFloatSetting> settings)
{
    for (const cFloatSetting& setting : settings)
        (void)group.GetFloat(setting.mKey, setting.mField);
}

// Looks only at the first selected weapon of the set. The secondary set has no fallback, so
// callers must expect null even while the unit itself has a target.
cRefTargetEntity* cHeliManeuver::WeaponTarget(const cAiUnit& unit, bool primary)
{
    const cWeapon* weapon = unit.GetWeapons().GetSet(primary).mSelectedWeapons[0];
    if (weapon && weapon->GetTarget())
        return weapon->GetTarget();
    return primary ? unit.GetTargetEntity() : nullptr;
}

void cHeliManeuver::SetAccel(float accelFactor, float inertiaTarget)
{
    mDriver->mAccelFactor = accelFactor;
    mDriver->mInertiaTarget = inertiaTarget;
}

float cHeliManeuver::GetClassSpeed() const { return std::max(mDriver->GetHeliClass()->mSpeedMax, 1.0f); }

// A weaponSet of 0 means the primary set and any other value the secondary. Without a target the
// look point stays equal to the helicopter's own position.
void cHeliManeuver::HoldAndLook(int32_t weaponSet)
{
    cHeliDriver& driver = *mDriver;
    const cAiUnit& unit = driver.GetOwner();
    const VisVector_cl position = unit.GetPhysicsPosition();
    VisVector_cl look = position;
    if (const cRefTargetEntity* target = WeaponTarget(unit, weaponSet == 0))
        look = target->GetPosition();
    driver.SteerTo(position, look, 0.15f, driver.mMinimumFlyingAltitude, false, -1.0f, 0.0f, 0.0f);
}

// --- path follower

void cManeuverPathFollower::Configure(const char* settingsName)
{
    const cSettingsGroup* group = NameSettings(settingsName);
    // An empty name also withdraws the reach override, while a name without a settings database
    // only drops the control flags and leaves the override as it was.
    if (mSettingsName.IsEmpty())
    {
        mDriver->SetReachDistanceOverride(-1.0f);
        mControlFlags = 0;
        return;
    }
    if (!group)
    {
        mControlFlags = 0;
        return;
    }
    (void)group->GetBool("DontStop", &mDontStop);
    (void)group->GetInt("WeaponUsage", &mWeaponUsage);
    bool present = false;
    ReadControls(*group, "ControlLimit", mControlLimit, &present);
    // Assigned, not or-ed, so flags from an earlier configuration disappear. With both keys
    // present the result is 1 | 2 = 3; with ControlMin alone it is 0 | 2 = 2.
    mControlFlags = present ? CONTROL_LIMIT : 0;
    ReadControls(*group, "ControlMin", mControlMin, &present);
    if (present)
        mControlFlags |= CONTROL_MIN;
    VisVector_cl relative;
    if (group->GetVector3("TargetRelativeAlt", &relative))
    {
        mHasTargetRelativeAlt = true;
        mTargetRelativeAlt = relative;
    }
    if (group->GetFloat("TargetReachedThreshold", &mTargetReachedThreshold))
    {
        mDriver->SetReachDistanceOverride(mTargetReachedThreshold);
        // A negative threshold goes into the override alone, the same way an empty name passes -1,
        // and never becomes a reach distance.
        if (mTargetReachedThreshold >= 0.0f)
            mDriver->SetReachDistance(mTargetReachedThreshold);
    }
}

void cManeuverPathFollower::Update()
{
    cHeliDriver& driver = *mDriver;
    const cAiUnit& unit = driver.GetOwner();
    if (mControlFlags & CONTROL_LIMIT)
        driver.SetControlRateLimits(mControlLimit);
    if (mControlFlags & CONTROL_MIN)
    {
        // The settings hold three minimums but the driver takes four, so the last is filled with
        // 0.
        const float minimums[4] = {mControlMin[0], mControlMin[1], mControlMin[2], 0.0f};
        driver.SetControlMinimums(minimums);
    }
    const VisVector_cl position = unit.GetPhysicsPosition();
    // With an empty route the goal is the helicopter's own position.
    VisVector_cl goal = driver.GetRoute().GetCount() > 0 ? driver.GetGoalPosition() : position;
    // Copied before the altitude work below, so without a target to face the look point keeps the
    // route goal's own height.
    VisVector_cl look = goal;
    const cRefTargetEntity* target = WeaponTarget(unit, true);
    if (target && (driver.mTurnToTargetMode == cHeliDriver::TURN_TO_TARGET_TRUE ||
                   (driver.mTurnToTargetMode == cHeliDriver::TURN_TO_TARGET_FSM && driver.mTurnToTargetWish)))
    {
        const VisVector_cl at = target->GetPosition();
        // A distance of 0 or less means no range limit. The range is horizontal: with a limit of
        // 500, a target 300 along x and 400 along y is exactly 500 away and is still faced,
        // whatever its height.
        if (driver.mTurnToTargetDist <= 0.0f ||
            std::hypot(at.x - position.x, at.y - position.y) <= driver.mTurnToTargetDist)
            look = at;
    }
    const int behaviour = unit.GetStateMachine();
    // In these four behaviours the goal keeps the route's height and is not written back to the
    // driver.
    if (behaviour == 8 || behaviour == 10 || behaviour == 18 || behaviour == 19)
        driver.SetAltitudeControlOff();
    else
    {
        const float ideal = Ground(driver.GetHeightMapFallback(), goal);
        goal.z = ideal + driver.mIdealFlyingAltitude;
        if (target && mHasTargetRelativeAlt)
        {
            mRelativeAltTimer += DT;
            // The timer starts at -1, so the first step with a target draws an offset at once.
            // After that a new one is drawn when the period is exceeded; steps without a target do
            // not advance the timer.
            if (mRelativeAltTimer > mTargetRelativeAlt.z || mRelativeAltTimer < 0.0f)
            {
                mRelativeAltTimer = 0.0f;
                // With a minimum of 50 and a maximum of 150, a Rand of 0.25 gives 75.
                mRelativeAlt = mTargetRelativeAlt.x + (mTargetRelativeAlt.y - mTargetRelativeAlt.x) * Rand();
            }
            // Can only raise the goal. At a goal height of 300 and a target at 280, an offset of
            // 75 gives 355, while -30 gives 250 and leaves 300.
            goal.z = std::max(goal.z, target->GetPosition().z + mRelativeAlt);
        }
        // Comes last so that neither height chosen above can end below the minimum altitude. It
        // measures from the driver's main height map, whereas the ideal altitude used the fallback
        // map.
        goal.z = std::max(goal.z, Ground(driver.GetHeightMap(), goal) + driver.mMinimumFlyingAltitude);
        driver.SetGoal(goal);
    }
    driver.SteerTo(goal, look, 1.0f, driver.mMinimumFlyingAltitude, mDontStop, -1.0f, 0.0f, 0.0f);
}

// --- stay and look

void cManeuverStayAndLook::PreUpdate() { mDriver->SetSpeedMultiplier(1.0f); }

void cManeuverStayAndLook::Update() { HoldAndLook(mStartArgument); }

// --- aggressive attack

void cManeuverAgressiveAttack::Stop()
{
    cHeliManeuver::Stop();
    cHeliDriver& driver = *mDriver;
    driver.SetSpeedMultiplier(1.0f);
    // A unit without an actor class keeps the maximum speed it has.
    if (const cAiActorClass* actorClass = driver.GetOwner().GetActorClass())
        driver.SetMaxSpeed(actorClass->mSpeedMax);
    SetAccel(1.0f, 0.0f);
}

void cManeuverAgressiveAttack::Configure(const char* settingsName)
{
    const cSettingsGroup* group = NameSettings(settingsName);
    // Without a group the working values are not redrawn either.
    if (!group)
        return;
    (void)group->GetInt("WeaponUsage", &mWeaponUsage);
    ReadControls(*group, "ControlLimit", mControlLimit, &mHasControlLimit);
    ReadControls(*group, "ControlMin", mControlMin, &mHasControlMin);
    ReadFloats(*group, {{"AttackMaxTime", &mAttackMaxTime},
                        {"EscapekMaxTime", &mEscapeMaxTime},
                        {"LastVelWeight", &mLastVelWeight}});
    // GoFarDist acts as the switch for the block: if it is missing, the seven keys below are
    // ignored even when the group has them.
    if (group->GetFloat("GoFarDist", &mGoFarDist))
        ReadFloats(*group, {{"ReachdistRandom", &mReachdistRandom},
                            {"AltDiff", &mAltDiff},
                            {"AltDiffRand", &mAltDiffRand},
                            {"MinAttackSpeed", &mMinAttackSpeed},
                            {"AttackSpeedClose", &mAttackSpeedClose},
                            {"AttackSpeedFar", &mAttackSpeedFar},
                            {"TooCloseDist", &mTooCloseDist}});
    // Must follow the reads, since the working values are derived from the bases and spreads just
    // loaded.
    Rerandomize();
}

// Sets the working reach and altitude to their bases without spread; they stay so until
// Rerandomize is called.
void cManeuverAgressiveAttack::SetParams(float goFarDist, float reachdistRandom, float tooCloseDist, float altDiff,
                                         float altDiffRand, float minAttackSpeed, float attackSpeedClose,
                                         float attackSpeedFar)
{
    mGoFarDist = goFarDist;
    mReachdistRandom = reachdistRandom;
    mTooCloseDist = tooCloseDist;
    mAltDiff = altDiff;
    mAltDiffRand = altDiffRand;
    mMinAttackSpeed = minAttackSpeed;
    mAttackSpeedClose = attackSpeedClose;
    mAttackSpeedFar = attackSpeedFar;
    mWorkingReach = goFarDist;
    mWorkingAltDiff = altDiff;
}

// Maps each draw to plus or minus the spread around the base. With a base of 1000 and a spread of
// 200, a Rand of 0.75 gives 1000 + 0.5 * 200 = 1100. The bases stay untouched, so repeated calls
// do not drift.
void cManeuverAgressiveAttack::Rerandomize()
{
    mWorkingReach = mGoFarDist + (2.0f * Rand() - 1.0f) * mReachdistRandom;
    mWorkingAltDiff = mAltDiff + (2.0f * Rand() - 1.0f) * mAltDiffRand;
}

// --- circle attack

void cManeuverCircleAttack::SetDefaults()
{
    mWeaponUsage = 3;
    mCircleDistBase = mCircleDist = 1700.0f;
    mCircleDistRandom = 300.0f;
    mPrepareTimeMin = 2.0f;
    mPrepareTimeMax = 8.0f;
    mAttackTimeBase = mAttackTime = 20.0f;
    mCircleSpeedBase = mCircleSpeed = mCircleSpeedCopy = 700.0f;
    mCircleSpeedRandom = 100.0f;
    mSpare = -1.0f;
}

void cManeuverCircleAttack::ReadSettings(const cSettingsGroup& group)
{
    (void)group.GetInt("WeaponUsage", &mWeaponUsage);
    // The working distance follows its base only when the key is found; otherwise it keeps its
    // current value. Attack time and speed work the same way.
    if (group.GetFloat("CircleDistBase", &mCircleDistBase))
        mCircleDist = mCircleDistBase;
    ReadFloats(group, {{"CircleDistRandom", &mCircleDistRandom},
                       {"PrepareTimeMin", &mPrepareTimeMin},
                       {"PrepareTimeMax", &mPrepareTimeMax}});
    if (group.GetFloat("AttackTime", &mAttackTimeBase))
        mAttackTime = mAttackTimeBase;
    if (group.GetFloat("CircleSpeedBase", &mCircleSpeedBase))
        mCircleSpeed = mCircleSpeedBase;
    (void)group.GetFloat("CircleSpeedRandom", &mCircleSpeedRandom);
}

void cManeuverCircleAttack::Start(int32_t argument)
{
    cHeliManeuver::Start(argument);
    mState = 0;
    mTimer = 0.0f;
    mTrack = cAttackTargetTrack();
    // Runs on each start, so without a group the defaults overwrite values set beforehand.
    // Parameters given by hand must therefore be set after Start.
    if (const cSettingsGroup* group = FindSettings())
        ReadSettings(*group);
    else
        SetDefaults();
}

void cManeuverCircleAttack::Stop()
{
    cHeliManeuver::Stop();
    SetAccel(1.0f, 0.0f);
}

void cManeuverCircleAttack::Configure(const char* settingsName)
{
    if (const cSettingsGroup* group = NameSettings(settingsName))
        ReadSettings(*group);
}

// --- ground attack

void cManeuverGroundAttack::SetDefaults()
{
    mTooCloseDist = 200.0f;
    mNewTargetCheckDist = 400.0f;
    mTurnBackDist = 1600.0f;
    mMaxTurnAngle = 25.0f;
    mFlyingSpeed = 300.0f;
    mCloseSpeed = 140.0f;
    mTooCloseTurnAngle = 35.0f;
    mMaxTurnAngleDist = 1200.0f;
    mCloseAlt = 140.0f + 80.0f * Rand();
    // Spreads to both sides of 340: a Rand of 0 gives 280 and 0.5 gives 340. The close altitude
    // above only adds to its 140.
    mFarAlt = 340.0f + 60.0f * (2.0f * Rand() - 1.0f);
    mStartToBreakDist = 600.0f;
    mPlayerFireDist = 2100.0f;
    mPlayerFireAngle = 40.0f;
    for (int i = 0; i < 3; ++i)
        mControlLimit[i] = mControlMin[i] = 0.0f;
    mControlLimit[3] = 1.0f;
}

void cManeuverGroundAttack::Redraw()
{
    // An amount per step that adds up to 3.14, about half a turn in radians, over 2.5 + 1.5 * Rand
    // seconds. A Rand of 0.4 makes that 3.1 seconds.
    mTurningSpeed = DT * 3.14f / (2.5f + 1.5f * Rand());
    mTime = 20.0f + 10.0f * Rand();
}

void cManeuverGroundAttack::Configure(const char* settingsName)
{
    const cSettingsGroup* group = NameSettings(settingsName);
    if (group)
    {
        // Scales the group's value, not the field's, so configuring again does not compound the
        // factor. With 0.8 and 0.4, a FlyingSpeed of 300 and a Rand of 0.25 give 300 * 0.9 = 270.
        // A missing key leaves the field alone and uses no draw.
        const auto scaled = [&](const char* key, float& field, float low, float span) {
            float value = 0.0f;
            if (group->GetFloat(key, &value))
                field = value * (low + span * Rand());
        };
        scaled("TooCloseDist", mTooCloseDist, 0.8f, 0.4f);
        scaled("NewTargetCheckDist", mNewTargetCheckDist, 0.8f, 0.4f);
        scaled("TurnBackDist", mTurnBackDist, 0.8f, 0.4f);
        scaled("MaxTurnAngle", mMaxTurnAngle, 0.8f, 0.4f);
        scaled("FlyingSpeed", mFlyingSpeed, 0.8f, 0.4f);
        scaled("CloseSpeed", mCloseSpeed, 0.8f, 0.4f);
        scaled("TooCloseTurnAngle", mTooCloseTurnAngle, 0.8f, 0.4f);
        scaled("MaxTurnAngleDist", mMaxTurnAngleDist, 0.8f, 0.4f);
        scaled("CloseAlt", mCloseAlt, 0.7f, 0.5f);
        scaled("FarAlt", mFarAlt, 0.7f, 0.5f);
        scaled("StartToBreakDist", mStartToBreakDist, 0.8f, 0.4f);
        (void)group->GetFloat("PlayerFireDist", &mPlayerFireDist);
        (void)group->GetFloat("PlayerFireAngle", &mPlayerFireAngle);
        ReadControls(*group, "ControlLimit", mControlLimit);
        ReadControls(*group, "ControlMin", mControlMin);
    }
    Redraw();
}

void cManeuverGroundAttack::Reset()
{
    // The ground attack's Configure ends with its own Redraw, so a named maneuver is finished
    // here.
    if (Reconfigure())
        return;
    SetDefaults();
    Redraw();
}

void cManeuverGroundAttack::Start(int32_t argument)
{
    // Cleared before Reset, so a named group lacking the control keys leaves zeros instead of an
    // earlier run's values. Without a name SetDefaults fills them in.
    for (int i = 0; i < 4; ++i)
        mControlLimit[i] = 0.0f;
    for (int i = 0; i < 3; ++i)
        mControlMin[i] = 0.0f;
    Reset();
    cHeliManeuver::Start(argument);
    mState = 0;
    mTimer = 0.0f;
    mWeavePhase = 0.0f;
    mTurnSide = 0;
    mRetargetAllowed = true;
    mCurrentTarget.Clear();
    const VisVector_cl& velocity = mDriver->GetAppliedVelocity();
    mStartSpeed = velocity.GetLength();
    // Has to come after Reset, which settles the break distance for this run. The base Stop takes
    // it back to 10.
    mDriver->mApproachDistanceMin = mStartToBreakDist;
    cAiUnit& unit = mDriver->GetOwner();
    (void)unit.GetWeapons().SelectWeaponGroup(false, 0, 0);
    (void)unit.GetWeapons().SelectWeaponGroup(true, 0, 0);
    unit.SetFireMode(0);
}

void cManeuverGroundAttack::Stop()
{
    cHeliManeuver::Stop();
    mDriver->GetOwner().GetWeapons().SetWeaponsTarget(nullptr);
}

// --- go ahead

void cManeuverGoAhead::Start(int32_t argument)
{
    // Put back on each start, so changes to these distances last for one run at most.
    mDistanceAhead = 2500.0f;
    mSecond = 500.0f;
    mThird = 100.0f;
    cHeliManeuver::Start(argument);
    mState = 0;
    mTimer = 0.0f;
}
