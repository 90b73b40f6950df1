/*
 * Feeds boxes to cBoxFaces, counts the faces they add and checks where the corners lie. The view
 * and the culling are tested as separate steps: the view drops a box whole, while culling drops
 * single faces turned from the eye. Faces add up within one cBoxFaces, four vertices to a face.
 */
#include "Render/cBoxFaces.h"

#include <gtest/gtest.h>

namespace
{
// A metre cube, unturned, its middle at the given point.
cBoxInstance CubeAt(float x, float y, float z)
{
    cBoxInstance box{};
    for (int axis = 0; axis < 3; ++axis)
    {
        box.mLow[axis] = -50.0f;
        box.mHigh[axis] = 50.0f;
        box.mAxes[axis][axis] = 1.0f;
        box.mScaling[axis] = 1.0f;
    }
    box.mPosition[0] = x;
    box.mPosition[1] = y;
    box.mPosition[2] = z;
    box.mColor[3] = 1.0f;
    return box;
}

// The eye at the origin looking down -z, 90 degrees each way, clipping at 10 and 10000.
struct cView
{
    // Stored column by column: w becomes -z, so x and y are in view up to the depth. Depth maps to
    // -1 at z = -10 and to 1 at z = -10000.
    float m[16] = {};
    cView()
    {
        const float n = 10.0f;
        const float f = 10000.0f;
        m[0] = 1.0f;
        m[5] = 1.0f;
        m[10] = -(f + n) / (f - n);
        m[11] = -1.0f;
        m[14] = -2.0f * f * n / (f - n);
    }
};

const float EYE[3] = {0.0f, 0.0f, 0.0f};
}  // namespace

TEST(cBoxFaces, ABoxWhollyOutsideTheViewAddsNoFacesAndOneInItOrAcrossItsEdgeAddsAll)
{
    // The cube reaches 50 each way. Across the right edge its middle is outside (x 1000 at depth
    // 960) but its far left edge is inside (950 at 1010).
    const struct
    {
        const char* mWhere;
        float mPosition[3];
        int mFaces;
    } cases[] = {
        {"ahead", {0.0f, 0.0f, -1000.0f}, 6},
        {"across the right edge", {1000.0f, 0.0f, -960.0f}, 6},
        {"across the near plane", {0.0f, 0.0f, -40.0f}, 6},
        {"right of the view", {2000.0f, 0.0f, -1000.0f}, 0},
        {"below the view", {0.0f, -2000.0f, -1000.0f}, 0},
        {"behind the eye", {0.0f, 0.0f, 1000.0f}, 0},
        {"past the far plane", {0.0f, 0.0f, -10100.0f}, 0},
    };
    const cView view;
    for (const auto& c : cases)
    {
        cBoxFaces faces;
        faces.SetViewProjection(view.m);
        EXPECT_EQ(faces.Add(CubeAt(c.mPosition[0], c.mPosition[1], c.mPosition[2]), false, EYE), c.mFaces) << c.mWhere;
        EXPECT_EQ(faces.GetFaceCount(), static_cast<size_t>(c.mFaces)) << c.mWhere;
    }
}

TEST(cBoxFaces, WithoutAViewEveryBoxAddsItsFacesAndCullingStillLeavesOutThoseTurnedAway)
{
    const cView view;
    cBoxFaces faces;
    faces.SetViewProjection(view.m);
    // Null must undo the view just set, under which the box behind the eye would add 0 faces.
    faces.SetViewProjection(nullptr);
    EXPECT_EQ(faces.Add(CubeAt(0.0f, 0.0f, 1000.0f), false, EYE), 6);
    // Seen straight on, only the face toward the eye is left; seen from a corner, three.
    EXPECT_EQ(faces.Add(CubeAt(0.0f, 0.0f, -1000.0f), true, EYE), 1);
    EXPECT_EQ(faces.Add(CubeAt(-1000.0f, -1000.0f, -1000.0f), true, EYE), 3);
    EXPECT_EQ(faces.GetFaceCount(), 10u);
    EXPECT_EQ(faces.GetVertices().size(), 40u);
}

TEST(cBoxFaces, EachFacesCornersLieOnItsSideOfTheBox)
{
    cBoxFaces faces;
    cBoxInstance box = CubeAt(100.0f, 200.0f, 300.0f);
    box.mScaling[2] = 2.0f;
    ASSERT_EQ(faces.Add(box, false, EYE), 6);
    const std::vector<cBoxFaceVertex>& vertices = faces.GetVertices();
    for (size_t face = 0; face < 6; ++face)
    {
        const cBoxFaceVertex& first = vertices[face * 4];
        int axis = 0;
        while (axis < 3 && first.mNormal[axis] == 0.0f)
            ++axis;
        // Stops an all-zero normal before axis 3 indexes past the arrays.
        ASSERT_LT(axis, 3) << "face " << face;
        const float half[3] = {50.0f, 50.0f, 100.0f};
        // Scaling z by 2 puts the z faces at 200 and 400, while the x faces stay at 50 and 150.
        const float expected = box.mPosition[axis] + (first.mNormal[axis] > 0.0f ? half[axis] : -half[axis]);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(vertices[face * 4 + k].mPosition[axis], expected) << "face " << face << " corner " << k;
    }
}
