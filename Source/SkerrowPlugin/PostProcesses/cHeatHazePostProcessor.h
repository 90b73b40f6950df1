#pragma once
#include "Vision/VPostProcessingBaseComponent.h"

class VArchive;
class VisParticleEffect_cl;
class HeatHazeRenderLoop_cl;

// Screen-space heat haze on a renderer node: a main context whose render loop draws the
// registered hot exhausts, distorting what lies behind them. The node owns it.
class cHeatHazePostProcessor : public VPostProcessingBaseComponent
{
    V_DECLARE_DYNCREATE(cHeatHazePostProcessor)

public:
    static constexpr float PRIORITY = 10002500.0f;

    cHeatHazePostProcessor();
    // Does not initialise: the engine's Initialize does.
    cHeatHazePostProcessor(VisRendererNode_cl* node, bool unused);
    ~cHeatHazePostProcessor() override;

    // Only the base component's state is saved: the class keeps nothing of its own.
    void Serialize(VArchive& archive) override;

    void InitializePostProcessor() override;
    void DeInitializePostProcessor() override;
    // Draws nothing: the render loop drew the haze before it.
    void Execute() override {}
    // Kept for callers of the engine's interface; the render loop collects the sources.
    static void CollectHeatHazeEffects() {}

    HeatHazeRenderLoop_cl* GetRenderLoop() const { return mRenderLoop; }

    // The node's main context with a heat-haze loop, drawn into the node's colour target at
    // the given priority; FXAA makes its own the same way. Returns the new context.
    static VisPostProcessContext* CreateHeatHazeContext(VPostProcessingBaseComponent* owner, VisRendererNode_cl* node,
                                                        float priority, HeatHazeRenderLoop_cl*& loop);

    // The sources registered: the current loop's, else those waiting for a loop.
    static int GetEffectCount();
    static VisParticleEffect_cl* GetEffect(int index);   // null outside

private:
    void CreateContext();
    void RemoveContext();

    HeatHazeRenderLoop_cl* mRenderLoop = nullptr;   // the main context holds it
    int mWidth = 0;
    int mHeight = 0;
};
