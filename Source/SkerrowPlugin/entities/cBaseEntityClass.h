#pragma once
#include "entities/cDestructionSettings.h"
#include "entities/cEntityClass.h"

#include <cstdint>

// One smoke or fire effect that starts when HP falls below a threshold.
struct cDamagedEffectDesc
{
    float thresholdPercent = 0.0f;      // of maximum HP
    VisVector_cl offset{0.0f, 0.0f, 0.0f};
    uint8_t effectId = 0;
};

struct cDamagedEffectTable
{
    static constexpr int MAX_EFFECTS = 10;

    cDamagedEffectDesc effects[MAX_EFFECTS];
    uint32_t count = 0;

    void Clear();
};

// Configuration of destructible entities: hit points, armour, score, death launch and the
// two destruction blocks.
class cBaseEntityClass : public cEntityClass
{
public:
    explicit cBaseEntityClass(const char* settingsKey);
    ~cBaseEntityClass() override;

    void Load(cSettingsDatabase& settings) override;

    float GetHPForDifficulty(int difficulty) const { return mHP.ForDifficulty(difficulty); }

    VisVector_cl mCollapseExplMul{0.0f, 0.0f, 0.0f};
    VisVector_cl mSmallExplMul{0.0f, 0.0f, 0.0f};
    VisVector_cl mBigExplMul{0.0f, 0.0f, 0.0f};
    char mDestroySound[40] = {};
    cDifficultyValues mHP;
    float mArmor = 0.0f;
    bool mHeavy = false;
    float mBurnChance = 0.0f;           // probability 0..1
    int mScore = 0;
    float mScoreValue = 10.0f;
    float mUnitMarkerHeight = 0.0f;
    float mTargetLockOffsetZ = 0.0f;
    cDamagedEffectTable mDamagedEffects;
    char mDustEffectGround[64] = {};
    char mDustEffectWater[64] = {};
    bool mTurnOffDistantDustEffect = true;
    VisVector_cl mExplodeVelocityAddonMin{0.0f, 0.0f, 0.0f};
    VisVector_cl mExplodeVelocityAddonMax{0.0f, 0.0f, 0.0f};
    VisVector_cl mExplodeVelocityRocketAddon{5.0f, 5.0f, 5.0f};
    VisVector_cl mExplodeAngularAddonMin{0.0f, 0.0f, 0.0f};
    VisVector_cl mExplodeAngularAddonMax{0.0f, 0.0f, 0.0f};
    VisVector_cl mExplodeAngularRocketAddon{50.0f, 50.0f, 150.0f};
    bool mExplodeBullet = true;
    bool mExplosive = false;
    cDestructionSettings mDestructionMG;
    cDestructionSettings mDestructionRocket;
    int mFixModelWithPhysics = 0;       // 0 none, 1 without physics, 2 with physics
    char mDyingEffect[64] = {};
    char mRemoveEffect[64] = {};
};

// Effect id of a damaged-effect name; false for a name the effect system does not know.
bool DamagedEffectNameToId(const char* name, uint8_t* idOut);
