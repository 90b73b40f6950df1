#include "render/cFakeLightBatch.h"

namespace
{
constexpr int WORDS = cFakeLightBatch::CAPACITY / 32;

std::unique_ptr<cFakeLightBatch>& Holder()
{
    static std::unique_ptr<cFakeLightBatch> batch;
    return batch;
}
}

cFakeLightBatch::cFakeLightBatch()
    : mMatrices(new VisMatrix4x4_cl[CAPACITY])
    , mUsedBits(new uint32_t[WORDS]())
{
}

cFakeLightBatch::~cFakeLightBatch() = default;

int cFakeLightBatch::Add(const VisMatrix4x4_cl& matrix)
{
    for (int word = 0; word < WORDS; ++word)
    {
        if (mUsedBits[word] == 0xFFFFFFFFu)
            continue;
        for (int bit = 0; bit < 32; ++bit)
        {
            if (mUsedBits[word] & (1u << bit))
                continue;
            mUsedBits[word] |= 1u << bit;
            const int handle = word * 32 + bit;
            mMatrices[handle] = matrix;
            ++mLiveCount;
            return handle;
        }
    }
    return -1;
}

void cFakeLightBatch::Remove(int handle)
{
    if (!Find(handle))
        return;
    mUsedBits[handle / 32] &= ~(1u << (handle % 32));
    --mLiveCount;
}

const VisMatrix4x4_cl* cFakeLightBatch::Find(int handle) const
{
    if (handle < 0 || handle >= CAPACITY || !(mUsedBits[handle / 32] & (1u << (handle % 32))))
        return nullptr;
    return &mMatrices[handle];
}

void FakeLights_Init()
{
    if (!Holder())
        Holder() = std::make_unique<cFakeLightBatch>();
}

int FakeLights_Add(const VisMatrix4x4_cl& matrix) { return Holder() ? Holder()->Add(matrix) : -1; }

void FakeLights_Remove(int handle)
{
    if (Holder())
        Holder()->Remove(handle);
}

void FakeLights_Clear() { Holder().reset(); }

cFakeLightBatch* FakeLights_GetBatch() { return Holder().get(); }
