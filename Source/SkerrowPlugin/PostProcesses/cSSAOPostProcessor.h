#pragma once
#include "Vision/VPostProcessingBaseComponent.h"

class VArchive;

// Screen-space ambient occlusion on a renderer node. The game never makes one itself: the
// engine creates it by its type name when a scene puts it on a node, which then owns it.
class cSSAOPostProcessor : public VPostProcessingBaseComponent
{
    V_DECLARE_DYNCREATE(cSSAOPostProcessor)
    V_DECLARE_VARTABLE(cSSAOPostProcessor)

public:
    cSSAOPostProcessor();
    ~cSSAOPostProcessor() override;

    // Saves and loads nothing, not even the base component's state.
    void Serialize(VArchive& archive) override {}
};
