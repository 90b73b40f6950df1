#include "PostProcesses/cFXAAPostProcessor.h"

#include "SkerrowModule.h"

V_IMPLEMENT_SERIAL(cFXAAPostProcessor, VPostProcessingBaseComponent, 0, &gSkerrowModule)

cFXAAPostProcessor::cFXAAPostProcessor() = default;

cFXAAPostProcessor::~cFXAAPostProcessor() = default;

void cFXAAPostProcessor::Serialize(VArchive& archive) { VPostProcessingBaseComponent::Serialize(archive); }
