#pragma once
#include "Vision/VisSkeletalAnimResult_cl.h"

// The blended pose of an animation configuration, in the model's space.
class VisAnimFinalSkeletalResult_cl
{
public:
    explicit VisAnimFinalSkeletalResult_cl(int boneCount) : mObjectSpace(boneCount) {}

    VisSkeletalAnimResult_cl* GetCurrentObjectSpaceResult() { return &mObjectSpace; }
    const VisSkeletalAnimResult_cl* GetCurrentObjectSpaceResult() const { return &mObjectSpace; }

private:
    VisSkeletalAnimResult_cl mObjectSpace;
};
