/*
 * Turns an old soldier settings key, in the editor only, into a base key plus one skill value:
 * SoldierVeteran becomes SoldierBase with mCombatSkill set to Veteran.
 */
#include "ai/ground/cMachineGunAI.h"

#include "ai/ground/GroundClassSettings.h"

#include "Vision/VisEditorManager_cl.h"
#include "Vision/Vision.h"

namespace
{
// Each row reads old key, new key, skill variable, skill value. No new key also stands in the old
// column, so a key that was rewritten once is not matched again.
constexpr cLegacyKey LEGACY_KEYS[] = {
    {"SoldierQuick", "SoldierBase", "mMovementSkill", "Quick"},
    {"SoldierRookie", "SoldierBase", "mCombatSkill", "Rookie"},
    {"SoldierVeteran", "SoldierBase", "mCombatSkill", "Veteran"},
    {"SoldierArmor", "SoldierBase", "mDefenseSkill", "Strong"},
    {"SoldierRookieSmall", "SoldierSmall", "mCombatSkill", "Rookie"},
    {"BazookaRookie", "BazookaBase", "mCombatSkill", "Rookie"},
    {"BazookaVeteran", "BazookaBase", "mCombatSkill", "Veteran"},
    {"BazookaArmor", "BazookaBase", "mDefenseSkill", "Strong"},
};

// On the entity and in the editor's property list at once.
void SetBoth(cMachineGunAI& unit, const char* name, const char* value)
{
    (void)unit.SetVariable(name, value);
    (void)VisEditorManager_cl::SetVariableInEditor(&unit, name, value);
}
}

void cMachineGunAI::UpdateLegacySettingsKey()
{
    if (!Vision::IsInEditor())
        return;
    // Keys compare case by case: only the exact old names are rewritten.
    const cLegacyKey* legacy = GroundClassSettings_FindLegacyKey(LEGACY_KEYS, GetSettingsKey().AsChar());
    if (!legacy)
        return;
    // Key and skill belong together: with the key alone the soldier would lose what set it apart
    // from the base.
    SetBoth(*this, "mSettingsKey", legacy->mNew);
    SetBoth(*this, legacy->mSkillName, legacy->mSkill);
}
