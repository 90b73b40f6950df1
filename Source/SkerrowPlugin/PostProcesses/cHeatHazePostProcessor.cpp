#include "PostProcesses/cHeatHazePostProcessor.h"

#include "SkerrowModule.h"

#include "Vision/VRecorder.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisParticleEffect_cl.h"

namespace
{
VSmartPtr<VisParticleEffect_cl> gHazeEffects[cHeatHazePostProcessor::MAX_EFFECTS];
int gHazeEffectCount = 0;
}  // namespace

V_IMPLEMENT_SERIAL(cHeatHazePostProcessor, VPostProcessingBaseComponent, 0, &gSkerrowModule)

cHeatHazePostProcessor::cHeatHazePostProcessor() = default;

cHeatHazePostProcessor::~cHeatHazePostProcessor() = default;

void cHeatHazePostProcessor::Serialize(VArchive& archive) { VPostProcessingBaseComponent::Serialize(archive); }

bool cHeatHazePostProcessor::AddEffect(VisParticleEffect_cl* effect)
{
    if (!effect || gHazeEffectCount >= MAX_EFFECTS)
        return false;
    for (int i = 0; i < gHazeEffectCount; ++i)
        if (gHazeEffects[i].GetPtr() == effect)
            return true;
    gHazeEffects[gHazeEffectCount++] = effect;
    VRecorder::Record("HeatHaze Add effect %d", effect->GetNumber());
    return true;
}

void cHeatHazePostProcessor::RemoveEffect(const VisParticleEffect_cl* effect)
{
    for (int i = 0; i < gHazeEffectCount; ++i)
    {
        if (gHazeEffects[i].GetPtr() != effect)
            continue;
        VRecorder::Record("HeatHaze Remove effect %d", effect->GetNumber());
        // Registration order is kept: the pass draws the oldest exhaust first.
        for (int j = i + 1; j < gHazeEffectCount; ++j)
            gHazeEffects[j - 1] = gHazeEffects[j];
        gHazeEffects[--gHazeEffectCount] = nullptr;
        return;
    }
}

int cHeatHazePostProcessor::GetEffectCount() { return gHazeEffectCount; }

VisParticleEffect_cl* cHeatHazePostProcessor::GetEffect(int index)
{
    return index >= 0 && index < gHazeEffectCount ? gHazeEffects[index].GetPtr() : nullptr;
}
