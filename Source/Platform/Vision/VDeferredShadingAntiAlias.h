#pragma once
#include "Vision/VPostProcessingBaseComponent.h"

// The engine's own edge smoothing on a renderer node. Headless it draws nothing; games that
// bring their own anti-aliasing take it off the node.
class VDeferredShadingAntiAlias : public VPostProcessingBaseComponent
{
    V_DECLARE_DYNCREATE(VDeferredShadingAntiAlias)

public:
    VDeferredShadingAntiAlias() = default;
    explicit VDeferredShadingAntiAlias(VisRendererNode_cl* node) : VPostProcessingBaseComponent(node) {}
};
