#pragma once
#include <cstdint>
#include <memory>

#include "Vision/VisMatrix4x4_cl.h"

// The level's glow sprites, each placed by its own world matrix. Handles are slots in a
// fixed table; a freed handle may be given out again. Drawing is the renderer's.
class cFakeLightBatch
{
public:
    static constexpr int CAPACITY = 14336;

    cFakeLightBatch();
    ~cFakeLightBatch();

    int Add(const VisMatrix4x4_cl& matrix);     // -1 when full
    void Remove(int handle);                    // -1, out of range or free: ignored
    int GetLiveCount() const { return mLiveCount; }
    const VisMatrix4x4_cl* Find(int handle) const;   // null unless the handle is in use

private:
    std::unique_ptr<VisMatrix4x4_cl[]> mMatrices;
    std::unique_ptr<uint32_t[]> mUsedBits;
    int mLiveCount = 0;
};

// The one batch of the level: made at level load, gone when the level is left.
void FakeLights_Init();
int FakeLights_Add(const VisMatrix4x4_cl& matrix);   // -1 without a batch or when full
void FakeLights_Remove(int handle);
void FakeLights_Clear();
cFakeLightBatch* FakeLights_GetBatch();              // null while there is none
