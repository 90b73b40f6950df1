#pragma once
#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"

// A level object placed below an animated entity that follows one of its bones once the
// level has loaded. The scene owns it.
class cBoneAttachEntity : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cBoneAttachEntity)
    V_DECLARE_VARTABLE(cBoneAttachEntity)

public:
    cBoneAttachEntity() = default;

    void Serialize(VArchive& archive) override;

    // Editor variables.
    VString mBoneName;
    int mSwapAxes = 0;                            // the fixed axis re-mapping of bones exported from Maya

    int mBoneIndex = -1;                          // in the parent's skeleton; -1 until found
};
