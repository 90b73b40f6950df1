/*
 * Mounts an archive made of an index file and a data file, and opens its entries as streams. The
 * constructor reads the index, then loads the data or just measures it, and keeps the records that
 * fit in a map by key. Open either inflates an entry whole or makes a stream over its record, and
 * ReadCompressed supplies packed bytes from memory, the block cache or the disk. Cache lookups and
 * disk reads of entry data run under the cache's lock.
 */
#include "core/cZipArchive.h"

#include "Vision/VLoadFailure.h"
#include "core/UncompressEntry.h"
#include "core/cWin32FileSystem.h"
#include "System/cReadableFile.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VisFile_cl.h"
#include "core/cZipCache.h"
#include "core/cZipInStream.h"
#include "core/cZipInStream2.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include "Vision/VPrintableText.h"

namespace
{
std::atomic<uint64_t> gNextCacheId{1};

uint64_t RoundUp(uint64_t bytes, uint64_t granule)
{
    // Whole-number division drops the remainder: 5000 with a granule of 4096 gives 9095 / 4096 = 2
    // granules, or 8192. An exact multiple stays as it is.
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
    std::vector<cZipIndexRecord> records;
    // Without a usable index the object still exists but has no entries, so each Open returns
    // null.
    if (!ReadIndex(records))
        return;
    mRecordCount = uint32_t(records.size());

    if (loadIntoMemory)
    {
        uint64_t dataBytes = 0;
        uint64_t countRead = 0;
        // Offset 0 and length 0 ask for the whole file. ReadFileRange can hand out a buffer even
        // when it fails, so that buffer is dropped: a set mData means the complete data file is in
        // memory.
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
        const cZipIndexRecord& record = records[i];
        // OpenWhole adds record.offset to the data pointer with no bounds test of its own, so
        // records that do not fit must be kept out of the map here.
        if (!record.IsPlausible(mDataBytes))
        {
            // Only the first misfit is described in full; the total follows after the loop if
            // there were more.
            if (skipped++ == 0)
                VLoadFailure::FileRefusedFor(mCache->GetSerial(),
                    "Archive %s: record %u (offset %u, %u bytes packed, %u bytes) does not fit "
                    "the %llu bytes of %s; left out", VPrintableText(mName.AsChar()).c_str(), i, record.offset,
                    record.compressedSize, record.uncompressedSize, (unsigned long long)mDataBytes,
                    VPrintableText(mDataPath.AsChar()).c_str());
            continue;
        }
        mEntries[record.key] = record;   // a later duplicate wins
    }
    if (skipped > 1)
        VLoadFailure::FileRefusedFor(mCache->GetSerial(),
            "Archive %s: %u of %u records left out", VPrintableText(mName.AsChar()).c_str(), skipped, mRecordCount);
}

// Delivers the whole index or fails with no records. An index of 0 bytes succeeds and gives an
// empty archive.
bool cZipArchive::ReadIndex(std::vector<cZipIndexRecord>& records) const
{
    const VString indexPath = mName + ".index";
    std::string diskPath;
    cReadableFile index;
    if (!VisFile_cl::Get().GetDiskManager()->ResolveForReading(indexPath.AsChar(), diskPath))
        return false;   // no index: the archive holds nothing, as the game has always taken it
    if (!index.Open(diskPath.c_str()))
    {
        if (!index.IsMissing())
            VLoadFailure::FileRefusedFor(mCache->GetSerial(),
                "Archive %s: index not read: %s", VPrintableText(mName.AsChar()).c_str(), index.GetError().c_str());
        return false;
    }
    const uint64_t indexBytes = index.GetSize();
    if (indexBytes % cZipIndexRecord::BYTES != 0 || indexBytes / cZipIndexRecord::BYTES > MAX_INDEX_RECORDS)
    {
        VLoadFailure::FileRefusedFor(mCache->GetSerial(),
            "Archive %s: index of %llu bytes is not whole %u-byte records, or more than %u of "
            "them; archive holds nothing", VPrintableText(mName.AsChar()).c_str(), (unsigned long long)indexBytes,
            cZipIndexRecord::BYTES,
            MAX_INDEX_RECORDS);
        return false;
    }
    // Record by record in modest chunks: the records kept grow with what was really read.
    constexpr uint32_t RECORDS_PER_READ = 1024;
    // Both the chunk and the index are whole multiples of the record size, so no read splits a
    // record. An index of 2500 records takes reads of 1024, 1024 and 452.
    uint8_t chunk[RECORDS_PER_READ * cZipIndexRecord::BYTES];
    for (uint64_t at = 0; at < indexBytes;)
    {
        const uint64_t want = indexBytes - at < sizeof(chunk) ? indexBytes - at : sizeof(chunk);
        uint64_t got = 0;
        if (!index.ReadAt(at, chunk, want, got) || got != want)
        {
            VLoadFailure::FileRefusedFor(mCache->GetSerial(),
                "Archive %s: index ends after %llu of %llu bytes; archive holds nothing",
                VPrintableText(mName.AsChar()).c_str(), (unsigned long long)(at + got), (unsigned long long)indexBytes);
            // Records already parsed are discarded, so a shortened index does not mount half an
            // archive.
            records.clear();
            return false;
        }
        for (uint64_t offset = 0; offset < got; offset += cZipIndexRecord::BYTES)
            records.push_back(cZipIndexRecord::Read(chunk + offset));
        at += got;
    }
    return true;
}

cZipArchive::~cZipArchive()
{
    // Blocks read by a stream that outlived the unmount go with the archive.
    if (mCache)
        mCache->DropArchive(this);
}

// Compares up to the end of the shorter of filter and extension. With the filter "txt", "a.TXT",
// "a.t" and "a.txtx" pass and "a.tga" does not; a name without an extension passes too. Only the
// name's letters are lowered, so the filter has to be in lower case to match.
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

// An unknown key gives null without a report. The stream returned carries one reference for the
// caller. Small entries, and all entries when streaming is not allowed, are inflated at once.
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
    // Held until the return, because `packed` may point into a block the cache owns while it is
    // being inflated.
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
            // ReadFileRange answers false for a range that runs past the end, so a length rounded
            // up near the end of the data is cut back to what is there.
            if (record.offset + length > mDataBytes)
                length = mDataBytes - record.offset;
            uint64_t lengthRead = 0;
            uint64_t countRead = 0;
            if (!ReadFileRange(mDataPath.AsChar(), readBlock, lengthRead, record.offset, length, countRead))
            {
                // The data was read whole at the mount; a file cut since is no missing entry.
                VLoadFailure::FileRefusedFor(mCache->GetSerial(), "Archive %s: entry %s: %s ends before its bytes",
                    VPrintableText(mName.AsChar()).c_str(), VPrintableText(name).c_str(),
                    VPrintableText(mDataPath.AsChar()).c_str());
                return nullptr;
            }
            // The pointer is taken before the block moves into the cache, and the inflating below
            // relies on the cache still holding it. A block that is not cached stays in readBlock
            // and is freed on return.
            packed = readBlock.get();
            if (!inPlay && length <= cZipCache::MAX_CACHEABLE_BLOCK_BYTES)
                mCache->Insert(this, record.offset, uint32_t(length), std::move(readBlock));
        }
    }

    // The claimed size comes from the index, so it is checked before memory is reserved for the
    // output.
    if (record.uncompressedSize > MAX_WHOLE_ENTRY_BYTES)
    {
        VLoadFailure::FileRefusedFor(mCache->GetSerial(),
            "Archive %s: entry %s claims %u bytes, more than the %u one may inflate to at "
            "once; not opened", VPrintableText(mName.AsChar()).c_str(), VPrintableText(name).c_str(),
            record.uncompressedSize, MAX_WHOLE_ENTRY_BYTES);
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> output;
    uint64_t reservedBytes = 0;
    if (UncompressEntryGrowing(packed, record.compressedSize, record.uncompressedSize, output, reservedBytes) != 0)
    {
        VLoadFailure::FileRefusedFor(mCache->GetSerial(),
            "Archive %s: entry %s is damaged or does not inflate to the %u bytes its record "
            "claims", VPrintableText(mName.AsChar()).c_str(), VPrintableText(name).c_str(), record.uncompressedSize);
        return nullptr;
    }
    // The cache and the stream both receive this same raw buffer, so no unique_ptr here may free
    // it.
    uint8_t* inflated = output.release();
    mCache->AddDecompressed(key, name, inflated, record.uncompressedSize);
    IVFileInStream* stream = new cZipInStream(mCache.GetPtr(), name, inflated, record.uncompressedSize, key);
    stream->AddRef();
    return stream;
}

