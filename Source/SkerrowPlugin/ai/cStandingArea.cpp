/*
 * Registers an area that adds neither editor variables nor archive data to the base area.
 */
#include "ai/cStandingArea.h"

#include "SkerrowModule.h"

#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cStandingArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cStandingArea, cAiArea, "cStandingArea", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

void cStandingArea::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
}
