#include "Vision/VPostProcessingBaseComponent.h"

#include "Vision/VModule.h"

V_IMPLEMENT_DYNAMIC(VPostProcessingBaseComponent, VisTypedEngineObject_cl, &gEngineModule)

VPostProcessingBaseComponent::~VPostProcessingBaseComponent() = default;

void VPostProcessingBaseComponent::VPostProcessingBaseComponent_BuildVarList(VARIABLE_LIST* varList)
{
    VisTypedEngineObject_cl::VisTypedEngineObject_cl_BuildVarList(varList);
}
