/*
 * Checks the two stores behind cZipCache: blocks of archive data, found by archive and offset, and
 * inflated buffers, shared by path key with a count of sharers. Some tests call the cache
 * directly, with archives that serve merely to tell blocks apart; others mount real archives and
 * watch the counts change as streams open and close. The play state query is set on the class and
 * not on one cache, so the test that sets it clears it again.
 */
#include "core/cZipCache.h"

#include "Vision/VSmartPtr.h"
#include "core/DebugLog.h"
#include "core/cCustomFileSystem.h"
#include "core/cZipArchive.h"
#include "core/cZipInStream.h"
#include "core/cZipTestArchives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The caller owns the block until it is moved into Insert, after which the cache holds it.
std::unique_ptr<uint8_t[]> Block(uint32_t bytes, uint8_t fill)
{
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes]);
    std::memset(block.get(), fill, bytes);
    return block;
}

// Archives that find nothing are enough to tell blocks apart.
VSmartPtr<cZipArchive> EmptyArchive(cZipCache* cache)
{
    // The archive is given a plain pointer to the cache. Callers declare the cache first, so it is
    // destroyed after the archives.
    return new cZipArchive("archives\\does_not_exist", false, "", cache);
}

TEST(cZipCache, LookupHitsOnlyRangesInsideOneBlockOfTheSameArchive)
{
    VSmartPtr<cZipCache> cache = new cZipCache;
    VSmartPtr<cZipArchive> first = EmptyArchive(cache.GetPtr());
    VSmartPtr<cZipArchive> second = EmptyArchive(cache.GetPtr());
    std::unique_ptr<uint8_t[]> block = Block(0x10000, 0);
    // 7 is odd, so the pattern runs through 256 different values before it repeats, and a pointer
    // that is off by less than 256 bytes shows a wrong first byte.
    for (uint32_t i = 0; i < 0x10000; ++i)
        block[i] = uint8_t(i * 7);
    cache->Insert(first.GetPtr(), 0x20000, 0x10000, std::move(block));

    struct Case { const char* what; const cZipArchive* archive; uint64_t offset; uint32_t length; bool hit; };
    // The block covers 0x20000 up to, but not including, 0x30000. 0x2ff00 + 0x100 ends exactly
    // there and hits; one byte more has no data behind it and must miss, since a partial hit would
    // let the caller read past the buffer.
    const Case cases[] = {
        {"whole block", first.GetPtr(), 0x20000, 0x10000, true},
        {"inside", first.GetPtr(), 0x20010, 0x100, true},
        {"ending at the block's end", first.GetPtr(), 0x2ff00, 0x100, true},
        {"straddling the block's end", first.GetPtr(), 0x2ff00, 0x101, false},
        {"starting before the block", first.GetPtr(), 0x1ffff, 0x10, false},
        {"another archive", second.GetPtr(), 0x20010, 0x100, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const uint8_t* found = cache->Lookup(c.archive, c.offset, c.length);
        EXPECT_EQ(found != nullptr, c.hit);
        if (found)
        {
            // The pointer must lead to the requested offset, not to the start of the block: for
            // 0x20010 the byte is 0x10 * 7 = 112.
            EXPECT_EQ(found[0], uint8_t((c.offset - 0x20000) * 7));
        }
    }
}

TEST(cZipCache, InsertTrimsLeastRecentlyUsedBlocksDownTo2MiBFirst)
{
    VSmartPtr<cZipCache> cache = new cZipCache;
    VSmartPtr<cZipArchive> archive = EmptyArchive(cache.GetPtr());
    // Eight blocks of 256 KiB make exactly 2 MiB; one more byte passes the limit.
    for (uint32_t i = 0; i < 8; ++i)
        cache->Insert(archive.GetPtr(), uint64_t(i) * 0x40000, 0x40000, Block(0x40000, uint8_t(i)));
    // The limit is tested before the new block is added, so at exactly 2 MiB nothing is dropped
    // and the total ends one byte above it.
    cache->Insert(archive.GetPtr(), 0x1000000, 1, Block(1, 0xee));
    EXPECT_EQ(cache->GetBlockCount(), 9u);   // 2 MiB was not over the limit yet
    EXPECT_EQ(cache->TotalSize(cZipCache::SIZE_BLOCKS), 0x200001u);

    // Block 0 was used last of the old ones, so block 1 is the least recently used.
    ASSERT_NE(cache->Lookup(archive.GetPtr(), 0, 16), nullptr);
    // The total of 0x200001 is now over the limit. Dropping block 1 brings it to 0x1c0001, which
    // is enough, and the new block makes it 0x1c0101. One block out and one in leaves the count at
    // 9.
    cache->Insert(archive.GetPtr(), 0x2000000, 0x100, Block(0x100, 0xdd));
    EXPECT_EQ(cache->GetBlockCount(), 9u);
    EXPECT_EQ(cache->Lookup(archive.GetPtr(), 0x40000, 16), nullptr);
    EXPECT_NE(cache->Lookup(archive.GetPtr(), 0, 16), nullptr);
    EXPECT_NE(cache->Lookup(archive.GetPtr(), 0x2000000, 16), nullptr);
    EXPECT_EQ(cache->TotalSize(cZipCache::SIZE_BLOCKS), 0x200001u - 0x40000u + 0x100u);

    cache->Clear();
    EXPECT_EQ(cache->GetBlockCount(), 0u);
    EXPECT_EQ(cache->TotalSize(cZipCache::SIZE_BOTH), 0u);
}

TEST(cZipCache, UnmountedArchivesBlocksAreGoneAndNeverServeItsSuccessor)
{
    cTempDataDirectory root;
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("data\\a.txt", "from the old archive", 20));
    WriteArchive(root, "archives\\level", writer);
    VSmartPtr<cCustomFileSystem> files = new cCustomFileSystem;
    // Mounted from disk, since that is the case in which reading leaves a block in the cache.
    ASSERT_TRUE(files->AddZipFile("archives\\level", false, true, ""));
    IVFileInStream* stream = files->Open("data\\a.txt");
    ASSERT_NE(stream, nullptr);
    stream->Close();
    // The block stays after the stream is closed, so later reads can use it until the unmount.
    EXPECT_EQ(files->GetCache()->GetBlockCount(), 1u);

    // Lookup takes the archive as a pointer, and a new archive may be allocated at the old one's
    // address. Blocks left behind could then answer for the wrong file.
    files->RemoveZipFile("archives\\level");
    EXPECT_EQ(files->GetCache()->GetBlockCount(), 0u);

    cArchiveWriter replacement;
    // Same path and same length of 20 bytes as before, so stale data would pass a check of the
    // size and only the text gives it away.
    ASSERT_TRUE(replacement.AddEntry("data\\a.txt", "from the new archive", 20));
    WriteArchive(root, "archives\\level", replacement);
    ASSERT_TRUE(files->AddZipFile("archives\\level", false, true, ""));
    stream = files->Open("data\\a.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadToEnd(stream), TextBytes("from the new archive"));
    stream->Close();
}

TEST(cZipCache, SharesOneInflatedBufferAmongOpenStreamsAndFreesItOnce)
{
    cTempDataDirectory root;
    const std::vector<uint8_t> bytes = MakeEntryBytes(10000, 12, true);
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("data\\shared.bin", bytes.data(), bytes.size()));
    WriteArchive(root, "archives\\system", writer);
    VSmartPtr<cCustomFileSystem> files = new cCustomFileSystem;
    ASSERT_TRUE(files->AddZipFile("archives\\system", true, false, ""));
    cZipCache* cache = files->GetCache();
    const cStringKey64 key = MakePathKey("data\\shared.bin");

    IVFileInStream* first = files->Open("data\\shared.bin");
    // Another spelling of the same path gives the same key, so this open joins the first buffer:
    // one entry, two sharers, and 10000 bytes counted once.
    IVFileInStream* second = files->Open("DATA/SHARED.BIN");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cache->GetEntryCount(), 1u);
    EXPECT_EQ(cache->GetSharerCount(key), 2u);
    EXPECT_EQ(cache->TotalSize(cZipCache::SIZE_ENTRIES), bytes.size());

    std::vector<uint8_t> piece(100);
    ASSERT_EQ(first->Read(piece.data(), 100), 100);
    first->Close();
    // Closing one stream lowers the count but must leave the buffer alone, as the second stream
    // still reads from it.
    EXPECT_EQ(cache->GetSharerCount(key), 1u);
    EXPECT_EQ(second->GetPos(), 0);                 // each stream keeps its own position
    EXPECT_EQ(ReadToEnd(second), bytes);
    second->Close();
    EXPECT_EQ(cache->GetEntryCount(), 0u);          // AddressSanitizer reports a second free or a leak

    // A stream closed after its file system is gone still frees its bytes once.
    IVFileInStream* late = files->Open("data\\shared.bin");
    ASSERT_NE(late, nullptr);
    // Drops the test's reference to the file system. The plain cache pointer was borrowed from it
    // and is not used after this.
    files = nullptr;
    EXPECT_EQ(ReadToEnd(late), bytes);
    late->Close();
}

