/*
 * Answers questions about one model from a private copy of its table entry. The constructor copies
 * the entry and, if it has bones, builds the skeleton from that copy. The getters read the same
 * copy, with bones addressed by the index that the name lookup returns.
 */
#include "Vision/VDynamicMesh.h"

#include "Vision/VModelTable.h"
#include "Vision/VisSkeleton_cl.h"

#include <strings.h>

VDynamicMesh::VDynamicMesh(const char* fileName, const VModelInfo& model)
    : mFileName(fileName)
    , mModel(new VModelInfo(model))
{
    if (!mModel->mBones.empty())
        mSkeleton = new VisSkeleton_cl(mModel->mBones);
}

VDynamicMesh::~VDynamicMesh() { delete mModel; }

void VDynamicMesh::GetBoundingBox(VisVector_cl& min, VisVector_cl& max) const
{
    min = mModel->mBoxMin;
    max = mModel->mBoxMax;
}

float VDynamicMesh::GetSizeValue() const { return mModel->mSizeValue; }

int VDynamicMesh::GetBoneCount() const { return static_cast<int>(mModel->mBones.size()); }

int VDynamicMesh::GetBoneIndexByName(const char* name) const
{
    if (!name)
        return -1;
    // If two bones share a name, the lowest index wins.
    for (int index = 0; index < GetBoneCount(); ++index)
        if (strcasecmp(mModel->mBones[static_cast<size_t>(index)].mName.AsChar(), name) == 0)
            return index;
    return -1;
}

const char* VDynamicMesh::GetBoneName(int index) const
{
    if (index < 0 || index >= GetBoneCount())
        return "";
    // The text belongs to the mesh's copy, so it must not be used after the mesh is gone.
    return mModel->mBones[static_cast<size_t>(index)].mName.AsChar();
}

bool VDynamicMesh::GetBoneBindPose(int index, VisVector_cl& position, VisQuaternion_cl& rotation) const
{
    // On false, both outputs keep what they held.
    if (index < 0 || index >= GetBoneCount())
        return false;
    const VModelBone& bone = mModel->mBones[static_cast<size_t>(index)];
    position = bone.mPosition;
    rotation = bone.mRotation;
    return true;
}
