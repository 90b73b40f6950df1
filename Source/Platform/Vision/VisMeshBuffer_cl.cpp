/*
 * Holds mesh bytes in memory and turns instanced draw calls into two records: a log entry with the
 * call's parameters, and a list of world-space triangle corners for the renderer. The draw
 * functions are static and share one state object, so call order matters: begin and end both drop
 * the bound buffer, so streams are added between them and before the draw. RenderMeshes uses
 * whatever is bound at that moment. The two records have their own limits and are emptied
 * separately, so a draw can land in one and not in the other.
 */
#include "Vision/VisMeshBuffer_cl.h"

#include "Vision/VRecorder.h"
#include "Vision/VisTextureManager_cl.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// With strides held to 256 bytes, the largest vertex block is 2^20 * 2^8 = 2^28 bytes, so the size
// product fits even a 32-bit size_t.
constexpr int MAX_ELEMENTS = 1 << 20;

struct cMeshState
{
    bool mOpen = false;
    // A plain pointer with no reference taken here: the buffer has to stay alive until the last
    // draw that uses it.
    VisMeshBuffer_cl* mBuffer = nullptr;
    uint32_t mStreamMask = 0;
    VString mTexture;
    std::vector<VisRecordedMeshDraw> mLog;
    std::vector<VisFrameMeshDraw> mFrameDraws;
    const VCompiledShaderPass* mPass = nullptr;
    // Sum of the corners in mFrameDraws, so the two must change together.
    size_t mFrameCorners = 0;
};

constexpr int CORNER_FLOATS = 5;

// Each instance's triangles through its row-major matrix (translation in the fourth column).
void AddFrameDraw(cMeshState& state, const float* matrices, int count, int strideBytes, int primitiveCount)
{
    const VisMeshBuffer_cl& buffer = *state.mBuffer;
    // Each corner copies 5 floats, 20 bytes, from the start of its vertex; a shorter stride would
    // read past the last vertex.
    if (buffer.GetStride() < CORNER_FLOATS * static_cast<int>(sizeof(float)) || primitiveCount < 1)
        return;
    const int indexCount = std::min(primitiveCount * 3, buffer.GetIndexCount());
    const size_t corners = static_cast<size_t>(indexCount) * static_cast<size_t>(count);
    // A draw is listed whole or not at all. One that would take the frame past its limit is
    // dropped, and a smaller one after it may still fit.
    if (indexCount < 3 || state.mFrameCorners + corners > VisRenderLoopHelper_cl::MAX_FRAME_CORNERS)
        return;
    VisFrameMeshDraw draw;
    draw.mTexture = state.mTexture;
    draw.mTransparency = state.mPass ? state.mPass->mTransparency : 0;
    draw.mCorners.reserve(corners * CORNER_FLOATS);
    const uint16_t* indices = buffer.GetIndices();
    for (int instance = 0; instance < count; ++instance)
    {
        // The stride is in bytes but the pointer steps in floats: instance 2 with matrices 64
        // bytes apart starts 2 * 64 / 4 = 32 floats in.
        const float* m = matrices + static_cast<size_t>(instance) * static_cast<size_t>(strideBytes) / sizeof(float);
        for (int i = 0; i < indexCount; ++i)
        {
            // The draw is still local here, so one index out of range drops it without leaving
            // half a mesh in the list.
            if (indices[i] >= buffer.GetVertexCount())
                return;
            float v[CORNER_FLOATS];
            // Copied rather than cast, because a vertex in a byte array with an arbitrary stride
            // need not be aligned for floats.
            std::memcpy(v, buffer.GetVertexBytes() + static_cast<size_t>(indices[i]) * buffer.GetStride(), sizeof(v));
            for (int row = 0; row < 3; ++row)
                draw.mCorners.push_back(m[row * 4] * v[0] + m[row * 4 + 1] * v[1] + m[row * 4 + 2] * v[2] + m[row * 4 + 3]);
            draw.mCorners.push_back(v[3]);
            draw.mCorners.push_back(v[4]);
        }
    }
    state.mFrameCorners += corners;
    state.mFrameDraws.push_back(std::move(draw));
}

cMeshState& State()
{
    static cMeshState state;
    return state;
}
}

