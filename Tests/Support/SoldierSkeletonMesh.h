/*
 * Turns a fixed bone table into a model description and returns a new mesh built from it under the
 * caller's path.
 */
#pragma once
// A soldier's skeleton with boxed limbs: enough for a ragdoll, for any unit that needs one.
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"

inline VSmartPtr<VDynamicMesh> SoldierSkeletonMesh(const char* path)
{
    VModelInfo model;
    model.mPath = path;
    model.mBoxMin = VisVector_cl(-40.0f, -15.0f, 0.0f);
    model.mBoxMax = VisVector_cl(40.0f, 15.0f, 180.0f);
    struct cBone
    {
        const char* mName;
        VisVector_cl mPosition;
        int mParent;
        VisVector_cl mBoxMin;
        VisVector_cl mBoxMax;
    };
    // Parents are row numbers in this table, -1 for the root, and each parent stands above its
    // children. Positions share one frame instead of adding up: spine at 130 on root's 100 would
    // pass the model's top of 180. Boxes are measured from their bone, so a leg at 95 reaches down
    // to 50.
    const cBone bones[] = {
        {"root", {0, 0, 100}, -1, {-15, -10, -10}, {15, 10, 10}},
        {"spine", {0, 0, 130}, 0, {-15, -10, 0}, {15, 10, 40}},
        {"arm01_r", {25, 0, 150}, 1, {0, -5, -5}, {30, 5, 5}},
        {"hand_r", {60, 0, 150}, 2, {0, -4, -4}, {10, 4, 4}},
        {"arm01_l", {-25, 0, 150}, 1, {-30, -5, -5}, {0, 5, 5}},
        {"leg01_r", {10, 0, 95}, 0, {-6, -6, -45}, {6, 6, 0}},
        {"leg01_l", {-10, 0, 95}, 0, {-6, -6, -45}, {6, 6, 0}},
    };
    // Copied in table order, since mParent counts on a bone's index matching its row.
    for (const cBone& bone : bones)
    {
        VModelBone modelBone;
        modelBone.mName = bone.mName;
        modelBone.mPosition = bone.mPosition;
        modelBone.mParent = bone.mParent;
        modelBone.mBoxMin = bone.mBoxMin;
        modelBone.mBoxMax = bone.mBoxMax;
        model.mBones.push_back(modelBone);
    }
    return VSmartPtr<VDynamicMesh>(new VDynamicMesh(model.mPath.AsChar(), model));
}
