#include "PostProcesses/cSSAOPostProcessor.h"

#include "SkerrowModule.h"

#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cSSAOPostProcessor, VPostProcessingBaseComponent, 0, &gSkerrowModule)
// Offered to the editor with the base component's settings only.
V_START_VAR_TABLE(cSSAOPostProcessor, VPostProcessingBaseComponent, "cSSAOPostProcessor", 0, "SAO postprocessing")
V_END_VAR_TABLE

cSSAOPostProcessor::cSSAOPostProcessor() = default;

cSSAOPostProcessor::~cSSAOPostProcessor() = default;
