/*
 * Builds archives with a cArchiveWriter, damages or truncates some of them, mounts them through
 * cCustomFileSystem and compares what opens and reads with the source bytes. Entries go into the
 * writer first, PatchRecord then edits their index records, and WriteArchive puts the result on
 * disk, so a patch made after that call would not reach the mount. Truncation with ResizeFile
 * works on the written file and therefore comes after WriteArchive. Tests that loop over true and
 * false mount the same files twice, with the data held in memory and read from disk.
 */
#include "core/cZipArchive.h"

#include "Vision/VSmartPtr.h"
#include "core/cCustomFileSystem.h"
#include "core/cZipCache.h"
#include "core/cZipInStream.h"
#include "core/cZipInStream2.h"
#include "core/cWarningCounter.h"
#include "core/cZipTestArchives.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>

namespace
{
class cZipArchiveTest : public ::testing::Test
{
protected:
    cZipArchiveTest() : mFiles(new cCustomFileSystem) {}

    // Declared before mFiles so that it is destroyed after it: the file system drops its archives
    // while the directory object still exists.
    cTempDataDirectory mRoot;
    VSmartPtr<cCustomFileSystem> mFiles;
};

// Records lie back to back in the order they were added, so record 2 starts at 2 * BYTES. The
// index must belong to a record already in the writer, since neither this helper nor RecordOf
// checks it.
void PatchRecord(cArchiveWriter& writer, int record, const cZipIndexRecord& replacement)
{
    replacement.Write(writer.IndexBytes().data() + record * cZipIndexRecord::BYTES);
}

cZipIndexRecord RecordOf(cArchiveWriter& writer, int record)
{
    return cZipIndexRecord::Read(writer.IndexBytes().data() + record * cZipIndexRecord::BYTES);
}

TEST_F(cZipArchiveTest, InflatesUpTo256KiBWholeAndStreamsLargerUnlessTheLoaderAsks)
{
    // 0x40000 is 262144 bytes, the largest size still inflated whole; one byte more switches Open
    // to the streaming class.
    const std::vector<uint8_t> limit = MakeEntryBytes(0x40000, 1, true);
    const std::vector<uint8_t> larger = MakeEntryBytes(0x40001, 2, true);
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("data\\limit.bin", limit.data(), limit.size()));
    ASSERT_TRUE(writer.AddEntry("data\\larger.bin", larger.data(), larger.size()));
    WriteArchive(mRoot, "archives\\system", writer);
    ASSERT_TRUE(mFiles->AddZipFile("archives\\system", true, false, ""));

    IVFileInStream* whole = mFiles->Open("data\\limit.bin");
    ASSERT_NE(whole, nullptr);
    EXPECT_NE(dynamic_cast<cZipInStream*>(whole), nullptr);
    // Pieces of 100000 bytes do not divide the entry, so the last of the three reads has to return
    // the remaining 62144.
    EXPECT_EQ(ReadToEnd(whole, 100000), limit);
    whole->Close();

    IVFileInStream* streamed = mFiles->Open("data\\larger.bin");
    ASSERT_NE(streamed, nullptr);
    EXPECT_NE(dynamic_cast<cZipInStream2*>(streamed), nullptr);
    EXPECT_EQ(streamed->GetSize(), 0x40001);
    EXPECT_EQ(ReadToEnd(streamed, 100000), larger);
    // Checked before Close, because a shared entry would vanish with its last stream and the count
    // would be 0 either way. It also relies on the first stream being closed already, which took
    // its own entry out.
    EXPECT_EQ(mFiles->GetCache()->GetEntryCount(), 0u);   // streamed bytes are never shared
    streamed->Close();

    // The same entry that was streamed above now comes back as a cZipInStream: the caller's choice
    // overrides the size limit.
    IVFileInStream* loaded = mFiles->OpenForLoader("data\\larger.bin");
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(dynamic_cast<cZipInStream*>(loaded), nullptr);
    EXPECT_EQ(ReadToEnd(loaded, 100000), larger);
    loaded->Close();
}

