#pragma once
#include "entities/cEntityClass.h"

#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>

constexpr uint32_t ENTITY_CLASS_KIND_BULLET = 0x100;

// The shared configuration of one kind of projectile, read from the settings group of its
// key (the firing weapon's name, or a cluster's "SplitBulletClass"). Weapons, laser
// bullets, the player and the AI read it too.
class cBulletClass : public cEntityClass
{
public:
    static constexpr int MAX_SPLIT_COUNT = 29;   // a split message carries 30 ids
    static constexpr float DEFAULT_SPEED = 2000.0f;
    static constexpr int VIEW_NORMAL = 5;
    static constexpr int VIEW_FLIR = 6;
    static constexpr int VIEW_NIGHT = 7;

    explicit cBulletClass(const char* settingsKey);
    ~cBulletClass() override;

    void Load(cSettingsDatabase& settings) override;
    // Local co-operative play: once per level, on the three damage values only.
    void ApplyCoopDamageMul();
    // A weapon's class: a negative hit-warning range becomes 1.5 x the damage range, so blasts
    // send close-impact notices; one that is not finite stays negative, warned once.
    void ApplyHitWarningRule();
    static constexpr float HIT_WARNING_RANGE_MUL = 1.5f;
    // Difficulty 1..3, clamped.
    float GetDamage(int difficulty) const { return mDamage.ForDifficulty(difficulty); }

    bool mRumbleEnabled = false;
    float mMinRumbleTime = 0.0f;
    int mRumbleIntensity = 0;
    int mRumbleIntensity2 = 0;
    float mSpeed = DEFAULT_SPEED;
    float mStartSpeed = DEFAULT_SPEED;
    float mAccelTime = 0.0f;
    cDifficultyValues mDamage;               // casual, normal, hard
    float mCoopDamageMul = 1.0f;
    float mLifeTime = 4.0f;
    float mReloadTimeWhenDepleted = -1.0f;
    bool mIsHoming = false;
    bool mUseInStatistics = true;
    bool mDetectable = true;
    bool mRandomizeZ = false;
    float mBulletTurnAngle = 30.0f;          // degrees per second, half the turn rate
    bool mIsBulletControl = false;
    VisVector_cl mBulletTurnSpeed{0.0f, 0.0f, 0.0f};
    VisVector_cl mBulletTurnAccel{0.0f, 0.0f, 0.0f};
    float mBulletBoostSpeed = 0.0f;
    float mAimErrorStartPosCheatDist = 100.0f;
    float mAimShootTimeAddon = 0.0f;
    float mAimTargetPosErrorRange = 0.0f;
    float mUnitSpeedAddon = 0.5f;
    float mDontTurnTime = 0.0f;
    VisVector_cl mInitialFireDir{0.0f, 0.0f, 0.0f};
    float mDropTime = -1.0f;
    int mFakeBulletCount = 0;
    float mDecalRadius = 75.0f;
    float mDecalDelay = 0.25f;
    VString mBulletModel;
    float mChangeCollisionGroupTime = -1.0f;
    float mFullDamageDist = 350000.0f;
    float mZeroDamageDist = 350000.0f;
    float mFullDamageRangeDist = 350000.0f;
    float mZeroDamageRangeDist = 350000.0f;
    float mBulletGravity = 0.0f;
    float mBulletWidth = 3.0f;
    float mRocketRotationMaxRadiusTime = -1.0f;
    // Corkscrew (radius, start radius, speed in radians/s, start angle in radians, 1) or
    // wobble (distance, speed, change frequency, trail multiplier); one set shares the slots.
    float mRotation[4] = {0.0f, 0.25f, 0.2f, 1.0f};
    bool mCorkscrew = false;
    int mAntiMissileHP = 1;
    VString mBulletType;
    bool mManualExplode = false;
    bool mIsTorpedo = false;
    float mTorpedoWaterHeight = 0.0f;
    bool mDisableWaterHit = false;
    int mFlirView = VIEW_FLIR;
    float mPanicRange = 0.0f;
    VString mSplitBulletClass;
    int mSplitBulletCount = 0;
    float mSplitBulletTime = 100.0f;
    float mSplitBulletAngleH = 0.0f;         // radians
    float mSplitBulletAngleV = 0.0f;
    float mLaserBulletCollisionCheckRadius = -1.0f;
    VString mImpactDecalTexture;
    uint8_t mImpactDecalColor[4] = {0, 0, 255, 255};   // memory order: blue, green, red, 255
    float mImpactDecalSize = 300.0f;
    float mImpactDecalPulseTime = 1.0f;
    VString mHitSound_Ground;
    VString mHitSound_Water;
    VString mHitSound_Building;
    VString mHitSound_Metal;
    VString mFlySound;
    int mPrice = 1;
    bool mEnableAiBlastDamage = false;
    VString mLaserBulletTrail_Texture;
    VisVector_cl mLaserTrailScale{1.5f, 2.5f, 2.5f};
    VisVector_cl mLaserTrailRandomScale{0.0f, 0.0f, 0.0f};
    unsigned int mLaserBulletTrail_EveryNthBullet = 1;
    int mImpactType = 0;
    VString mFire1P;
    VString mFire3P;
    VString mOverheat1P;
    VString mOverheat3P;
    bool mHitWarningRangeReported = false;
};

// The bullet class of the key: the registered one, else made, loaded and registered. Null
// without settings, for an empty key, or when the key names another kind of class.
[[nodiscard]] cBulletClass* CreateBulletClass(const char* settingsKey);
