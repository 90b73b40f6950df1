/*
 * Builds one box per bone for a skeleton that is a single chain, and places it at the current
 * pose. BindBox works out each box in the bone's own frame from the bind pose, and
 * SkeletonBoxes_Build pairs it with the animated rotation and position, so the boxes follow the
 * bending without being sized anew.
 */
#include "Render/cSkeletonBoxes.h"

#include "Vision/VModelTable.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisAnimFinalSkeletalResult_cl.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisSkeletalAnimResult_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// An inner bone's thickness against the model box's narrower side.
constexpr float INNER_BONE_WIDTH = 0.25f;
// Shorter lengths count as none, which also keeps the division that makes a unit direction away
// from zero.
constexpr float MIN_SPAN = 1e-3f;

// Each bone's parent must be the one just before it, and the first has -1: parents -1, 0, 1 pass,
// while -1, 0, 0 branch and fail. At least two bones are required, as BindBox looks at the bone
// before the last.
bool IsChain(const VModelInfo& model)
{
    if (model.mBones.size() < 2)
        return false;
    for (size_t i = 0; i < model.mBones.size(); ++i)
        if (model.mBones[i].mParent != static_cast<int>(i) - 1)
            return false;
    return true;
}

// A box with all six bounds at zero counts as not given.
bool HasBox(const VModelBone& bone)
{
    return bone.mBoxMin.x != 0.0f || bone.mBoxMin.y != 0.0f || bone.mBoxMin.z != 0.0f || bone.mBoxMax.x != 0.0f ||
           bone.mBoxMax.y != 0.0f || bone.mBoxMax.z != 0.0f;
}

// How far from the point along the unit direction the model's box reaches.
float ReachInBox(const VisVector_cl& from, const VisVector_cl& direction, const VModelInfo& model)
{
    float reach = INFINITY;
    const float p[3] = {from.x, from.y, from.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {model.mBoxMin.x, model.mBoxMin.y, model.mBoxMin.z};
    const float hi[3] = {model.mBoxMax.x, model.mBoxMax.y, model.mBoxMax.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // A direction nearly parallel to these walls never meets them, and dividing by it would
        // blow up.
        if (std::fabs(d[axis]) < 1e-6f)
            continue;
        const float wall = d[axis] > 0.0f ? hi[axis] : lo[axis];
        // The nearest wall ahead wins: from x = 1 along +x with the wall at x = 4, the reach is 3.
        // A point already past its wall gives a negative distance, which ends as 0.
        reach = std::min(reach, (wall - p[axis]) / d[axis]);
    }
    return std::isfinite(reach) ? std::max(reach, 0.0f) : 0.0f;
}

// The bone's box in its own frame, from the bind pose.
bool BindBox(const VModelInfo& model, size_t index, VisVector_cl& low, VisVector_cl& high)
{
    const VModelBone& bone = model.mBones[index];
    if (HasBox(bone))
    {
        low = bone.mBoxMin;
        high = bone.mBoxMax;
        return true;
    }
    const VisMatrix3x3_cl rotation = bone.mRotation.GetMatrix();
    const float narrower = std::min(model.mBoxMax.x - model.mBoxMin.x, model.mBoxMax.y - model.mBoxMin.y);
    VisVector_cl along;
    float length = 0.0f;
    float width = narrower * INNER_BONE_WIDTH;
    if (index + 1 < model.mBones.size())
    {
        // The transpose of a rotation is its inverse, so this turns the offset from the model's
        // frame into the bone's.
        along = rotation.TransformTransposed(model.mBones[index + 1].mPosition - bone.mPosition);
        length = along.GetLength();
    }
    else
    {
        // The last bone goes on the way the chain came, else along its own z.
        VisVector_cl way = bone.mPosition - model.mBones[index - 1].mPosition;
        if (way.GetLength() < MIN_SPAN)
            way = rotation.GetColumn(2);
        way = way * (1.0f / way.GetLength());
        // The reach is measured in the model's frame, where its box lies; only then is the
        // direction turned into the bone's.
        length = ReachInBox(bone.mPosition, way, model);
        along = rotation.TransformTransposed(way) * length;
        width = narrower;
    }
    if (length < MIN_SPAN)
        return false;
    // Axis-aligned in the bone's frame around the segment from its joint to the far end.
    const float half = 0.5f * width;
    // With a width of 2 and the far end at (0, 0, 10), the box runs from (-1, -1, 0) to (1, 1,
    // 10).
    low = VisVector_cl(std::min(0.0f, along.x) - half, std::min(0.0f, along.y) - half, std::min(0.0f, along.z));
    high = VisVector_cl(std::max(0.0f, along.x) + half, std::max(0.0f, along.y) + half, std::max(0.0f, along.z));
    // A bone lying mostly across its z would come out flat: with the far end at (10, 0, 0), z
    // would span 0..0, so it is widened to -1..1.
    if (std::fabs(along.z) < std::max(std::fabs(along.x), std::fabs(along.y)))
    {
        low.z -= half;
        high.z += half;
    }
    return true;
}
}

bool SkeletonBoxes_Build(const VisBaseEntity_cl& entity, const VModelInfo& model, std::vector<cBoneBox>& out)
{
    if (!IsChain(model))
        return false;
    const VisAnimConfig_cl* config = entity.GetAnimConfig();
    const VisAnimFinalSkeletalResult_cl* final = config ? config->GetFinalResult() : nullptr;
    const VisSkeletalAnimResult_cl* pose = final ? final->GetCurrentObjectSpaceResult() : nullptr;
    // A pose with another bone count does not fit this skeleton, so the bind pose stands in.
    if (pose && pose->GetBoneCount() != static_cast<int>(model.mBones.size()))
        pose = nullptr;
    for (size_t i = 0; i < model.mBones.size(); ++i)
    {
        cBoneBox box;
        // A bone too short for a box is left out, so positions in the output need not match bone
        // indices.
        if (!BindBox(model, i, box.mLow, box.mHigh))
            continue;
        VisMatrix4x4_cl placed;
        if (pose && pose->GetBoneTransformationMatrix(static_cast<int>(i), placed))
        {
            box.mRotation = placed.GetRotation();
            box.mPosition = placed.GetTranslation();
        }
        else
        {
            box.mRotation = model.mBones[i].mRotation.GetMatrix();
            box.mPosition = model.mBones[i].mPosition;
        }
        // Boxes are added after what the caller's list already holds.
        out.push_back(box);
    }
    return true;
}
