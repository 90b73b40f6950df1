/*
 * Reads the settings that one kind of helicopter shares: flight, tilt, landing, effects, sounds
 * and chaff. Load runs the base class first and then one loader per topic on the same settings
 * group. A key that is missing leaves its field as it was, so on a reload the earlier value stays
 * unless a loader sets a default before reading. Some values are derived from others, so the order
 * of reads inside the flight loader matters.
 */
#include "ai/heli/cHeliClass.h"

#include "ai/units/ClassSettings.h"
#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

namespace
{
// The flight model divides by these; a zero or negative one would give infinite speeds.
bool RaiseToOne(float& value, const char* settingsKey, const char* what)
{
    // Returns true only when it had to raise the value, which the caller uses to spot an axis with
    // no usable speed. NaN fails this comparison too and becomes 1; 0.5 is raised as well, while 1
    // stays as it is.
    if (value >= 1.0f)
        return false;
    DebugLog("Heli class %s: %s %f raised to 1", settingsKey, what, static_cast<double>(value));
    value = 1.0f;
    return true;
}
}  // namespace

cHeliClass::cHeliClass(const char* settingsKey) : cAiActorClass(settingsKey)
{
    mGfxFwdRotationCurve.Reset();
    mGfxSlideRotationCurve.Reset();
    mGfxTurnRotationCurve.Reset();
    mGfxTurnRotationSpeedCurve.Reset();
    // Added with an or, so the kind bits set by the base class stay.
    mClassKind |= ENTITY_CLASS_KIND_HELI;
    mFixModelWithPhysics = 2;
}

cHeliClass::~cHeliClass() = default;

// The helicopter groups come after the base class, so they have the last word on any field both of
// them set.
void cHeliClass::Load(cSettingsDatabase& settings)
{
    cAiActorClass::Load(settings);
    // Set again on each load, before the groups are read: a reload without the key returns to
    // these numbers instead of keeping the old ones.
    mGfxRotationSmooth = VisVector_cl(0.5f, 0.15f, 0.15f);
    LoadAllGroups(settings.GetGroup(GetSettingsKey()));
    // Comes last so that no value read above can remain in it.
    mBurnChance = -1.0f;
}

// The results of the getters are dropped on purpose here and in the loaders below: a missing key
// is no error, it keeps the value already there.
void cHeliClass::LoadAllGroups(const cSettingsGroup& group)
{
    (void)group.GetInt("mHeliID", &mHeliID);
    LoadFlightGroup(group);
    LoadTiltGroup(group);
    LoadLandingGroup(group);
    LoadMiscGroup(group);
    LoadChaffGroup(group);
}

// Velocities come first, as the brake ratios and the top speed are worked out from them once they
// have been raised to at least 1.
void cHeliClass::LoadFlightGroup(const cSettingsGroup& group)
{
    (void)group.GetVector3("mLinearVelocityMax", &mLinearVelocityMax);
    // Remembers which axes were raised, since the corrected velocity of 1 no longer shows it.
    bool tooSlow[3] = {};
    tooSlow[0] = RaiseToOne(mLinearVelocityMax.x, GetSettingsKey(), "mLinearVelocityMax.x");
    tooSlow[1] = RaiseToOne(mLinearVelocityMax.y, GetSettingsKey(), "mLinearVelocityMax.y");
    tooSlow[2] = RaiseToOne(mLinearVelocityMax.z, GetSettingsKey(), "mLinearVelocityMax.z");
    (void)group.GetVector3("mLinearAccelerationMax", &mLinearAccelerationMax);
    (void)group.GetVector3("mLinearBreakMultiplier", &mLinearBreakMultiplier);
    VisVector_cl breakMax(0.0f, 0.0f, 0.0f);
    // The brake limit, where given, overrides the multiplier read just above, because it is turned
    // into one. A brake limit of 30 over a velocity of 60 gives 0.5. Dividing by a velocity raised
    // from 0 to 1 would give 30 instead, which is why such an axis gets 1.
    if (group.GetVector3("mLinearBreakMax", &breakMax))
    {
        // Over a velocity the data left at zero there is no ratio: that axis keeps 1.
        mLinearBreakMultiplier.x = tooSlow[0] ? 1.0f : breakMax.x / mLinearVelocityMax.x;
        mLinearBreakMultiplier.y = tooSlow[1] ? 1.0f : breakMax.y / mLinearVelocityMax.y;
        mLinearBreakMultiplier.z = tooSlow[2] ? 1.0f : breakMax.z / mLinearVelocityMax.z;
    }
    (void)group.GetFloat("mTurnSpeedMax", &mTurnSpeedMax);
    (void)group.GetFloat("mTurnAccelMax", &mTurnAccelMax);
    // With no positive brake value yet, turning brakes as hard as it accelerates. This must stand
    // after the read of mTurnAccelMax and before that of mTurnBreakMax, so the key can still
    // replace it.
    if (mTurnBreakMax <= 0.0f)
        mTurnBreakMax = mTurnAccelMax;
    (void)group.GetFloat("mTurnBreakMax", &mTurnBreakMax);
    (void)group.GetFloat("TargetAccelPerSpeedDiff", &TargetAccelPerSpeedDiff);
    // The setting is given per second but used per step. It is converted only when the key was
    // just read; otherwise a reload without the key would multiply the converted value a second
    // time. With a step of 0.02 seconds, for example, 50 would become 1.
    if (group.GetFloat("MaxAccelChangePercentPerSec", &MaxAccelChangePercentPerSec))
        MaxAccelChangePercentPerSec *= STEP_SECONDS;
    // Taken after the raise, so it is at least 1. The helicopter's landing speed limit is a share
    // of it: 60 with a landing ratio of 0.25 gives 15.
    mSpeedMax = mLinearVelocityMax.x;
    (void)group.GetFloat("mTurboUseTime", &mTurboUseTime);
    (void)group.GetFloat("mTurboReloadTime", &mTurboReloadTime);
    (void)group.GetFloat("mTurboAccelMul", &mTurboAccelMul);
    (void)group.GetFloat("mTurboSpeedMul", &mTurboSpeedMul);
    (void)group.GetFloat("mTurboFOVMul", &mTurboFOVMul);
    (void)group.GetFloat("mTurboTurnMul", &mTurboTurnMul);
    (void)group.GetFloat("mTurboRotationMul", &mTurboRotationMul);
}

