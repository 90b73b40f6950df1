#include "ai/cMachineGunAI.h"

#include "SkerrowModule.h"
#include "ai/UnitArchiveFields.h"
#include "ai/cWalkingDriver.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cMachineGunAI, cAiUnit, 0, &gSkerrowModule)
V_START_VAR_TABLE(cMachineGunAI, cAiUnit, "cMachineGunAI", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_ENUM(cMachineGunAI, mStartingAnimation, "Kezdeti animacio", "Stand",
                      "Stand,Lie,StandUpFloor,StandUpConcrete", 0, nullptr)
V_END_VAR_TABLE

cMachineGunAI::cMachineGunAI(int team, float range) : cAiUnit(team, range)
{
    // Soldiers walk their routes in straight lines on the ground until they get a driver
    // that steers around others.
    SetDriver(std::make_unique<cWalkingDriver>(*this));
}

void cMachineGunAI::Serialize(VArchive& archive)
{
    cAiUnit::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << static_cast<int32_t>(mStartingAnimation);
        return;
    }
    if (archive.HasError())
        return;
    int32_t startingAnimation = 0;
    if (!archive.ReadS32(startingAnimation))
        return;  // the loader drops the entity with the broken record
    mStartingAnimation = CheckedChoice(startingAnimation, STARTING_ANIMATION_COUNT, 0, *this, "starting animation");
}
