/*
 * Loads the settings shared by all units of a class and answers lookups on them. Load reads the
 * class's own group first, then takes the weapon texts from the group named by mWeaponSetting, or
 * from its own when that is empty. Fields whose key is absent keep their defaults, which is why
 * most results of the getters are dropped. Shoot positions are not stored: GetWeaponShootPos reads
 * them from the settings at each call, through the same group name.
 */
#include "ai/units/cAiActorClass.h"

#include "MyGameManager.h"
#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr float PER_MINUTE_TO_PER_SECOND = 1.0f / 60.0f;
constexpr int WEAPON_GROUP_NAME_CHARS = 64;
constexpr const char* HIT_SOUND_KEYS[cAiActorClass::HIT_SOUND_COUNT] = {
    "mHitSound_MG", "mHitSound_ROCKET_SMALL", "mHitSound_GRENADE", "mHitSound_FLAK", "mHitSound_SPRAY",
    "mHitSound_MORTAR_SHELL"};

// Bit masks by mode, filled by the first Load or the first call of ActionModeMask, whichever comes
// first. A count of 0 marks the table as not yet filled.
uint32_t gActionModeMasks[ACTION_MODE_COUNT] = {};
uint32_t gActionModeMaskCount = 0;

void FillActionModeMasks()
{
    for (int mode = 0; mode < ACTION_MODE_COUNT; ++mode)
        gActionModeMasks[mode] = 1u << mode;
    gActionModeMaskCount = ACTION_MODE_COUNT;
}

// A description text, cut where the unit setup stops reading.
void ReadWeaponText(const cSettingsGroup& group, const char* key, VString& out, const char* className)
{
    // The length is measured on the whole text, so 309 characters pass untouched, while 310 are
    // logged and lose the last one.
    const char* value = group.GetString(key);
    const size_t length = std::strlen(value);
    if (length <= static_cast<size_t>(cAiActorClass::MAX_WEAPON_TEXT_CHARS))
    {
        out = value;
        return;
    }
    DebugLog("Unit class %s: %s has %zu characters, only the first %d are read", className, key, length,
             cAiActorClass::MAX_WEAPON_TEXT_CHARS);
    char cut[cAiActorClass::MAX_WEAPON_TEXT_CHARS + 1];
    std::memcpy(cut, value, sizeof(cut) - 1);
    cut[sizeof(cut) - 1] = '\0';
    out = cut;
}
}

uint32_t ActionModeMask(int mode)
{
    if (gActionModeMaskCount == 0)
        FillActionModeMasks();
    // Mode 3 gives 8; -1 and 10 give 0, which matches no group.
    return mode >= 0 && mode < static_cast<int>(gActionModeMaskCount) ? gActionModeMasks[mode] : 0u;
}

cAiActorClass::cAiActorClass(const char* settingsKey) : cBaseEntityClass(settingsKey)
{
    mClassKind |= ENTITY_CLASS_KIND_AI_ACTOR;
}

cAiActorClass::~cAiActorClass() = default;

const char* cAiActorClass::GetWeaponGroupName() const
{
    // Must choose the same group as Load does, or a weapon's texts and its shoot positions would
    // come from different places.
    return mWeaponSetting.IsEmpty() ? GetSettingsKey() : mWeaponSetting.AsChar();
}

