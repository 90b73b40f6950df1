/*
 * Holds the level designer's values for an oil field and brings them in by two routes: a record
 * read by Serialize, or scene variables applied through OnSceneVariablesApplied. Both routes run
 * the base class first and end in ApplyLoadedOilFieldFields, which checks the values, derives the
 * effect mask and makes the field invulnerable. The mask is not written to the record, so a
 * loading route without that call would leave it at 0.
 */
#include "ai/ground/cOilField.h"

#include "SkerrowModule.h"
#include "ai/units/UnitArchiveFields.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cOilField, cAiUnit, 0, &gSkerrowModule)
V_START_VAR_TABLE(cOilField, cAiUnit, "cOilField", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_VSTRING(cOilField, mScriptIdForUnits, "ObjectKeyAfterBulletHit", "", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cOilField, mDamageRangeAfterBulletHit, "Damage hatokor", "500.0", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cOilField, mDamageOnUnitsAfterBulletHit,
                       "Okozott serules nagysaga a regisztralt unitokon miutan eltalalta egy bullet", "10.0", 0,
                       nullptr)
    V_DEFINE_VAR_FLOAT(cOilField, mDamageTime, "Okozott serules idotartama", "10.0", 0, nullptr)
    V_DEFINE_VAR_INT(cOilField, mEffectNum, "mEffectNum 1..64", "1", 0, nullptr)
    V_DEFINE_VAR_ENUM(cOilField, mEffectAfterHit, "Az effekt tipusa a talalat utan", "Fire", "Fire", 0, nullptr)
V_END_VAR_TABLE

cOilField::cOilField(int team, float range) : cAiUnit(team, range) {}

void cOilField::Serialize(VArchive& archive)
{
    cAiUnit::Serialize(archive);
    if (archive.IsSaving())
    {
        // The order here is the record format: the reading chain below must take the same seven
        // values in the same order, and the casts keep the two ints at 32 bits.
        archive << mScriptIdForUnits << mDamageRangeAfterBulletHit << mDamageOnUnitsAfterBulletHit
                << static_cast<int32_t>(mEffectNum) << static_cast<int32_t>(mEffectAfterHit) << mDamageTime
                << mStoredValue;
        return;
    }
    if (archive.HasError())
        return;
    // Values go into locals first, so a record that breaks off halfway leaves this class's members
    // as they were.
    VString scriptIdForUnits;
    float damageRange = 0.0f, damageOnUnits = 0.0f, damageTime = 0.0f;
    int32_t effectNum = 0, effectAfterHit = 0, storedValue = 0;
    archive >> scriptIdForUnits >> damageRange >> damageOnUnits >> effectNum >> effectAfterHit >> damageTime >>
        storedValue;
    if (archive.HasError())
        return;  // the loader drops the entity with the broken record

    mScriptIdForUnits = scriptIdForUnits;
    mDamageRangeAfterBulletHit = damageRange;
    mDamageOnUnitsAfterBulletHit = damageOnUnits;
    mEffectNum = effectNum;
    mEffectAfterHit = effectAfterHit;
    mDamageTime = damageTime;
    mStoredValue = storedValue;
    ApplyLoadedOilFieldFields();
}

void cOilField::OnSceneVariablesApplied()
{
    cAiUnit::OnSceneVariablesApplied();
    ApplyLoadedOilFieldFields();
}

void cOilField::ApplyLoadedOilFieldFields()
{
    mDamageRangeAfterBulletHit = CheckedFloat(mDamageRangeAfterBulletHit, 500.0f, *this, "damage range");
    mDamageOnUnitsAfterBulletHit = CheckedFloat(mDamageOnUnitsAfterBulletHit, 10.0f, *this, "damage on units");
    mDamageTime = CheckedFloat(mDamageTime, 10.0f, *this, "damage time");
    // Must come before the mask is set, because the mask follows from the checked effect.
    mEffectAfterHit = CheckedChoice(mEffectAfterHit, EFFECT_COUNT, EFFECT_FIRE, *this, "effect after hit");
    if (mEffectAfterHit == EFFECT_FIRE)
        mEffectMask = FIRE_EFFECT_MASK;
    // Bullets do not wear it down: a hit only sets it burning.
    SetInvulnerable(true);
}
