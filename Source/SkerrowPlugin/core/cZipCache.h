#pragma once
#include "Vision/VRefCounter.h"
#include "Vision/VString.h"
#include "core/cStringKey64.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>

class cZipArchive;

// The archive file system's lock, its cache of compressed ".data" blocks and its table of
// inflated entries shared by every stream open on one path. Owned by the file system;
// archives and whole-entry streams hold a reference too, so a stream closed after the file
// system is gone still finds the table it registered with.
class cZipCache : public VRefCounter
{
public:
    static constexpr uint32_t DISK_READ_GRANULE_BYTES = 0x10000;
    static constexpr uint32_t MAX_CACHEABLE_BLOCK_BYTES = 0x3ffff;
    static constexpr uint64_t CACHE_LIMIT_BYTES = 0x200000;

    enum eSizeKind : int { SIZE_BLOCKS = 1, SIZE_ENTRIES = 2, SIZE_BOTH = 3 };

    cZipCache();
    ~cZipCache() override;

    // One cache a file system, never reused: what its archives refuse (at every level load's
    // mount, at every open) is said once for it.
    uint64_t GetSerial() const { return mSerial; }

    // Re-entrant: an open holds it while the streamed entry it makes reads its first chunk.
    std::recursive_mutex& GetLock() { return mLock; }

    // Start of `length` cached bytes at `offset` of the archive's data file, or null. Valid
    // while the lock is held.
    const uint8_t* Lookup(const cZipArchive* archive, uint64_t offset, uint32_t length);
    // Takes ownership of `data`; trims the least recently used blocks to the limit first.
    void Insert(const cZipArchive* archive, uint64_t offset, uint32_t length, std::unique_ptr<uint8_t[]> data);
    // An unmounted archive's blocks go at once, so nothing of it is ever served again.
    void DropArchive(const cZipArchive* archive);
    void Clear();
    uint64_t TotalSize(int which);

    // A hit adds one sharer; the bytes stay valid until that sharer releases them.
    [[nodiscard]] bool FindDecompressed(const cStringKey64& key, const uint8_t*& data, uint32_t& size);
    // Registers the bytes with one sharer. False, nothing registered, when the key already has
    // an entry: its sharers keep theirs and the new bytes stay private to their one stream.
    bool AddDecompressed(const cStringKey64& key, const char* name, const uint8_t* data, uint32_t size);
    // True when the caller is to free `data`: it was the last sharer, or the bytes were never
    // registered.
    [[nodiscard]] bool ReleaseDecompressed(const cStringKey64& key, const uint8_t* data);

    // Diagnostic trace lines; the game manager calls both before each scene load.
    void PrintStatistics();
    void ResetStatistics();

    uint32_t GetBlockCount();
    uint32_t GetEntryCount();
    uint32_t GetSharerCount(const cStringKey64& key);   // 0 when the key has no entry

    // The game-state machine says whether a play state runs: during play whole entries are
    // read exactly from disk and bypass the block cache. Without a query nothing counts as play.
    static void SetPlayStateQuery(bool (*isPlayState)());
    static bool IsPlayState();

private:
    struct cBlock
    {
        uint64_t archiveId;              // never reused, so a later archive at the same address misses
        std::unique_ptr<uint8_t[]> data;
        uint64_t start;                  // byte offset in the data file
        uint32_t length;
    };
    struct cDecompressedEntry
    {
        VString name;                    // the path as first opened
        const uint8_t* data;
        uint32_t size;
        uint32_t sharers;
    };

    const uint64_t mSerial;
    std::recursive_mutex mLock;
    std::list<cBlock> mBlocks;           // latest used first
    uint64_t mBlockBytes = 0;
    std::map<cStringKey64, cDecompressedEntry> mEntries;
    uint32_t mHits = 0;
    uint32_t mLookups = 0;
    uint32_t mRequestedBytes = 0;
    uint32_t mHitBytes = 0;
};
