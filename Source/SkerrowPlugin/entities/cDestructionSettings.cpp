/*
 * Fills one destruction settings block from a named settings group, converting text into the forms
 * the destruction code reads. Plain values go straight into their members, while collapse modes
 * become numbers, effect names get a folder prefix, colours are packed into 32 bits and numbered
 * keys grow into sets of die effects. The order of reads matters in places, because some members
 * are given a value first that a later key may replace.
 */
#include "entities/cDestructionSettings.h"

#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/SettingsFieldParsing.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// A name's position here is the number stored in mCollapseMode, so reordering the list changes
// what existing settings select.
constexpr const char* COLLAPSE_MODE_NAMES[] = {
    "Collapse", "SmallExplosion", "BigExplosion", "TreeFall",
    "CollapseFromTop", "TowerFall", "TowerCollapse", "Animated",
};

// The byte an integer conversion would keep, without converting an out-of-range float.
uint32_t LowByteOfTruncated(float value)
{
    // Wraps modulo 256 after dropping the fraction: 300 becomes 44, and -1 becomes 255.
    double wrapped = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
    if (wrapped < 0.0)
        wrapped += 256.0;
    return static_cast<uint32_t>(wrapped);
}

// Alpha comes from w and takes the top byte, followed by x, y and z. Channels are expected on a 0
// to 255 scale: x 255, y 128, z 0 and w 1 pack to 0x01FF8000.
uint32_t PackColor(const VisVector_cl& rgba)
{
    return LowByteOfTruncated(rgba.w) << 24 | LowByteOfTruncated(rgba.x) << 16 |
           LowByteOfTruncated(rgba.y) << 8 | LowByteOfTruncated(rgba.z);
}

// An empty setting still yields the folder path, so the result is never an empty string.
VString EffectPath(const cSettingsGroup& group, const char* key)
{
    return VString(SETTINGS_EFFECT_FOLDER) + group.GetString(key);
}

// "x/y/z,file,delay"; false when a field is missing, and the entry is skipped.
bool ParseDieEffect(const char* value, cDieEffectDesc& out)
{
    // "0/2/0,smoke.xml,1.5" gives an offset of (0, 2, 0), the file smoke.xml and a delay of 1.5
    // seconds. The file name is kept as written, without the folder EffectPath adds to other
    // effects.
    VString fields[3];
    if (SplitSettingsFields(value, fields, 3) < 3)
        return false;
    ParseSettingsVector3(fields[0].AsChar(), &out.offset);
    out.fileName = fields[1];
    ParseSettingsFloat(fields[2].AsChar(), &out.delaySeconds);
    return true;
}
}

