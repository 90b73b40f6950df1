/*
 * Small archives and loose files are written under a scratch data root, the archives are mounted
 * on a private file system, and paths are read back through Open and Exists. A lookup walks the
 * mounted archives from index 0 upwards and falls back to files on disk, so mount order decides
 * which of several same-named files wins. Tests write an archive before they mount it, then
 * compare whole contents to tell which source answered. The last test leaves the private object
 * aside and works on the process-wide instance that the engine itself holds.
 */
#include "core/cCustomFileSystem.h"

#include "Vision/VLoadFailure.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisFile_cl.h"
#include "core/cWin32FileSystem.h"
#include "core/cZipArchive.h"
#include "core/cZipCache.h"
#include "core/cZipTestArchives.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{
// A scratch data root and a file system of our own over the engine's disk manager.
class cCustomFileSystemTest : public ::testing::Test
{
protected:
    // The smart pointer holds the reference that keeps the file system alive for the test, so no
    // test deletes it by hand.
    cCustomFileSystemTest() : mFiles(new cCustomFileSystem) {}

    // Reads the stream to its end and closes it, so no test has to handle the stream. A path that
    // cannot be opened gives the bytes of "<missing>", which turns a failed open into a readable
    // mismatch instead of a null dereference.
    std::vector<uint8_t> ReadPath(const char* path)
    {
        IVFileInStream* stream = mFiles->Open(path);
        if (!stream)
            return TextBytes("<missing>");
        std::vector<uint8_t> bytes = ReadToEnd(stream);
        stream->Close();
        return bytes;
    }

    // Declared before mFiles, so it is built first and destroyed last: the fixture lets go of the
    // file system while the scratch root still exists.
    cTempDataDirectory mRoot;
    VSmartPtr<cCustomFileSystem> mFiles;
};

// The same path exists in three places with different text, so the text read back names the
// source. Mounting and removing archives then moves the answer from system to level, back to
// system, and at last to disk.
TEST_F(cCustomFileSystemTest, SearchesPrependedArchiveBeforeSystemArchiveThenDisk)
{
    cArchiveWriter system;
    ASSERT_TRUE(system.AddEntry("data\\shared.txt", "system", 6));
    ASSERT_TRUE(system.AddEntry("data\\only_system.txt", "only in system", 14));
    WriteArchive(mRoot, "archives\\system", system);
    cArchiveWriter level;
    ASSERT_TRUE(level.AddEntry("data\\shared.txt", "level", 5));
    WriteArchive(mRoot, "archives\\afg1", level);
    mRoot.Write("data\\shared.txt", "disk");
    mRoot.Write("data\\only_disk.txt", "only on disk");

    ASSERT_TRUE(mFiles->AddZipFile("archives\\system", true, false, ""));
    EXPECT_EQ(ReadPath("data\\shared.txt"), TextBytes("system"));
    // The third argument puts this archive in front of those already mounted, so its copy of
    // shared.txt hides the system one.
    ASSERT_TRUE(mFiles->AddZipFile("archives\\afg1", false, true, ""));

    EXPECT_EQ(mFiles->GetArchive(0)->GetName(), "archives\\afg1");
    EXPECT_EQ(ReadPath("data\\shared.txt"), TextBytes("level"));
    // A name the front archive lacks is still found further down, first in the next archive and
    // then on disk.
    EXPECT_EQ(ReadPath("data\\only_system.txt"), TextBytes("only in system"));
    EXPECT_EQ(ReadPath("data\\only_disk.txt"), TextBytes("only on disk"));
    EXPECT_EQ(mFiles->Open("data\\nowhere.txt"), nullptr);

    // Removing an archive uncovers what it hid. Nothing is remembered from the earlier reads of
    // the same path.
    mFiles->RemoveZipFile("archives\\afg1");
    EXPECT_EQ(ReadPath("data\\shared.txt"), TextBytes("system"));
    mFiles->RemoveZipFile("archives\\system");
    EXPECT_EQ(ReadPath("data\\shared.txt"), TextBytes("disk"));
}

