/*
 * Draws many copies of one glowing quad in a single instanced call. Each light is known outside by
 * a handle that stays the same for its lifetime, while the matrices are packed without gaps at the
 * front of their array, as the draw call needs. Two index tables link handles and matrix slots in
 * both directions, and a bit per handle tells which are in use. The free functions work on one
 * shared batch: FakeLights_Init must succeed before lights can be added, and FakeLights_Clear ends
 * it.
 */
#include "render/cFakeLightBatch.h"

#include <cstring>

#include "MyGameManager.h"
#include "player/cPlayer.h"

#include "Vision/VisMeshBuffer_cl.h"
#include "Vision/VisShaders_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/Vision.h"

namespace
{
constexpr const char* FAKE_LIGHT_TEXTURE = "data\\level\\asset\\buildings\\Textures\\light_texture1.dds";
constexpr int FAKE_LIGHT_VERTICES = 4;
constexpr int FAKE_LIGHT_INDICES = 6;
constexpr int FAKE_LIGHT_PRIMITIVES = 2;
// Three position values followed by two texture coordinates, which makes a stride of 20 bytes.
constexpr int FAKE_LIGHT_FLOATS_PER_VERTEX = 5;
constexpr uint32_t FAKE_LIGHT_STREAM_MASK = 0x10000011u;
// A quad in the local x-z plane, 52 wide and 26 high, centred on the origin.
constexpr float FAKE_LIGHT_QUAD[FAKE_LIGHT_VERTICES * FAKE_LIGHT_FLOATS_PER_VERTEX] = {
    -26.0f, 0.0f, -13.0f, 0.0f, 1.0f, 26.0f,  0.0f, -13.0f, 1.0f, 1.0f,
    26.0f,  0.0f, 13.0f,  1.0f, 0.0f, -26.0f, 0.0f, 13.0f,  0.0f, 0.0f,
};
constexpr uint16_t FAKE_LIGHT_QUAD_INDICES[FAKE_LIGHT_INDICES] = {0, 1, 2, 0, 2, 3};

std::unique_ptr<cFakeLightBatch>& FakeLightHolder()
{
    static std::unique_ptr<cFakeLightBatch> batch;
    return batch;
}
}  // namespace

cFakeLightBatch::cFakeLightBatch(const char* name, VTextureObject* texture)
    : mTexture(texture), mHandleToIndex(new int[CAPACITY]), mUsedBits(new uint32_t[WORDS]()),
      mMatrices(new VisMatrix4x4_cl[CAPACITY]), mIndexToHandle(new int[CAPACITY])
{
    if (name)
        std::strncpy(mName, name, sizeof(mName) - 1);
    // Plain new leaves these arrays unset, unlike the used bits, which start at zero. -1 marks an
    // entry without a partner.
    for (int i = 0; i < CAPACITY; ++i)
        mHandleToIndex[i] = mIndexToHandle[i] = -1;
    mUsedWords = WORDS;
}

cFakeLightBatch::~cFakeLightBatch() = default;

bool cFakeLightBatch::Setup(int vertexCount, int indexCount, int primitiveCount, const float* vertices,
                            const uint16_t* indices, VCompiledShaderPass* pass)
{
    // The buffer is filled before any member changes, so a failure leaves the batch as it was.
    VSmartPtr<VisMeshBuffer_cl> buffer = new VisMeshBuffer_cl();
    if (!pass || !buffer->AllocateVertices(vertexCount, FAKE_LIGHT_FLOATS_PER_VERTEX * static_cast<int>(sizeof(float)),
                                           vertices) ||
        !buffer->AllocateIndices(indexCount, indices))
        return false;
    mMeshBuffer = buffer;
    mVertexCount = vertexCount;
    mIndexCount = indexCount;
    mPrimitiveCount = primitiveCount;
    mPass = pass;
    // Glow only adds light: seen from both sides, never hiding what lies behind it.
    mPass->mTransparency = VCompiledShaderPass::TRANSPARENCY_ADDITIVE;
    mPass->mDepthWrite = false;
    mPass->mDoubleSided = true;
    // The hash is computed after the pass's state has been changed, so that it matches the new
    // values.
    mPass->ComputeStateHash();
    // Setup also empties the batch, which makes handles given out earlier invalid.
    for (int i = 0; i < CAPACITY; ++i)
    {
        mHandleToIndex[i] = mIndexToHandle[i] = -1;
        mMatrices[i].SetIdentity();
    }
    std::memset(mUsedBits.get(), 0, sizeof(uint32_t) * WORDS);
    mUsedWords = WORDS;
    mCount = 0;
    return true;
}

int cFakeLightBatch::FindFirstClearHandle()
{
    // Returns the lowest free handle: with word 0 full and bits 0 and 2 set in word 1, that is 1 *
    // 32 + 1 = 33. A removed light's handle is thus soon given out again, so callers must forget
    // it after removal.
    for (int word = 0; word < mUsedWords; ++word)
    {
        if (mUsedBits[word] == 0xFFFFFFFFu)
            continue;
        for (int bit = 0; bit < 32; ++bit)
            if (!(mUsedBits[word] & (1u << bit)))
                return word * 32 + bit;
    }
    return -1;   // every handle is in use: nothing may be written past the lists
}

