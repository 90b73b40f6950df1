/*
 * Registers the type with the engine module and passes its variable list straight to the base
 * class.
 */
#include "Vision/VisTypedEngineObject_cl.h"

#include "Vision/VModule.h"

V_IMPLEMENT_DYNAMIC(VisTypedEngineObject_cl, VTypedObject, &gEngineModule)

VisTypedEngineObject_cl::~VisTypedEngineObject_cl() = default;

void VisTypedEngineObject_cl::VisTypedEngineObject_cl_BuildVarList(VARIABLE_LIST* varList)
{
    VTypedObject::VTypedObject_BuildVarList(varList);
}
