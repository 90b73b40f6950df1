/*
 * Checks reading, seeking, writing and path lookup against real files in a scratch data folder
 * that each test gets afresh. Files are mostly put there through the disk manager, then opened,
 * read or replaced through the file system under test. Output is judged by counts and return
 * values, because Create hands out a stream even when the file could not be opened. Each stream
 * opened from a game path is closed by its test before the file is looked at again or the folder
 * goes.
 */
#include "core/cWin32FileSystem.h"

#include "Vision/IVFileInStream.h"
#include "Vision/IVFileOutStream.h"
#include "Vision/VSmartPtr.h"
#include "core/cWin32OutStream.h"
#include "core/cTempDataDirectory.h"
#include "Support/FileChangedWhileRead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <fstream>

namespace
{
class cWin32FileSystemTest : public ::testing::Test
{
protected:
    cWin32FileSystemTest() : mFiles(new cWin32FileSystem) {}
    // Making a cWin32FileSystem also sets Instance(), so it is released here, while mRoot still
    // stands, and does not carry over into the next test.
    ~cWin32FileSystemTest() override { cWin32FileSystem::ReleaseInstance(); }

    std::string ReadDisk(const char* relative)
    {
        // Goes past the file system under test and reads in binary, so the bytes come back
        // unaltered. A missing file gives an empty string.
        std::ifstream in(mRoot.GetRoot() / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Must stay declared before mFiles: it is then made first, so the data directory is in place,
    // and destroyed last, after mFiles has let go of the file system.
    cTempDataDirectory mRoot;
    VSmartPtr<cWin32FileSystem> mFiles;
};

TEST_F(cWin32FileSystemTest, OpensGamePathsWhateverTheCaseAndSlashes)
{
    std::filesystem::create_directories(mRoot.GetRoot() / "data" / "Level");
    mRoot.Write("data\\Level\\Notes.txt", "notes");
    IVFileInStream* stream = mFiles->Open("DATA/level\\NOTES.TXT");
    ASSERT_NE(stream, nullptr);
    // Zeroed and larger than the file, so the five bytes read end in a NUL and the short read
    // reaches the end of the file.
    char text[16] = {};
    EXPECT_EQ(stream->Read(text, sizeof(text)), 5);
    EXPECT_STREQ(text, "notes");
    EXPECT_TRUE(stream->IsEOF());
    // The name is kept as the caller spelt it, not as it is on disk.
    EXPECT_STREQ(stream->GetFileName(), "DATA/level\\NOTES.TXT");
    stream->Close();
    EXPECT_EQ(mFiles->Open("data\\level\\missing.txt"), nullptr);
    EXPECT_FALSE(mFiles->Exists("data\\level\\missing.txt"));
    EXPECT_FALSE(mFiles->Exists("data\\level"));   // a folder is not a file
}

TEST_F(cWin32FileSystemTest, EmptyFileExistsButCannotBeOpened)
{
    mRoot.Write("data\\empty.txt", "");
    EXPECT_TRUE(mFiles->Exists("data\\empty.txt"));
    // A true answer from Exists is therefore no promise that Open returns a stream.
    EXPECT_EQ(mFiles->Open("data\\empty.txt"), nullptr);
}

TEST_F(cWin32FileSystemTest, SeekFromTheEndHasNoLowerBound)
{
    mRoot.Write("data\\ten.bin", "0123456789");
    IVFileInStream* stream = mFiles->Open("data\\ten.bin");
    ASSERT_NE(stream, nullptr);
    char byte = 0;
    // The distance counts backwards from the end: 10 - 3 = 7, where the digit 7 stands.
    ASSERT_TRUE(stream->Seek(3, VFS_SETPOS_END));
    EXPECT_FALSE(stream->IsEOF());
    EXPECT_EQ(stream->Read(&byte, 1), 1);
    EXPECT_EQ(byte, '7');

    // 10 - 20 lies below zero, yet the seek succeeds. The position then reads as larger than the
    // size, so it counts as the end and nothing is read.
    ASSERT_TRUE(stream->Seek(20, VFS_SETPOS_END));
    EXPECT_GT(stream->GetPos(), stream->GetSize());
    EXPECT_TRUE(stream->IsEOF());
    EXPECT_EQ(stream->Read(&byte, 1), 0);

    ASSERT_TRUE(stream->Seek(10, VFS_SETPOS_SET));   // exactly at the end sets the flag too
    EXPECT_TRUE(stream->IsEOF());
    ASSERT_TRUE(stream->Seek(-1, VFS_SETPOS_CURRENT));
    EXPECT_FALSE(stream->IsEOF());
    // 9 - 100 is refused here although the same kind of result is accepted from the end. A refused
    // seek, for its distance or its origin, leaves the position at 9.
    EXPECT_FALSE(stream->Seek(-100, VFS_SETPOS_CURRENT));
    EXPECT_FALSE(stream->Seek(0, 7));
    EXPECT_EQ(stream->GetPos(), 9);
    stream->Close();
}

TEST_F(cWin32FileSystemTest, ReadFileRangeReadsWhatIsThereAndTerminatesIt)
{
    mRoot.Write("data\\range.txt", "abcdefgh");
    std::unique_ptr<uint8_t[]> data;
    uint64_t length = 0;
    uint64_t countRead = 0;

    // The two numbers are offset and count, and a count of 0 asks for everything from the offset
    // on.
    ASSERT_TRUE(ReadFileRange("data\\range.txt", data, length, 0, 0, countRead));
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(countRead, 8u);
    EXPECT_STREQ(reinterpret_cast<const char*>(data.get()), "abcdefgh");

    ASSERT_TRUE(ReadFileRange("data\\range.txt", data, length, 2, 3, countRead));
    EXPECT_EQ(countRead, 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(data.get()), "cde");

    // More than is there: what was read is handed out, but the answer is false.
    EXPECT_FALSE(ReadFileRange("data\\range.txt", data, length, 6, 10, countRead));
    EXPECT_EQ(countRead, 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(data.get()), "gh");

    // Emptied first, so a null afterwards shows that the failed calls handed out no buffer. An
    // offset at or past the end differs in this from the short read above.
    data.reset();
    EXPECT_FALSE(ReadFileRange("data\\range.txt", data, length, 8, 0, countRead));
    EXPECT_EQ(countRead, 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_FALSE(ReadFileRange("data\\range.txt", data, length, 20, 0, countRead));
    EXPECT_EQ(data, nullptr);
    EXPECT_FALSE(ReadFileRange("data\\missing.txt", data, length, 0, 0, countRead));
    EXPECT_EQ(data, nullptr);

    EXPECT_EQ(GetFileSizeOnDisk("data\\range.txt"), 8u);
    // A missing file gives 0, just as an empty one does, so the size alone cannot tell them apart.
    EXPECT_EQ(GetFileSizeOnDisk("data\\missing.txt"), 0u);
}

TEST_F(cWin32FileSystemTest, CreateWritesReplacesAndAppends)
{
    IVFileOutStream* out = mFiles->Create("data\\saved.txt");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Write("first", 5), 5);
    EXPECT_TRUE(out->Flush());
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(ReadDisk("data/saved.txt"), "first");

    // Another case names the same file, so this replaces it and makes no second one.
    out = mFiles->Create("DATA\\SAVED.TXT");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Write("second", 6), 6);
    EXPECT_EQ(ReadDisk("data/saved.txt"), "first");   // the old file stays until the new one is complete
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(ReadDisk("data/saved.txt"), "second");

    out = mFiles->Create("data\\saved.txt", VFILE_CREATE_APPEND);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Write("+more", 5), 5);
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(ReadDisk("data/saved.txt"), "second+more");
}

TEST_F(cWin32FileSystemTest, StreamThatDidNotOpenReportsFailureAndNothingWritten)
{
    // Create does not make the missing folder. The failure shows in the results of the calls on
    // the stream, not in a null pointer.
    IVFileOutStream* out = mFiles->Create("data\\no_such_folder\\saved.txt");
    ASSERT_NE(out, nullptr);   // always a stream, as the callers expect
    EXPECT_FALSE(static_cast<cWin32OutStream*>(out)->IsOpen());
    EXPECT_EQ(out->Write("lost", 4), 0);
    EXPECT_FALSE(out->Flush());
    EXPECT_FALSE(out->Close());
    EXPECT_FALSE(std::filesystem::exists(mRoot.GetRoot() / "data/no_such_folder"));
}

TEST_F(cWin32FileSystemTest, FullDiskShowsInTheCountWritten)
{
    // Output streams refuse devices, so a file-size limit stands in for the full disk: writes past
    // it fail as they would on a full one.
    const std::string path = (mRoot.GetRoot() / "full.txt").string();
    cWin32OutStream out("full", path.c_str(), true);
    ASSERT_TRUE(out.IsOpen());
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // A write past the limit raises SIGXFSZ, which by default ends the process; when it is
    // ignored, the write fails with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Lowers the soft limit alone, since a process may raise that again up to its hard limit.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::vector<char> bytes(1 << 16, 'x');   // more than the stream's buffer, so it reaches the disk
    const int written = out.Write(bytes.data(), int(bytes.size()));
    const int second = out.Write("x", 1);
    const bool flushed = out.Flush();
    // Limit and handler are put back before the checks, so that the test's own report is not cut
    // by them.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_LT(written, int(bytes.size()));
    // The failure lasts: one more byte is refused too, and so is the flush.
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(flushed);
}

TEST_F(cWin32FileSystemTest, ForwardsDataDirectoriesToTheManagerBefore)
{
    // mRoot gave this directory to the disk manager before mFiles was made, so finding it here
    // shows the call is passed on.
    EXPECT_EQ(mFiles->GetNumDataDirectories(), 1);
    EXPECT_EQ(mFiles->GetDataDirectory(0), mRoot.GetRoot().c_str());
    EXPECT_EQ(cWin32FileSystem::Instance(), mFiles.GetPtr());
}
}

// A voice line or any stream the game holds while play goes on: its file cut or written over on
// disk meanwhile reads short or changed, never faults, and a cut is named once.
TEST_F(cWin32FileSystemTest, AStreamReadsWhatItsFileNowHoldsUpToTheSizeSeenAtOpen)
{
    // The function opens by game path, while the folder given next is the same place on disk,
    // where the file can be changed under the open stream.
    FileChangedWhileRead::Check([&](const std::string& name) { return mFiles->Open(("data\\" + name).c_str()); },
                                (mRoot.GetRoot() / "data").string(), "plain_");
}
