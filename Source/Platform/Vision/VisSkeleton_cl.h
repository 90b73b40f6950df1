#pragma once
#include <vector>

#include "Vision/VRefCounter.h"
#include "Vision/VString.h"
#include "Vision/VisMatrix4x4_cl.h"

struct VModelBone;

// The bones of a model: names, parents, boxes and bind poses in model space. Counted.
class VisSkeleton_cl : public VRefCounter
{
public:
    explicit VisSkeleton_cl(const std::vector<VModelBone>& bones);

    int GetBoneCount() const { return static_cast<int>(mNames.size()); }
    int GetBoneIndexByName(const char* name) const;    // -1 when absent or null; case-insensitive
    const char* GetBoneName(int index) const;           // "" outside the skeleton
    // False outside the skeleton.
    [[nodiscard]] bool GetBindPose(int index, VisMatrix4x4_cl& placement) const;
    int GetBoneParent(int index) const;                 // -1 for a root bone and outside
    // The bone's box in its own frame; false outside the skeleton.
    [[nodiscard]] bool GetBoneBox(int index, VisVector_cl& boxMin, VisVector_cl& boxMax) const;

private:
    std::vector<VString> mNames;
    std::vector<VisMatrix4x4_cl> mBindPoses;
    std::vector<int> mParents;
    std::vector<VisVector_cl> mBoxes;   // min, max per bone
};