TEST_F(cZipArchiveTest, EmptyEntryOpensWithNothingToRead)
{
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("data\\empty.txt", "", 0));
    WriteArchive(mRoot, "archives\\system", writer);
    ASSERT_TRUE(mFiles->AddZipFile("archives\\system", false, false, ""));
    IVFileInStream* stream = mFiles->Open("data\\empty.txt");
    // An empty entry differs from a missing one: it gives a stream whose first read returns 0,
    // where a missing path gives nullptr.
    ASSERT_NE(stream, nullptr);
    char byte = 0;
    EXPECT_EQ(stream->GetSize(), 0);
    EXPECT_EQ(stream->Read(&byte, 1), 0);
    stream->Close();
}

TEST_F(cZipArchiveTest, LaterRecordOfTheSameKeyWins)
{
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("data\\twice.txt", "first", 5));
    // Case and slash direction do not count in a key, so this is a second record for the path
    // above. The lengths differ too, 5 against 6, so mixing one record's size with the other's
    // data would show.
    ASSERT_TRUE(writer.AddEntry("DATA/TWICE.TXT", "second", 6));
    WriteArchive(mRoot, "archives\\system", writer);
    ASSERT_TRUE(mFiles->AddZipFile("archives\\system", true, false, ""));
    IVFileInStream* stream = mFiles->Open("data\\twice.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadToEnd(stream), TextBytes("second"));
    stream->Close();
}

// Records no packer writes are left out at mount with a warning; the good ones still open,
// whether the data is held in memory or read from disk.
TEST_F(cZipArchiveTest, SkipsRecordsThatDoNotFitTheirDataAtMount)
{
    const std::vector<uint8_t> good = MakeEntryBytes(5000, 3, true);
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("data\\good.bin", good.data(), good.size()));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(writer.AddEntry(("data\\bad" + std::to_string(i)).c_str(), good.data(), good.size()));
    // The five bad entries hold the same bytes as the good one, so record 1 can supply the sizes
    // for all the cases.
    const cZipIndexRecord model = RecordOf(writer, 1);
    // Taken after the last AddEntry, since each one may lengthen the data and the first two cases
    // are measured from its end.
    const uint32_t dataBytes = uint32_t(writer.DataBytes().size());

    struct Case { const char* what; uint32_t offset; uint32_t packed; uint32_t size; };
    // The first case ends at dataBytes + 1. In the third, 0xfffffff0 + 0x20 is 0x100000010, which
    // cut to 32 bits becomes 0x10 and would seem to lie inside the data, so the range check has to
    // be wider than 32 bits. In the last, the range is good but the size is not: deflate expands
    // by about 1032 to 1 at most, so some 5000 bytes can never yield 4 GiB.
    const Case cases[] = {
        {"ends one byte past the data", dataBytes - model.compressedSize + 1, model.compressedSize, model.uncompressedSize},
        {"starts past the data", dataBytes + 10, model.compressedSize, model.uncompressedSize},
        {"offset plus size wraps 32 bits", 0xfffffff0u, 0x20, model.uncompressedSize},
        {"no compressed bytes", 0, 0, model.uncompressedSize},
        {"claims 4 GiB from a few bytes", model.offset, model.compressedSize, 0xffffffffu},
    };
    for (int i = 0; i < 5; ++i)
    {
        // Starts from the existing record to keep its key, so that a failed lookup below comes
        // from the skipped record and not from a wrong key. Record 0 is the good one, hence i + 1.
        cZipIndexRecord bad = RecordOf(writer, i + 1);
        bad.offset = cases[i].offset;
        bad.compressedSize = cases[i].packed;
        bad.uncompressedSize = cases[i].size;
        PatchRecord(writer, i + 1, bad);
    }
    WriteArchive(mRoot, "archives\\system", writer);

    for (bool inMemory : {true, false})
    {
        SCOPED_TRACE(inMemory ? "in memory" : "on disk");
        VSmartPtr<cCustomFileSystem> files = new cCustomFileSystem;
        // Must exist before AddZipFile, which is where the warnings are raised.
        cWarningCounter warnings;
        ASSERT_TRUE(files->AddZipFile("archives\\system", inMemory, false, ""));
        // Leaves open whether the mount warns once for all five records or once for each.
        EXPECT_GE(warnings.GetCount(), 1);
        // Six records went in and one is left, so the bad ones are dropped from the table and not
        // merely refused at Open.
        EXPECT_EQ(files->GetArchive(0)->GetEntryCount(), 1u);
        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE(cases[i].what);
            const std::string path = "data\\bad" + std::to_string(i);
            EXPECT_FALSE(files->Exists(path.c_str()));
            EXPECT_EQ(files->Open(path.c_str()), nullptr);
        }
        IVFileInStream* stream = files->Open("data\\good.bin");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(ReadToEnd(stream), good);
        stream->Close();
    }
}

