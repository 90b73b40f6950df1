#include "Vision/VisMeshBuffer_cl.h"

#include "Vision/VRecorder.h"
#include "Vision/VisTextureManager_cl.h"

#include <cstring>
#include <limits>

namespace
{
constexpr int MAX_ELEMENTS = 1 << 20;

struct cMeshState
{
    bool mOpen = false;
    VisMeshBuffer_cl* mBuffer = nullptr;
    uint32_t mStreamMask = 0;
    VString mTexture;
    std::vector<VisRecordedMeshDraw> mLog;
};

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
    State().mBuffer = buffer;
    State().mStreamMask = streamMask;
}

bool VisRenderLoopHelper_cl::RenderMeshes(const VCompiledShaderPass* pass, int count, const float* matrices,
                                          int strideBytes, int primitiveType, int primitiveCount, int vertexCount)
{
    cMeshState& state = State();
    if (!state.mOpen || !state.mBuffer || !pass || !matrices || count < 1 || strideBytes < 64)
        return false;
    VRecorder::Record("RenderMeshes %s %d", pass->GetEffect(), count);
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
