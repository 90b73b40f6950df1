/*
 * Runs VDiskFileStreamManager against real files in a temporary folder: finding them by game path,
 * reading, creating, replacing and appending. Game paths may use backslashes and the wrong letter
 * case, yet must stay within the data or output directory. A replaced file takes its new contents
 * only at a successful Close, so a failed write leaves the old one in place. The last test puts a
 * second manager over the disk manager in the VisFile_cl singleton and takes it off again.
 */
#include "Vision/VDiskFileStreamManager.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Vision/IVFileInStream.h"
#include "Vision/IVFileOutStream.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VSmartPtr.h"
#include "platform/cTempFolder.h"
#include "Support/FileChangedWhileRead.h"

namespace
{
// Reads a whole stream; "<null>" when the open failed.
std::string ReadAll(IVFileInStream* stream)
{
    // A failed open gets its own marker, so it cannot be confused with an empty file, which gives
    // "".
    if (!stream)
        return "<null>";
    std::string contents;
    char buffer[7];   // odd size: reads cross the end mid-buffer
    for (int count = stream->Read(buffer, sizeof(buffer)); count > 0; count = stream->Read(buffer, sizeof(buffer)))
        contents.append(buffer, static_cast<size_t>(count));
    stream->Close();
    return contents;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list.
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, ".."))
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

bool WriteAndClose(IVFileOutStream* stream, const std::string& text)
{
    if (!stream)
        return false;
    const int written = stream->Write(text.data(), static_cast<int>(text.size()));
    // Close stands first in the condition, so the stream is closed even when the write came up
    // short.
    return stream->Close() && written == static_cast<int>(text.size());
}

// Matches the callback type of VisError_cl; user points to the caller's int counter, and messages
// of other kinds are not counted.
int CountWarnings(int kind, const char* text, void* user)
{
    if (kind == VIS_ERROR_WARNING)
        ++*static_cast<int*>(user);
    return 0;
}

// A game folder as shipped from a case-blind file system, with a secret one level
// above it that no game path may reach.
class DiskFiles : public ::testing::Test
{
protected:
    // Runs before every test, so each one starts with its own files and a new manager that has one
    // data directory.
    void SetUp() override
    {
        mTemp.WriteFile("secret.txt", "outside");
        mTemp.WriteFile("game/data/level/a.txt", "level a");
        mTemp.WriteFile("game/Base/Models/Heli.MODEL", "heli");
        mTemp.WriteFile("game/numbers.bin", "0123456789");
        mTemp.WriteFile("game/empty.txt", "");
        // Only "game" becomes the data directory, which puts secret.txt one step outside it.
        mRoot = mTemp / "game";
        mManager = new VDiskFileStreamManager;
        // If this fails, the test body is not run.
        ASSERT_TRUE(mManager->AddDataDirectory(mRoot.c_str()));
    }

    // Declared first and so destroyed last: the manager is released while the folder object still
    // exists.
    cTempFolder mTemp;
    std::string mRoot;
    VSmartPtr<VDiskFileStreamManager> mManager;
};
}