// Values for the tilt of the visible model. Of the vectors read here, mGfxRotationSmooth has its
// default renewed by Load on each run; the others keep their last value when the key is gone.
void cHeliClass::LoadTiltGroup(const cSettingsGroup& group)
{
    (void)group.GetVector3("mGfxRotationVelocity", &mGfxRotationVelocity);
    (void)group.GetVector3("mGfxRotationAccel", &mGfxRotationAccel);
    (void)group.GetFloat("mUpDownRotationMul", &mUpDownRotationMul);
    (void)group.GetVector3("mGfxRotationSmooth", &mGfxRotationSmooth);
    (void)group.GetVector3("mTargetLinearVelocityLastWeight", &mTargetLinearVelocityLastWeight);
    (void)group.GetVector3("mTargetSpeedRatioLastWeight", &mTargetSpeedRatioLastWeight);
    (void)group.GetVector3("mAvgLinearVelocityRangeSlow", &mAvgLinearVelocityRangeSlow);
    (void)group.GetVector3("mAvgLinearVelocityRangeFast", &mAvgLinearVelocityRangeFast);
    (void)group.GetVector3("mAvgLinearVelocityLastWeightFast", &mAvgLinearVelocityLastWeightFast);
    (void)group.GetVector3("mAvgLinearVelocityLastWeightSlow", &mAvgLinearVelocityLastWeightSlow);
    (void)group.GetVector3("mCameraCorrectionLastWeight", &mCameraCorrectionLastWeight);
    (void)group.GetFloat("mCameraCorrectionXCorrection", &mCameraCorrectionXCorrection);
    (void)group.GetFloat("mGfxSlideRotIgnoreWithTurnRatio", &mGfxSlideRotIgnoreWithTurnRatio);
    // The four curves were reset once in the constructor, not at each load.
    ClassSettings_ReadCurve(group, "mGfxFwdRotationCurve", mGfxFwdRotationCurve, false);
    ClassSettings_ReadCurve(group, "mGfxSlideRotationCurve", mGfxSlideRotationCurve, false);
    ClassSettings_ReadCurve(group, "mGfxTurnRotationCurve", mGfxTurnRotationCurve, false);
    ClassSettings_ReadCurve(group, "mGfxTurnRotationSpeedCurve", mGfxTurnRotationSpeedCurve, false);
    (void)group.GetFloat("mGfxRotationFwdMultiplier", &mGfxRotationFwdMultiplier);
    (void)group.GetFloat("mBreakRotationMultiplier", &mBreakRotationMultiplier);
}

// The offset is multiplied by the class scale when a transport asks for its landing height, so it
// is given for scale 1. The speed ratio is a factor on mSpeedMax and no speed of its own. The
// height check is copied into each helicopter by ResetLandingHeightLimit, so a new value here
// reaches a helicopter only when that runs again.
void cHeliClass::LoadLandingGroup(const cSettingsGroup& group)
{
    (void)group.GetFloat("mLandingDownControlDistMul", &mLandingDownControlDistMul);
    (void)group.GetFloat("mLandingDownControlMax", &mLandingDownControlMax);
    (void)group.GetFloat("mLandingHeightOffset", &mLandingHeightOffset);
    (void)group.GetFloat("mLandingSpeedRatio", &mLandingSpeedRatio);
    (void)group.GetFloat("mLandingHeightCheck", &mLandingHeightCheck);
    (void)group.GetFloat("mTakeoffHeight", &mTakeoffHeight);
}

