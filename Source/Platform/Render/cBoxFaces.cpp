#include "Render/cBoxFaces.h"

#include <cmath>

namespace
{
// The unit cube's faces: each face's axis and side, and its four corners (0 or 1 along each
// axis), counter-clockwise seen from outside.
struct cCubeFace
{
    int mAxis;
    int mSide;
    int mCorners[4][3];
};

struct cCube
{
    cCubeFace mFaces[6];
    cCube()
    {
        int face = 0;
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side)
            {
                cCubeFace& out = mFaces[face++];
                out.mAxis = axis;
                out.mSide = side;
                const int u = (axis + 1) % 3;
                const int v = (axis + 2) % 3;
                const int us[4] = {0, 1, 1, 0};
                const int vs[4] = {0, 0, 1, 1};
                for (int k = 0; k < 4; ++k)
                {
                    out.mCorners[k][axis] = side;
                    out.mCorners[k][u] = side ? us[k] : vs[k];
                    out.mCorners[k][v] = side ? vs[k] : us[k];
                }
            }
    }
};

const cCube& Cube()
{
    static const cCube cube;
    return cube;
}
}  // namespace

int cBoxFaces::Add(const cBoxInstance& box, bool cullBack, const float eye[3])
{
    int added = 0;
    for (const cCubeFace& face : Cube().mFaces)
    {
        float world[4][3];
        for (int k = 0; k < 4; ++k)
        {
            float p[3];
            for (int axis = 0; axis < 3; ++axis)
                p[axis] = (face.mCorners[k][axis] ? box.mHigh[axis] : box.mLow[axis]) * box.mScaling[axis];
            for (int c = 0; c < 3; ++c)
                world[k][c] = box.mPosition[c] + box.mAxes[0][c] * p[0] + box.mAxes[1][c] * p[1] + box.mAxes[2][c] * p[2];
        }
        if (cullBack)
        {
            // The face's winding seen from the eye, against a small share of its size, so that
            // only faces clearly turned away are left out.
            const float a[3] = {world[1][0] - world[0][0], world[1][1] - world[0][1], world[1][2] - world[0][2]};
            const float b[3] = {world[2][0] - world[0][0], world[2][1] - world[0][1], world[2][2] - world[0][2]};
            const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const float e[3] = {eye[0] - world[0][0], eye[1] - world[0][1], eye[2] - world[0][2]};
            const float facing = n[0] * e[0] + n[1] * e[1] + n[2] * e[2];
            const float scale = std::sqrt((n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) * (e[0] * e[0] + e[1] * e[1] + e[2] * e[2]));
            if (facing < -1e-3f * scale)
                continue;
        }
        const float sign = face.mSide ? 1.0f : -1.0f;
        for (int k = 0; k < 4; ++k)
        {
            cBoxFaceVertex& vertex = mVertices.emplace_back();
            for (int c = 0; c < 3; ++c)
            {
                vertex.mPosition[c] = world[k][c];
                vertex.mNormal[c] = box.mAxes[face.mAxis][c] * sign;
                vertex.mGlow[c] = box.mGlow[c];
            }
            for (int c = 0; c < 4; ++c)
                vertex.mColor[c] = box.mColor[c];
            // The picture spread once over the box's length (u) and, from the top down, its
            // height (v); the top and bottom faces take the width for v.
            const int* corner = face.mCorners[k];
            vertex.mUV[0] = static_cast<float>(corner[0]) + box.mUVOffset[0];
            vertex.mUV[1] = (face.mAxis == 2 ? static_cast<float>(corner[1]) : 1.0f - static_cast<float>(corner[2])) +
                            box.mUVOffset[1];
        }
        ++added;
    }
    return added;
}
