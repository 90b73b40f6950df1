/*
 * Keeps two stores under one recursive lock: a list of compressed blocks, which owns its bytes,
 * and a table of inflated entries, which holds bare pointers with a count of sharers. A block
 * enters through Insert, moves to the front when Lookup hits it and leaves by eviction,
 * DropArchive or Clear. An inflated entry starts in AddDecompressed, gains sharers in
 * FindDecompressed and goes when ReleaseDecompressed takes the last one; freeing its bytes is then
 * up to that caller.
 */
#include "core/cZipCache.h"

#include "core/DebugLog.h"
#include "core/cZipArchive.h"

#include <atomic>

namespace
{
std::atomic<bool (*)()> gPlayStateQuery{nullptr};
std::atomic<uint64_t> gNextSerial{1};
}

cZipCache::cZipCache()
    : mSerial(gNextSerial.fetch_add(1))
{
}

cZipCache::~cZipCache()
{
    Clear();
}

const uint8_t* cZipCache::Lookup(const cZipArchive* archive, uint64_t offset, uint32_t length)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    ++mLookups;
    mRequestedBytes += length;
    const uint64_t archiveId = archive->GetCacheId();
    for (auto block = mBlocks.begin(); block != mBlocks.end(); ++block)
    {
        // One block must hold the whole range. A block at 0x10000 of length 0x10000 serves 0x8000
        // bytes at 0x18000, but 0x8001 bytes there miss, even if the next block holds the rest.
        if (block->archiveId != archiveId || block->start > offset || block->start + block->length < offset + length)
            continue;
        // Relinks the node without moving its bytes, and keeps the back of the list the right end
        // to evict from.
        mBlocks.splice(mBlocks.begin(), mBlocks, block);
        ++mHits;
        mHitBytes += length;
        return mBlocks.front().data.get() + (offset - mBlocks.front().start);
    }
    return nullptr;
}

void cZipCache::Insert(const cZipArchive* archive, uint64_t offset, uint32_t length, std::unique_ptr<uint8_t[]> data)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    // Trimming runs before the new block is counted, so the total can end above the limit: with
    // exactly 0x200000 bytes held nothing goes, and a 0x10000 block makes it 0x210000 until the
    // next Insert.
    while (mBlockBytes > CACHE_LIMIT_BYTES && !mBlocks.empty())
    {
        mBlockBytes -= mBlocks.back().length;
        mBlocks.pop_back();
    }
    mBlocks.push_front(cBlock{archive->GetCacheId(), std::move(data), offset, length});
    mBlockBytes += length;
}

void cZipCache::DropArchive(const cZipArchive* archive)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    const uint64_t archiveId = archive->GetCacheId();
    for (auto block = mBlocks.begin(); block != mBlocks.end();)
    {
        if (block->archiveId != archiveId)
        {
            ++block;
            continue;
        }
        mBlockBytes -= block->length;
        block = mBlocks.erase(block);
    }
}

// Empties the blocks only. Inflated entries stay, since their sharers still have to be counted
// down.
void cZipCache::Clear()
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    mBlocks.clear();
    mBlockBytes = 0;
}

uint64_t cZipCache::TotalSize(int which)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    uint64_t total = 0;
    if (which & SIZE_BLOCKS)
        total += mBlockBytes;
    if (which & SIZE_ENTRIES)
        for (const auto& [key, entry] : mEntries)
            total += entry.size;
    return total;
}

bool cZipCache::FindDecompressed(const cStringKey64& key, const uint8_t*& data, uint32_t& size)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    const auto found = mEntries.find(key);
    if (found == mEntries.end())
        return false;
    // Pair each hit with one ReleaseDecompressed for the same key and pointer, or the count never
    // reaches zero.
    ++found->second.sharers;
    data = found->second.data;
    size = found->second.size;
    return true;
}

bool cZipCache::AddDecompressed(const cStringKey64& key, const char* name, const uint8_t* data, uint32_t size)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    return mEntries.try_emplace(key, cDecompressedEntry{VString(name), data, size, 1}).second;
}

bool cZipCache::ReleaseDecompressed(const cStringKey64& key, const uint8_t* data)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    const auto found = mEntries.find(key);
    // The pointer tells a private copy from the registered bytes under the same key. Releasing the
    // copy must not lower the count of those who share the registered ones.
    if (found == mEntries.end() || found->second.data != data)
        return true;
    // With two sharers the first release leaves 1 and returns false; the second reaches 0, removes
    // the entry and returns true.
    if (--found->second.sharers > 0)
        return false;
    mEntries.erase(found);
    return true;
}

void cZipCache::PrintStatistics()
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mLookups > 0)
    {
        DebugLog("ZipCache: (pure) hits %d of %d (ratio %3.2f %%)", int(mHits), int(mLookups),
            double(mHits) / double(mLookups) * 100.0);
        DebugLog("ZipCache: (weighted) hits %dK of %dK (ratio %3.2f %%)", int(mHitBytes / 1024),
            int(mRequestedBytes / 1024), mRequestedBytes > 0 ? double(mHitBytes) / double(mRequestedBytes) * 100.0 : 0.0);
        DebugLog("ZipCache: requested %dK, avg request size %dK", int(mRequestedBytes / 1024),
            int(mRequestedBytes / 1024 / mLookups));
    }
    // TotalSize takes the lock again, which works only because the mutex is recursive.
    const uint64_t blockBytes = TotalSize(SIZE_BLOCKS);
    const uint64_t entryBytes = TotalSize(SIZE_ENTRIES);
    DebugLog("ZipCache: compressed %dK (%d items), uncompressed %dK (%d items), total %dK", int(blockBytes / 1024),
        int(mBlocks.size()), int(entryBytes / 1024), int(mEntries.size()), int((blockBytes + entryBytes) / 1024));
}

void cZipCache::ResetStatistics()
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    mHits = 0;
    mLookups = 0;
    mRequestedBytes = 0;
    mHitBytes = 0;
}

uint32_t cZipCache::GetBlockCount()
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    return uint32_t(mBlocks.size());
}

uint32_t cZipCache::GetEntryCount()
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    return uint32_t(mEntries.size());
}

uint32_t cZipCache::GetSharerCount(const cStringKey64& key)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    const auto found = mEntries.find(key);
    return found == mEntries.end() ? 0 : found->second.sharers;
}

void cZipCache::SetPlayStateQuery(bool (*isPlayState)())
{
    gPlayStateQuery.store(isPlayState);
}

bool cZipCache::IsPlayState()
{
    // Loaded once, so the null test and the call see the same pointer even if another thread sets
    // a new one between them.
    bool (*query)() = gPlayStateQuery.load();
    return query && query();
}
