/*
 * Registers the water surface class and keeps sExistingCount in step with construction and
 * destruction, for GetExistingCount to report.
 */
#include "mission/cWaterSurface.h"

#include "SkerrowModule.h"

#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cWaterSurface, cRefTargetEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cWaterSurface, cRefTargetEntity, "cWaterSurface", 0, "")
V_END_VAR_TABLE

cWaterSurface::cWaterSurface() { ++sExistingCount; }

cWaterSurface::~cWaterSurface() { --sExistingCount; }