void cAiActorClass::Load(cSettingsDatabase& settings)
{
    cBaseEntityClass::Load(settings);
    // Cleared first, so that a second Load does not keep camera blocks or sounds from the first.
    for (cCameraSettings& camera : mCameraSettings)
        camera = cCameraSettings();
    mCameraSettingsCount = MAX_CAMERA_SETTINGS;
    std::memset(mHitSounds, 0, sizeof(mHitSounds));
    mHitSoundCount = HIT_SOUND_COUNT;
    FillActionModeMasks();

    const cSettingsGroup& own = settings.GetGroup(GetSettingsKey());
    (void)own.GetInt("mDefaultStateMachine", &mDefaultStateMachine);
    (void)own.GetFloat("mRange", &mRange);
    (void)own.GetBool("mAlarmSwitch", &mAlarmSwitch);
    (void)own.GetFloat("mAlarmRange", &mAlarmRange);
    mAlarmBuildings = own.GetString("mAlarmBuildings");
    (void)own.GetFloat("mAlarmFillRate", &mAlarmFillRate);
    (void)own.GetFloat("mAlarmMaximum", &mAlarmMaximum);
    (void)own.GetBool("mDeactivateAfterAlarm", &mDeactivateAfterAlarm);
    // One bad value switches the whole alarm off and zeroes all three, so no later sum or
    // comparison meets a NaN or an infinity.
    if (!std::isfinite(mAlarmRange) || !std::isfinite(mAlarmFillRate) || !std::isfinite(mAlarmMaximum))
    {
        DebugLog("Unit class %s: an alarm value is no number; the alarm stays off", GetSettingsKey());
        mAlarmSwitch = false;
        mAlarmRange = mAlarmFillRate = mAlarmMaximum = 0.0f;
    }

    const char* weaponSetting = own.GetString("mWeaponSetting");
    if (std::strlen(weaponSetting) >= WEAPON_GROUP_NAME_CHARS)
        DebugLog("Unit class %s: mWeaponSetting %s is longer than %d characters, cut", GetSettingsKey(),
                 weaponSetting, WEAPON_GROUP_NAME_CHARS - 1);
    // Holds 63 characters and the terminator. The cut name is also what mWeaponSetting stores, so
    // later lookups use the same group as this one.
    char weaponGroupName[WEAPON_GROUP_NAME_CHARS];
    std::snprintf(weaponGroupName, sizeof(weaponGroupName), "%s", weaponSetting);
    mWeaponSetting = weaponGroupName;
    const cSettingsGroup& weapons = mWeaponSetting.IsEmpty() ? own : settings.GetGroup(weaponGroupName);
    // Pairs each key with its field, so that all the texts go through the same length check.
    const struct
    {
        const char* key;
        VString* field;
    } weaponTexts[] = {
        {"mWeaponNamePrimary", &mWeaponNamePrimary},
        {"mWeaponNameSecondary", &mWeaponNameSecondary},
        {"mWeaponActionGroupPrimary", &mWeaponActionGroupPrimary},
        {"mWeaponActionGroupSecondary", &mWeaponActionGroupSecondary},
        {"mWeaponGunnerIndexPrimary", &mWeaponGunnerIndexPrimary},
        {"mWeaponGunnerIndexSecondary", &mWeaponGunnerIndexSecondary},
        {"mWeaponUniquePrimary", &mWeaponUniquePrimary},
        {"mWeaponUniqueSecondary", &mWeaponUniqueSecondary},
        {"mWeaponTurretPrimary", &mWeaponTurretPrimary},
        {"mWeaponTurretSecondary", &mWeaponTurretSecondary},
        {"mMGWeaponSettingBasic", &mMGWeaponSettingBasic},
        {"mMGWeaponSettingSecondary", &mMGWeaponSettingSecondary},
    };
    for (const auto& text : weaponTexts)
        ReadWeaponText(weapons, text.key, *text.field, GetSettingsKey());
    (void)weapons.GetVector3("mMGWeaponBasicPos", &mMGWeaponBasicPos);
    (void)weapons.GetVector3("mMGWeaponSecondaryPos", &mMGWeaponSecondaryPos);

    mChaffEffectFile = own.GetString("mChaffEffectFile");
    (void)own.GetFloat("mSpeedMax", &mSpeedMax);
    (void)own.GetFloat("mWalkSpeedRatio", &mWalkSpeedRatio);
    (void)own.GetFloat("mSpeedRunNormal", &mSpeedRunNormal);
    (void)own.GetFloat("mSpeedWalkNormal", &mSpeedWalkNormal);
    (void)own.GetFloat("mMovingTreshold", &mMovingTreshold);
    (void)own.GetFloat("mTargetReachedFwdDistWeight", &mTargetReachedFwdDistWeight);
    (void)own.GetFloat("mFuelUsage", &mFuelUsage);
    // A setting of 30 per minute becomes 0.5 per second.
    mFuelUsage *= PER_MINUTE_TO_PER_SECOND;
    (void)own.GetFloat("mPanicRange", &mPanicRange);
    (void)own.GetBool("mUseMeshCollision", &mUseMeshCollision);
    (void)own.GetBool("mMiniBoss", &mMiniBoss);

    mCameraModeCount = 0;
    for (int block = 1; block <= MAX_CAMERA_SETTINGS; ++block)
    {
        char prefix[WEAPON_GROUP_NAME_CHARS];
        std::snprintf(prefix, sizeof(prefix), "Camera_%d_", block);
        // The slot moves on only when a block was read, so the modes lie without gaps: with blocks
        // 1 and 3 present they fill slots 0 and 1. At most one slot is taken per block, which
        // keeps the index inside the array.
        if (mCameraSettings[mCameraModeCount].ReadCameraSettings(own, prefix, GetSettingsKey()))
            ++mCameraModeCount;
    }

    (void)own.GetFloat("mBodyFadeOutDepth", &mBodyFadeOutDepth);
    (void)own.GetFloat("mBodyFadeOutSpeed", &mBodyFadeOutSpeed);
    (void)own.GetFloat("mBodyFadeOutWaitTime", &mBodyFadeOutWaitTime);
    (void)own.GetFloat("mBodyFadeOutScaleSpeed", &mBodyFadeOutScaleSpeed);
    (void)own.GetFloat("mRange_HearingMultiplier", &mRange_HearingMultiplier);
    // The position in HIT_SOUND_KEYS is the index into mHitSounds, so both must keep the same
    // order. Names are cut to 15 characters.
    for (int sound = 0; sound < HIT_SOUND_COUNT; ++sound)
    {
        const char* name = own.GetString(HIT_SOUND_KEYS[sound]);
        if (std::strlen(name) >= HIT_SOUND_CHARS)
            DebugLog("Unit class %s: %s %s is longer than %d characters, cut", GetSettingsKey(),
                     HIT_SOUND_KEYS[sound], name, HIT_SOUND_CHARS - 1);
        std::snprintf(mHitSounds[sound], HIT_SOUND_CHARS, "%s", name);
    }
    mUnitFraction = own.GetString("mUnitFraction");
}

VisVector_cl cAiActorClass::GetWeaponShootPos(bool primary, int group, int index) const
{
    VisVector_cl position(0.0f, 0.0f, 0.0f, 1.0f);
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings)
        return position;
    char key[WEAPON_GROUP_NAME_CHARS];
    // Primary, group 1, index 0 gives "mWeaponShootPosPrimary_1_0". Even with the longest numbers
    // the key fits the buffer.
    std::snprintf(key, sizeof(key), "mWeaponShootPos%s_%d_%d", primary ? "Primary" : "Secondary", group, index);
    (void)settings->GetGroup(GetWeaponGroupName()).GetVector3(key, &position);
    return position;
}
