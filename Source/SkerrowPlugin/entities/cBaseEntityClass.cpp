/*
 * Loads the configuration of a destructible entity class from its settings group: hit points,
 * damage effects, explosion impulses and two destruction blocks. Load lets the parent class read
 * first, then works through its own keys. Optional keys are read into a variable that already
 * holds the fallback, so the order of assignment and read matters. Damage effects arrive as
 * numbered text entries, whose effect names are turned into ids through a fixed table.
 */
#include "entities/cBaseEntityClass.h"

#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/SettingsFieldParsing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
struct cDamagedEffectName
{
    const char* name;
    uint8_t id;
};

constexpr cDamagedEffectName DAMAGED_EFFECT_NAMES[] = {
    {"Smoke", 64},       {"VehicleDamage", 71}, {"BuildingDamage", 72}, {"heli_damage", 59},
    {"heli_fire", 60},   {"heli_trail", 61},    {"none", 0},
};

// A dust effect is named without its folder in the settings; the particle loader needs it.
void ReadEffectWithFolder(const cSettingsGroup& section, const char* key, char (&out)[64])
{
    const char* name = section.GetString(key);
    // An unset name has to stay empty; with the folder put in front it would no longer read as "no
    // effect".
    if (name[0] == '\0')
    {
        out[0] = '\0';
        return;
    }
    // The literal's size includes its terminating null, so one is taken off and the name starts
    // right behind the folder.
    constexpr size_t folderLength = sizeof(SETTINGS_EFFECT_FOLDER) - 1;
    std::memcpy(out, SETTINGS_EFFECT_FOLDER, folderLength);
    CopySettingsText(out + folderLength, sizeof(out) - folderLength, name);
}

void ReadDamagedEffects(const cSettingsGroup& section, const char* settingsKey, cDamagedEffectTable& table)
{
    table.Clear();
    char key[32];
    // Keys count up from 0 and the first empty one ends the list: with mDamagedEffect0, 1 and 3
    // set, number 3 is not read.
    for (int n = 0;; ++n)
    {
        std::snprintf(key, sizeof(key), "mDamagedEffect%d", n);
        const char* value = section.GetString(key);
        if (value[0] == '\0')
            return;
        VString fields[3];
        // An entry with fewer than three fields is skipped without using a slot, and the numbering
        // carries on.
        if (SplitSettingsFields(value, fields, 3) < 3)
            continue;
        // The loop keeps going when the table is full, so each surplus entry gets its own log
        // line.
        if (table.count >= cDamagedEffectTable::MAX_EFFECTS)
        {
            DebugLog("%s: damaged effect %s ignored, at most %d are kept", settingsKey, key,
                     cDamagedEffectTable::MAX_EFFECTS);
            continue;
        }
        cDamagedEffectDesc& effect = table.effects[table.count++];
        ParseSettingsFloat(fields[0].AsChar(), &effect.thresholdPercent);
        if (!DamagedEffectNameToId(fields[1].AsChar(), &effect.effectId))
        {
            // An unknown name still occupies its slot, with the same id as "none".
            effect.effectId = 0;
            DebugLog("A(z) '%s' damaged effect kulcshoz nincs ertek!", fields[1].AsChar());
        }
        ParseSettingsVector3(fields[2].AsChar(), &effect.offset);
    }
}
}

bool DamagedEffectNameToId(const char* name, uint8_t* idOut)
{
    // The comparison is case sensitive: "Smoke" matches, "smoke" does not. On a miss idOut is left
    // untouched, so the caller must supply its own fallback.
    for (const cDamagedEffectName& entry : DAMAGED_EFFECT_NAMES)
        if (std::strcmp(name, entry.name) == 0)
        {
            *idOut = entry.id;
            return true;
        }
    return false;
}

void cDamagedEffectTable::Clear()
{
    // Every slot is reset, not only the count, so a slot filled again by a later Load starts from
    // defaults.
    for (cDamagedEffectDesc& effect : effects)
        effect = cDamagedEffectDesc();
    count = 0;
}

cBaseEntityClass::cBaseEntityClass(const char* settingsKey) : cEntityClass(settingsKey)
{
    // The bit is added with OR to keep the kinds already set by the parent constructor.
    mClassKind |= ENTITY_CLASS_KIND_BASE;
    mHP.SetAll(1.0f);
    mDestructionRocket.mCollapseMode = cDestructionSettings::SMALL_EXPLOSION;
}

cBaseEntityClass::~cBaseEntityClass() = default;

