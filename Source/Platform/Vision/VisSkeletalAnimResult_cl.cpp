/*
 * Keeps one matrix per bone in an array sized once at construction; both accessors check the bone
 * index before they touch it.
 */
#include "Vision/VisSkeletalAnimResult_cl.h"

#include <cmath>

VisSkeletalAnimResult_cl::VisSkeletalAnimResult_cl(int boneCount)
    : mBones(static_cast<size_t>(boneCount > 0 ? boneCount : 0))
{
}

bool VisSkeletalAnimResult_cl::GetBoneTransformationMatrix(int bone, VisMatrix4x4_cl& transform) const
{
    if (bone < 0 || bone >= GetBoneCount())
        return false;
    transform = mBones[static_cast<size_t>(bone)];
    return true;
}

bool VisSkeletalAnimResult_cl::SetBoneTransformationMatrix(int bone, const VisMatrix4x4_cl& transform)
{
    if (bone < 0 || bone >= GetBoneCount())
        return false;
    // All elements are checked before the copy, so a refused matrix leaves the bone's old one
    // whole.
    for (float element : transform.m)
        if (!std::isfinite(element))
            return false;
    mBones[static_cast<size_t>(bone)] = transform;
    return true;
}
