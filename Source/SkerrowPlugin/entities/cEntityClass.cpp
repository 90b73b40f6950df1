/*
 * Holds the settings shared by entities of one kind and works out how strongly a collision changes
 * an entity's speed. Loading reads the section named by the settings key over defaults set
 * beforehand, with the game-wide group supplying the mass when the section has none. The collision
 * factor is either a fixed number from those settings or computed from the sizes and velocities of
 * the two bodies.
 */
#include "entities/cEntityClass.h"

#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/SettingsFieldParsing.h"
#include "entities/cPhysXEntity.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace
{
constexpr const char* MATERIAL_NAMES[] = {
    "", "Metal", "Heli", "Wood", "Brick", "Stone", "Concrete", "Flesh",
    "Default", "Ground", "Misc", "Sand", "Water", "Air", "Flare",
};
}

void cDifficultyValues::SetAll(float value)
{
    for (float& element : values)
        element = value;
    count = DIFFICULTY_COUNT;
}

float cDifficultyValues::ForDifficulty(int difficulty) const
{
    // Difficulties count from 1 while the array counts from 0. Anything outside the range takes
    // the nearest end, so 0 reads the same value as 1.
    return values[std::clamp(difficulty, 1, DIFFICULTY_COUNT) - 1];
}

int StringToMaterial(const char* name)
{
    if (!name)
        return 0;
    // The position in the table is the material number, so entries must not be reordered. Case is
    // ignored: "metal" gives 1 and "FLESH" gives 7, while an unknown name gives 0, the same as an
    // empty one.
    for (int i = 0; i < static_cast<int>(std::size(MATERIAL_NAMES)); ++i)
        if (strcasecmp(name, MATERIAL_NAMES[i]) == 0)
            return i;
    return 0;
}

cEntityClass::cEntityClass(const char* settingsKey)
{
    mBlastDamage.SetAll(0.0f);
    CopySettingsText(mSettingsKey, sizeof(mSettingsKey), settingsKey ? settingsKey : "");
}

cEntityClass::~cEntityClass() = default;

cEntityClass* cEntityClass::LoadFromSettings(std::unique_ptr<cEntityClass> configuration)
{
    // Without a settings database the configuration comes back with its defaults, not as null.
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
        configuration->Load(*settings);
    // Ownership passes to the caller as a raw pointer.
    return configuration.release();
}

void cEntityClass::Load(cSettingsDatabase& settings)
{
    const cSettingsGroup& section = settings.GetGroup(mSettingsKey);
    const cSettingsGroup& global = settings.GetGroup("Global");

    // The section's own mass wins over the game-wide default.
    global.GetFloat("DefaultMass", &mMass);
    section.GetFloat("mMass", &mMass);

    section.GetFloat("mScale", &mScale);
    section.GetFloat("mDamageRange", &mDamageRange);
    section.GetFloat("mPhysXForcePowValue", &mPhysXForcePowValue);
    section.GetFloat("mPhysXForceMul", &mPhysXForceMul);
    section.GetFloat("mHitWarningRange", &mHitWarningRange);
    section.GetFloat("mBoundingRadius", &mBoundingRadius);
    section.GetFloat("mBlastDelay", &mBlastDelay);
    section.GetFloat("mHPRestorePercent", &mHPRestorePercent);
    // One key fills the slot of each difficulty, so blast damage does not vary with difficulty
    // here.
    for (float& element : mBlastDamage.values)
        section.GetFloat("mBlastDamage", &element);
    mBlastDamage.count = DIFFICULTY_COUNT;
    section.GetFloat("LODDistance_0", &mLodDistance0);
    section.GetFloat("LODDistance_1", &mLodDistance1);
    section.GetBool("mRaycast", &mRaycast);
    section.GetBool("mFriendly", &mFriendly);
    section.GetBool("mCastShadows", &mCastShadows);
    section.GetBool("mUseDefaultCollisionGeometry", &mUseDefaultCollisionGeometry);
    mFixModelFileName = section.GetString("mFixModelFileName");
    mPickupParamString = section.GetString("PickupParamString");
    section.GetInt("PickupParamInt", &mPickupParamInt);

    // The default is set again before each read, so a reload does not carry over an earlier
    // section value. The same goes for the two vectors below, the material and the skin index.
    mBBoxScale = VisVector_cl(1.0f, 1.0f, 1.0f);
    section.GetVector3("mBBoxScale", &mBBoxScale);
    mBBoxOffset = VisVector_cl(0.0f, 0.0f, 0.0f);
    section.GetVector3("mBBoxOffset", &mBBoxOffset);
    mBBoxMulAsOffset = VisVector_cl(0.0f, 0.0f, 0.5f);
    section.GetVector3("mBBoxMulAsOffset", &mBBoxMulAsOffset);

    section.GetFloat("mBuoyancyWaterDensity", &mBuoyancyWaterDensity);
    section.GetFloat("mBuoyancyPositionZAdjust", &mBuoyancyPositionZAdjust);
    section.GetFloat("mBuoyancyWaveSpeed", &mBuoyancyWaveSpeed);
    section.GetFloat("mBuoyancyMaxVelocity", &mBuoyancyMaxVelocity);
    section.GetFloat("mBuoyancyMaxAngularVelocity", &mBuoyancyMaxAngularVelocity);
    section.GetFloat("mBuoyancyWaveOffset", &mBuoyancyWaveOffset);
    section.GetFloat("mBuoyancySinkingSpeed", &mBuoyancySinkingSpeed);
    section.GetFloat("mBuoyancyWaveOffsetDecaySpeed", &mBuoyancyWaveOffsetDecaySpeed);

    section.GetFloat("mWinchControlDownAddon", &mWinchControlDownAddon);
    section.GetFloat("mWinchControlAccelDown", &mWinchControlAccelDown);
    section.GetFloat("mWinchControlInertia", &mWinchControlInertia);
    section.GetInt("mUseNetEntityID", &mUseNetEntityID);

    section.GetFloat("mImpulseRange", &mImpulseRange);
    section.GetFloat("mImpulseRangePowValue", &mImpulseRangePowValue);
    section.GetFloat("mImpulseForceSize", &mImpulseForceSize);
    section.GetFloat("mImpulseForceTime", &mImpulseForceTime);
    section.GetFloat("mImpulseCamShakeMul", &mImpulseCamShakeMul);
    section.GetFloat("mImpulseCamShakeMax", &mImpulseCamShakeMax);
    section.GetFloat("mCollisionSpeedChange", &mCollisionSpeedChange);
    section.GetFloat("mCollisionDensity", &mCollisionDensity);

    mMaterial = 0;
    char materialName[128];
    CopySettingsText(materialName, sizeof(materialName), section.GetString("mMaterial"));
    if (materialName[0] != '\0')
        mMaterial = StringToMaterial(materialName);

    mSkinIndex = -1;
    section.GetInt("mSkinIndex", &mSkinIndex);
}

