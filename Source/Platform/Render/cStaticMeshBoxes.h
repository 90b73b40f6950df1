#pragma once
#include <vector>

#include "Vision/VColorRef.h"
#include "Vision/VisVector_cl.h"

struct VModelInfo;

// A placed static mesh: its model's box (a default box when the model table does not list
// it), in the model's colour when it has one; drawn from its model's file when that loaded.
struct cStaticMeshBox
{
    const VModelInfo* mModel = nullptr;
    VisVector_cl mLow;        // relative to the position
    VisVector_cl mHigh;
    VisVector_cl mPosition;
    VColorRef mColor;
    bool mHasColor = false;
};

// The living static mesh instances seen from the eye: one is drawn while any of its parts
// is drawn at its distance (measured to its box).
void StaticMeshBoxes_Collect(const VisVector_cl& eye, float unknownHalfSize, std::vector<cStaticMeshBox>& out);
