#pragma once
#include <vector>

#include "Vision/VisMatrix4x4_cl.h"

// One transform per bone, as an animation left it. Headless nothing animates: the results
// hold the bind pose until someone (a test, a scripted pose) sets bones.
class VisSkeletalAnimResult_cl
{
public:
    explicit VisSkeletalAnimResult_cl(int boneCount);

    int GetBoneCount() const { return static_cast<int>(mBones.size()); }
    // False outside the skeleton; the answer is then left as it was.
    [[nodiscard]] bool GetBoneTransformationMatrix(int bone, VisMatrix4x4_cl& transform) const;
    // False outside the skeleton or for a matrix with a non-finite element.
    bool SetBoneTransformationMatrix(int bone, const VisMatrix4x4_cl& transform);

private:
    std::vector<VisMatrix4x4_cl> mBones;
};
