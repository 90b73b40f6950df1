#pragma once
#include <vector>

#include "Vision/VRefCounter.h"
#include "Vision/VString.h"
#include "Vision/VisMatrix4x4_cl.h"

struct VModelBone;

// The bones of a model: names and bind poses in model space. The model table has no bone
// hierarchy, so every bone counts as a child of the model root. Counted.
class VisSkeleton_cl : public VRefCounter
{
public:
    explicit VisSkeleton_cl(const std::vector<VModelBone>& bones);

    int GetBoneCount() const { return static_cast<int>(mNames.size()); }
    int GetBoneIndexByName(const char* name) const;    // -1 when absent or null; case-insensitive
    const char* GetBoneName(int index) const;           // "" outside the skeleton
    // False outside the skeleton.
    [[nodiscard]] bool GetBindPose(int index, VisMatrix4x4_cl& placement) const;

private:
    std::vector<VString> mNames;
    std::vector<VisMatrix4x4_cl> mBindPoses;
};
