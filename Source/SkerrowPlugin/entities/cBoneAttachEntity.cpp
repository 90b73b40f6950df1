#include "entities/cBoneAttachEntity.h"

#include "SkerrowModule.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cBoneAttachEntity, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cBoneAttachEntity, VisBaseEntity_cl, "cBoneAttachEntity", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_VSTRING(cBoneAttachEntity, mBoneName, "A csont neve amihez kotni akarsz", "", 0, nullptr)
    V_DEFINE_VAR_BOOL(cBoneAttachEntity, mSwapAxes, "Swap Y/Z (Maya fix)", "FALSE", 0, nullptr)
V_END_VAR_TABLE

void cBoneAttachEntity::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mBoneName << static_cast<int32_t>(mSwapAxes);
        return;
    }
    if (archive.HasError())
        return;
    VString boneName;
    int32_t swapAxes = 0;
    archive >> boneName >> swapAxes;
    if (archive.HasError())
        return;
    mBoneName = boneName;
    mSwapAxes = swapAxes != 0;
    mBoneIndex = -1;
}
