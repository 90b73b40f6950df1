/*
 * Copies a model's bones into parallel arrays in the order given, so one index means the same bone
 * in each of them. Lookups by index check it against the number of names, which holds for the
 * other arrays because the constructor fills them together.
 */
#include "Vision/VisSkeleton_cl.h"

#include "Vision/VModelTable.h"

#include <strings.h>

VisSkeleton_cl::VisSkeleton_cl(const std::vector<VModelBone>& bones)
{
    mNames.reserve(bones.size());
    mBindPoses.reserve(bones.size());
    for (const VModelBone& bone : bones)
    {
        mNames.push_back(bone.mName);
        mBindPoses.emplace_back(bone.mRotation.GetMatrix(), bone.mPosition);
        mParents.push_back(bone.mParent);
        // Two entries per bone, min first: bone 3 has its min at 6 and its max at 7, as GetBoneBox
        // reads them.
        mBoxes.push_back(bone.mBoxMin);
        mBoxes.push_back(bone.mBoxMax);
    }
}

int VisSkeleton_cl::GetBoneIndexByName(const char* name) const
{
    if (!name)
        return -1;
    // When two bones share a name, the lower index is returned.
    for (int index = 0; index < GetBoneCount(); ++index)
        if (strcasecmp(mNames[static_cast<size_t>(index)].AsChar(), name) == 0)
            return index;
    return -1;
}

const char* VisSkeleton_cl::GetBoneName(int index) const
{
    if (index < 0 || index >= GetBoneCount())
        return "";
    return mNames[static_cast<size_t>(index)].AsChar();
}

bool VisSkeleton_cl::GetBindPose(int index, VisMatrix4x4_cl& placement) const
{
    // On false the caller's matrix keeps its old value.
    if (index < 0 || index >= GetBoneCount())
        return false;
    placement = mBindPoses[static_cast<size_t>(index)];
    return true;
}

int VisSkeleton_cl::GetBoneParent(int index) const
{
    if (index < 0 || index >= GetBoneCount())
        return -1;
    return mParents[static_cast<size_t>(index)];
}

bool VisSkeleton_cl::GetBoneBox(int index, VisVector_cl& boxMin, VisVector_cl& boxMax) const
{
    if (index < 0 || index >= GetBoneCount())
        return false;
    boxMin = mBoxes[2 * static_cast<size_t>(index)];
    boxMax = mBoxes[2 * static_cast<size_t>(index) + 1];
    return true;
}
