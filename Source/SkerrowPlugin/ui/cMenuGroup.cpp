/*
 * Registers the group's type; its behaviour comes from cMenuObject.
 */
#include "ui/cMenuGroup.h"

#include "SkerrowModule.h"

V_IMPLEMENT_SERIAL(cMenuGroup, VisTypedEngineObject_cl, VTYPE_SCHEMA_NONE, &gSkerrowModule)
