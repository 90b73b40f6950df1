/*
 * Holds the driving, engine and turret settings shared by the tanks of one class. Load runs the
 * base class's loading first, reads its own keys from the same settings group, hands the turret
 * keys to LoadTurrets and finally lets RaiseDivisors lift values that are too small to divide by.
 * GetMinTurnRadius relies on that last step. Angle keys are written in degrees; mTurnMax,
 * mAccelTurnAddon and the values in mTurretValues are kept in radians.
 */
#include "ai/ground/cTankClass.h"

#include "ai/units/ClassSettings.h"
#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr float PI = 3.14159265358979f;

// The result is dropped on purpose: a missing key is no error, and the value already in the field
// serves as the default.
void ReadFloat(const cSettingsGroup& group, const char* key, float& field) { (void)group.GetFloat(key, &field); }
void ReadBool(const cSettingsGroup& group, const char* key, bool& field) { (void)group.GetBool(key, &field); }

// Reads into a local first, so without a key the field keeps its radians and is not converted a
// second time.
void ReadAngle(const cSettingsGroup& group, const char* key, float& radians)
{
    float degrees = 0.0f;
    if (group.GetFloat(key, &degrees))
        radians = TankClass_Radians(degrees);
}

// Starting shapes for the two curves: the first rises evenly with the input, the second is full
// throughout.
const float LINEAR_POINTS[cControlCurve::POINT_COUNT] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
const float FULL_POINTS[cControlCurve::POINT_COUNT] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
}  // namespace

float TankClass_Radians(float degrees) { return degrees * 2.0f * PI / 360.0f; }

cTankClass::cTankClass(const char* settingsKey)
    : cAiActorClass(settingsKey), mSpeedTurnCurve(LINEAR_POINTS), mTurnDefinedMaxSpeed(FULL_POINTS)
{
    mClassKind |= ENTITY_CLASS_KIND_TANK;
    mFixModelWithPhysics = 2;
    mTargetReachedFwdDistWeight = 0.75f;
    // Stands when the class has no mTurnMax key; the conversion gives about 1.571 radians.
    mTurnMax = TankClass_Radians(90.0f);
}

cTankClass::~cTankClass() { mTurretValues.mTurretCount = 0; }

// Unlike SettingFor, this does not repeat the last loaded turret. An index past the loaded count
// but below MAX_TURRETS finds an entry that loading reset to defaults.
const cTankClass::cTurretSetting& cTankClass::GetTurret(int index) const
{
    static const cTurretSetting none;
    return index >= 0 && index < MAX_TURRETS ? mTurretValues.mTurrets[index] : none;
}

void cTankClass::Load(cSettingsDatabase& settings)
{
    // RaiseDivisors also checks mSpeedMax, which is not read in this method.
    cAiActorClass::Load(settings);
    // Fields assigned just before their read return to this default on a repeated load. Those
    // without such a line keep whatever they held.
    mTargetReachedFwdDistWeight = 0.75f;
    const cSettingsGroup& group = settings.GetGroup(GetSettingsKey());
    (void)group.GetFloat("mTargetReachedFwdDistWeight", &mTargetReachedFwdDistWeight);
    ReadFloat(group, "mAccelMax", mAccelMax);
    ReadFloat(group, "mBreakMax", mBreakMax);
    ReadFloat(group, "mAccelTime", mAccelTime);
    ReadAngle(group, "mTurnMax", mTurnMax);
    ReadFloat(group, "mTurnTime", mTurnTime);
    ReadFloat(group, "mClimbAngleSlowStart", mClimbAngleSlowStart);
    ReadFloat(group, "mClimbAngleSlowEnd", mClimbAngleSlowEnd);
    ReadFloat(group, "mClimbAngleSlowMul", mClimbAngleSlowMul);
    ReadFloat(group, "mClimbAngleFastStart", mClimbAngleFastStart);
    ReadFloat(group, "mClimbAngleFastEnd", mClimbAngleFastEnd);
    ReadFloat(group, "mClimbAngleFastMul", mClimbAngleFastMul);
    ReadFloat(group, "mHeightAddOn", mHeightAddOn);
    (void)group.GetVector3("mBodySwing", &mBodySwing);
    ClassSettings_ReadCurve(group, "mSpeedTurnCurve", mSpeedTurnCurve, true);
    ReadFloat(group, "mFrontWheelTurnSpeed", mFrontWheelTurnSpeed);
    ReadFloat(group, "mRearWheelTurnSpeed", mRearWheelTurnSpeed);
    ClassSettings_ReadCurve(group, "mTurnDefinedMaxSpeed", mTurnDefinedMaxSpeed, true);
    ReadAngle(group, "mAccelTurnAddon", mAccelTurnAddon);
    // A negative addon counts as none.
    if (mAccelTurnAddon < 0.0f)
        mAccelTurnAddon = 0.0f;
    ReadFloat(group, "mSlideWeight", mSlideWeight);
    ReadFloat(group, "mSlideBreak", mSlideBreak);
    ReadFloat(group, "mSlideExtraRotMul", mSlideExtraRotMul);
    ReadBool(group, "mCarLike", mCarLike);
    ReadFloat(group, "mAxleDistFront", mAxleDistFront);
    ReadFloat(group, "mAxleDistRear", mAxleDistRear);
    ReadBool(group, "mWaterUnit", mWaterUnit);
    mWaveLength = 180.0f;
    ReadFloat(group, "mWaveLength", mWaveLength);
    ReadFloat(group, "mUnderWaterHeight", mUnderWaterHeight);
    mRelativeControl = true;
    ReadBool(group, "mRelativeControl", mRelativeControl);
    ClassSettings_ReadEngineSound(group, "Engine1P", mEngineSound1P);
    ClassSettings_ReadEngineSound(group, "Engine3P", mEngineSound3P);
    mEngineRPMMin = 1000.0f;
    ReadFloat(group, "EngineRPMMin", mEngineRPMMin);
    mEngineRPMMax = 1750.0f;
    ReadFloat(group, "EngineRPMMax", mEngineRPMMax);
    ReadFloat(group, "mEngineRPM_ExtraFrequency", mEngineRPM_ExtraFrequency);
    ReadFloat(group, "mEngineRPM_ExtraAmplitude", mEngineRPM_ExtraAmplitude);
    mEngineSoundEnabled = false;
    ReadBool(group, "EngineSoundEnabled", mEngineSoundEnabled);
    ReadBool(group, "mEnableJumping", mEnableJumping);
    ReadBool(group, "mFastUpdateEnabled", mFastUpdateEnabled);
    (void)group.GetVString("mGunnerModel", &mGunnerModel);
    mHasGunnerModel = !mGunnerModel.IsEmpty();
    mPlayerMaxTurnControlWithoutSpeed = 1.0f;
    ReadFloat(group, "mPlayerMaxTurnControlWithoutSpeed", mPlayerMaxTurnControlWithoutSpeed);
    mPlayerMinSpeedAtMaxTurnControl = 0.0f;
    ReadFloat(group, "mPlayerMinSpeedAtMaxTurnControl", mPlayerMinSpeedAtMaxTurnControl);
    ReadFloat(group, "mCaterpillarRadius", mCaterpillarRadius);
    ReadFloat(group, "mCaterpillarSpeed", mCaterpillarSpeed);
    LoadTurrets(group);
    // Must stay after the reads, or a key could put a zero back into a checked field.
    RaiseDivisors();
}

