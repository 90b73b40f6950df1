#include "mission/cRandomPoint.h"

#include "SkerrowModule.h"

#include "Vision/VVarTableRegistration.h"

// Only the level shape creates random points: the class itself has no factory.
VTypedObject* cRandomPoint::CreateObject() { return nullptr; }
V_IMPLEMENT_TYPE_RECORD_(cRandomPoint, cRandomPosition, nullptr, 0, &gSkerrowModule)
V_START_VAR_TABLE(cRandomPoint, cRandomPosition, "cRandomPoint", 0, "")
V_END_VAR_TABLE
