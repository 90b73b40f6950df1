#pragma once
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>
#include <vector>

class cSettingsDatabase;

// One effect of a die-effect set: where, which file, how long after the death.
struct cDieEffectDesc
{
    VisVector_cl offset{0.0f, 0.0f, 0.0f};
    VString fileName;
    float delaySeconds = 0.0f;
};

using cDieEffectSet = std::vector<cDieEffectDesc>;

// How a destructible breaks apart under one kind of weapon (machine gun or rocket); read
// from its own settings group, named by the entity section's "Destruction" value.
class cDestructionSettings
{
public:
    // The collapse mode's numbers, picked by name in the settings.
    enum eCollapseMode
    {
        COLLAPSE = 0,
        SMALL_EXPLOSION = 1,
        BIG_EXPLOSION = 2,
        TREE_FALL = 3,
        COLLAPSE_FROM_TOP = 4,
        TOWER_FALL = 5,
        TOWER_COLLAPSE = 6,
        ANIMATED = 7,
    };

    void Load(cSettingsDatabase& settings, const char* groupName);
    // Release the sets before a reload appends them again.
    void ClearDieEffects() { mDieEffectSets.clear(); }

    VString mGroupName;
    bool mUseFixModel = true;
    float mExplosionForceStrength = 300.0f;
    float mExplosionForceStrengthRandom = 100.0f;
    float mBulletForceStrength = 1000.0f;
    float mBulletForceStrengthRandom = 100.0f;
    float mUpForceStrength = 10.0f;
    float mUpForceStrengthRandom = 10.0f;
    float mTorqueStrength = 10.0f;
    float mTorqueStrengthRandom = 0.0f;
    float mForwardForceStrength = 0.0f;
    float mForwardForceStrengthRandom = 0.0f;
    float mRandomForceStrength = 0.0f;
    float mRandomForceStrengthRandom = 0.0f;
    float mFrictionStrength = 0.1f;
    float mFinalCollapseTimeStep = 0.1f;
    float mRemainingTime = 2.0f;
    float mPartsMass = 1.0f;
    float mCollapseCrackStrength = 0.0f;
    float mHitPartLifeTime = 0.1f;
    float mPartTrailMinChance = 20.0f;
    float mPartTrailMaxChance = 50.0f;
    VisVector_cl mBoxSizeOverride{0.0f, 0.0f, 0.0f};
    float mTimeBeforeCollapse = 3.0f;
    int mCollapseMode = SMALL_EXPLOSION;
    std::vector<cDieEffectSet> mDieEffectSets;
    float mPartHitDamage = 0.0f;     // of the hit entity's maximum HP
    float mTowerFallAngle = -1.0f;
    bool mEnableObjectCollisions = false;
    unsigned int mMinPartCount = 50;
    unsigned int mMaxPartCount = 50;
    VString mPartTrailEffectName;
    VString mStaticSmokeEffectName;
    VString mCrackEffectName;
    VString mPartHitGroundEffectName;
    VString mPartHitWaterEffectName;
    VString mPartDisappearEffectName;
    VString mPersistentSmokeEffectName;
    unsigned int mFakePart_MinCount = 0;
    unsigned int mFakePart_MaxCount = 0;
    float mFakePart_MinScale = 0.01f;
    float mFakePart_MaxScale = 0.02f;
    VString mPersistentPartsFileNames;
    float mPersistentParts_Scale = 1.0f;
    unsigned int mPersistentParts_MinCount = 0;
    unsigned int mPersistentParts_MaxCount = 0;
    float mPersistentParts_RelativeGroundLevel = 0.6f;
    unsigned int mPersistentParts_MaxCountPerEntity = 15;
    float mActorRemoveTimeAfterCollision = 0.25f;
    float mSoundTime = 0.0f;
    VString mSoundEvent;
    uint32_t mDieEffectColor = 0x01000000u;         // 0xAARRGGBB: black, alpha byte 1
    uint32_t mDieEffectAdditiveColor = 0x01000000u;
};
