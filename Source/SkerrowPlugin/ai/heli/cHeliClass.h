#pragma once
#include "ai/units/cAiActorClass.h"
#include "audio/cSoundTemplate.h"
#include "entities/cControlCurve.h"

#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>

class cSettingsGroup;

constexpr uint32_t ENTITY_CLASS_KIND_HELI = 0x40;

// A helicopter class: flight limits and response, turbo, the visual tilt of the body,
// landing and take-off, collision bounces, chaff, pilots, engine sound, the refuelling tube.
// One per settings key, shared by every helicopter naming it, enemy or player. The unit,
// its driver and its visuals read the fields; only a configuration change rewrites them.
class cHeliClass : public cAiActorClass
{
public:
    // The fixed step the per-second acceleration change is stored for.
    static constexpr float STEP_SECONDS = 0.05f;

    explicit cHeliClass(const char* settingsKey);
    ~cHeliClass() override;

    // The unit keys, then the helicopter's five key groups from the class's own group.
    void Load(cSettingsDatabase& settings) override;
    // Each reads its keys from the group into the record; a configuration change applies
    // another group to the same record through them.
    void LoadFlightGroup(const cSettingsGroup& group);
    void LoadTiltGroup(const cSettingsGroup& group);
    void LoadLandingGroup(const cSettingsGroup& group);
    void LoadMiscGroup(const cSettingsGroup& group);
    void LoadChaffGroup(const cSettingsGroup& group);
    // "mHeliID" and the five groups, as a configuration change applies them.
    void LoadAllGroups(const cSettingsGroup& group);

    int32_t mHeliID = -1;
    // Divisors of the flight model: every component is at least 1.
    VisVector_cl mLinearVelocityMax{400.0f, 280.0f, 140.0f};
    VisVector_cl mLinearAccelerationMax{300.0f, 280.0f, 240.0f};
    VisVector_cl mLinearBreakMultiplier{1.0f, 1.0f, 1.0f};
    float TargetAccelPerSpeedDiff = 3.0f;
    float MaxAccelChangePercentPerSec = 0.125f;   // per fixed step; the key is per second
    float mLandingSpeedRatio = 0.6f;
    float mLandingHeightCheck = 500.0f;
    float mTurnSpeedMax = 60.0f;
    float mTurnAccelMax = 150.0f;
    float mTurnBreakMax = -1.0f;                  // 0 or less takes mTurnAccelMax on load
    float mBounceMyDamage = 80.0f;
    float mBounceOtherDamage = 120.0f;
    VisVector_cl mDamagedBounceDamageMul{0.5f, 0.35f, 0.2f};
    float mBounceMyDamageSpeedMin = 0.1f;
    float mBounceMyDamageSpeedMax = 0.8f;
    float mBounceOtherDamageSpeedMin = 0.1f;
    float mBounceOtherDamageSpeedMax = 0.6f;
    float mBounceIgnoreTime = 0.25f;              // seconds
    VisVector_cl mGfxRotationVelocity{18.0f, 22.0f, 45.0f};
    VisVector_cl mGfxRotationAccel{10.0f, 6.0f, 0.0f};
    VisVector_cl mGfxRotationSmooth{0.5f, 0.15f, 0.15f};
    VisVector_cl mCameraCorrectionLastWeight{0.82f, 0.82f, 0.0f};
    float mCameraCorrectionXCorrection = 10.0f;
    float mGfxRotationFwdMultiplier = 1.1f;
    float mBreakRotationMultiplier = 1.25f;
    float mGfxSlideRotIgnoreWithTurnRatio = 2.0f;
    float mUpDownRotationMul = 0.35f;
    cControlCurve mGfxFwdRotationCurve;           // linear after construction
    cControlCurve mGfxSlideRotationCurve;
    cControlCurve mGfxTurnRotationCurve;
    cControlCurve mGfxTurnRotationSpeedCurve;
    VisVector_cl mAvgLinearVelocityRangeSlow{8.0f, 6.0f, 0.7f};
    VisVector_cl mAvgLinearVelocityRangeFast{2.0f, 2.0f, 0.7f};
    VisVector_cl mAvgLinearVelocityLastWeightFast{0.4f, 0.4f, 0.4f};
    VisVector_cl mAvgLinearVelocityLastWeightSlow{0.8f, 0.8f, 0.8f};
    VisVector_cl mTargetLinearVelocityLastWeight{0.7f, 0.85f, 0.5f};
    VisVector_cl mTargetSpeedRatioLastWeight{0.25f, 0.25f, 0.25f};
    float mTurboUseTime = 6.0f;                   // seconds
    float mTurboReloadTime = 10.0f;               // seconds
    float mTurboSpeedMul = 2.5f;
    float mTurboAccelMul = 4.5f;
    float mTurboFOVMul = 0.7f;
    float mTurboTurnMul = 1.25f;
    float mTurboRotationMul = 1.35f;
    bool mAirplaneLike = false;
    float mTurretTurnSpeed = 1.2f;                // radians per second; no key
    float mRocketMalfunctionChanceMul = 1.0f;
    bool mChaffLaser = false;
    float mChaffFireRate = 1.0f;
    float mChaffRandomFailDelay = 0.5f;
    float mChaffFireOverheatInc = 0.4f;
    float mChaffFireOverheatDec = 0.05f;
    float mChaffMaxLifeTime = 3.0f;
    float mChaffRange = 1000.0f;
    int32_t mChaffCount = 1;
    int32_t mChaffChance = 25;
    VisVector_cl mChaffStartVelocity{100.0f, -200.0f, 300.0f};
    VisVector_cl mChaffGravity{0.0f, 0.0f, -500.0f};
    float mDustEffectOffset = 0.0f;
    float mDustEffectRotorOffset = 45.0f;
    cSoundTemplate mEngineSound1P;                // key "Engine1P"
    cSoundTemplate mEngineSound3P;                // key "Engine3P"
    float mEngineRPM_ExtraFrequency = 0.0f;
    float mEngineRPM_ExtraAmplitude = 0.0f;
    bool EngineSoundEnabled = true;
    float mLandingDownControlDistMul = 0.04f;
    float mLandingDownControlMax = 0.35f;
    VisVector_cl mRefuelTubeLocalPosition{0.0f, 0.0f, 0.0f};
    VisVector_cl mRefuelTubeLocalGfxOffset{0.0f, 0.0f, 0.0f};
    VString mRefuelTubeModelFileName;             // empty: no tube
    float mLandingHeightOffset = 0.0f;
    float mTakeoffHeight = 100.0f;

    // The pilots' models, places and scale.
    VString mPilot1;
    VisVector_cl mPilot1Pos{0.0f, 0.0f, 0.0f};
    VString mPilot2;
    VisVector_cl mPilot2Pos{0.0f, 0.0f, 0.0f};
    float mPilotScale = 1.0f;
};