void cBaseEntityClass::Load(cSettingsDatabase& settings)
{
    cEntityClass::Load(settings);
    const cSettingsGroup& section = settings.GetGroup(mSettingsKey);

    // The destruction blocks are loaded further down only if "Destruction" is set, so whatever an
    // earlier Load left is cleared here first.
    mDestructionMG.ClearDieEffects();
    mDestructionRocket.ClearDieEffects();
    mExplosive = false;

    ReadEffectWithFolder(section, "mDustEffectGround", mDustEffectGround);
    ReadEffectWithFolder(section, "mDustEffectWater", mDustEffectWater);
    section.GetBool("mTurnOffDistantDustEffect", &mTurnOffDistantDustEffect);

    ReadDamagedEffects(section, mSettingsKey, mDamagedEffects);

    // A missing harder-to-easier key repeats the one above it.
    mHP.SetAll(1.0f);
    // The same variable is carried from hardest (index 2) to easiest (index 0). With mHP 200, no
    // mHPNormal and mHPCasual 120, the values become 120, 200, 200.
    float hp = 1.0f;
    section.GetFloat("mHP", &hp);
    mHP.values[2] = hp;
    section.GetFloat("mHPNormal", &hp);
    mHP.values[1] = hp;
    section.GetFloat("mHPCasual", &hp);
    mHP.values[0] = hp;

    mArmor = 0.0f;
    section.GetFloat("mArmor", &mArmor);
    mHeavy = false;
    section.GetBool("mHeavy", &mHeavy);
    mBurnChance = 0.0f;
    section.GetFloat("mBurnChance", &mBurnChance);
    section.GetInt("mScore", &mScore);

    // Without its own key the score value follows the hardest hit points, but not below 10: mHP
    // 250 gives 250, mHP 4 gives 10. An explicit key may go lower.
    mScoreValue = std::max(mHP.values[2], 10.0f);
    section.GetFloat("mScoreValue", &mScoreValue);

    section.GetFloat("mTargetLockOffsetZ", &mTargetLockOffsetZ);
    mUnitMarkerHeight = 0.0f;
    section.GetFloat("mUnitMarkerHeight", &mUnitMarkerHeight);

    // The keys without a suffix fill the same maximum as the "Max" keys. They are read first so
    // that "Max" wins when both are present.
    section.GetVector3("mExplodeVelocityAddon", &mExplodeVelocityAddonMax);
    section.GetVector3("mExplodeAngularAddon", &mExplodeAngularAddonMax);
    section.GetVector3("mExplodeVelocityAddonMax", &mExplodeVelocityAddonMax);
    section.GetVector3("mExplodeAngularAddonMax", &mExplodeAngularAddonMax);
    section.GetVector3("mExplodeVelocityAddonMin", &mExplodeVelocityAddonMin);
    section.GetVector3("mExplodeAngularAddonMin", &mExplodeAngularAddonMin);
    section.GetVector3("mExplodeVelocityRocketAddon", &mExplodeVelocityRocketAddon);
    section.GetVector3("mExplodeAngularRocketAddon", &mExplodeAngularRocketAddon);

    CopySettingsText(mDestroySound, sizeof(mDestroySound), section.GetString("mDestroySound"));
    section.GetVector3("mCollapseExplMul", &mCollapseExplMul);
    section.GetVector3("mSmallExplMul", &mSmallExplMul);
    section.GetVector3("mBigExplMul", &mBigExplMul);

    mExplodeBullet = true;
    section.GetBool("mExplodeBullet", &mExplodeBullet);
    section.GetBool("mExplosive", &mExplosive);

    const VString destruction(section.GetString("Destruction"));
    // One name selects both blocks: "Tank" loads "Tank_MG" and "Tank_Rocket".
    if (!destruction.IsEmpty())
        mDestructionMG.Load(settings, (destruction + "_MG").AsChar());
    mDestructionRocket.mCollapseMode = cDestructionSettings::SMALL_EXPLOSION;
    if (!destruction.IsEmpty())
        mDestructionRocket.Load(settings, (destruction + "_Rocket").AsChar());

    if (mUseNetEntityID < 0)
        mUseNetEntityID = 1;

    // The start value -2 lies outside the accepted range, so a missing key leaves the field as it
    // was. Accepted values shift up by one: -1, 0, 1 become 0, 1, 2.
    int fixModel = -2;
    section.GetInt("mFixModelWithPhysics", &fixModel);
    if (fixModel >= -1 && fixModel <= 1)
        mFixModelWithPhysics = fixModel + 1;

    CopySettingsText(mDyingEffect, sizeof(mDyingEffect), section.GetString("mDyingEffect"));
    CopySettingsText(mRemoveEffect, sizeof(mRemoveEffect), section.GetString("mRemoveEffect"));
}
