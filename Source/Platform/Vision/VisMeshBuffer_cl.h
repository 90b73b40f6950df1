#pragma once
#include "Vision/VCompiledShaderPass.h"
#include "Vision/VRefCounter.h"
#include "Vision/VString.h"

#include <cstdint>
#include <vector>

class VTextureObject;

// Vertex and 16-bit index data for the renderer. Headless it keeps the bytes so tests and
// the draw log can read what a draw would use. Counted.
class VisMeshBuffer_cl : public VRefCounter
{
public:
    // False, and nothing changes, for a stride of 0 or counts whose bytes do not fit.
    [[nodiscard]] bool AllocateVertices(int vertexCount, int strideBytes, const void* data);
    [[nodiscard]] bool AllocateIndices(int indexCount, const uint16_t* data);
    int GetVertexCount() const { return mVertexCount; }
    int GetIndexCount() const { return static_cast<int>(mIndices.size()); }
    int GetStride() const { return mStride; }
    const uint8_t* GetVertexBytes() const { return mVertices.data(); }
    const uint16_t* GetIndices() const { return mIndices.data(); }

private:
    std::vector<uint8_t> mVertices;
    std::vector<uint16_t> mIndices;
    int mVertexCount = 0;
    int mStride = 0;
};

// The pass of a technique: the first pass of the default technique of that effect in that
// shader library. Headless every library loads.
[[nodiscard]] VCompiledShaderPass* VisShaderLibrary_CreateDefaultPass(const char* library, const char* effect);

// One instanced draw, as the headless renderer records it.
struct VisRecordedMeshDraw
{
    VString mEffect;
    VString mTexture;
    int mInstanceCount = 0;
    int mPrimitiveType = 0;
    int mPrimitiveCount = 0;
    int mVertexCount = 0;
    int mTransparency = 0;
    uint32_t mStreamMask = 0;
    float mFirstTranslation[3] = {0.0f, 0.0f, 0.0f};
};

// One instanced draw laid out for the renderer: every instance's triangles in world space,
// three floats of position and two of texture coordinate a corner.
struct VisFrameMeshDraw
{
    VString mTexture;
    int mTransparency = 0;
    std::vector<float> mCorners;
};

// Instanced mesh drawing between a begin and an end. Every draw is kept in the frame's log
// (emptied by ClearLog) and written to the call log.
class VisRenderLoopHelper_cl
{
public:
    static constexpr int PRIMITIVE_INDEXED_TRIANGLES = 2;
    static constexpr size_t MAX_LOGGED_DRAWS = 4096;

    static void BeginMeshRendering();
    static void EndMeshRendering();
    static void BindTexture(int sampler, VTextureObject* texture);
    static void ResetMeshStreams();
    static void AddMeshStreams(VisMeshBuffer_cl* buffer, uint32_t streamMask);
    // Draws count instances of the bound mesh, each placed by a 4x4 matrix stride bytes apart.
    // Refused outside a begin and end, without a buffer or with a count below 1.
    static bool RenderMeshes(const VCompiledShaderPass* pass, int count, const float* matrices, int strideBytes,
                             int primitiveType, int primitiveCount, int vertexCount);

    static const std::vector<VisRecordedMeshDraw>& GetLog();
    static void ClearLog();

    // The frame's draws as the renderer draws them; the application empties the list as each
    // frame begins. Draws of a buffer without position and texture coordinate are not listed.
    static constexpr size_t MAX_FRAME_CORNERS = 1u << 18;
    static const std::vector<VisFrameMeshDraw>& GetFrameDraws();
    static void ClearFrameDraws();
};
