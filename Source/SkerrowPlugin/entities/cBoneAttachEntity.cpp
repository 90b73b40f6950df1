/*
 * Keeps a level object on a bone of the animated entity above it in the scene. Loading restores
 * the bone's name, the callback after loading turns that name into an index and a handle and
 * leaves the scene graph, and each think step rebuilds the world placement from the two.
 */
#include "entities/cBoneAttachEntity.h"

#include "SkerrowModule.h"

#include "Vision/VArchive.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisAnimConfig_cl.h"
#include "entities/cPhysXEntity.h"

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
    // Read into locals and stored after the error test, so a failed read leaves the old values in
    // place.
    VString boneName;
    int32_t swapAxes = 0;
    archive >> boneName >> swapAxes;
    if (archive.HasError())
        return;
    mBoneName = boneName;
    mSwapAxes = swapAxes != 0;
    mBoneIndex = -1;
}

void cBoneAttachEntity::OnDeserializationCallback()
{
    VisBaseEntity_cl::OnDeserializationCallback();
    auto* parent = dynamic_cast<cPhysXEntity*>(GetParent());
    const VDynamicMesh* mesh = parent ? parent->GetMesh() : nullptr;
    if (!mesh)
        return;
    mBoneIndex = mesh->GetBoneIndexByName(mBoneName.AsChar());
    if (mBoneIndex == -1)
        return;
    // Set only once the index is valid: while the handle is empty, ThinkFunction returns before it
    // uses the index.
    mParentEntity.Set(parent);
    SetLocalPlacement(VisVector_cl(0.0f, 0.0f, 0.0f), VisMatrix3x3_cl::Identity());
    DetachFromParent();
}

void cBoneAttachEntity::ThinkFunction()
{
    const cRefTargetEntity* parent = mParentEntity.Get();
    VisAnimConfig_cl* config = parent ? parent->GetAnimConfig() : nullptr;
    const VisAnimFinalSkeletalResult_cl* finalResult = config ? config->GetFinalResult() : nullptr;
    VisMatrix4x4_cl bone;
    if (!finalResult || !finalResult->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(mBoneIndex, bone))
        return;
    // The bone's matrix is in object space, so the parent's world matrix goes on its left. The
    // parent cannot be null here, since finalResult was reached through it.
    VisMatrix4x4_cl placement = parent->GetWorldMatrix() * bone;
    if (mSwapAxes)
    {
        // Bones exported from Maya point y and z where ours point x and y.
        static const float SWAP[16] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                                       0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        // Applied on the right, in the bone's own axes. SWAP cycles the three axes (determinant 1,
        // so nothing is mirrored) and leaves the translation unchanged.
        placement = placement * VisMatrix4x4_cl(SWAP);
    }
    SetRotationMatrix(placement.GetRotation());
    SetPosition(placement.GetTranslation());
}
