#include "PostProcesses/cHeatHazePostProcessor.h"

#include "SkerrowModule.h"

V_IMPLEMENT_SERIAL(cHeatHazePostProcessor, VPostProcessingBaseComponent, 0, &gSkerrowModule)

cHeatHazePostProcessor::cHeatHazePostProcessor() = default;

cHeatHazePostProcessor::~cHeatHazePostProcessor() = default;

void cHeatHazePostProcessor::Serialize(VArchive& archive) { VPostProcessingBaseComponent::Serialize(archive); }
