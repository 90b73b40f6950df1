#include "ai/cCritterAI.h"

#include "SkerrowModule.h"

#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cCritterAI, cAiUnit, 0, &gSkerrowModule)
V_START_VAR_TABLE(cCritterAI, cAiUnit, "cCritterAI", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

cCritterAI::cCritterAI(int team, float range) : cAiUnit(team, range) {}

// A critter's record is the unit's; it keeps its own entry point for the engine.
void cCritterAI::Serialize(VArchive& archive) { cAiUnit::Serialize(archive); }