bool cZipArchive::ReadCompressed(const cZipIndexRecord& record, uint8_t* destination, uint32_t offsetInEntry,
    uint32_t length)
{
    // Widened to 64 bits before adding: in 32 bits 0xfffffff0 + 0x20 would wrap to 0x10 and pass
    // the test.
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

    // Covers the lookup and the copy together, so the cached block cannot be dropped by another
    // holder of the lock in between.
    std::lock_guard<std::recursive_mutex> guard(mCache->GetLock());
    if (const uint8_t* cached = mCache->Lookup(this, offset, length))
    {
        std::memcpy(destination, cached, length);
        return true;
    }
    // Reads ahead to whole granules so that the next request may be met from the cache. The cut
    // below never goes under `length`, since that range was checked against mDataBytes above.
    uint64_t readLength = RoundUp(length, cZipCache::DISK_READ_GRANULE_BYTES);
    if (offset + readLength > mDataBytes)
        readLength = mDataBytes - offset;
    std::unique_ptr<uint8_t[]> block;
    uint64_t lengthRead = 0;
    uint64_t countRead = 0;
    if (!ReadFileRange(mDataPath.AsChar(), block, lengthRead, offset, readLength, countRead))
        return false;
    // Copied out before the block's ownership passes to the cache.
    std::memcpy(destination, block.get(), length);
    if (readLength <= cZipCache::MAX_CACHEABLE_BLOCK_BYTES)
        mCache->Insert(this, offset, uint32_t(readLength), std::move(block));
    return true;
}
