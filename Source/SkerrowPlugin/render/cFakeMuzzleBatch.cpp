/*
 * Draws sprites in instanced calls, one per texture, and keeps the batches in a map keyed by the
 * texture. A sprite's owner holds a slot number, which mSlotToDense turns into an index into the
 * packed matrices, while mDenseToSlot leads back so that a removal can repair the slot of the
 * matrix it moves. The bit list tells which slots are taken. Geometry has to be set up before
 * slots are handed out, since SetUp empties them.
 */
#include "render/cFakeMuzzleBatch.h"

#include "Vision/VisMeshBuffer_cl.h"
#include "Vision/VisTextureManager_cl.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace
{
// These counts must agree with the tables below: three quads of 4 vertices make 12, at 6 indices
// each 18, at 2 triangles each 6.
constexpr int SPRITE_VERTICES = 12;
constexpr int SPRITE_INDICES = 18;
constexpr int SPRITE_PRIMITIVES = 6;
constexpr int FLOATS_PER_VERTEX = 5;

// Two quads along x (in the x-y and x-z planes) and one across x at 0.3; the cross quad takes
// the last eighth of the texture.
constexpr float SPRITE_VERTEX_DATA[SPRITE_VERTICES * FLOATS_PER_VERTEX] = {
    0.0f, -1.0f, 0.0f,  0.0f,   0.0f,  0.0f, 1.0f, 0.0f,  0.0f,   1.0f,
    1.0f, 1.0f,  0.0f,  0.875f, 1.0f,  1.0f, -1.0f, 0.0f, 0.875f, 0.0f,
    0.0f, 0.0f,  -1.0f, 0.0f,   0.0f,  0.0f, 0.0f, 1.0f,  0.0f,   1.0f,
    1.0f, 0.0f,  1.0f,  0.875f, 1.0f,  1.0f, 0.0f, -1.0f, 0.875f, 0.0f,
    0.3f, -1.0f, -1.0f, 0.875f, 0.0f,  0.3f, 1.0f, -1.0f, 0.875f, 1.0f,
    0.3f, 1.0f,  1.0f,  1.0f,   1.0f,  0.3f, -1.0f, 1.0f, 1.0f,   0.0f,
};
constexpr uint16_t SPRITE_INDEX_DATA[SPRITE_INDICES] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};

// Ordered by the texture object's identity, so every run draws them in one order.
std::map<const VTextureObject*, std::unique_ptr<cFakeMuzzleBatch>>& MuzzleBatches()
{
    // Each batch holds its texture by smart pointer, so the address used as key cannot pass to
    // another texture while the entry exists.
    static std::map<const VTextureObject*, std::unique_ptr<cFakeMuzzleBatch>> batches;
    return batches;
}
}

void cFixedBitList16::Reset()
{
    std::memset(mWords, 0, sizeof(mWords));
    // All 16 words count as used after a reset, so the search finds bit 0 first and has no word to
    // append.
    mUsedWords = WORDS;
}

bool cFixedBitList16::SetBit(int bit, bool value)
{
    if (bit < 0 || bit >= BITS)
        return false;
    const int word = bit / 32;
    // Words up to the wanted one are zeroed as they come into use. Bit 37 lies in word 1 under the
    // mask 1 << 5.
    while (mUsedWords <= word)
        mWords[mUsedWords++] = 0;
    const uint32_t mask = 1u << (bit % 32);
    mWords[word] = value ? (mWords[word] | mask) : (mWords[word] & ~mask);
    return true;
}

bool cFixedBitList16::IsSet(int bit) const
{
    if (bit < 0 || bit >= BITS || bit / 32 >= mUsedWords)
        return false;
    return (mWords[bit / 32] & (1u << (bit % 32))) != 0;
}

// Finding a bit does not claim it: until SetBit marks it, the next search gives the same one.
int cFixedBitList16::FindFirstClear()
{
    for (int word = 0; word < mUsedWords; ++word)
    {
        if (mWords[word] == 0xFFFFFFFFu)
            continue;
        for (int bit = 0; bit < 32; ++bit)
            if (!(mWords[word] & (1u << bit)))
                return word * 32 + bit;
    }
    // The set holds 16 words: a full set has no bit to give.
    if (mUsedWords >= WORDS)
        return -1;
    mWords[mUsedWords] = 0;
    return 32 * mUsedWords++;
}

void SetMatrixAxisScale(VisMatrix4x4_cl& matrix, float sx, float sy, float sz)
{
    const float scales[3] = {sx, sy, sz};
    for (int column = 0; column < 3; ++column)
    {
        const float length = std::sqrt(matrix(0, column) * matrix(0, column) + matrix(1, column) * matrix(1, column) +
                                       matrix(2, column) * matrix(2, column));
        // The negated comparison also skips a NaN length. Otherwise a column of length 2 with a
        // wanted length of 5 is multiplied by 2.5, which keeps its direction.
        if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(scales[column]))
            continue;
        const float factor = scales[column] / length;
        for (int row = 0; row < 3; ++row)
            matrix(row, column) *= factor;
    }
}

cFakeMuzzleBatch::cFakeMuzzleBatch(const char* name, VTextureObject* texture) : mTexture(texture)
{
    // The array starts zeroed and at most 63 characters are copied, so the name stays terminated.
    if (name)
        std::strncpy(mName, name, NAME_LENGTH - 1);
    ResetSlots();
}

cFakeMuzzleBatch::~cFakeMuzzleBatch() = default;

void cFakeMuzzleBatch::ResetSlots()
{
    for (int i = 0; i < CAPACITY; ++i)
    {
        mSlotToDense[i] = -1;
        mDenseToSlot[i] = -1;
        mTransforms[i].SetIdentity();
    }
    mSlots.Reset();
    mCount = 0;
}

