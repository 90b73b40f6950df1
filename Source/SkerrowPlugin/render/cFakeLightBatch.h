#pragma once
#include <cstdint>
#include <memory>

#include "Vision/VSmartPtr.h"
#include "Vision/VisMatrix4x4_cl.h"

class VCompiledShaderPass;
class VTextureObject;
class VisMeshBuffer_cl;

// The level's glow sprites: one textured quad drawn once per live sprite, each placed by its
// own world matrix, in one instanced call. Handles are slots in a fixed table; the matrices
// stay dense, so a removal moves at most the last one. A freed handle may be given out again.
class cFakeLightBatch
{
public:
    static constexpr int CAPACITY = 14336;
    static constexpr int WORDS = CAPACITY / 32;

    cFakeLightBatch(const char* name, VTextureObject* texture);
    ~cFakeLightBatch();

    // The quad (vertices of three position and two texture floats, 16-bit indices) and the pass
    // it is drawn with, additively; the sprites are emptied. False without a pass or quad.
    bool Setup(int vertexCount, int indexCount, int primitiveCount, const float* vertices, const uint16_t* indices,
               VCompiledShaderPass* pass);
    int Add(const VisMatrix4x4_cl& matrix);     // -1 when all handles are in use
    void Remove(int handle);                    // -1, out of range or free: ignored
    const VisMatrix4x4_cl* Find(int handle) const;   // null unless the handle is in use
    // One instanced draw of every live sprite.
    void Render() const;

private:
    int FindFirstClearHandle();

    char mName[64] = {};
    VSmartPtr<VisMeshBuffer_cl> mMeshBuffer;
    VSmartPtr<VCompiledShaderPass> mPass;
    VSmartPtr<VTextureObject> mTexture;
    std::unique_ptr<int[]> mHandleToIndex;
    std::unique_ptr<uint32_t[]> mUsedBits;
    int mUsedWords = 0;
    std::unique_ptr<VisMatrix4x4_cl[]> mMatrices;
    std::unique_ptr<int[]> mIndexToHandle;
    int mCount = 0;
    int mVertexCount = 0;
    int mIndexCount = 0;
    int mPrimitiveCount = 0;
};

// The one batch of the level: made at level load (no batch when its shader cannot be had),
// gone when the level is left.
void FakeLights_Init();
int FakeLights_Add(const VisMatrix4x4_cl& matrix);   // -1 without a batch or when full
void FakeLights_Remove(int handle);
// Draws the batch while the first local player controls a unit (always in the editor).
void FakeLights_Render();
void FakeLights_Clear();
