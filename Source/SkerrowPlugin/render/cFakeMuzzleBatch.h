#pragma once
#include "Vision/VSmartPtr.h"
#include "Vision/VisMatrix4x4_cl.h"

#include <cstdint>

class VCompiledShaderPass;
class VisMeshBuffer_cl;
class VTextureObject;

// A set of up to 512 bits in 16 words that grows word by word as bits are used.
struct cFixedBitList16
{
    static constexpr int WORDS = 16;
    static constexpr int BITS = WORDS * 32;

    uint32_t mWords[WORDS] = {};
    int mUsedWords = WORDS;

    void Reset();
    // Bits past the 512th are refused (false).
    bool SetBit(int bit, bool value);
    bool IsSet(int bit) const;
    // The lowest clear bit of the used words, else the first bit of a new word; -1 once all
    // 16 words are full.
    int FindFirstClear();
};

// Scales the three axis columns of the transform to those lengths; a zero axis stays as it is.
void SetMatrixAxisScale(VisMatrix4x4_cl& matrix, float sx, float sy, float sz);

// Sprites of one texture drawn with one instanced call: each sprite keeps a stable slot while
// the transforms stay densely packed for the draw.
class cFakeMuzzleBatch
{
public:
    static constexpr int CAPACITY = cFixedBitList16::BITS;
    static constexpr int NAME_LENGTH = 64;
    static constexpr uint32_t STREAM_MASK = 0x10000011u;

    cFakeMuzzleBatch(const char* name, VTextureObject* texture);
    ~cFakeMuzzleBatch();
    cFakeMuzzleBatch(const cFakeMuzzleBatch&) = delete;
    cFakeMuzzleBatch& operator=(const cFakeMuzzleBatch&) = delete;

    // The geometry (five floats a vertex, 16-bit indices) and the pass that draws it.
    [[nodiscard]] bool SetUp(int vertexCount, int indexCount, int primitiveCount, const float* vertices,
                             const uint16_t* indices, VCompiledShaderPass* pass);
    // The crossed-quad sprite with the fullbright trail pass.
    [[nodiscard]] bool SetUpSpriteGeometry();
    // A new slot with an identity transform; -1 when the batch is full.
    int AllocateSlot();
    // Frees the slot and sets the handle to -1; a handle whose slot is not in use is left.
    void ReleaseSlot(int& slot);
    // The transform of a slot in use, else null.
    VisMatrix4x4_cl* GetTransform(int slot);
    void Render() const;

    const char* GetName() const { return mName; }
    VTextureObject* GetTexture() const { return mTexture.GetPtr(); }
    int GetCount() const { return mCount; }
    int GetDenseIndex(int slot) const { return slot >= 0 && slot < CAPACITY ? mSlotToDense[slot] : -1; }
    int GetSlotAt(int dense) const { return dense >= 0 && dense < CAPACITY ? mDenseToSlot[dense] : -1; }
    const VisMatrix4x4_cl& GetDenseTransform(int dense) const { return mTransforms[dense]; }
    int GetPrimitiveCount() const { return mPrimitiveCount; }
    const VCompiledShaderPass* GetPass() const { return mPass.GetPtr(); }

private:
    void ResetSlots();

    char mName[NAME_LENGTH] = {};
    VSmartPtr<VisMeshBuffer_cl> mMeshBuffer;
    VSmartPtr<VCompiledShaderPass> mPass;
    VSmartPtr<VTextureObject> mTexture;
    int32_t mSlotToDense[CAPACITY];
    cFixedBitList16 mSlots;
    VisMatrix4x4_cl mTransforms[CAPACITY];
    int32_t mCount = 0;
    int32_t mDenseToSlot[CAPACITY];
    int32_t mVertexCount = 0;
    int32_t mIndexCount = 0;
    int32_t mPrimitiveCount = 0;
};

// The muzzle batches, one a texture, from the first muzzle shown until the scene goes.
cFakeMuzzleBatch* FakeMuzzles_Find(const VTextureObject* texture);
cFakeMuzzleBatch* FakeMuzzles_FindOrCreate(VTextureObject* texture);   // null without a texture
void FakeMuzzles_RenderAll();
void FakeMuzzles_DestroyAll();
int FakeMuzzles_GetBatchCount();