float cEntityClass::GetCollisionSpeedFactor(const cPhysXEntity* entity, const cPhysXEntity* other) const
{
    // Exactly -1 asks for the computed factor; any other setting is returned as it stands, without
    // looking at either body.
    if (mCollisionSpeedChange != -1.0f)
        return mCollisionSpeedChange;
    // These starting values serve when either body is null: with a speed of 1 and nothing along
    // it, the result comes out as the size factor alone.
    float along = 0.0f;      // the entity's speed along the other's direction of motion
    float otherSpeed = 1.0f;
    if (entity && other)
    {
        VisVector_cl push = other->GetVelocity();
        const VisVector_cl own = entity->GetVelocity();
        const VisVector_cl towards = entity->GetPosition() - other->GetPosition();
        // The other one moves away: it cannot slow us down.
        if (push.x * towards.x + push.y * towards.y + push.z * towards.z < 0.0f)
            return 0.0f;
        otherSpeed = std::sqrt(push.x * push.x + push.y * push.y + push.z * push.z);
        if (otherSpeed > 0.0f)
            along = (own.x * push.x + own.y * push.y + own.z * push.z) / otherSpeed;
    }
    const float otherSize = other ? other->GetCollisionSize() : 1.0f;
    // The other's size counts as at least 1, which also rules out a division by zero. At a ratio
    // of 0.08 or less the result is 0.
    const float ratio = (entity ? entity->GetCollisionSize() : 1.0f) / (otherSize > 1.0f ? otherSize : 1.0f);
    if (!(ratio > 0.08f))
        return 0.0f;
    float factor = 1.0f;
    if (ratio < 1.5f)
    {
        // Rises in a straight line from 0 at a ratio of 0.08 to 1 at 1.5, the multiplier being 1 /
        // 1.42. A ratio of 0.79 gives 0.5.
        factor = (ratio - 0.08f) * 0.70422536f;
        if (!(factor > 0.0f))
            return factor;
    }
    // A resting body has no speed to compare with, and dividing by it below would fail, so size
    // alone decides.
    if (!(otherSpeed > 0.0f))
        return factor;
    // Blends from the other's speed at factor 0 to the entity's own speed along it at factor 1.
    // With a factor of 0.5, an other speed of 10 and 4 along it, kept is (4 - 10) * 0.5 + 10 = 7
    // and the result 0.3.
    float kept = factor >= 1.0f ? along : (along - otherSpeed) * factor + otherSpeed;
    // Moving against the other makes this negative; clamping both ends keeps the result between 0
    // and 1.
    kept = std::max(kept, 0.0f);
    return 1.0f - std::min(kept / otherSpeed, 1.0f);
}
