/*
 * Connects a tank to the shared unit code: the constructor gives it a cTankDriver, Serialize adds
 * the gunner type to the unit's record, and HP changes and crew visibility are handed on to other
 * functions. Loading reads the gunner type into a local first, so a record that breaks off there
 * leaves mGunnerType as it was.
 */
#include "ai/ground/cTankAI.h"

#include "SkerrowModule.h"
#include "ai/units/UnitHPChange.h"
#include "ai/units/UnitArchiveFields.h"
#include "ai/ground/cTankDriver.h"

#include "Vision/VArchive.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VVarTableRegistration.h"

namespace
{
// Saved records hold a position in this list, so new names belong at the end: None is 0 and
// infantry_afghan_militia2 is 2, and a name inserted before it would change what existing records
// mean. GUNNER_TYPE_COUNT has to keep up with the list.
constexpr const char* GUNNER_TYPES =
    "None,infantry_afghan_militia1,infantry_afghan_militia2,infantry_afghan_woman1,infantry_afghan_woman2,"
    "iraq_terrorist1,infantry_somali_militia1,infantry_somali_militia2,infantry_somali_militia3,infantry_uk_ranger,"
    "infantry_uk_sas,infantry_us_crew,p_infantry_afghan_militia1,p_infantry_afghan_militia2,"
    "p_infantry_afghan_woman1,p_infantry_afghan_woman2,p_iraq_terrorist1,p_infantry_somali_militia1,"
    "p_infantry_somali_militia2,p_infantry_somali_militia3,p_infantry_uk_ranger,p_infantry_uk_sas,"
    "p_infantry_us_crew";
} // namespace

V_IMPLEMENT_SERIAL(cTankAI, cAiUnit, 0, &gSkerrowModule)
V_START_VAR_TABLE(cTankAI, cAiUnit, "cTankAI", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_ENUM(cTankAI, mGunnerType, "mGunner", "None", GUNNER_TYPES, 0, nullptr)
    V_DEFINE_VAR_FLOAT(cTankAI, mForcedReachThreshold, "mTargetReachThreshold", "0.0", 0, nullptr)
V_END_VAR_TABLE

cTankAI::cTankAI(int team, float range) : cAiUnit(team, range)
{
    mAlwaysRun = 1;
    SetDriver(std::make_unique<cTankDriver>(*this));
}

void cTankAI::Serialize(VArchive& archive)
{
    cAiUnit::Serialize(archive);
    if (archive.IsSaving())
    {
        UpdateLegacySettingsKey();
        archive << static_cast<uint32_t>(mGunnerType);
        return;
    }
    if (archive.HasError())
        return;
    uint32_t gunnerType = 0;
    if (!archive.ReadU32(gunnerType))
        return;  // the loader drops the entity with the broken record
    // Above the int range the stored word reads as negative, which the check refuses too.
    mGunnerType = CheckedChoice(static_cast<int32_t>(gunnerType), GUNNER_TYPE_COUNT, 0, *this, "gunner type");
}

void cTankAI::SetCrewVisible(bool visible)
{
    // The crew figure is the gunner entity; a tank without one keeps only the flag.
    mCrewVisible = visible;
    SetGunnerVisible(visible);
}

float cTankAI::ChangeHP(int percent, const VisVector_cl& position, bool fromPlayer)
{
    return UnitHP_Change(*this, percent, position, fromPlayer);
}
