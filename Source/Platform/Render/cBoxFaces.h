#pragma once
#include <cstddef>
#include <vector>

// One model box as the renderer places it: its low and high corners in the entity's frame,
// the entity's rotation (columns), scaling and position, its colour and, on a surface, the
// entity shader's glow and picture shift.
struct cBoxInstance
{
    float mLow[3];
    float mHigh[3];
    float mAxes[3][3];
    float mScaling[3];
    float mPosition[3];
    float mColor[4];
    float mGlow[3];
    float mUVOffset[2];
};

// A corner of a box face as the box shaders read it.
struct cBoxFaceVertex
{
    float mPosition[3];
    float mNormal[3];   // the face's outward direction, not normalised
    float mColor[4];
    float mUV[2];
    float mGlow[3];
};
constexpr int BOX_FACE_VERTEX_FLOATS = 15;
static_assert(sizeof(cBoxFaceVertex) == BOX_FACE_VERTEX_FLOATS * sizeof(float));

// The frame's boxes placed in the world on the CPU, four corners a face: the software
// rasteriser runs its whole vertex pipeline once per instance of an instanced draw, so many
// small boxes cost far less as one list of faces.
class cBoxFaces
{
public:
    void Clear() { mVertices.clear(); }
    // The view (column-major, world to clip) whose outside boxes add no faces; null: none.
    void SetViewProjection(const float* matrix);
    // Appends the box's faces in the order its triangles have always been drawn (see-through
    // boxes blend their faces in it). With cullBack, faces that surely look away from the eye
    // are left out; the GL's own culling still judges the ones on edge. A box wholly outside the
    // view adds none. Returns the faces added.
    int Add(const cBoxInstance& box, bool cullBack, const float eye[3]);
    [[nodiscard]] size_t GetFaceCount() const { return mVertices.size() / 4; }
    [[nodiscard]] const std::vector<cBoxFaceVertex>& GetVertices() const { return mVertices; }

    // The two triangles of a face, as offsets into its four corners.
    static constexpr int FACE_INDICES[6] = {0, 1, 2, 0, 2, 3};

private:
    [[nodiscard]] bool IsOutsideView(const float (&corners)[8][3]) const;

    std::vector<cBoxFaceVertex> mVertices;
    float mViewProjection[16] = {};
    bool mHasView = false;
};