bool cFakeMuzzleBatch::SetUp(int vertexCount, int indexCount, int primitiveCount, const float* vertices,
                             const uint16_t* indices, VCompiledShaderPass* pass)
{
    // The buffer is built aside, so a failed allocation leaves the earlier geometry, pass and
    // slots as they were.
    VSmartPtr<VisMeshBuffer_cl> buffer = new VisMeshBuffer_cl();
    if (!buffer->AllocateVertices(vertexCount, FLOATS_PER_VERTEX * static_cast<int>(sizeof(float)), vertices) ||
        !buffer->AllocateIndices(indexCount, indices))
        return false;
    mMeshBuffer = buffer;
    mVertexCount = vertexCount;
    mIndexCount = indexCount;
    mPrimitiveCount = primitiveCount;
    // A null pass is accepted and still gives true; Render then draws nothing.
    mPass = pass;
    if (mPass)
    {
        // Additive and see-through: the flash brightens what lies behind it from any side.
        mPass->mTransparency = VCompiledShaderPass::TRANSPARENCY_ADDITIVE;
        mPass->mDepthWrite = false;
        mPass->mDoubleSided = true;
        mPass->ComputeStateHash();
    }
    ResetSlots();
    return true;
}

bool cFakeMuzzleBatch::SetUpSpriteGeometry()
{
    VSmartPtr<VCompiledShaderPass> pass = VisShaderLibrary_CreateDefaultPass("shaders\\vmFullbright.ShaderLib", "SK_TrailEffect");
    return SetUp(SPRITE_VERTICES, SPRITE_INDICES, SPRITE_PRIMITIVES, SPRITE_VERTEX_DATA, SPRITE_INDEX_DATA,
                 pass.GetPtr());
}

int cFakeMuzzleBatch::AllocateSlot()
{
    const int slot = mSlots.FindFirstClear();
    if (slot < 0 || mCount >= CAPACITY)
        return -1;
    mSlotToDense[slot] = mCount;
    mTransforms[mCount].SetIdentity();
    ++mCount;
    mDenseToSlot[mCount - 1] = slot;
    (void)mSlots.SetBit(slot, true);
    return slot;
}

// The last matrix fills the gap, so the draw can go on reading one unbroken run. With slots 0, 1
// and 2 at places 0, 1 and 2, releasing slot 0 moves matrix 2 to place 0, sets mSlotToDense[2] to
// 0 and leaves a count of 2. The holder of slot 2 keeps its number.
void cFakeMuzzleBatch::ReleaseSlot(int& slot)
{
    if (!mSlots.IsSet(slot))
        return;
    const int dense = mSlotToDense[slot];
    const int last = mCount - 1;
    if (dense == last)
    {
        --mCount;
        mDenseToSlot[dense] = -1;
    }
    else
    {
        mTransforms[dense] = mTransforms[last];
        mTransforms[last].SetIdentity();
        --mCount;
        const int moved = mDenseToSlot[last];
        mDenseToSlot[dense] = moved;
        mDenseToSlot[last] = -1;
        mSlotToDense[moved] = dense;
    }
    mSlotToDense[slot] = -1;
    (void)mSlots.SetBit(slot, false);
    slot = -1;
}

// The pointer is good until a slot is released, since that may move another sprite's matrix into
// its place; fetch it again for each use.
VisMatrix4x4_cl* cFakeMuzzleBatch::GetTransform(int slot)
{
    if (!mSlots.IsSet(slot))
        return nullptr;
    return &mTransforms[mSlotToDense[slot]];
}

void cFakeMuzzleBatch::Render() const
{
    if (mCount <= 0 || !mMeshBuffer || !mPass)
        return;
    VisRenderLoopHelper_cl::BeginMeshRendering();
    VisRenderLoopHelper_cl::BindTexture(0, mTexture.GetPtr());
    VisRenderLoopHelper_cl::ResetMeshStreams();
    VisRenderLoopHelper_cl::AddMeshStreams(mMeshBuffer.GetPtr(), STREAM_MASK);
    (void)VisRenderLoopHelper_cl::RenderMeshes(mPass.GetPtr(), mCount, mTransforms[0].m,
                                               static_cast<int>(sizeof(VisMatrix4x4_cl)),
                                               VisRenderLoopHelper_cl::PRIMITIVE_INDEXED_TRIANGLES, mPrimitiveCount,
                                               mVertexCount);
    VisRenderLoopHelper_cl::EndMeshRendering();
}

cFakeMuzzleBatch* FakeMuzzles_Find(const VTextureObject* texture)
{
    auto found = MuzzleBatches().find(texture);
    return found == MuzzleBatches().end() ? nullptr : found->second.get();
}

cFakeMuzzleBatch* FakeMuzzles_FindOrCreate(VTextureObject* texture)
{
    if (!texture)
        return nullptr;
    if (cFakeMuzzleBatch* batch = FakeMuzzles_Find(texture))
        return batch;
    auto batch = std::make_unique<cFakeMuzzleBatch>("FakeMuzzle", texture);
    // The batch enters the map only once its geometry stands, so a failed creation is tried again
    // at the next call.
    if (!batch->SetUpSpriteGeometry())
        return nullptr;
    // Taken before the move below, which leaves the local pointer empty.
    cFakeMuzzleBatch* made = batch.get();
    MuzzleBatches().emplace(texture, std::move(batch));
    return made;
}

void FakeMuzzles_RenderAll()
{
    for (const auto& [texture, batch] : MuzzleBatches())
        batch->Render();
}

// Batch pointers obtained earlier dangle after this.
void FakeMuzzles_DestroyAll() { MuzzleBatches().clear(); }

int FakeMuzzles_GetBatchCount() { return static_cast<int>(MuzzleBatches().size()); }
