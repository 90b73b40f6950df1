#include "core/cZipArchive.h"

#include "Vision/VisError_cl.h"
#include "core/UncompressEntry.h"
#include "core/cWin32FileSystem.h"
#include "core/cZipCache.h"
#include "core/cZipInStream.h"
#include "core/cZipInStream2.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{
std::atomic<uint64_t> gNextCacheId{1};

uint64_t RoundUp(uint64_t bytes, uint64_t granule)
{
    return (bytes + granule - 1) / granule * granule;
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
}

cZipArchive::cZipArchive(const char* name, bool loadIntoMemory, const char* extensionFilter, cZipCache* cache)
    : mName(name), mCache(cache), mExtensionFilter(extensionFilter), mCacheId(gNextCacheId.fetch_add(1))
{
    mDataPath = mName + ".data";
    std::unique_ptr<uint8_t[]> index;
    uint64_t indexBytes = 0;
    uint64_t countRead = 0;
    const VString indexPath = mName + ".index";
    if (!ReadFileRange(indexPath.AsChar(), index, indexBytes, 0, 0, countRead) ||
        indexBytes % cZipIndexRecord::BYTES != 0 || indexBytes / cZipIndexRecord::BYTES > UINT32_MAX)
        return;
    mRecordCount = uint32_t(indexBytes / cZipIndexRecord::BYTES);

    if (loadIntoMemory)
    {
        uint64_t dataBytes = 0;
        if (ReadFileRange(mDataPath.AsChar(), mData, dataBytes, 0, 0, countRead))
            mDataBytes = dataBytes;
        else
            mData.reset();
    }
    else
    {
        mDataBytes = GetFileSizeOnDisk(mDataPath.AsChar());
    }

    uint32_t skipped = 0;
    for (uint32_t i = 0; i < mRecordCount; ++i)
    {
        const cZipIndexRecord record = cZipIndexRecord::Read(index.get() + uint64_t(i) * cZipIndexRecord::BYTES);
        if (!record.IsPlausible(mDataBytes))
        {
            if (skipped++ == 0)
                VisError_cl::Get().Warning("Archive %s: record %u (offset %u, %u bytes packed, %u bytes) does not fit "
                    "its %llu bytes of data; left out", mName.AsChar(), i, record.offset, record.compressedSize,
                    record.uncompressedSize, (unsigned long long)mDataBytes);
            continue;
        }
        mEntries[record.key] = record;   // a later duplicate wins
    }
    if (skipped > 1)
        VisError_cl::Get().Warning("Archive %s: %u of %u records left out", mName.AsChar(), skipped, mRecordCount);
}

cZipArchive::~cZipArchive()
{
    // Blocks read by a stream that outlived the unmount go with the archive.
    if (mCache)
        mCache->DropArchive(this);
}

bool cZipArchive::AcceptsExtension(const char* name) const
{
    const int filterLength = mExtensionFilter.GetLength();
    if (filterLength == 0)
        return true;
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot[1] == '\0')
        return true;
    const char* extension = dot + 1;
    for (int i = 0; i < filterLength && extension[i] != '\0'; ++i)
        if (LowerAscii(extension[i]) != mExtensionFilter[i])
            return false;
    return true;
}

IVFileInStream* cZipArchive::Open(const cStringKey64& key, const char* name, bool streamingAllowed)
{
    const auto found = mEntries.find(key);
    if (found == mEntries.end())
        return nullptr;
    const cZipIndexRecord& record = found->second;
    if (!streamingAllowed || record.uncompressedSize <= WHOLE_ENTRY_LIMIT_BYTES)
        return OpenWhole(record, key, name);
    IVFileInStream* stream = new cZipInStream2(this, name, record);
    stream->AddRef();
    return stream;
}

IVFileInStream* cZipArchive::OpenWhole(const cZipIndexRecord& record, const cStringKey64& key, const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(mCache->GetLock());
    const uint8_t* packed = nullptr;
    std::unique_ptr<uint8_t[]> readBlock;
    if (mData)
    {
        packed = mData.get() + record.offset;
    }
    else
    {
        // During play read exactly the entry and keep nothing; elsewhere read whole granules
        // so that neighbouring entries come from the cache.
        const bool inPlay = cZipCache::IsPlayState();
        if (!inPlay)
            packed = mCache->Lookup(this, record.offset, record.compressedSize);
        if (!packed)
        {
            uint64_t length = inPlay ? record.compressedSize : RoundUp(record.compressedSize, cZipCache::DISK_READ_GRANULE_BYTES);
            if (record.offset + length > mDataBytes)
                length = mDataBytes - record.offset;
            uint64_t lengthRead = 0;
            uint64_t countRead = 0;
            if (!ReadFileRange(mDataPath.AsChar(), readBlock, lengthRead, record.offset, length, countRead))
                return nullptr;
            packed = readBlock.get();
            if (!inPlay && length <= cZipCache::MAX_CACHEABLE_BLOCK_BYTES)
                mCache->Insert(this, record.offset, uint32_t(length), std::move(readBlock));
        }
    }

    uint8_t* inflated = new (std::nothrow) uint8_t[record.uncompressedSize > 0 ? record.uncompressedSize : 1];
    if (!inflated)
        return nullptr;
    if (UncompressEntry(packed, record.compressedSize, inflated, record.uncompressedSize) != 0)
    {
        delete[] inflated;
        return nullptr;
    }
    mCache->AddDecompressed(key, name, inflated, record.uncompressedSize);
    IVFileInStream* stream = new cZipInStream(mCache.GetPtr(), name, inflated, record.uncompressedSize, key);
    stream->AddRef();
    return stream;
}

bool cZipArchive::ReadCompressed(const cZipIndexRecord& record, uint8_t* destination, uint32_t offsetInEntry,
    uint32_t length)
{
    if (uint64_t(offsetInEntry) + length > record.compressedSize)
        return false;
    const uint64_t offset = uint64_t(record.offset) + offsetInEntry;
    if (offset + length > mDataBytes)
        return false;
    if (mData)
    {
        std::memcpy(destination, mData.get() + offset, length);
        return true;
    }

    std::lock_guard<std::recursive_mutex> guard(mCache->GetLock());
    if (const uint8_t* cached = mCache->Lookup(this, offset, length))
    {
        std::memcpy(destination, cached, length);
        return true;
    }
    uint64_t readLength = RoundUp(length, cZipCache::DISK_READ_GRANULE_BYTES);
    if (offset + readLength > mDataBytes)
        readLength = mDataBytes - offset;
    std::unique_ptr<uint8_t[]> block;
    uint64_t lengthRead = 0;
    uint64_t countRead = 0;
    if (!ReadFileRange(mDataPath.AsChar(), block, lengthRead, offset, readLength, countRead))
        return false;
    std::memcpy(destination, block.get(), length);
    if (readLength <= cZipCache::MAX_CACHEABLE_BLOCK_BYTES)
        mCache->Insert(this, offset, uint32_t(readLength), std::move(block));
    return true;
}