TEST_F(cZipArchiveTest, DataFileCutShortBeforeMountLeavesOnlyTheEntriesBeforeTheCut)
{
    const std::vector<uint8_t> first = MakeEntryBytes(3000, 4, false);
    const std::vector<uint8_t> second = MakeEntryBytes(3000, 5, false);
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("data\\first.bin", first.data(), first.size()));
    ASSERT_TRUE(writer.AddEntry("data\\second.bin", second.data(), second.size()));
    WriteArchive(mRoot, "archives\\system", writer);
    // Keeps the first 10 compressed bytes of the second entry, so its record starts inside the
    // file but ends outside it. The first entry lies wholly before the cut. RecordOf reads the
    // writer's own copy of the index, which the files on disk do not affect.
    ResizeFile(ArchiveFile(mRoot, "archives\\system", ".data"), RecordOf(writer, 1).offset + 10);

    for (bool inMemory : {true, false})
    {
        SCOPED_TRACE(inMemory ? "in memory" : "on disk");
        cWarningCounter warnings;
        VSmartPtr<cCustomFileSystem> files = new cCustomFileSystem;
        ASSERT_TRUE(files->AddZipFile("archives\\system", inMemory, false, ""));
        EXPECT_EQ(warnings.GetCount(), 1);
        EXPECT_EQ(files->Open("data\\second.bin"), nullptr);
        IVFileInStream* stream = files->Open("data\\first.bin");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(ReadToEnd(stream), first);
        stream->Close();
    }
}

TEST_F(cZipArchiveTest, DataFileCutShortAfterMountFailsTheOpenAndTheSearchGoesOn)
{
    // The bytes are nearly incompressible, so the packed entry is far longer than the 100 bytes
    // left after the cut below.
    const std::vector<uint8_t> small = MakeEntryBytes(3000, 6, false);
    cArchiveWriter level;
    ASSERT_TRUE(level.AddEntry("data\\small.bin", small.data(), small.size()));
    WriteArchive(mRoot, "archives\\afg1", level);
    cArchiveWriter system;
    ASSERT_TRUE(system.AddEntry("data\\small.bin", "system", 6));
    WriteArchive(mRoot, "archives\\system", system);
    ASSERT_TRUE(mFiles->AddZipFile("archives\\system", true, false, ""));
    // Mounted from disk, because data already held in memory would not notice the cut.
    ASSERT_TRUE(mFiles->AddZipFile("archives\\afg1", false, true, ""));

    // The record passed the check at mount while the file was whole, so the shortage can first
    // show when the entry is read. That failure must count as "not here", letting the copy in the
    // other archive answer.
    ResizeFile(ArchiveFile(mRoot, "archives\\afg1", ".data"), 100);
    IVFileInStream* stream = mFiles->Open("data\\small.bin");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadToEnd(stream), TextBytes("system"));
    stream->Close();
}