void cTankClass::LoadTurrets(const cSettingsGroup& group)
{
    // The turret and gunner keys are read here only; the class keeps its copies of them.
    mTurretValues = cTankTurretClassValues();
    mTurretValues.Load(group);
    // This copy is in degrees while mTurretValues keeps radians: 1.571 becomes 90.
    mTurretMaxVerticalAngle = mTurretValues.mTurretMaxVerticalAngle * 360.0f / (2.0f * PI);
    mGunnerPos = mTurretValues.mGunnerPos;
    mInvertGunAngle = mTurretValues.mInvertGunAngle;
    mAirplaneUnit = mTurretValues.mAirplaneUnit;
    mArtillerySkeleton = mTurretValues.mArtillerySkeleton;
}

// Lifts zero, negative and tiny values to MIN_DIVISOR and logs the old value before overwriting
// it.
void cTankClass::RaiseDivisors()
{
    struct cDivisor
    {
        float* value;
        const char* name;
    };
    // A new field that is used as a divisor needs an entry here. mTurnMax is compared in radians,
    // since it has been converted by now.
    const cDivisor divisors[] = {{&mAccelMax, "mAccelMax"},         {&mAccelTime, "mAccelTime"},
                                 {&mTurnMax, "mTurnMax"},           {&mTurnTime, "mTurnTime"},
                                 {&mSpeedMax, "mSpeedMax"},         {&mAxleDistFront, "mAxleDistFront"},
                                 {&mAxleDistRear, "mAxleDistRear"}, {&mWaveLength, "mWaveLength"}};
    for (const cDivisor& divisor : divisors)
    {
        // Not above the floor, a NaN included.
        if (*divisor.value >= MIN_DIVISOR)
            continue;
        DebugLog("Land vehicle class %s: %s %f raised to %g", GetSettingsKey(), divisor.name,
                 static_cast<double>(*divisor.value), static_cast<double>(MIN_DIVISOR));
        *divisor.value = MIN_DIVISOR;
    }
}

// Radius of the tightest circle at top speed, as speed over turn rate: 10 and 0.5 give 20. A
// car-like class takes a fifth of that, 4. Otherwise it is divided by the curve's value at full
// input, so 0.5 there doubles it to 40.
float cTankClass::GetMinTurnRadius() const
{
    const float radius = mSpeedMax / mTurnMax;
    if (mCarLike)
        return radius * 0.2f;
    const float full = mSpeedTurnCurve.Evaluate(1.0f);
    // A curve that gives nothing at full input would make the circle endless.
    return full > MIN_DIVISOR ? radius / full : radius / MIN_DIVISOR;
}
