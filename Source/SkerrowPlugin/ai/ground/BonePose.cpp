#include "ai/ground/BonePose.h"

#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisMatrix4x4_cl.h"

bool BoneObjectMatrix(const VisAnimConfig_cl* config, int bone, VisMatrix4x4_cl& matrix)
{
    if (!config || bone < 0)
        return false;
    // The local pose is read through the config's own accessor, which is not const.
    auto* editable = const_cast<VisAnimConfig_cl*>(config);
    if (const VisAnimFinalSkeletalResult_cl* final = editable->GetFinalResult())
        return final->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(bone, matrix);
    return editable->GetCurrentLocalSpaceResult()->GetBoneTransformationMatrix(bone, matrix);
}