TEST_F(cZipArchiveTest, DamagedCompressedBytesFailTheOpen)
{
    const std::vector<uint8_t> bytes = MakeEntryBytes(20000, 7, true);
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("data\\damaged.bin", bytes.data(), bytes.size()));
    ASSERT_TRUE(writer.AddEntry("data\\short.bin", bytes.data(), bytes.size()));
    ASSERT_TRUE(writer.AddEntry("data\\long.bin", bytes.data(), bytes.size()));
    const cZipIndexRecord damaged = RecordOf(writer, 0);
    // Flips bits in the stretch from a third to a half of the stream, leaving the zlib header and
    // the checksum at the end untouched. The inflater has to find the damage in the middle or by
    // the checksum.
    for (uint32_t i = damaged.compressedSize / 3; i < damaged.compressedSize / 2; ++i)
        writer.DataBytes()[damaged.offset + i] ^= 0x5a;
    cZipIndexRecord claimsLess = RecordOf(writer, 1);
    claimsLess.uncompressedSize -= 1;   // the stream does not end where the index says
    PatchRecord(writer, 1, claimsLess);
    cZipIndexRecord claimsMore = RecordOf(writer, 2);
    claimsMore.uncompressedSize += 1;   // it ends early: the last byte would be garbage
    PatchRecord(writer, 2, claimsMore);
    WriteArchive(mRoot, "archives\\system", writer);

    for (bool inMemory : {true, false})
    {
        SCOPED_TRACE(inMemory ? "in memory" : "on disk");
        VSmartPtr<cCustomFileSystem> files = new cCustomFileSystem;
        ASSERT_TRUE(files->AddZipFile("archives\\system", inMemory, false, ""));
        for (const char* path : {"data\\damaged.bin", "data\\short.bin", "data\\long.bin"})
        {
            SCOPED_TRACE(path);
            EXPECT_EQ(files->Open(path), nullptr);
        }
        // A failed inflation must not leave its buffer behind as a shared entry, or a later Open
        // of the same key could be served the bad bytes.
        EXPECT_EQ(files->GetCache()->GetEntryCount(), 0u);
    }
}

// A zlib stream whose first half is sound and whose next deflate block has the reserved
// block type: the inflater must stop there, half way through.
std::vector<uint8_t> BrokenHalfWay(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> packed(compressBound(uLong(bytes.size())) + 16);
    // Zeroed so that zlib sees null allocator fields and uses its own allocation functions.
    z_stream deflater{};
    EXPECT_EQ(deflateInit(&deflater, Z_BEST_COMPRESSION), Z_OK);
    deflater.next_in = const_cast<Bytef*>(bytes.data());
    // Only half the input is fed, while the caller's index record claims the full size.
    deflater.avail_in = uInt(bytes.size() / 2);
    deflater.next_out = packed.data();
    deflater.avail_out = uInt(packed.size());
    EXPECT_EQ(deflate(&deflater, Z_FULL_FLUSH), Z_OK);   // ends byte-aligned
    // Drops the unused tail. The bad block has to follow the flushed bytes directly, or the
    // inflater would read leftover zeros as the next block.
    packed.resize(packed.size() - deflater.avail_out);
    // Frees the state of a stream that was never finished, for which zlib returns Z_DATA_ERROR;
    // the result is therefore not checked.
    deflateEnd(&deflater);
    // Deflate reads bits from the lowest up: in binary 111 the first 1 marks the last block and
    // the other two give type 3.
    packed.push_back(0x07);   // last block, type 3
    // Filler keeps input available after the bad block, so the stop comes from the block type and
    // not from running out of bytes.
    packed.insert(packed.end(), 5000, 0x5a);
    return packed;
}

// Appends bytes that are already packed, with whatever unpacked size the caller claims. The offset
// is read before the data grows, and the index pointer is fetched after the resize, which may move
// the buffer.
void AddRawEntry(cArchiveWriter& writer, const char* path, const std::vector<uint8_t>& packed, uint32_t size)
{
    cZipIndexRecord record;
    record.key = MakePathKey(path);
    record.offset = uint32_t(writer.DataBytes().size());
    record.compressedSize = uint32_t(packed.size());
    record.uncompressedSize = size;
    writer.DataBytes().insert(writer.DataBytes().end(), packed.begin(), packed.end());
    writer.IndexBytes().resize(writer.IndexBytes().size() + cZipIndexRecord::BYTES);
    record.Write(writer.IndexBytes().data() + writer.IndexBytes().size() - cZipIndexRecord::BYTES);
}

