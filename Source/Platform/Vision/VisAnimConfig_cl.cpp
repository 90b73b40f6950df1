/*
 * Fills a skeleton's local pose and its optional final pose from the same bind pose;
 * SetHasFinalResult makes or drops the final one.
 */
#include "Vision/VisAnimConfig_cl.h"

namespace
{
// Null counts as no bones, so the loop in SetBindPose never follows a null skeleton.
int BoneCountOf(const VisSkeleton_cl* skeleton) { return skeleton ? skeleton->GetBoneCount() : 0; }

void SetBindPose(const VisSkeleton_cl* skeleton, VisSkeletalAnimResult_cl& result)
{
    VisMatrix4x4_cl placement;
    for (int bone = 0; bone < BoneCountOf(skeleton); ++bone)
        if (skeleton->GetBindPose(bone, placement))
            (void)result.SetBoneTransformationMatrix(bone, placement);
}
}

VisAnimConfig_cl::VisAnimConfig_cl(VisSkeleton_cl* skeleton)
    : mSkeleton(skeleton)
    , mLocalSpace(BoneCountOf(skeleton))
{
    // With every bone a child of the root, the local bind pose is the model-space one.
    SetBindPose(skeleton, mLocalSpace);
    SetHasFinalResult(true);
}

VisAnimConfig_cl::~VisAnimConfig_cl() = default;

void VisAnimConfig_cl::SetHasFinalResult(bool has)
{
    if (!has)
    {
        mFinalResult.reset();
        return;
    }
    // A pose that exists is kept, so asking for one again does not throw away bones already set.
    if (mFinalResult)
        return;
    mFinalResult = std::make_unique<VisAnimFinalSkeletalResult_cl>(BoneCountOf(mSkeleton.GetPtr()));
    SetBindPose(mSkeleton.GetPtr(), *mFinalResult->GetCurrentObjectSpaceResult());
}
