#include "ai/cArtilleryAI.h"

#include "SkerrowModule.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cArtilleryAI, cAiUnit, 0, &gSkerrowModule)
V_START_VAR_TABLE(cArtilleryAI, cAiUnit, "cArtilleryAI", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

cArtilleryAI::cArtilleryAI(int team, float range) : cAiUnit(team, range) {}

void cArtilleryAI::Serialize(VArchive& archive)
{
    cAiUnit::Serialize(archive);
    // A gun only aims and fires: whatever behaviour the level names, it runs none.
    mStateMachine = BEHAVIOUR_NONE;
}

void cArtilleryAI::OnSceneVariablesApplied()
{
    cAiUnit::OnSceneVariablesApplied();
    mStateMachine = BEHAVIOUR_NONE;
}
