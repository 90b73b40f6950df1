#include "entities/cEntityClass.h"

#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/SettingsFieldParsing.h"

#include <algorithm>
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
    return values[std::clamp(difficulty, 1, DIFFICULTY_COUNT) - 1];
}

int StringToMaterial(const char* name)
{
    if (!name)
        return 0;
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
    section.GetFloat("mBlastDelay", &mBlastDelaySeconds);
    section.GetFloat("mHPRestorePercent", &mHPRestorePercent);
    for (float& element : mBlastDamage.values)
        section.GetFloat("mBlastDamage", &element);
    mBlastDamage.count = DIFFICULTY_COUNT;
    section.GetFloat("LODDistance_0", &mLodDistance0);
    section.GetFloat("LODDistance_1", &mLodDistance1);
    section.GetBool("mRaycast", &mRaycast);
    section.GetBool("mCastShadows", &mCastShadows);
    section.GetBool("mUseDefaultCollisionGeometry", &mUseDefaultCollisionGeometry);
    mFixModelFileName = section.GetString("mFixModelFileName");
    mPickupParamString = section.GetString("PickupParamString");
    section.GetInt("PickupParamInt", &mPickupParamInt);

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
    section.GetFloat("mImpulseForceTime", &mImpulseForceTimeSeconds);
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