TEST_F(cCustomFileSystemTest, OpensAnEntryWhateverTheLetterCaseAndSlashes)
{
    // The entry is stored with a forward slash and capitals, so the lookup has to fold the stored
    // name as well as the path asked for.
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("Textures/A.DDS", "texture", 7));
    WriteArchive(mRoot, "archives\\system", writer);
    ASSERT_TRUE(mFiles->AddZipFile("archives\\system", true, false, ""));

    for (const char* path : {"Textures/A.DDS", "textures\\a.dds", "TEXTURES\\a.Dds", "textures/a.dds"})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(ReadPath(path), TextBytes("texture"));
        EXPECT_TRUE(mFiles->Exists(path));
    }
    // Only case and separators are folded: other spellings are other names.
    EXPECT_FALSE(mFiles->Exists(".\\textures\\a.dds"));
    // The escaped literal holds two backslashes in a row. They are not collapsed into one, so the
    // name differs from the stored one.
    EXPECT_FALSE(mFiles->Exists("textures\\\\a.dds"));
}

TEST_F(cCustomFileSystemTest, ExistsAnswersFromTheIndexWithoutOpeningAndHonoursTheFilter)
{
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("data\\a.dds", "a", 1));
    ASSERT_TRUE(writer.AddEntry("data\\b.txt", "b", 1));
    ASSERT_TRUE(writer.AddEntry("data\\noextension", "c", 1));
    ASSERT_TRUE(writer.AddEntry("data\\dotted.", "d", 1));
    ASSERT_TRUE(writer.AddEntry("data\\c.DDSX", "e", 1));
    WriteArchive(mRoot, "archives\\system", writer);
    // The last argument is the extension filter that Exists applies to entries of this archive.
    ASSERT_TRUE(mFiles->AddZipFile("archives\\system", false, false, "dds"));

    struct Case { const char* path; bool exists; };
    const Case cases[] = {
        {"data\\a.dds", true},
        {"data\\A.DDS", true},
        {"data\\b.txt", false},        // filtered out of the existence test only
        {"data\\noextension", true},   // no extension: accepted
        {"data\\dotted.", true},       // empty extension: accepted
        {"data\\c.DDSX", true},        // compared only as far as both go
        {"data\\missing.dds", false},
    };
    // With the filter "dds", c.DDSX passes because only its first three letters are compared, and
    // b.txt fails on the first letter.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(mFiles->Exists(c.path), c.exists);
    }
    // Both counts still being zero after all the lookups shows that Exists read no entry data into
    // the cache. The check has to stay ahead of the ReadPath below, which does open an entry.
    EXPECT_EQ(mFiles->GetCache()->GetEntryCount(), 0u);
    EXPECT_EQ(mFiles->GetCache()->GetBlockCount(), 0u);
    EXPECT_FALSE(mFiles->Exists(nullptr));

    EXPECT_EQ(ReadPath("data\\b.txt"), TextBytes("b"));   // the filter does not stop opening
}

// An index whose length is no whole number of records is dropped entirely, not read up to its last
// whole record. The mount still succeeds and the archive keeps its slot, with no entries.
TEST_F(cCustomFileSystemTest, IndexOfWrongSizeMountsAnEmptyArchiveAndTheSearchGoesOn)
{
    cArchiveWriter broken;
    ASSERT_TRUE(broken.AddEntry("data\\x.txt", "broken", 6));
    // One entry makes an index of 24 bytes, so a single extra byte is enough to spoil the size
    // while the record itself stays intact.
    broken.IndexBytes().push_back(0);   // 25 bytes
    WriteArchive(mRoot, "archives\\afg1", broken);
    cArchiveWriter system;
    ASSERT_TRUE(system.AddEntry("data\\x.txt", "system", 6));
    WriteArchive(mRoot, "archives\\system", system);

    ASSERT_TRUE(mFiles->AddZipFile("archives\\system", true, false, ""));
    ASSERT_TRUE(mFiles->AddZipFile("archives\\afg1", false, true, ""));
    ASSERT_EQ(mFiles->GetArchiveCount(), 2u);
    // The empty archive is at the front, so the read below has to pass through it to reach the
    // system copy.
    EXPECT_EQ(mFiles->GetArchive(0)->GetEntryCount(), 0u);
    EXPECT_EQ(ReadPath("data\\x.txt"), TextBytes("system"));
}

