/*
 * Seeks and reads in one long streamed entry and compares the results with the source bytes. The
 * fixture writes the archive, mounts it and opens the stream in its constructor, so each test
 * starts by checking that the stream is there. Position and inflater state carry over from one
 * step to the next within a test, which makes the order of the seeks part of what is tested.
 */
#include "core/cZipInStream2.h"

#include "Vision/VSmartPtr.h"
#include "core/cCustomFileSystem.h"
#include "core/cZipTestArchives.h"

#include <gtest/gtest.h>

namespace
{
// One streamed entry of 1 MiB and a bit, nearly incompressible so that its compressed bytes
// span several input chunks; one archive held in memory and one read from disk.
class cZipInStream2Test : public ::testing::TestWithParam<bool>
{
protected:
    // The extra 17 bytes keep the size off round boundaries, so reads in large even steps end with
    // a short one.
    static constexpr size_t ENTRY_BYTES = 0x100000 + 17;

    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow. If the open fails, mStream stays null.
    cZipInStream2Test() : mFiles(new cCustomFileSystem), mBytes(MakeEntryBytes(ENTRY_BYTES, 11, false))
    {
        cArchiveWriter writer;
        EXPECT_TRUE(writer.AddEntry("data\\big.bin", mBytes.data(), mBytes.size()));
        WriteArchive(mRoot, "archives\\level", writer);
        EXPECT_TRUE(mFiles->AddZipFile("archives\\level", GetParam(), true, ""));
        mStream = dynamic_cast<cZipInStream2*>(mFiles->Open("data\\big.bin"));
    }

    ~cZipInStream2Test() override
    {
        // Runs before the members are destroyed, so the stream is closed while the file system
        // still exists.
        if (mStream)
            mStream->Close();
    }

    // Reads `count` bytes at `position` and checks them against the source.
    void ExpectBytesAt(uint32_t position, uint32_t count)
    {
        SCOPED_TRACE(testing::Message() << "at " << position << ", " << count << " bytes");
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(mStream->Seek(position, VFS_SETPOS_SET));
        std::vector<uint8_t> got(count);
        ASSERT_EQ(mStream->Read(got.data(), int(count)), int(count));
        EXPECT_TRUE(std::equal(got.begin(), got.end(), mBytes.begin() + position));
        EXPECT_EQ(mStream->GetPos(), int64_t(position + count));
    }

    cTempDataDirectory mRoot;
    VSmartPtr<cCustomFileSystem> mFiles;
    std::vector<uint8_t> mBytes;
    cZipInStream2* mStream = nullptr;
};

TEST_P(cZipInStream2Test, ReadsTheWholeEntryInPiecesOfAnySize)
{
    ASSERT_NE(mStream, nullptr);
    // 1 << 20 leaves 17 bytes for a second read, 4093 drifts across round boundaries, and the last
    // step asks for 100 bytes more than there are.
    for (int step : {1 << 20, 4093, 0x40000, int(ENTRY_BYTES) + 100})
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(mStream->Seek(0, VFS_SETPOS_SET));
        EXPECT_EQ(ReadToEnd(mStream, step), mBytes);
        EXPECT_TRUE(mStream->IsEOF());
    }
}

TEST_P(cZipInStream2Test, ReadingBackwardsStartsOverAndStillGivesTheRightBytes)
{
    ASSERT_NE(mStream, nullptr);
    ExpectBytesAt(900000, 5000);
    // Taken after the first read, so the next check counts just the restart caused by going back
    // from 905000 to 10.
    const uint32_t restarts = mStream->GetRestartCount();
    ExpectBytesAt(10, 100);
    EXPECT_EQ(mStream->GetRestartCount(), restarts + 1);
    ExpectBytesAt(700000, 300000);   // far ahead: inflated and dropped on the way
    ExpectBytesAt(699990, 20);       // just before the window
    ExpectBytesAt(uint32_t(ENTRY_BYTES) - 1, 1);
}

TEST_P(cZipInStream2Test, SeeksAsTheArchiveStreamsDo)
{
    ASSERT_NE(mStream, nullptr);
    const int64_t size = int64_t(ENTRY_BYTES);
    struct Case { const char* what; int64_t offset; int mode; bool accepted; int64_t position; };
    // Each case starts where the one before it ended: 100, then 150, then 0. A refused seek must
    // leave the position alone, and offsets from the end count backwards. Seeking past the end is
    // accepted.
    const Case cases[] = {
        {"from start", 100, VFS_SETPOS_SET, true, 100},
        {"forward from here", 50, VFS_SETPOS_CURRENT, true, 150},
        {"back from here", -150, VFS_SETPOS_CURRENT, true, 0},
        {"before the start", -1, VFS_SETPOS_CURRENT, false, 0},
        {"from the end", 10, VFS_SETPOS_END, true, size - 10},
        {"from the end past the start stops at 0", size + 5, VFS_SETPOS_END, true, 0},
        {"unknown mode", 5, 3, false, 0},
        {"past the end", size + 100, VFS_SETPOS_SET, true, size + 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mStream->Seek(c.offset, c.mode), c.accepted);
        EXPECT_EQ(mStream->GetPos(), c.position);
    }
    char byte = 0;
    EXPECT_EQ(mStream->Read(&byte, 1), 0);
    // Stands on the last byte, so a request for 5 returns 1.
    ASSERT_TRUE(mStream->Seek(1, VFS_SETPOS_END));
    EXPECT_EQ(mStream->Read(&byte, 5), 1);
    EXPECT_EQ(uint8_t(byte), mBytes.back());
    EXPECT_TRUE(mStream->IsEOF());
    ASSERT_TRUE(mStream->Seek(0, VFS_SETPOS_SET));
    EXPECT_FALSE(mStream->IsEOF());
}

// The flag reaches AddZipFile through GetParam. The names must be unique and free of spaces, as
// gtest makes them part of the test name.
INSTANTIATE_TEST_SUITE_P(DataPlace, cZipInStream2Test, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "InMemory" : "OnDisk"; });
}
