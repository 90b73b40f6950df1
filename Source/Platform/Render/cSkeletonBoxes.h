#pragma once
#include <vector>

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

class VisBaseEntity_cl;
struct VModelInfo;

// One bone drawn as a box: the box in the bone's own frame, the bone's pose in the model's.
struct cBoneBox
{
    VisVector_cl mLow;
    VisVector_cl mHigh;
    VisMatrix3x3_cl mRotation;
    VisVector_cl mPosition;
};

// The model's bones as boxes at the entity's current pose (its animation's blended result,
// else the bind pose), for a skeleton that is one chain, each bone hanging from the one
// before (a tree's trunk and crown, a rope's joints): such a model bends, so its single box
// would lie. A bone's own box is used when the model gives one; else the bone spans to the
// next joint, thin, and the last one reaches the model's box in its direction at full width.
// False, with nothing added, for any other model.
bool SkeletonBoxes_Build(const VisBaseEntity_cl& entity, const VModelInfo& model, std::vector<cBoneBox>& out);
