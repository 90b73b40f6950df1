#pragma once
#include <vector>

#include "Vision/VColorRef.h"
#include "Vision/VisVector_cl.h"

// A live wallmark as the textured quad the GL renderer draws: corners in the picture's order
// (0, 0), (1, 0), (1, 1), (0, 1), the picture's top row along the orientation's third column.
struct cWallmarkQuad
{
    VisVector_cl mCorners[4];
    VColorRef mColor;
    const char* mTexture = "";
};

constexpr int WALLMARK_FLOATS = 9;   // position, texture coordinate, colour

extern const char* const WALLMARK_VERTEX;
extern const char* const WALLMARK_FRAGMENT;

// The global manager's live marks with something to show, in slot order.
void WallmarkQuads_Collect(std::vector<cWallmarkQuad>& out);
// Two triangles of WALLMARK_FLOATS floats a corner.
void WallmarkQuads_Push(const cWallmarkQuad& quad, std::vector<float>& out);
