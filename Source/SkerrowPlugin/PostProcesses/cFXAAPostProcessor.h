#pragma once
#include "Vision/VPostProcessingBaseComponent.h"

class VArchive;

// Fast approximate anti-aliasing on a renderer node; it also draws the heat-haze sources
// into the node's colour target before smoothing it. The node owns it.
class cFXAAPostProcessor : public VPostProcessingBaseComponent
{
    V_DECLARE_DYNCREATE(cFXAAPostProcessor)

public:
    cFXAAPostProcessor();
    ~cFXAAPostProcessor() override;

    // Only the base component's state is saved: the class keeps nothing of its own.
    void Serialize(VArchive& archive) override;
};
