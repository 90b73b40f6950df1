#pragma once
#include "Vision/VPostProcessingBaseComponent.h"

class VArchive;
class VisParticleEffect_cl;

// Screen-space heat haze on a renderer node: the registered hot exhausts distort what lies
// behind them. The node owns it.
class cHeatHazePostProcessor : public VPostProcessingBaseComponent
{
    V_DECLARE_DYNCREATE(cHeatHazePostProcessor)

public:
    cHeatHazePostProcessor();
    ~cHeatHazePostProcessor() override;

    // Only the base component's state is saved: the class keeps nothing of its own.
    void Serialize(VArchive& archive) override;

    // The hot exhausts the haze pass distorts behind. The list outlives any processor, so an
    // effect registered before the pass exists is drawn once it does. Each listed effect is
    // held counted until it is removed; false when the list is full or the effect is null.
    static constexpr int MAX_EFFECTS = 64;
    [[nodiscard]] static bool AddEffect(VisParticleEffect_cl* effect);
    static void RemoveEffect(const VisParticleEffect_cl* effect);
    static int GetEffectCount();
    static VisParticleEffect_cl* GetEffect(int index);   // null outside
};
