/*
 * Overwrites one part of a bone's model-space pose. Both setters read the bone's matrix, replace
 * its translation or rotation and write it back, so the other part stays.
 */
#include "Vision/VisAnimFinalSkeletalResult_cl.h"

#include "Vision/VisQuaternion_cl.h"

#include <cmath>

bool VisAnimFinalSkeletalResult_cl::SetCustomBoneTranslation(int bone, const VisVector_cl& translation, int mode)
{
    VisMatrix4x4_cl pose;
    if (mode != VIS_BONE_MODE_REPLACE_OBJECT_SPACE || !mObjectSpace.GetBoneTransformationMatrix(bone, pose))
        return false;
    pose.SetTranslation(translation);
    return mObjectSpace.SetBoneTransformationMatrix(bone, pose);
}

bool VisAnimFinalSkeletalResult_cl::SetCustomBoneRotation(int bone, const VisQuaternion_cl& rotation, int mode)
{
    VisMatrix4x4_cl pose;
    if (mode != VIS_BONE_MODE_REPLACE_OBJECT_SPACE || !mObjectSpace.GetBoneTransformationMatrix(bone, pose))
        return false;
    // Normalised in a copy, as the argument is const. The test below is a negated greater-than, so
    // a NaN result fails it too.
    VisQuaternion_cl unit = rotation;
    // A zero or broken quaternion is no rotation.
    if (!(unit.Normalize() > 0.0f) || !std::isfinite(unit.x + unit.y + unit.z + unit.w))
        return false;
    pose.SetRotation(unit.GetMatrix());
    return mObjectSpace.SetBoneTransformationMatrix(bone, pose);
}
