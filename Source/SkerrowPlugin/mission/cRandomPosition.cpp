#include "mission/cRandomPosition.h"

#include "SkerrowModule.h"

#include "Vision/VVarTableRegistration.h"

// Abstract: only the concrete level shapes are created.
VTypedObject* cRandomPosition::CreateObject() { return nullptr; }
V_IMPLEMENT_TYPE_RECORD_(cRandomPosition, VisBaseEntity_cl, nullptr, 0, &gSkerrowModule)
V_START_VAR_TABLE(cRandomPosition, VisBaseEntity_cl, "cRandomPosition", 0, "")
V_END_VAR_TABLE
