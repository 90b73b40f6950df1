#pragma once
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>
#include <memory>

class cSettingsDatabase;

// Class-kind bits: one per configuration level, so code can ask "is this at least a
// destructible configuration" without knowing the concrete class.
constexpr uint32_t ENTITY_CLASS_KIND_ENTITY = 0x1;
constexpr uint32_t ENTITY_CLASS_KIND_BASE = 0x2;
constexpr uint32_t ENTITY_CLASS_KIND_STATIC = 0x4;

// Longest settings key a configuration can be named by.
constexpr int MAX_ENTITY_CLASS_KEY_CHARS = 63;

constexpr int DIFFICULTY_COUNT = 3;

// A value per difficulty; element 0 is casual, 2 expert. The count is always 3.
struct cDifficultyValues
{
    float values[DIFFICULTY_COUNT] = {};
    uint32_t count = DIFFICULTY_COUNT;

    void SetAll(float value);
    // Difficulty 1..3; anything outside is clamped, so a bad mission value never reads
    // past the array.
    float ForDifficulty(int difficulty) const;
};

class cPhysXEntity;

// Tuning values shared by every entity naming one settings key. The class registry owns
// it; entities only point to it and copy what they need when it is applied.
class cEntityClass
{
public:
    explicit cEntityClass(const char* settingsKey);
    virtual ~cEntityClass();
    cEntityClass(const cEntityClass&) = delete;
    cEntityClass& operator=(const cEntityClass&) = delete;

    // Re-reads the section named by the settings key into this object; values whose key is
    // gone keep what they had unless the load resets them first.
    virtual void Load(cSettingsDatabase& settings);
    // The class filled from the game's settings when they are loaded, for CreateEntityClass;
    // the caller owns it.
    static cEntityClass* LoadFromSettings(std::unique_ptr<cEntityClass> configuration);

    const char* GetSettingsKey() const { return mSettingsKey; }
    // How much of the speed an entity of this class keeps on meeting `other`: 1 keeps it,
    // 0 stops it. Set by "mCollisionSpeedChange", else from sizes and velocities. Either
    // entity may be null.
    float GetCollisionSpeedFactor(const cPhysXEntity* entity, const cPhysXEntity* other) const;
    uint32_t GetClassKind() const { return mClassKind; }
    bool HasKind(uint32_t kindBits) const { return (mClassKind & kindBits) == kindBits; }
    float GetBlastDamage(int difficulty) const { return mBlastDamage.ForDifficulty(difficulty); }

    float mLodDistance0 = 1250.0f;
    float mLodDistance1 = 2750.0f;
    float mScale = -1.0f;               // negative: no scaling
    float mMass = 1.0f;
    char mSettingsKey[MAX_ENTITY_CLASS_KEY_CHARS + 1] = {};
    float mDamageRange = 0.0f;
    float mBoundingRadius = 5.0f;
    cDifficultyValues mBlastDamage;
    float mPhysXForcePowValue = 1.0f;
    float mPhysXForceMul = 10.0f;
    float mHitWarningRange = -1.0f;     // negative: bullets use 1.5 x the damage range
    float mBlastDelay = 0.1f;
    float mHPRestorePercent = 2.0f;
    bool mRaycast = false;
    bool mFriendly = false;             // planes on paths: counts as the player's team in blasts
    bool mCastShadows = false;
    bool mUseDefaultCollisionGeometry = true;
    VisVector_cl mBBoxScale{1.0f, 1.0f, 1.0f};
    VisVector_cl mBBoxOffset{0.0f, 0.0f, 0.0f};
    VisVector_cl mBBoxMulAsOffset{0.0f, 0.0f, 0.5f};
    float mImpulseRange = 0.0f;
    float mImpulseRangePowValue = 1.0f;
    float mImpulseForceSize = 500.0f;
    float mImpulseForceTime = 0.5f;
    float mImpulseCamShakeMul = 0.1f;
    float mImpulseCamShakeMax = 50.0f;
    float mCollisionSpeedChange = -1.0f;
    float mCollisionDensity = 1.0f;
    VString mFixModelFileName;
    VString mPickupParamString;
    int mPickupParamInt = 0;
    float mBuoyancyWaterDensity = 15.0f;
    float mBuoyancyPositionZAdjust = 30.0f;
    float mBuoyancyWaveSpeed = 0.1f;
    float mBuoyancyMaxVelocity = 5.0f;
    float mBuoyancyMaxAngularVelocity = 3.0f;
    float mBuoyancyWaveOffset = 1.5f;
    float mBuoyancySinkingSpeed = 2.0f;
    float mBuoyancyWaveOffsetDecaySpeed = 3.0f;
    int mMaterial = 0;                  // index into the impact material table
    int mSkinIndex = -1;
    int mUseNetEntityID = -1;
    float mWinchControlDownAddon = 0.0f;
    float mWinchControlAccelDown = 1.0f;
    float mWinchControlInertia = 0.0f;

protected:
    uint32_t mClassKind = ENTITY_CLASS_KIND_ENTITY;
};

// Index of an impact material name (case ignored); 0 for an unknown or empty name.
int StringToMaterial(const char* name);
