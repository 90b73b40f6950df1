/*
 * Serves reads and seeks from an entry's inflated bytes in memory, and settles with the cache on
 * closing who frees them. The seek arithmetic is a free function, so the chunked stream follows
 * the same rules.
 */
#include "core/cZipInStream.h"

#include "core/ReadFromMemory.h"
#include "core/cZipCache.h"


cZipInStream::cZipInStream(cZipCache* cache, const char* name, const uint8_t* data, uint32_t size, const cStringKey64& key)
    : mCache(cache), mName(name), mData(data), mSize(size), mKey(key)
{
}

cZipInStream::~cZipInStream()
{
    // Without a cache nobody else can share the bytes, so this stream frees them.
    if (!mCache || mCache->ReleaseDecompressed(mKey, mData))
        delete[] mData;
}

int cZipInStream::Read(void* buffer, int byteCount)
{
    return ReadFromMemory(mData, mSize, mPosition, mEndOfFile, buffer, byteCount);
}

bool cZipInStream::Seek(int64_t offset, int mode)
{
    uint32_t position = 0;
    if (!ResolveZipSeek(offset, mode, mPosition, mSize, position))
        return false;
    mPosition = position;
    if (mPosition < mSize)
        mEndOfFile = false;
    return true;
}

bool ResolveZipSeek(int64_t offset, int mode, uint32_t position, uint32_t size, uint32_t& newPosition)
{
    constexpr int64_t FAR_OFFSET = int64_t(1) << 40;   // beyond any 32-bit position; keeps the sums exact
    int64_t target = 0;
    // Tested before the range check, so even a huge offset from the end lands on 0. With size 100,
    // offset 30 gives 70, 150 gives 0 and -20 gives 120, past the end.
    if (mode == VFS_SETPOS_END && offset > int64_t(size))
        target = 0;
    else if (offset > FAR_OFFSET || offset < -FAR_OFFSET)
        return false;
    else if (mode == VFS_SETPOS_SET)
        target = offset;
    else if (mode == VFS_SETPOS_CURRENT)
        target = int64_t(position) + offset;
    else if (mode == VFS_SETPOS_END)
        target = int64_t(size) - offset;
    else
        return false;
    if (target < 0 || target > int64_t(UINT32_MAX))
        return false;
    newPosition = uint32_t(target);
    return true;
}