// Checks that Open and Exists agree on every path, including the ones that must not resolve.
TEST_F(DiskFiles, ResolvesGamePathsCaseBlindWithinTheDataDirectory)
{
    struct Case { const char* path; const char* contents; };
    // Both strings must outlive the table, which keeps only their c_str() pointers.
    const std::string absolute = mRoot + "/data/level/a.txt";
    const std::string absoluteWrongCase = mRoot + "/DATA/level/a.txt";
    // In "Data\\..\\..\\secret.txt" the first ".." returns to the data directory and the second
    // would leave it, so the path is refused. Case matching applies to relative paths only, which
    // is why /DATA/ fails in an absolute one.
    const Case cases[] = {
        {"Data\\Level\\A.TXT",                 "level a"},
        {"data/level/a.txt",                   "level a"},
        {"base\\models\\heli.model",           "heli"},
        {".\\Data\\\\Level\\.\\a.txt",         "level a"},
        {"Data\\Level\\..\\Level\\A.txt",      "level a"},   // ".." that stays inside
        {absolute.c_str(),                     "level a"},   // absolute paths as they are
        {absoluteWrongCase.c_str(),            "<null>"},
        {"Data\\Level\\missing.txt",           "<null>"},
        {"Data\\Nowhere\\a.txt",               "<null>"},
        {"Data\\Level",                        "<null>"},    // a folder is no file
        {"..\\secret.txt",                     "<null>"},
        {"Data\\..\\..\\secret.txt",           "<null>"},
        {"",                                   "<null>"},
        {nullptr,                              "<null>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(ReadAll(mManager->Open(c.path)), c.contents);
        EXPECT_EQ(mManager->Exists(c.path), std::strcmp(c.contents, "<null>") != 0);
    }
}

// One refused Open and one refused Create must each give exactly one warning.
TEST_F(DiskFiles, WarnsWhenAPathClimbsOutOfItsDirectory)
{
    int warnings = 0;
    VisError_cl& error = VisError_cl::Get();
    // The error object is shared by the whole process. Its output is saved here, replaced by an
    // empty one during the test, and put back afterwards.
    const VisErrorOutput_t output = error.GetOutput();
    error.SetOutput({});
    ASSERT_TRUE(error.AddCallback(CountWarnings, &warnings));
    EXPECT_EQ(mManager->Open("..\\secret.txt"), nullptr);
    EXPECT_EQ(mManager->Create("..\\secret.txt"), nullptr);
    // Must happen before the test ends, since the callback holds the address of the local counter.
    error.RemoveCallback(CountWarnings, &warnings);
    error.SetOutput(output);
    EXPECT_EQ(warnings, 2);
    // The refused Create has not touched the file it named.
    EXPECT_EQ(cTempFolder::ReadFile(mTemp / "secret.txt"), "outside");
}

TEST_F(DiskFiles, SearchesDataDirectoriesInOrder)
{
    mTemp.WriteFile("first/Shared.txt", "from first");
    mTemp.WriteFile("second/shared.txt", "from second");
    mTemp.WriteFile("second/only_second.txt", "second only");
    // Drops the directory added in SetUp, so only the two below are searched.
    mManager->RemoveAllDataDirectories();
    ASSERT_TRUE(mManager->AddDataDirectory((mTemp / "first").c_str()));
    ASSERT_TRUE(mManager->AddDataDirectory((mTemp / "second").c_str()));
    // Both folders hold the name, under different letter case, and the lower slot wins even though
    // its match is not exact.
    EXPECT_EQ(ReadAll(mManager->Open("shared.txt")), "from first");
    EXPECT_EQ(ReadAll(mManager->Open("Only_Second.txt")), "second only");

    // Replacing slot 0 changes which copy is found first.
    ASSERT_TRUE(mManager->SetDataDirectory(0, (mTemp / "second").c_str()));
    EXPECT_EQ(ReadAll(mManager->Open("shared.txt")), "from second");

    // A slot past the end grows the table; the empty slots between are skipped.
    mManager->RemoveAllDataDirectories();
    // Backslashes and a trailing separator are accepted, and the directory is reported in its
    // plain form without them.
    ASSERT_TRUE(mManager->SetDataDirectory(2, (mTemp.Path() + "\\first\\").c_str()));
    // Setting slot 2 in an empty table makes three slots, of which 0 and 1 stay empty.
    EXPECT_EQ(mManager->GetNumDataDirectories(), 3);
    EXPECT_STREQ(mManager->GetDataDirectory(2).AsChar(), (mTemp / "first").c_str());
    EXPECT_EQ(ReadAll(mManager->Open("shared.txt")), "from first");
}

TEST_F(DiskFiles, DataDirectoryTableHasAFixedSize)
{
    mManager->RemoveAllDataDirectories();
    // The same directory may be added repeatedly, which is enough to fill the table.
    for (int i = 0; i < IVFileStreamManager::MAX_DATA_DIRECTORIES; ++i)
        ASSERT_TRUE(mManager->AddDataDirectory(mRoot.c_str()));
    EXPECT_FALSE(mManager->AddDataDirectory(mRoot.c_str()));
    EXPECT_FALSE(mManager->SetDataDirectory(IVFileStreamManager::MAX_DATA_DIRECTORIES, mRoot.c_str()));
    EXPECT_FALSE(mManager->SetDataDirectory(-1, mRoot.c_str()));
    // An index outside the table gives an empty string.
    EXPECT_STREQ(mManager->GetDataDirectory(IVFileStreamManager::MAX_DATA_DIRECTORIES).AsChar(), "");
}

// Follows one stream over the ten bytes "0123456789" and checks the position after each kind of
// move.
TEST_F(DiskFiles, StreamReadsSeeksAndReportsItsSize)
{
    IVFileInStream* stream = mManager->Open("NUMBERS.BIN");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetRefCount(), 1);   // the caller's reference
    // The stream reports the name as the caller wrote it, not the lower-case name on disk.
    EXPECT_STREQ(stream->GetFileName(), "NUMBERS.BIN");
    EXPECT_EQ(stream->GetSize(), 10);

    char buffer[16] = {};
    EXPECT_EQ(stream->Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(stream->GetPos(), 4);

    EXPECT_TRUE(stream->Seek(2, VFS_SETPOS_SET));
    EXPECT_EQ(stream->Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    // The last read ended at 5, and two back from there is 3.
    EXPECT_TRUE(stream->Seek(-2, VFS_SETPOS_CURRENT));
    EXPECT_EQ(stream->GetPos(), 3);

    // The offset is positive here but is subtracted from the size: 10 - 3 = 7.
    EXPECT_TRUE(stream->Seek(3, VFS_SETPOS_END));   // counts back from the end
    EXPECT_EQ(stream->GetPos(), 7);
    EXPECT_FALSE(stream->IsEOF());
    EXPECT_EQ(stream->Read(buffer, 16), 3);         // only what is left
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_TRUE(stream->IsEOF());
    EXPECT_EQ(stream->Read(buffer, 16), 0);

    // Refused seeks leave the position where it was.
    EXPECT_FALSE(stream->Seek(-1, VFS_SETPOS_SET));
    // Eleven back from the end of a ten-byte file would be position -1.
    EXPECT_FALSE(stream->Seek(11, VFS_SETPOS_END));
    EXPECT_FALSE(stream->Seek(0, 7));
    EXPECT_EQ(stream->GetPos(), 10);

    EXPECT_TRUE(stream->Seek(25, VFS_SETPOS_SET));  // past the end: allowed, reads nothing
    EXPECT_EQ(stream->Read(buffer, 4), 0);
    EXPECT_TRUE(stream->Seek(0, VFS_SETPOS_SET));
    // A null buffer or a negative count reads nothing and leaves the position at 0.
    EXPECT_EQ(stream->Read(nullptr, 4), 0);
    EXPECT_EQ(stream->Read(buffer, -1), 0);
    EXPECT_EQ(stream->GetPos(), 0);
    stream->Close();
}

// With a size of zero the stream is at its end before the first read.
TEST_F(DiskFiles, EmptyFileOpensWithNothingToRead)
{
    IVFileInStream* stream = mManager->Open("empty.txt");
    ASSERT_NE(stream, nullptr);
    char buffer[4];
    EXPECT_EQ(stream->GetSize(), 0);
    EXPECT_TRUE(stream->IsEOF());
    EXPECT_EQ(stream->Read(buffer, 4), 0);
    stream->Close();
}

TEST_F(DiskFiles, StreamStaysReadableAfterTheManagerIsGone)
{
    IVFileInStream* stream = mManager->Open("numbers.bin");
    // Drops the test's reference to the manager. The open stream has to work without it.
    mManager.Reset();
    EXPECT_EQ(ReadAll(stream), "0123456789");
}

// A file cut or written over on disk while a stream holds it reads short or changed, never faults.
TEST_F(DiskFiles, AStreamReadsWhatItsFileNowHoldsUpToTheSizeSeenAtOpen)
{
    // The lambda lets the shared check open files by name through this manager; mRoot is the
    // folder where those names resolve.
    FileChangedWhileRead::Check([&](const std::string& name) { return mManager->Open(name.c_str()); }, mRoot, "disk_");
}

TEST_F(DiskFiles, CreateWritesUnderTheOutputDirectoryMatchingExistingFolders)
{
    // Written only so that the folder out/saves exists, in lower case.
    mTemp.WriteFile("out/saves/keep.txt", "");
    ASSERT_TRUE(mManager->SetOutputDirectory((mTemp / "out").c_str()));
    // "Saves" is matched to the existing folder "saves", while the new file keeps the letter case
    // it was given.
    IVFileOutStream* stream = mManager->Create("Saves\\New.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->GetFileName(), "Saves\\New.txt");
    EXPECT_EQ(stream->Write("hello", 5), 5);
    EXPECT_TRUE(stream->Flush());
    EXPECT_TRUE(stream->Close());
    EXPECT_EQ(cTempFolder::ReadFile(mTemp / "out/saves/New.txt"), "hello");

    // Without an output directory, relative files go to the first data directory.
    VSmartPtr<VDiskFileStreamManager> fresh = new VDiskFileStreamManager;
    ASSERT_TRUE(fresh->AddDataDirectory(mRoot.c_str()));
    EXPECT_TRUE(WriteAndClose(fresh->Create("DATA\\Level\\b.txt"), "level b"));
    EXPECT_EQ(cTempFolder::ReadFile(mRoot + "/data/level/b.txt"), "level b");
    // A folder that does not exist is refused, and the output directory stays unset.
    EXPECT_FALSE(fresh->SetOutputDirectory((mTemp / "no-such-folder").c_str()));
    EXPECT_STREQ(fresh->GetOutputDirectory().AsChar(), "");
}

// Missing folders are not created on the way, for a relative path or an absolute one.
TEST_F(DiskFiles, CreateFailsWhereNoFileCanBeWritten)
{
    EXPECT_EQ(mManager->Create("no\\such\\folder\\file.txt"), nullptr);
    EXPECT_EQ(mManager->Create("data\\level"), nullptr);          // a folder
    EXPECT_EQ(mManager->Create("data\\..\\..\\escape.txt"), nullptr);
    EXPECT_EQ(mManager->Create(""), nullptr);
    EXPECT_EQ(mManager->Create((mTemp / "missing/x.txt").c_str()), nullptr);
}

TEST_F(DiskFiles, ReplacingAFileSwapsItInOnlyWhenClosed)
{
    mTemp.WriteFile("game/profile.dat", "old profile");
    // The different letter case must lead to the existing profile.dat, not to a second file beside
    // it.
    IVFileOutStream* stream = mManager->Create("Profile.dat");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Write("new profile", 11), 11);
    // Read between Write and Close: anyone opening the file at this point still gets the complete
    // old contents.
    EXPECT_EQ(cTempFolder::ReadFile(mRoot + "/profile.dat"), "old profile");
    EXPECT_TRUE(stream->Close());
    EXPECT_EQ(cTempFolder::ReadFile(mRoot + "/profile.dat"), "new profile");
    // No name containing ".tmp" may be left in the folder after the swap.
    for (const std::string& name : FolderEntries(mRoot))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(DiskFiles, AppendingAddsToTheFile)
{
    mTemp.WriteFile("game/log.txt", "one\n");
    // Append finds the existing log.txt despite the letter case, while the next line shows that a
    // missing file is created.
    EXPECT_TRUE(WriteAndClose(mManager->Create("LOG.TXT", VFILE_CREATE_APPEND), "two\n"));
    EXPECT_TRUE(WriteAndClose(mManager->Create("new-log.txt", VFILE_CREATE_APPEND), "first\n"));
    EXPECT_EQ(cTempFolder::ReadFile(mRoot + "/log.txt"), "one\ntwo\n");
    EXPECT_EQ(cTempFolder::ReadFile(mRoot + "/new-log.txt"), "first\n");
}

TEST_F(DiskFiles, FailedWriteKeepsTheOldFile)
{
    mTemp.WriteFile("game/profile.dat", "old profile");
    IVFileOutStream* stream = mManager->Create("profile.dat");
    ASSERT_NE(stream, nullptr);

    // The file size limit makes the disk refuse bytes past the 8th, as a full disk would.
    rlimit saved{};
    // The old limit has to be known before it is lowered, because it applies to the whole process.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit changes. The hard limit stays as it was, so the process may raise the
    // soft one again.
    small.rlim_cur = 8;
    // By default SIGXFSZ ends the process. When it is ignored, the write call fails with an error
    // instead.
    void (*previousHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string text(64, 'x');
    // Of the 64 bytes offered, 8 fit below the limit, and the return value reports that partial
    // count.
    const int first = stream->Write(text.data(), 64);
    const int second = stream->Write(text.data(), 4);
    // Restored before the checks, since the limit would also apply to files that the test
    // framework writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(first, 8);
    EXPECT_EQ(second, 0);                 // a failed stream writes nothing more
    EXPECT_FALSE(stream->Flush());
    // Close reports the failure and leaves the old profile in place instead of swapping in eight
    // bytes.
    EXPECT_FALSE(stream->Close());
    EXPECT_EQ(cTempFolder::ReadFile(mRoot + "/profile.dat"), "old profile");
    for (const std::string& name : FolderEntries(mRoot))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

namespace
{
// A manager installed over the current one that serves one name itself and hands
// everything else to the manager it replaced, as the game's archive system does.
class OverlayManager : public IVFileStreamManager
{
public:
    // Takes the manager being replaced as its fallback and keeps a reference to it.
    OverlayManager(IVFileStreamManager* fallback, const std::string& ownFile)
        : mFallback(fallback), mOwnFile(ownFile) {}

    IVFileInStream* Open(const char* path, int flags) override
    {
        // Counts every Open, so the test can see that requests really pass through this manager.
        ++mOpens;
        // Path is tested first because comparing a std::string with a null pointer is undefined. A
        // null is passed on for the fallback to refuse.
        return mFallback->Open(path && mOwnFile == path ? "numbers.bin" : path, flags);
    }
    IVFileOutStream* Create(const char* path, int flags) override { return mFallback->Create(path, flags); }
    bool Exists(const char* path) override { return mFallback->Exists(path); }
    bool AddDataDirectory(const char* path) override { return mFallback->AddDataDirectory(path); }
    void RemoveAllDataDirectories() override { mFallback->RemoveAllDataDirectories(); }
    bool SetDataDirectory(int index, const char* path) override { return mFallback->SetDataDirectory(index, path); }
    VString GetDataDirectory(int index) const override { return mFallback->GetDataDirectory(index); }
    int GetNumDataDirectories() const override { return mFallback->GetNumDataDirectories(); }
    bool SetOutputDirectory(const char* path) override { return mFallback->SetOutputDirectory(path); }
    VString GetOutputDirectory() const override { return mFallback->GetOutputDirectory(); }

    // A counted reference, so the replaced manager lives at least as long as the overlay.
    VSmartPtr<IVFileStreamManager> mFallback;
    std::string mOwnFile;
    int mOpens = 0;
};
}

TEST_F(DiskFiles, InstalledManagerServesTheEngineUntilRemoved)
{
    VisFile_cl& file = VisFile_cl::Get();
    VDiskFileStreamManager* disk = file.GetDiskManager();
    // With nothing installed, the disk manager is the current one.
    ASSERT_EQ(file.GetManager(), disk);
    // The singleton keeps its directories from one test to the next, so they are cleared before
    // use and again at the end.
    disk->RemoveAllDataDirectories();
    ASSERT_TRUE(file.AddDataDirectory(mRoot.c_str()));

    VSmartPtr<OverlayManager> overlay = new OverlayManager(file.GetManager(), "archived.bin");
    file.SetManager(overlay.GetPtr());
    EXPECT_EQ(overlay->GetRefCount(), 2);   // ours and the file object's
    EXPECT_EQ(ReadAll(file.Open("archived.bin")), "0123456789");
    EXPECT_EQ(ReadAll(file.Open("data\\level\\a.txt")), "level a");
    // Both reads went through the overlay, although the second was for a name it only passes on.
    EXPECT_EQ(overlay->mOpens, 2);

    // Null brings the disk manager back and releases the file object's reference, which takes the
    // count from 2 to 1.
    file.SetManager(nullptr);
    EXPECT_EQ(file.GetManager(), disk);
    EXPECT_EQ(overlay->GetRefCount(), 1);
    // No file of this name exists on disk; only the overlay mapped it to numbers.bin.
    EXPECT_EQ(ReadAll(file.Open("archived.bin")), "<null>");
    disk->RemoveAllDataDirectories();
}
