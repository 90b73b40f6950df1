#pragma once
#include "Vision/VisSkeletalAnimResult_cl.h"

class VisQuaternion_cl;
class VisVector_cl;

// Custom bone mode: the value replaces the bone's pose, given in the model's space.
constexpr int VIS_BONE_MODE_REPLACE_OBJECT_SPACE = 9;

// The blended pose of an animation configuration, in the model's space.
class VisAnimFinalSkeletalResult_cl
{
public:
    explicit VisAnimFinalSkeletalResult_cl(int boneCount) : mObjectSpace(boneCount) {}

    VisSkeletalAnimResult_cl* GetCurrentObjectSpaceResult() { return &mObjectSpace; }
    const VisSkeletalAnimResult_cl* GetCurrentObjectSpaceResult() const { return &mObjectSpace; }

    // A game-set translation or rotation over the animation. Only the replace-in-model-space
    // mode is known; other modes, bones outside the skeleton and non-finite values are refused.
    bool SetCustomBoneTranslation(int bone, const VisVector_cl& translation, int mode);
    bool SetCustomBoneRotation(int bone, const VisQuaternion_cl& rotation, int mode);

private:
    VisSkeletalAnimResult_cl mObjectSpace;
};