TEST(cZipCache, NewBytesForAKeyAlreadySharedStayPrivate)
{
    VSmartPtr<cZipCache> cache = new cZipCache;
    const cStringKey64 key = MakePathKey("data\\x.bin");
    uint8_t* sharedBytes = new uint8_t[4]{1, 2, 3, 4};
    uint8_t* privateBytes = new uint8_t[4]{5, 6, 7, 8};
    EXPECT_TRUE(cache->AddDecompressed(key, "data\\x.bin", sharedBytes, 4));
    // False means the key is taken and the cache did not accept these bytes; the stream built on
    // them has to free them itself.
    EXPECT_FALSE(cache->AddDecompressed(key, "data\\x.bin", privateBytes, 4));
    IVFileInStream* sharer = new cZipInStream(cache.GetPtr(), "data\\x.bin", sharedBytes, 4, key);
    // A new stream needs a reference before use; Close gives it up, and the pointer must not be
    // used afterwards.
    sharer->AddRef();
    IVFileInStream* loner = new cZipInStream(cache.GetPtr(), "data\\x.bin", privateBytes, 4, key);
    loner->AddRef();
    // Both streams carry the same key, so the key alone cannot tell whose bytes are closing. The
    // buffer pointer has to be compared as well, or this would take away the sharer's count.
    loner->Close();                              // frees only its own bytes
    EXPECT_EQ(cache->GetSharerCount(key), 1u);
    uint8_t got[4] = {};
    EXPECT_EQ(sharer->Read(got, 4), 4);
    EXPECT_EQ(got[3], 4);
    sharer->Close();
    EXPECT_EQ(cache->GetEntryCount(), 0u);
}

