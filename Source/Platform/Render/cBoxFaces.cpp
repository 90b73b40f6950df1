#include "Render/cBoxFaces.h"

#include <cmath>
#include <cstring>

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

void cBoxFaces::SetViewProjection(const float* matrix)
{
    mHasView = matrix != nullptr;
    if (mHasView)
        std::memcpy(mViewProjection, matrix, sizeof(mViewProjection));
}

bool cBoxFaces::IsOutsideView(const float (&corners)[8][3]) const
{
    // Clip space: a point is seen when -w <= x, y, z <= w. A box whose corners all lie past
    // one of those six planes leaves no pixel.
    unsigned outsideAll = 0x3F;
    for (const float* p : corners)
    {
        const float* m = mViewProjection;
        const float x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        const float y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        const float z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
        const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        const unsigned outside = (x < -w ? 1u : 0u) | (x > w ? 2u : 0u) | (y < -w ? 4u : 0u) | (y > w ? 8u : 0u) |
                                 (z < -w ? 16u : 0u) | (z > w ? 32u : 0u);
        outsideAll &= outside;
        if (outsideAll == 0)
            return false;
    }
    return true;
}

int cBoxFaces::Add(const cBoxInstance& box, bool cullBack, const float eye[3])
{
    // The eight corners, indexed by their bits: x low bit, y, z high bit.
    float world[8][3];
    for (int corner = 0; corner < 8; ++corner)
    {
        float p[3];
        for (int axis = 0; axis < 3; ++axis)
            p[axis] = ((corner >> axis) & 1 ? box.mHigh[axis] : box.mLow[axis]) * box.mScaling[axis];
        for (int c = 0; c < 3; ++c)
            world[corner][c] = box.mPosition[c] + box.mAxes[0][c] * p[0] + box.mAxes[1][c] * p[1] + box.mAxes[2][c] * p[2];
    }
    if (mHasView && IsOutsideView(world))
        return 0;
    int added = 0;
    for (const cCubeFace& face : Cube().mFaces)
    {
        const float* corners[4];
        for (int k = 0; k < 4; ++k)
            corners[k] = world[face.mCorners[k][0] | (face.mCorners[k][1] << 1) | (face.mCorners[k][2] << 2)];
        if (cullBack)
        {
            // The face's winding seen from the eye, against a small share of its size, so that
            // only faces clearly turned away are left out.
            const float a[3] = {corners[1][0] - corners[0][0], corners[1][1] - corners[0][1], corners[1][2] - corners[0][2]};
            const float b[3] = {corners[2][0] - corners[0][0], corners[2][1] - corners[0][1], corners[2][2] - corners[0][2]};
            const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const float e[3] = {eye[0] - corners[0][0], eye[1] - corners[0][1], eye[2] - corners[0][2]};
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
                vertex.mPosition[c] = corners[k][c];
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
