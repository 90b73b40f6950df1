#pragma once
#include "Vision/VisTypedEngineObject_cl.h"

class VARIABLE_LIST;
class VArchive;

// The engine's base of the post-processing components a renderer node carries. Abstract:
// the engine creates only its subclasses, by their type names.
class VPostProcessingBaseComponent : public VisTypedEngineObject_cl
{
    V_DECLARE_DYNAMIC(VPostProcessingBaseComponent)

public:
    VPostProcessingBaseComponent() = default;
    ~VPostProcessingBaseComponent() override;

    // The component's saved state; the engine part has no fields yet.
    virtual void Serialize(VArchive& archive) {}

    // Adds nothing so far: the base component's own settings are not modelled yet.
    static void VPostProcessingBaseComponent_BuildVarList(VARIABLE_LIST* varList);
};