TEST_F(cZipArchiveTest, StreamedEntryCutOrDamagedEndsReadsWithAShortCount)
{
    const std::vector<uint8_t> bytes = MakeEntryBytes(0x100000, 8, false);
    const std::vector<uint8_t> coded = MakeEntryBytes(0x100000, 9, true);
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("data\\big.bin", bytes.data(), bytes.size()));
    AddRawEntry(writer, "data\\damaged.bin", BrokenHalfWay(coded), uint32_t(coded.size()));
    ASSERT_TRUE(writer.AddEntry("data\\cut.bin", coded.data(), coded.size()));
    // Records count from 0 in the order added: big.bin is 0, damaged.bin 1 and cut.bin 2.
    cZipIndexRecord cut = RecordOf(writer, 2);
    cut.compressedSize /= 2;   // the index gives only half of the stream
    PatchRecord(writer, 2, cut);
    WriteArchive(mRoot, "archives\\level", writer);

    for (bool inMemory : {true, false})
    {
        SCOPED_TRACE(inMemory ? "in memory" : "on disk");
        VSmartPtr<cCustomFileSystem> files = new cCustomFileSystem;
        ASSERT_TRUE(files->AddZipFile("archives\\level", inMemory, true, ""));
        for (const char* path : {"data\\damaged.bin", "data\\cut.bin"})
        {
            SCOPED_TRACE(path);
            IVFileInStream* stream = files->Open(path);
            // At 1 MiB these entries are streamed, so Open succeeds and the damage first shows
            // while reading.
            ASSERT_NE(stream, nullptr);
            const std::vector<uint8_t> got = ReadToEnd(stream, 50000);
            // What was delivered must be a true prefix: shorter than the entry, at least one full
            // piece of 50000 bytes, and equal to the source as far as it goes.
            EXPECT_LT(got.size(), coded.size());
            EXPECT_GE(got.size(), 50000u);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), coded.begin()));
            char byte = 0;
            EXPECT_EQ(stream->Read(&byte, 1), 0);   // and stays stopped
            stream->Close();
        }
        // The loader's whole inflation refuses both.
        EXPECT_EQ(files->OpenForLoader("data\\damaged.bin"), nullptr);
        EXPECT_EQ(files->OpenForLoader("data\\cut.bin"), nullptr);
    }

    // Cut the data file while a stream is open: reads stop where the bytes run out.
    ASSERT_TRUE(mFiles->AddZipFile("archives\\level", false, true, ""));
    IVFileInStream* stream = mFiles->Open("data\\big.bin");
    ASSERT_NE(stream, nullptr);
    std::vector<uint8_t> piece(1000);
    ASSERT_EQ(stream->Read(piece.data(), 1000), 1000);
    ResizeFile(ArchiveFile(mRoot, "archives\\level", ".data"), RecordOf(writer, 0).compressedSize / 2);
    // Blocks read before the cut could still hold the missing bytes, so they are dropped to force
    // the stream back to the shortened file.
    mFiles->GetCache()->Clear();
    // Reading resumes at position 1000, hence the shift by 1000 in the comparisons below.
    const std::vector<uint8_t> got = ReadToEnd(stream, 50000);
    EXPECT_LT(got.size() + 1000, bytes.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + 1000));
    EXPECT_EQ(stream->Read(piece.data(), 1000), 0);
    stream->Close();
}

TEST_F(cZipArchiveTest, StreamOutlivesTheUnmountOfItsArchive)
{
    // 512 KiB is above the limit for whole inflation, so the stream still needs the archive's
    // compressed bytes after the unmount.
    const std::vector<uint8_t> bytes = MakeEntryBytes(0x80000, 9, false);
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("data\\big.bin", bytes.data(), bytes.size()));
    WriteArchive(mRoot, "archives\\level", writer);
    for (bool inMemory : {true, false})
    {
        SCOPED_TRACE(inMemory ? "in memory" : "on disk");
        ASSERT_TRUE(mFiles->AddZipFile("archives\\level", inMemory, true, ""));
        IVFileInStream* stream = mFiles->Open("data\\big.bin");
        ASSERT_NE(stream, nullptr);
        // Unmounting with the stream open removes the archive from the search and its blocks from
        // the cache at once. The stream must keep its source usable by itself until Close.
        mFiles->RemoveZipFile("archives\\level");
        EXPECT_EQ(mFiles->GetArchiveCount(), 0u);
        EXPECT_EQ(mFiles->GetCache()->GetBlockCount(), 0u);
        EXPECT_EQ(ReadToEnd(stream, 70000), bytes);
        stream->Close();
        EXPECT_EQ(mFiles->GetCache()->GetBlockCount(), 0u);   // what it read went with the archive
    }
}
}