bool VisMeshBuffer_cl::AllocateVertices(int vertexCount, int strideBytes, const void* data)
{
    if (vertexCount < 0 || vertexCount > MAX_ELEMENTS || strideBytes <= 0 || strideBytes > 256)
        return false;
    // The zero fill is what a caller passing null data gets; a count of 0 is accepted and empties
    // the buffer.
    mVertices.assign(static_cast<size_t>(vertexCount) * static_cast<size_t>(strideBytes), 0);
    if (data && !mVertices.empty())
        std::memcpy(mVertices.data(), data, mVertices.size());
    mVertexCount = vertexCount;
    mStride = strideBytes;
    return true;
}

bool VisMeshBuffer_cl::AllocateIndices(int indexCount, const uint16_t* data)
{
    if (indexCount < 0 || indexCount > MAX_ELEMENTS)
        return false;
    mIndices.assign(static_cast<size_t>(indexCount), 0);
    if (data && indexCount > 0)
        std::memcpy(mIndices.data(), data, mIndices.size() * sizeof(uint16_t));
    return true;
}

VCompiledShaderPass* VisShaderLibrary_CreateDefaultPass(const char* library, const char* effect)
{
    if (!library || !effect || !*effect)
        return nullptr;
    VRecorder::Record("CreateShaderPass %s %s", library, effect);
    return new VCompiledShaderPass(library, effect);
}

void VisRenderLoopHelper_cl::BeginMeshRendering()
{
    State().mOpen = true;
    State().mBuffer = nullptr;
}

void VisRenderLoopHelper_cl::EndMeshRendering()
{
    State().mOpen = false;
    State().mBuffer = nullptr;
    State().mTexture = "";
}

void VisRenderLoopHelper_cl::BindTexture(int sampler, VTextureObject* texture)
{
    // Only sampler 0 is tracked; binding to another one leaves the recorded texture as it was.
    if (sampler == 0)
        State().mTexture = texture ? texture->GetFileName() : "";
}

void VisRenderLoopHelper_cl::ResetMeshStreams()
{
    State().mBuffer = nullptr;
    State().mStreamMask = 0;
}

void VisRenderLoopHelper_cl::AddMeshStreams(VisMeshBuffer_cl* buffer, uint32_t streamMask)
{
    // Replaces the earlier binding, so one buffer is in use at a time.
    State().mBuffer = buffer;
    State().mStreamMask = streamMask;
}

bool VisRenderLoopHelper_cl::RenderMeshes(const VCompiledShaderPass* pass, int count, const float* matrices,
                                          int strideBytes, int primitiveType, int primitiveCount, int vertexCount)
{
    cMeshState& state = State();
    // A 4x4 float matrix takes 64 bytes, so a smaller stride would make instances overlap.
    if (!state.mOpen || !state.mBuffer || !pass || !matrices || count < 1 || strideBytes < 64)
        return false;
    VRecorder::Record("RenderMeshes %s %d", pass->GetEffect(), count);
    state.mPass = pass;
    AddFrameDraw(state, matrices, count, strideBytes, primitiveCount);
    state.mPass = nullptr;
    // A full log still counts as a successful draw, and the frame list above has already had its
    // chance to take it.
    if (state.mLog.size() >= MAX_LOGGED_DRAWS)
        return true;
    VisRecordedMeshDraw draw;
    draw.mEffect = pass->GetEffect();
    draw.mTexture = state.mTexture;
    draw.mInstanceCount = count;
    draw.mPrimitiveType = primitiveType;
    draw.mPrimitiveCount = primitiveCount;
    draw.mVertexCount = vertexCount;
    draw.mTransparency = pass->mTransparency;
    draw.mStreamMask = state.mStreamMask;
    // Row by row: the translation is the fourth column.
    draw.mFirstTranslation[0] = matrices[3];
    draw.mFirstTranslation[1] = matrices[7];
    draw.mFirstTranslation[2] = matrices[11];
    state.mLog.push_back(draw);
    return true;
}

const std::vector<VisRecordedMeshDraw>& VisRenderLoopHelper_cl::GetLog() { return State().mLog; }

void VisRenderLoopHelper_cl::ClearLog() { State().mLog.clear(); }

const std::vector<VisFrameMeshDraw>& VisRenderLoopHelper_cl::GetFrameDraws() { return State().mFrameDraws; }

void VisRenderLoopHelper_cl::ClearFrameDraws()
{
    State().mFrameDraws.clear();
    // Left standing, the old count would make an empty list refuse new draws.
    State().mFrameCorners = 0;
}
