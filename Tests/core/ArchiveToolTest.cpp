/*
 * Packs folders and entries with the archive writer and reads them back in two ways: through the
 * game's own file system, and through the tool's reader. This shows that both sides agree on path
 * spelling, on contents and on which names count as the same file. The tests with their own data
 * work in a temporary data directory, where an archive is a pair of .data and .index files under
 * one base name. The last test looks at the archive that the build has left beside the binaries.
 */
#include "cArchiveReader.h"
#include "cArchiveWriter.h"

#include "Vision/VSmartPtr.h"
#include "core/cCustomFileSystem.h"
#include "core/cZipArchive.h"
#include "core/cZipTestArchives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
// Missing parent folders are made first, because a stream does not create them. The temporary
// stream is closed at the end of its statement, so the bytes are on disk before the writer reads
// the folder.
void WriteDiskFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ArchiveTool, PackedFolderOpensUnderTheGamesPaths)
{
    cTempDataDirectory root;
    const std::filesystem::path source = root.GetRoot() / "source" / "data";
    WriteDiskFile(source / "Level" / "afg1" / "afg1.vscene", "scene");
    // The length is passed along because the text holds a zero byte, at which a plain literal
    // would end after "a".
    WriteDiskFile(source / "settings.txt", std::string("a\0b", 3));
    std::filesystem::create_directories(source / "empty_folder");

    cArchiveWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddFolder(source.string().c_str(), "data", error)) << error;
    // Two files give two entries; the empty folder leaves no trace in the archive.
    EXPECT_EQ(writer.GetEntryCount(), 2);
    WriteArchive(root, "archives\\system", writer);

    VSmartPtr<cCustomFileSystem> files = new cCustomFileSystem;
    ASSERT_TRUE(files->AddZipFile("archives\\system", true, false, ""));
    EXPECT_EQ(files->GetArchive(0)->GetEntryCount(), 2u);
    // The file was packed as "Level" and is opened as "level" with backslashes, and the next one
    // with a forward slash: lookup must ignore letter case and the kind of separator.
    IVFileInStream* stream = files->Open("data\\level\\afg1\\afg1.vscene");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadToEnd(stream), TextBytes("scene"));
    stream->Close();
    stream = files->Open("data/settings.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadToEnd(stream), std::vector<uint8_t>({'a', 0, 'b'}));
    stream->Close();

    cArchiveReader reader;
    // The reader takes the base path without an extension and finds both files of the pair itself.
    ASSERT_TRUE(reader.Load((root.GetRoot() / "archives" / "system").string().c_str(), error)) << error;
    ASSERT_EQ(reader.GetRecords().size(), 2u);
    std::vector<uint8_t> extracted;
    for (const cZipIndexRecord& record : reader.GetRecords())
    {
        EXPECT_TRUE(reader.IsReadable(record));
        EXPECT_TRUE(reader.Extract(record, extracted, error)) << error;
        EXPECT_EQ(extracted.size(), record.uncompressedSize);
    }
}

// Names the game's index folds into one: the tool refuses the folder rather than pack a file the
// game can never read.
TEST(ArchiveTool, FilesTheGamesIndexTakesForOneAreRefused)
{
    // The pairs need a disk that tells letter case apart and allows a backslash in a file name;
    // elsewhere the second file would overwrite the first and there would be nothing to refuse.
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        bool packs;
    };
    const Case cases[] = {
        {"letter case of a file", {"Settings.txt", "settings.txt"}, false},
        {"letter case of a folder", {"Level/a.txt", "level/a.txt"}, false},
        {"a backslash in a file name", {"level\\a.txt", "level/a.txt"}, false},
        {"letters beyond ASCII differ", {"\xc3\x84.txt", "\xc3\xa4.txt"}, true},
        {"names that differ in more than case", {"a.txt", "a.txt.txt", "b/a.txt"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cTempDataDirectory root;
        const std::filesystem::path source = root.GetRoot() / "source" / "data";
        // Each file holds its own name as its contents, so reading one later shows whether the
        // index led to the right file and not just to some file.
        for (const std::string& file : c.files)
            WriteDiskFile(source / file, file);
        cArchiveWriter writer;
        std::string error;
        EXPECT_EQ(writer.AddFolder(source.string().c_str(), "data", error), c.packs) << error;
        if (c.packs)
        {
            // Each file then opens in the game under its own name.
            EXPECT_EQ(writer.GetEntryCount(), static_cast<int>(c.files.size()));
            WriteArchive(root, "archives\\system", writer);
            VSmartPtr<cCustomFileSystem> files = new cCustomFileSystem;
            ASSERT_TRUE(files->AddZipFile("archives\\system", true, false, ""));
            for (const std::string& file : c.files)
            {
                IVFileInStream* stream = files->Open(("data/" + file).c_str());
                // For the two names beyond ASCII this proves that only ASCII letters are folded:
                // the capital and the small umlaut are stored and found as separate entries.
                ASSERT_NE(stream, nullptr) << file;
                EXPECT_EQ(ReadToEnd(stream), TextBytes(file.c_str())) << file;
                stream->Close();
            }
        }
        else
            EXPECT_NE(error.find("for one file"), std::string::npos) << error;
    }
}

TEST(ArchiveTool, ReaderRefusesAnIndexOfPartRecordsAndMarksRecordsPastTheData)
{
    cTempDataDirectory root;
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("data\\a", "aaaa", 4));
    ASSERT_TRUE(writer.AddEntry("data\\b", "bbbb", 4));
    WriteArchive(root, "archives\\x", writer);
    const std::string base = (root.GetRoot() / "archives" / "x").string();
    // One byte is cut off the end of the data, so the entry packed last no longer fits while the
    // first is still whole. Load succeeds all the same, since the check is made for each record.
    ResizeFile(ArchiveFile(root, "archives\\x", ".data"), writer.DataBytes().size() - 1);

    cArchiveReader reader;
    std::string error;
    ASSERT_TRUE(reader.Load(base.c_str(), error)) << error;
    std::vector<uint8_t> extracted;
    EXPECT_TRUE(reader.Extract(reader.GetRecords()[0], extracted, error)) << error;
    EXPECT_FALSE(reader.IsReadable(reader.GetRecords()[1]));
    EXPECT_FALSE(reader.Extract(reader.GetRecords()[1], extracted, error));
    EXPECT_NE(error.find("does not fit"), std::string::npos) << error;

    // 30 bytes cut the index inside a record. This fails the whole Load, whereas short data costs
    // only the records it cuts.
    ResizeFile(ArchiveFile(root, "archives\\x", ".index"), 30);
    EXPECT_FALSE(reader.Load(base.c_str(), error));
}

// Needs the build to have made the archive already. It checks that each record lies within the
// data, without unpacking any.
TEST(ArchiveTool, BuildMadeTheSystemArchiveFromTheGameData)
{
    const std::filesystem::path base = std::filesystem::path(VALDRAKE_BIN_DIR) / "archives" / "system";
    cArchiveReader reader;
    std::string error;
    ASSERT_TRUE(reader.Load(base.string().c_str(), error)) << error;
    for (const cZipIndexRecord& record : reader.GetRecords())
        EXPECT_TRUE(reader.IsReadable(record));
}
}