// The index of the level archive stays valid, so the entry is found and fails only when it is
// inflated. The failure is reported with archive, entry and expected size, and the next archive
// still supplies the file.
TEST_F(cCustomFileSystemTest, ADamagedEntryIsRefusedByNameAndTheSearchGoesOn)
{
    cArchiveWriter system;
    ASSERT_TRUE(system.AddEntry("data\\x.txt", "system", 6));
    WriteArchive(mRoot, "archives\\system", system);
    cArchiveWriter level;
    ASSERT_TRUE(level.AddEntry("data\\x.txt", "the level's own copy", 20));
    WriteArchive(mRoot, "archives\\afg1", level);
    // The packed bytes past the zlib header turned to others: they no longer inflate to the record's size.
    const std::filesystem::path data = ArchiveFile(mRoot, "archives\\afg1", ".data");
    std::ifstream in(data, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the same file is opened again for writing.
    in.close();
    // Makes sure there are bytes beyond the two header bytes, as the loop below would otherwise
    // change nothing.
    ASSERT_GT(bytes.size(), 4u);
    // Starting at 2 keeps the zlib header as it was. XOR with a value other than zero changes
    // every byte it touches, and the file keeps its length.
    for (size_t i = 2; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    // Opening for output empties the old file, and the temporary stream is flushed and closed at
    // the end of this statement, before the archive is mounted.
    std::ofstream(data, std::ios::binary) << bytes;

    // Where the program watches a load, the damaged entry is the run's end, named as the archive's.
    VLoadFailure::Reset();
    VLoadFailure::Watch();
    ASSERT_TRUE(mFiles->AddZipFile("archives\\system", true, false, ""));
    ASSERT_TRUE(mFiles->AddZipFile("archives\\afg1", false, true, ""));
    EXPECT_EQ(ReadPath("data\\x.txt"), TextBytes("system"));
    // Copied into a string before Reset, so that the shared failure state is clear again even if
    // the comparison fails.
    const std::string line = VLoadFailure::GetLine();
    VLoadFailure::Reset();
    EXPECT_EQ(line, "Archive archives\\afg1: entry data\\x.txt is damaged or does not inflate to the 20 bytes its "
                    "record claims");
}

// Neither file of the pair exists, yet the mount reports success and takes a slot. Lookups find
// nothing there and go on to the disk.
TEST_F(cCustomFileSystemTest, MissingPairMountsAnArchiveThatFindsNothing)
{
    mRoot.Write("data\\x.txt", "disk");
    ASSERT_TRUE(mFiles->AddZipFile("archives\\nothing", true, false, ""));
    EXPECT_EQ(mFiles->GetArchive(0)->GetEntryCount(), 0u);
    EXPECT_EQ(ReadPath("data\\x.txt"), TextBytes("disk"));
}

TEST_F(cCustomFileSystemTest, SecondMountOfANameIsIgnoredAndTheTableNeverOverflows)
{
    ASSERT_TRUE(mFiles->AddZipFile("archives\\a", false, false, ""));
    // A repeated name returns true although nothing is added, even with other flags and another
    // filter.
    ASSERT_TRUE(mFiles->AddZipFile("archives\\a", true, true, "dds"));
    EXPECT_EQ(mFiles->GetArchiveCount(), 1u);

    // Starts at 1 because "a" already takes one slot. Each new archive goes to the front, so the
    // last one, level15, ends at index 0 and "a" is pushed to index 15.
    for (uint32_t i = 1; i < cCustomFileSystem::MAX_ARCHIVES; ++i)
        ASSERT_TRUE(mFiles->AddZipFile(("archives\\level" + std::to_string(i)).c_str(), false, true, ""));
    EXPECT_EQ(mFiles->GetArchiveCount(), cCustomFileSystem::MAX_ARCHIVES);
    // A full table refuses both ways of adding, at the front and at the back, and stays as it was.
    EXPECT_FALSE(mFiles->AddZipFile("archives\\one_too_many", false, true, ""));
    EXPECT_FALSE(mFiles->AddZipFile("archives\\one_more", false, false, ""));
    EXPECT_EQ(mFiles->GetArchiveCount(), cCustomFileSystem::MAX_ARCHIVES);
    EXPECT_EQ(mFiles->GetArchive(cCustomFileSystem::MAX_ARCHIVES - 1)->GetName(), "archives\\a");

    mFiles->RemoveZipFile("archives\\not_mounted");
    EXPECT_EQ(mFiles->GetArchiveCount(), cCustomFileSystem::MAX_ARCHIVES);
    // level7 sits in the middle, at index 8. Removing it closes the gap and keeps the order, so
    // "a" moves from index 15 to 14.
    mFiles->RemoveZipFile("archives\\level7");
    EXPECT_EQ(mFiles->GetArchiveCount(), cCustomFileSystem::MAX_ARCHIVES - 1);
    EXPECT_EQ(mFiles->GetArchive(0)->GetName(), "archives\\level15");
    EXPECT_EQ(mFiles->GetArchive(cCustomFileSystem::MAX_ARCHIVES - 2)->GetName(), "archives\\a");
}

TEST_F(cCustomFileSystemTest, PlainFileSystemAnswersWhatNoArchiveHolds)
{
    mRoot.Write("data\\plain.txt", "plain");
    // Constructing the object makes it the Instance that the archive file system falls back on.
    VSmartPtr<cWin32FileSystem> plain = new cWin32FileSystem;
    ASSERT_EQ(cWin32FileSystem::Instance(), plain.GetPtr());
    EXPECT_TRUE(mFiles->Exists("DATA/Plain.TXT"));
    EXPECT_EQ(ReadPath("DATA/Plain.TXT"), TextBytes("plain"));
    // Clears only the shared instance pointer. The local smart pointer still holds the object
    // until the test ends.
    cWin32FileSystem::ReleaseInstance();
    EXPECT_EQ(cWin32FileSystem::Instance(), nullptr);
}

TEST_F(cCustomFileSystemTest, ForwardsDataDirectoriesAndCreationToTheManagerItReplaced)
{
    VDiskFileStreamManager* disk = VisFile_cl::Get().GetDiskManager();
    EXPECT_EQ(mFiles->GetNumDataDirectories(), disk->GetNumDataDirectories());
    EXPECT_EQ(mFiles->GetDataDirectory(0), disk->GetDataDirectory(0));

    // New files go to the disk, never into an archive, and can be read back through the same
    // object once closed.
    IVFileOutStream* out = mFiles->Create("data\\created.txt");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Write("new", 3), 3);
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(ReadPath("data\\created.txt"), TextBytes("new"));
}

TEST(cCustomFileSystemInstall, BecomesTheEngineManagerOnceAndUninstallLeavesItThere)
{
    cTempDataDirectory root;   // restores the engine's manager afterwards
    ASSERT_EQ(cCustomFileSystem::Instance(), nullptr);
    cCustomFileSystem::Install();
    cCustomFileSystem* installed = cCustomFileSystem::Instance();
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(VisFile_cl::Get().GetManager(), installed);
    // A second Install keeps the existing object and adds no reference, as the count of 2 below
    // shows.
    cCustomFileSystem::Install();
    EXPECT_EQ(cCustomFileSystem::Instance(), installed);
    EXPECT_EQ(installed->GetRefCount(), 2);   // the instance pointer and the engine

    // Uninstall gives up one of the two references. The engine's own keeps the object alive, so
    // the raw pointer may still be used in the lines below.
    cCustomFileSystem::Uninstall();
    EXPECT_EQ(cCustomFileSystem::Instance(), nullptr);
    EXPECT_EQ(VisFile_cl::Get().GetManager(), installed);
    EXPECT_EQ(installed->GetRefCount(), 1);
}
}
