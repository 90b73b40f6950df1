/*
 * Works out the world placement of an object hanging on an animated bone. Place finds the bone
 * index once, then chains owner matrix, object-space bone pose, optional inverse bind pose and
 * offset, in that order. When it returns false, the caller's matrix has not been written.
 */
#include "entities/cBoneAnchor.h"

#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisBaseEntity_cl.h"

bool cBoneAnchor::Place(const VisBaseEntity_cl& owner, VisAnimConfig_cl& config, VisMatrix4x4_cl& placement)
{
    const VisAnimFinalSkeletalResult_cl* finalResult = config.GetFinalResult();
    if (!finalResult)
        return false;
    if (mBoneIndex == -1)
    {
        const VisSkeleton_cl* skeleton = config.GetSkeleton();
        mBoneIndex = skeleton ? skeleton->GetBoneIndexByName(mBoneName.AsChar()) : -1;
        if (mBoneIndex == -1)
            return false;
    }
    VisMatrix4x4_cl bone;
    if (!finalResult->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(mBoneIndex, bone))
        return false;
    placement = owner.GetWorldMatrix() * bone;
    if (mRelativeToBindPose)
    {
        // Taken once: later poses move the object, they do not re-anchor it.
        if (!mBindPoseCaptured)
        {
            VisMatrix4x4_cl local;
            // If the local pose cannot be read or inverted, identity stands in, and it is kept for
            // good since the capture flag is set either way.
            if (!config.GetCurrentLocalSpaceResult()->GetBoneTransformationMatrix(mBoneIndex, local) ||
                !local.GetInverse(mInverseBindPose))
                mInverseBindPose.SetIdentity();
            mBindPoseCaptured = true;
        }
        placement = placement * mInverseBindPose;
    }
    placement = placement * mOffset;
    return true;
}