void cDestructionSettings::Load(cSettingsDatabase& settings, const char* groupName)
{
    mGroupName = groupName;
    const cSettingsGroup& group = settings.GetGroup(groupName);

    group.GetBool("mUseFixModel", &mUseFixModel);
    group.GetFloat("mExplosionForceStrength", &mExplosionForceStrength);
    group.GetFloat("mExplosionForceStrengthRandom", &mExplosionForceStrengthRandom);
    group.GetFloat("mBulletForceStrength", &mBulletForceStrength);
    group.GetFloat("mBulletForceStrengthRandom", &mBulletForceStrengthRandom);
    group.GetFloat("mUpForceStrength", &mUpForceStrength);
    group.GetFloat("mUpForceStrengthRandom", &mUpForceStrengthRandom);
    group.GetFloat("mTorqueStrength", &mTorqueStrength);
    group.GetFloat("mTorqueStrengthRandom", &mTorqueStrengthRandom);
    group.GetFloat("mForwardForceStrength", &mForwardForceStrength);
    group.GetFloat("mForwardForceStrengthRandom", &mForwardForceStrengthRandom);
    group.GetFloat("mRandomForceStrength", &mRandomForceStrength);
    group.GetFloat("mRandomForceStrengthRandom", &mRandomForceStrengthRandom);
    group.GetFloat("mFrictionStrength", &mFrictionStrength);
    group.GetFloat("mFinalCollapseTimeStep", &mFinalCollapseTimeStep);
    group.GetFloat("mRemainingTime", &mRemainingTime);
    group.GetFloat("mTimeBeforeCollapse", &mTimeBeforeCollapse);
    group.GetFloat("mPartsMass", &mPartsMass);
    group.GetFloat("mPartHitDamage", &mPartHitDamage);
    group.GetFloat("mTowerFallAngle", &mTowerFallAngle);
    group.GetFloat("mPartTrailMinChance", &mPartTrailMinChance);
    group.GetFloat("mPartTrailMaxChance", &mPartTrailMaxChance);
    group.GetUnsigned("mMinPartCount", &mMinPartCount);
    group.GetUnsigned("mMaxPartCount", &mMaxPartCount);
    group.GetFloat("mActorRemoveTimeAfterCollision", &mActorRemoveTimeAfterCollision);
    // Has to follow both reads. A minimum of 8 with a maximum of 5 ends as 8 and 8, so the range
    // is never reversed.
    if (mMaxPartCount < mMinPartCount)
        mMaxPartCount = mMinPartCount;

    const char* modeName = group.GetString("mCollapseMode");
    if (modeName[0] == '\0')
        mCollapseMode = COLLAPSE;
    // The match is exact, including letter case. A name that is not in the list leaves
    // mCollapseMode as it was.
    for (int mode = 0; mode < static_cast<int>(std::size(COLLAPSE_MODE_NAMES)); ++mode)
        if (std::strcmp(modeName, COLLAPSE_MODE_NAMES[mode]) == 0)
            mCollapseMode = mode;
    // An animated collapse plays its parts as they are: they only collide when asked to.
    if (std::strcmp(modeName, "Animated") == 0)
        mEnableObjectCollisions = false;

    group.GetBool("mEnableObjectCollisions", &mEnableObjectCollisions);
    mPartTrailEffectName = EffectPath(group, "mPartTrailEffectName");
    mStaticSmokeEffectName = EffectPath(group, "mStaticSmokeEffectName");
    mCrackEffectName = EffectPath(group, "mCrackEffectName");
    mPartHitGroundEffectName = EffectPath(group, "mPartHitGroundEffectName");
    mPartHitWaterEffectName = EffectPath(group, "mPartHitWaterEffectName");
    mPartDisappearEffectName = EffectPath(group, "mPartDisappearEffectName");
    mPersistentSmokeEffectName = EffectPath(group, "mEffect_PersistentSmoke");
    group.GetFloat("mCollapseCrackStrength", &mCollapseCrackStrength);
    group.GetVector3("mBoxSizeOverride", &mBoxSizeOverride);
    group.GetFloat("mHitPartLifeTime", &mHitPartLifeTime);

    // The longest key, with two ten-digit numbers, takes 32 characters including the terminator.
    char key[48];
    // Sets are numbered without gaps, and entry 0 decides whether a set exists: with mDieEffect0_0
    // and mDieEffect2_0 but no mDieEffect1_0, reading stops after the first set.
    for (int set = 0;; ++set)
    {
        std::snprintf(key, sizeof(key), "mDieEffect%d_%d", set, 0);
        if (group.GetString(key)[0] == '\0')
            break;
        cDieEffectSet& effects = mDieEffectSets.emplace_back();
        for (int entry = 0;; ++entry)
        {
            std::snprintf(key, sizeof(key), "mDieEffect%d_%d", set, entry);
            const char* value = group.GetString(key);
            // An empty value ends the set, whereas a malformed one is left out and the numbering
            // carries on. A set whose entries are all malformed therefore remains, empty, and
            // later sets keep their index.
            if (value[0] == '\0')
                break;
            // Made anew for each entry, so nothing parsed for one effect carries over into the
            // next.
            cDieEffectDesc effect;
            if (ParseDieEffect(value, effect))
                effects.push_back(effect);
        }
    }

    group.GetFloat("mFakePart_MinScale", &mFakePart_MinScale);
    group.GetFloat("mFakePart_MaxScale", &mFakePart_MaxScale);
    group.GetUnsigned("mFakePart_MinCount", &mFakePart_MinCount);
    group.GetUnsigned("mFakePart_MaxCount", &mFakePart_MaxCount);
    // Stored as written, without the effect folder.
    mPersistentPartsFileNames = group.GetString("mPersistentParts_FileNames");
    group.GetFloat("mPersistentParts_Scale", &mPersistentParts_Scale);
    group.GetUnsigned("mPersistentParts_MinCount", &mPersistentParts_MinCount);
    group.GetUnsigned("mPersistentParts_MaxCount", &mPersistentParts_MaxCount);
    group.GetFloat("mPersistentParts_RelativeGroundLevel", &mPersistentParts_RelativeGroundLevel);
    group.GetUnsigned("mPersistentParts_MaxCountPerEntity", &mPersistentParts_MaxCountPerEntity);

    // Cleared before the read, so a time from an earlier load does not linger.
    mSoundTime = 0.0f;
    mSoundEvent = group.GetString("mSoundEvent");
    group.GetFloat("mSoundTime", &mSoundTime);

    VisVector_cl color(0.0f, 0.0f, 0.0f, 1.0f);
    group.GetVector3("mDieEffectColor_Alpha", &color);
    // Packed before the next read, which reuses the same vector.
    mDieEffectColor = PackColor(color);
    group.GetVector3("mDieEffectColor_Additive", &color);
    mDieEffectAdditiveColor = PackColor(color);
}
