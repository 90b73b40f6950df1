#pragma once
#include "Vision/VPostProcessingBaseComponent.h"

class VArchive;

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
};
