#pragma once
#include "ai/units/cAiActorClass.h"
#include "ai/ground/cTankTurret.h"
#include "audio/cSoundTemplate.h"
#include "entities/cControlCurve.h"

#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>

class cSettingsGroup;

constexpr uint32_t ENTITY_CLASS_KIND_TANK = 0x20;

// A land vehicle's class: how it accelerates, brakes, turns and climbs, how its body sits
// on the ground, its turrets, engine sound and running gear. One per settings key, shared by
// every vehicle that names it. Angles in the settings are degrees and are kept in radians.
class cTankClass : public cAiActorClass
{
public:
    static constexpr int MAX_TURRETS = 4;
    // The driver divides by these; a smaller value is raised to it (and logged).
    static constexpr float MIN_DIVISOR = 0.01f;

    using cTurretSetting = cTankTurretSetting;

    explicit cTankClass(const char* settingsKey);
    ~cTankClass() override;

    void Load(cSettingsDatabase& settings) override;
    // Speed over turn rate: a fifth of it for a car, else widened by the speed-turn curve
    // at full input.
    float GetMinTurnRadius() const;

    int GetTurretCount() const { return mTurretValues.mTurretCount; }
    const cTurretSetting& GetTurret(int index) const;
    // The turret table and the gunner and skeleton keys, read once with the class; every
    // vehicle of the class takes them from here.
    const cTankTurretClassValues& GetTurretValues() const { return mTurretValues; }

    float mAccelMax = 1.0f;
    float mBreakMax = 1.0f;
    float mAccelTime = 1.0f;
    float mTurnMax = 90.0f;                 // radians per second once loaded
    float mTurnTime = 1.0f;
    float mClimbAngleSlowStart = 60.0f;     // degrees of pitch
    float mClimbAngleSlowEnd = 90.0f;
    float mClimbAngleSlowMul = 1.0f;
    float mClimbAngleFastStart = 60.0f;
    float mClimbAngleFastEnd = 90.0f;
    float mClimbAngleFastMul = 1.0f;
    float mHeightAddOn = 1.0f;
    VisVector_cl mBodySwing{0.0f, 0.0f, 0.0f, 1.0f};
    cControlCurve mSpeedTurnCurve;
    float mFrontWheelTurnSpeed = 5.0f;
    float mRearWheelTurnSpeed = 5.0f;
    cControlCurve mTurnDefinedMaxSpeed;
    float mTurretMaxVerticalAngle = 30.0f;  // degrees
    float mAccelTurnAddon = 0.0f;           // radians per second once loaded
    float mSlideWeight = 0.0f;
    float mSlideBreak = 0.0f;
    float mSlideExtraRotMul = 0.0f;
    VisVector_cl mGunnerPos{0.0f, 0.0f, 0.0f, 1.0f};
    bool mInvertGunAngle = false;
    bool mCarLike = false;
    float mAxleDistFront = 0.6f;
    float mAxleDistRear = 0.6f;
    bool mAirplaneUnit = false;
    bool mArtillerySkeleton = false;
    bool mWaterUnit = false;
    float mWaveLength = 180.0f;
    float mUnderWaterHeight = 12.0f;
    bool mRelativeControl = true;
    cSoundTemplate mEngineSound1P;          // key "Engine1P"
    cSoundTemplate mEngineSound3P;          // key "Engine3P"
    float mEngineRPMMin = 1000.0f;          // key "EngineRPMMin"
    float mEngineRPMMax = 1750.0f;          // key "EngineRPMMax"
    float mEngineRPM_ExtraFrequency = 0.0f;
    float mEngineRPM_ExtraAmplitude = 0.0f;
    bool mEngineSoundEnabled = false;       // key "EngineSoundEnabled"
    bool mEnableJumping = false;
    bool mFastUpdateEnabled = false;
    VString mGunnerModel;
    bool mHasGunnerModel = false;
    float mPlayerMaxTurnControlWithoutSpeed = 1.0f;
    float mPlayerMinSpeedAtMaxTurnControl = 0.0f;
    float mCaterpillarRadius = 0.0f;
    float mCaterpillarSpeed = 0.0f;

private:
    void LoadTurrets(const cSettingsGroup& group);
    void RaiseDivisors();

    cTankTurretClassValues mTurretValues;
};

// Degrees to radians, as the settings' angle keys are stored.
float TankClass_Radians(float degrees);