TEST(cZipCache, OutsidePlayWholeEntriesReadWholeGranulesThatServeTheirNeighbours)
{
    cTempDataDirectory root;
    cArchiveWriter writer;
    for (int i = 0; i < 4; ++i)
    {
        const std::vector<uint8_t> bytes = MakeEntryBytes(1000, uint32_t(20 + i), false);
        ASSERT_TRUE(writer.AddEntry(("data\\" + std::to_string(i)).c_str(), bytes.data(), bytes.size()));
    }
    WriteArchive(root, "archives\\level", writer);

    for (bool inPlay : {false, true})
    {
        SCOPED_TRACE(inPlay ? "in play" : "in the menus");
        // The lambda captures nothing, so the flag it reads needs static storage.
        static bool playing;
        playing = inPlay;
        cZipCache::SetPlayStateQuery([] { return playing; });
        // A new file system brings a new cache, so blocks from the first pass cannot affect the
        // counts of the second.
        VSmartPtr<cCustomFileSystem> files = new cCustomFileSystem;
        ASSERT_TRUE(files->AddZipFile("archives\\level", false, true, ""));
        for (int i = 0; i < 4; ++i)
        {
            IVFileInStream* stream = files->Open(("data\\" + std::to_string(i)).c_str());
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(ReadToEnd(stream), MakeEntryBytes(1000, uint32_t(20 + i), false));
            stream->Close();
        }
        // Outside play the first open caches the whole small data file as one block, which also
        // serves the other three entries. In play the reads leave no block behind.
        EXPECT_EQ(files->GetCache()->GetBlockCount(), inPlay ? 0u : 1u);
        // The whole data file is under 64 KiB: one read, cut at its end, serves all four.
        EXPECT_EQ(files->GetCache()->TotalSize(cZipCache::SIZE_BLOCKS), inPlay ? 0u : writer.DataBytes().size());
    }
    cZipCache::SetPlayStateQuery(nullptr);
}