// Mixed settings for pilots, bounce damage, dust, engine sound and the refuel tube. An empty tube
// model name means that no tube is created. The dust height is mDustEffectOffset plus
// mDustEffectRotorOffset times the rotor strength: offsets of 1 and 2 at half strength lift the
// spray by 2.
void cHeliClass::LoadMiscGroup(const cSettingsGroup& group)
{
    (void)group.GetVString("mPilot1", &mPilot1);
    (void)group.GetVString("mPilot2", &mPilot2);
    (void)group.GetVector3("mPilot1Pos", &mPilot1Pos);
    (void)group.GetVector3("mPilot2Pos", &mPilot2Pos);
    (void)group.GetFloat("mPilotScale", &mPilotScale);
    (void)group.GetFloat("mBounceMyDamage", &mBounceMyDamage);
    (void)group.GetFloat("mBounceOtherDamage", &mBounceOtherDamage);
    (void)group.GetVector3("mDamagedBounceDamageMul", &mDamagedBounceDamageMul);
    (void)group.GetFloat("mBounceMyDamageSpeedMin", &mBounceMyDamageSpeedMin);
    (void)group.GetFloat("mBounceMyDamageSpeedMax", &mBounceMyDamageSpeedMax);
    (void)group.GetFloat("mBounceOtherDamageSpeedMin", &mBounceOtherDamageSpeedMin);
    (void)group.GetFloat("mBounceOtherDamageSpeedMax", &mBounceOtherDamageSpeedMax);
    (void)group.GetFloat("mBounceIgnoreTime", &mBounceIgnoreTime);
    (void)group.GetFloat("mRocketMalfunctionChanceMul", &mRocketMalfunctionChanceMul);
    (void)group.GetBool("mAirplaneLike", &mAirplaneLike);
    (void)group.GetFloat("mDustEffectOffset", &mDustEffectOffset);
    (void)group.GetFloat("mDustEffectRotorOffset", &mDustEffectRotorOffset);
    // Both sounds go through the same reader; only the key prefix tells them apart.
    ClassSettings_ReadEngineSound(group, "Engine1P", mEngineSound1P);
    ClassSettings_ReadEngineSound(group, "Engine3P", mEngineSound3P);
    (void)group.GetFloat("mEngineRPM_ExtraFrequency", &mEngineRPM_ExtraFrequency);
    (void)group.GetFloat("mEngineRPM_ExtraAmplitude", &mEngineRPM_ExtraAmplitude);
    // A reload without the key turns the sound back on.
    EngineSoundEnabled = true;
    (void)group.GetBool("EngineSoundEnabled", &EngineSoundEnabled);
    (void)group.GetVector3("mRefuelTubeLocalPosition", &mRefuelTubeLocalPosition);
    (void)group.GetVector3("mRefuelTubeLocalGfxOffset", &mRefuelTubeLocalGfxOffset);
    (void)group.GetVString("mRefuelTubeModelFileName", &mRefuelTubeModelFileName);
}

// LaunchChaff and CoolChaff give these their units. The fire rate is a wait in seconds between
// salvos, not shots per second, and the chance is a percentage. The heat of a salvo counts towards
// a limit of 1, and the decrease is per second: 0.25 a salvo against 0.05 a second needs 5 seconds
// to cool off. Start velocity and gravity are passed on only when mChaffLaser is off.
void cHeliClass::LoadChaffGroup(const cSettingsGroup& group)
{
    (void)group.GetBool("mChaffLaser", &mChaffLaser);
    (void)group.GetFloat("mChaffFireRate", &mChaffFireRate);
    (void)group.GetInt("mChaffCount", &mChaffCount);
    (void)group.GetInt("mChaffChance", &mChaffChance);
    (void)group.GetFloat("mChaffRandomFailDelay", &mChaffRandomFailDelay);
    (void)group.GetFloat("mChaffFireOverheatInc", &mChaffFireOverheatInc);
    (void)group.GetFloat("mChaffFireOverheatDec", &mChaffFireOverheatDec);
    (void)group.GetFloat("mChaffMaxLifeTime", &mChaffMaxLifeTime);
    (void)group.GetFloat("mChaffRange", &mChaffRange);
    (void)group.GetVector3("mChaffStartVelocity", &mChaffStartVelocity);
    (void)group.GetVector3("mChaffGravity", &mChaffGravity);
}