int cFakeLightBatch::Add(const VisMatrix4x4_cl& matrix)
{
    const int handle = FindFirstClearHandle();
    if (handle < 0 || mCount >= CAPACITY)
        return -1;
    // The new matrix takes the first slot after the packed ones, whatever its handle is. Both
    // tables and the used bit have to be set together, or Find and Remove would go to the wrong
    // slot.
    mHandleToIndex[handle] = mCount;
    mMatrices[mCount] = matrix;
    mIndexToHandle[mCount] = handle;
    ++mCount;
    mUsedBits[handle / 32] |= 1u << (handle % 32);
    return handle;
}

void cFakeLightBatch::Remove(int handle)
{
    // An unknown or already removed handle is ignored.
    if (!Find(handle))
        return;
    const int index = mHandleToIndex[handle];
    const int last = mCount - 1;
    // The last matrix fills the gap. With handles 0, 1 and 2 in slots 0, 1 and 2, removing handle
    // 0 copies slot 2 to slot 0 and points handle 2 there; the next Add then returns handle 0 with
    // slot 2.
    if (index != last)
    {
        mMatrices[index] = mMatrices[last];
        const int moved = mIndexToHandle[last];
        mHandleToIndex[moved] = index;
        mIndexToHandle[index] = moved;
    }
    mMatrices[last].SetIdentity();
    mIndexToHandle[last] = -1;
    --mCount;
    mHandleToIndex[handle] = -1;
    mUsedBits[handle / 32] &= ~(1u << (handle % 32));
}

const VisMatrix4x4_cl* cFakeLightBatch::Find(int handle) const
{
    // The range is tested before the bit, so a bad handle never reads outside the array. The
    // pointer returned is good only until the next Remove, which may move another light's matrix
    // into its slot.
    if (handle < 0 || handle >= CAPACITY || !(mUsedBits[handle / 32] & (1u << (handle % 32))))
        return nullptr;
    return &mMatrices[mHandleToIndex[handle]];
}

void cFakeLightBatch::Render() const
{
    // The matrix array itself is the per-instance data: the call reads mCount matrices one after
    // another from the first, which is why no gaps are allowed.
    if (mCount <= 0 || !mMeshBuffer || !mPass)
        return;
    VisRenderLoopHelper_cl::BeginMeshRendering();
    VisRenderLoopHelper_cl::BindTexture(0, mTexture.GetPtr());
    VisRenderLoopHelper_cl::ResetMeshStreams();
    VisRenderLoopHelper_cl::AddMeshStreams(mMeshBuffer.GetPtr(), FAKE_LIGHT_STREAM_MASK);
    (void)VisRenderLoopHelper_cl::RenderMeshes(mPass.GetPtr(), mCount, mMatrices[0].m,
                                               static_cast<int>(sizeof(VisMatrix4x4_cl)),
                                               VisRenderLoopHelper_cl::PRIMITIVE_INDEXED_TRIANGLES, mPrimitiveCount,
                                               mVertexCount);
    VisRenderLoopHelper_cl::EndMeshRendering();
}

void FakeLights_Init()
{
    // A second call keeps the existing batch and its handles. After a failure the holder is still
    // empty, so a later call tries again.
    if (FakeLightHolder())
        return;
    VTextureObject* texture = VisTextureManager_cl::GlobalManager().Load2DTexture(FAKE_LIGHT_TEXTURE);
    (void)VisShaders_cl::LoadShaderLibrary("shaders\\BaseShaders.ShaderLib", 0);
    VSmartPtr<VCompiledTechnique> technique = VisShaders_cl::CreateTechnique("FakeLightVisual", "", nullptr, 0, nullptr);
    // Without its pass the batch cannot draw: there is none, and adds answer -1.
    if (!technique || !technique->GetShader(0))
        return;
    auto batch = std::make_unique<cFakeLightBatch>("FakePointLights", texture);
    if (!batch->Setup(FAKE_LIGHT_VERTICES, FAKE_LIGHT_INDICES, FAKE_LIGHT_PRIMITIVES, FAKE_LIGHT_QUAD,
                      FAKE_LIGHT_QUAD_INDICES, technique->GetShader(0)))
        return;
    // Installed only once Setup has succeeded, so the other functions never meet a half-built
    // batch.
    FakeLightHolder() = std::move(batch);
}

int FakeLights_Add(const VisMatrix4x4_cl& matrix) { return FakeLightHolder() ? FakeLightHolder()->Add(matrix) : -1; }

void FakeLights_Remove(int handle)
{
    if (FakeLightHolder())
        FakeLightHolder()->Remove(handle);
}

void FakeLights_Render()
{
    const cFakeLightBatch* batch = FakeLightHolder().get();
    if (!batch)
        return;
    // In the game the glow is drawn only while the first player controls a unit; the editor has no
    // such condition.
    if (!Vision::IsInEditor())
    {
        const cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
        if (!player || !player->GetControlledUnit())
            return;
    }
    batch->Render();
}

// Destroying the batch ends every handle, and adds answer -1 until FakeLights_Init has run again.
void FakeLights_Clear() { FakeLightHolder().reset(); }