// Collects log lines for as long as it lives. The sink is a plain function, so the object travels
// along as the context pointer and must stay at its address until the destructor removes the sink.
// Each capture sits in its own braces so that one ends before the next begins.
struct cTraceCapture
{
    cTraceCapture() { SetDebugLogSink(&Collect, this); }
    ~cTraceCapture() { SetDebugLogSink(nullptr, nullptr); }
    static void Collect(const char* text, void* context) { static_cast<cTraceCapture*>(context)->lines.emplace_back(text); }
    std::vector<std::string> lines;
};

TEST(cZipCache, StatisticsReportHitsWeightsAndSizes)
{
    VSmartPtr<cZipCache> cache = new cZipCache;
    VSmartPtr<cZipArchive> archive = EmptyArchive(cache.GetPtr());
    cache->Insert(archive.GetPtr(), 0, 0x8000, Block(0x8000, 1));
    uint8_t* entry = new uint8_t[3072]();
    ASSERT_TRUE(cache->AddDecompressed(MakePathKey("data\\e"), "data\\e", entry, 3072));
    {
        cTraceCapture trace;
        cache->PrintStatistics();
        // With no lookup made yet there are no ratios to print, so the sizes stand alone: 0x8000
        // bytes are 32K and 3072 bytes are 3K.
        ASSERT_EQ(trace.lines.size(), 1u);
        EXPECT_EQ(trace.lines[0], "ZipCache: compressed 32K (1 items), uncompressed 3K (1 items), total 35K");
    }
    // One hit of 4 KiB, one miss of 12 KiB.
    ASSERT_NE(cache->Lookup(archive.GetPtr(), 0, 0x1000), nullptr);
    ASSERT_EQ(cache->Lookup(archive.GetPtr(), 0x10000, 0x3000), nullptr);
    {
        cTraceCapture trace;
        cache->PrintStatistics();
        ASSERT_EQ(trace.lines.size(), 4u);
        EXPECT_EQ(trace.lines[0], "ZipCache: (pure) hits 1 of 2 (ratio 50.00 %)");
        // Weighted by bytes, the hit gives 4K of 4K + 12K, or 25 %, although one of two lookups
        // hit. The average request is 16K / 2 = 8K.
        EXPECT_EQ(trace.lines[1], "ZipCache: (weighted) hits 4K of 16K (ratio 25.00 %)");
        EXPECT_EQ(trace.lines[2], "ZipCache: requested 16K, avg request size 8K");
    }
    // Clears the lookup counters but not the contents: the entry can still be released below.
    cache->ResetStatistics();
    {
        cTraceCapture trace;
        cache->PrintStatistics();
        EXPECT_EQ(trace.lines.size(), 1u);
    }
    // True tells the caller that the last sharer is gone and the buffer is now its own to delete.
    EXPECT_TRUE(cache->ReleaseDecompressed(MakePathKey("data\\e"), entry));
    delete[] entry;
}
}
