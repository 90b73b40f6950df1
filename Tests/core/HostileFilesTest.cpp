// The game's readers of archives, settings and plain files, and the archive tool, given
// damaged and hostile files: each refuses by name, never blocks, and never reserves memory on
// the word of a size the bytes do not back.
#include "cArchiveReader.h"
#include "cArchiveWriter.h"
#include "core/cWarningCounter.h"
#include "core/cZipTestArchives.h"
#include "platform/cSpecialFiles.h"

#include "Vision/VSmartPtr.h"
#include "core/cCustomFileSystem.h"
#include "core/cSettingsDatabase.h"
#include "core/cWin32FileSystem.h"
#include "core/cZipArchive.h"
#include "core/cZipIndexRecord.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks; GCC ships no header for them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
    void (*free_hook)(const volatile void*));
#endif

namespace
{
// The match is a plain, case-sensitive substring test, so callers can pass just a path or an entry
// name and leave the rest of the warning's wording free. An empty list of texts gives false.
bool Contains(const std::vector<std::string>& texts, const std::string& part)
{
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

// The largest single allocation made while it lives, where the sanitizer can tell.
class cLargestAllocation
{
public:
    // The maximum is cleared before the hooks go in, so allocations made earlier do not count. It
    // is shared by the whole process, so constructing a second object would also reset the first
    // one's reading.
    cLargestAllocation()
    {
#if defined(__SANITIZE_ADDRESS__)
        sLargest = 0;
        __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
#endif
    }
    ~cLargestAllocation()
    {
#if defined(__SANITIZE_ADDRESS__)
        __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
#endif
    }
    // Without the sanitizer no hook runs and Get() stays 0, which would satisfy any upper bound
    // without proving anything. Callers ask here before they compare.
    static bool CanTell()
    {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }
    size_t Get() const { return sLargest; }

private:
    // This runs inside the allocator, possibly on several threads at once, so it must not allocate
    // or lock; it touches only the atomic.
    static void OnMalloc(const volatile void*, size_t bytes)
    {
        size_t seen = sLargest.load(std::memory_order_relaxed);
        // A failed exchange reloads seen with the current maximum. With bytes 100 and seen 40, if
        // another thread stores 120 first, the exchange fails, seen becomes 120 and the loop ends
        // with the larger value kept.
        while (bytes > seen && !sLargest.compare_exchange_weak(seen, bytes))
        {
        }
    }
    // Only sizes at allocation matter, so this does nothing; the install call takes the two hooks
    // as a pair.
    static void OnFree(const volatile void*) {}
    // Static because the hooks are plain function pointers with no object to reach, and atomic
    // because allocations can come from any thread.
    static inline std::atomic<size_t> sLargest{0};
};

// Rewrites field words of the index's first record.
void PatchFirstRecord(const std::filesystem::path& index, uint32_t uncompressedSize)
{
    // Opening for both reading and writing keeps the existing contents; opening for output alone
    // would empty the index.
    std::fstream file(index, std::ios::binary | std::ios::in | std::ios::out);
    uint8_t bytes[cZipIndexRecord::BYTES];
    file.read(reinterpret_cast<char*>(bytes), sizeof(bytes));
    // The record is decoded, changed in one field and encoded again, so its other fields still
    // describe the real packed data and only the claimed size is false.
    cZipIndexRecord record = cZipIndexRecord::Read(bytes);
    record.uncompressedSize = uncompressedSize;
    record.Write(bytes);
    // The read left the position just past the first record. Without this seek the write would
    // land on the second record, or lengthen a one-record index.
    file.seekp(0);
    file.write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

TEST(HostileFiles, SpecialFilesInPlaceOfGameFilesAreRefusedWithoutBlocking)
{
    // Opening a named pipe for reading normally waits for a writer, and none ever comes here, so
    // the guard has to exist before the first open.
    cHangGuard guard;
    for (const cSpecialFile& kind : SpecialFiles())
    {
        SCOPED_TRACE(kind.mKind);
        cTempDataDirectory root;
        cWarningCounter warnings;
        // A dangling link is the one kind expected to give no warning; the flag turns the two
        // warning checks at the end of the loop around.
        const bool isLink = std::string(kind.mKind) == "dangling link";
        ASSERT_TRUE(kind.mMake((root.GetRoot() / "data" / "settings.txt").string()));
        std::filesystem::create_directories(root.GetRoot() / "archives");
        ASSERT_TRUE(kind.mMake((root.GetRoot() / "archives" / "level.index").string()));

        VSmartPtr<cWin32FileSystem> plain = new cWin32FileSystem;
        EXPECT_EQ(plain->Open("data\\settings.txt"), nullptr);
        EXPECT_FALSE(plain->Exists("data\\settings.txt"));
        cWin32FileSystem::ReleaseInstance();

        cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
        EXPECT_FALSE(settings.LoadFile("data\\settings.txt", true));

        VSmartPtr<cCustomFileSystem> files = new cCustomFileSystem;
        // Mounting succeeds even though the index cannot be read: the archive is in the list but
        // holds no entries, which is what the next check looks at.
        ASSERT_TRUE(files->AddZipFile("archives\\level", true, false, ""));
        EXPECT_EQ(files->GetArchive(0)->GetEntryCount(), 0u);

        // Each refusal names its file; a link to nothing reads as a missing file and stays quiet.
        EXPECT_EQ(Contains(warnings.GetTexts(), "settings.txt"), !isLink);
        EXPECT_EQ(Contains(warnings.GetTexts(), "archives\\level"), !isLink);
    }
}

TEST(HostileFiles, ArchiveClaimsTheDataCannotHoldAreRefusedWithoutReservingThem)
{
    // About 4 MiB that hardly deflates, so the packed entry is as large as its data.
    const std::vector<uint8_t> entry = MakeEntryBytes(4u << 20, 7, false);
    struct Case
    {
        const char* name;
        uint32_t claimedBytes;
    };
    // Even the largest claim cannot be dismissed by ratio alone. Deflate expands by at most about
    // 1032 to 1, and 4194304 * 1032 = 4328521728, just above 0xFFFFFFF0 = 4294967280. The refusal
    // therefore has to come when the entry is opened.
    const Case cases[] = {
        {"four GiB, beyond any whole inflation", 0xFFFFFFF0u},
        {"400 MiB, inflated in chunks until the stream ends short", 400u << 20},
        {"one byte more than the stream holds", (4u << 20) + 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cTempDataDirectory root;
        cArchiveWriter writer;
        ASSERT_TRUE(writer.AddEntry("data\\big.bin", entry.data(), entry.size()));
        WriteArchive(root, "archives\\big", writer);
        // The size is changed after the archive is written, so the packed data stays intact, and
        // before the mount, so the file system sees the false claim.
        PatchFirstRecord(ArchiveFile(root, "archives\\big", ".index"), c.claimedBytes);

        VSmartPtr<cCustomFileSystem> files = new cCustomFileSystem;
        ASSERT_TRUE(files->AddZipFile("archives\\big", true, false, ""));
        ASSERT_EQ(files->GetArchive(0)->GetEntryCount(), 1u);   // the claim passes deflate's best ratio
        cWarningCounter warnings;
        // Constructed right before the open, so the 4 MiB test data and the writer's buffers made
        // earlier are not measured.
        cLargestAllocation largest;
        EXPECT_EQ(files->OpenForLoader("data\\big.bin"), nullptr);
        if (cLargestAllocation::CanTell())
        {
            // Three times the entry is 12 MiB, which leaves room for working buffers yet lies far
            // below the 400 MiB and 4 GiB claims. The claim of one extra byte fits under this
            // bound anyway, so for that case the null result is the real check.
            EXPECT_LE(largest.Get(), size_t(3 * entry.size()));
        }
        EXPECT_TRUE(Contains(warnings.GetTexts(), "archives\\big"));
        EXPECT_TRUE(Contains(warnings.GetTexts(), "data\\big.bin"));
    }
}

// One record over the limit is the smallest count that must be refused. The index still begins
// with a valid record, so a count of 0 shows that the whole index is dropped, not just its excess.
TEST(HostileFiles, AnIndexOfTooManyRecordsHoldsNothing)
{
    cTempDataDirectory root;
    cArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("data\\a", "aaaa", 4));
    WriteArchive(root, "archives\\many", writer);
    // Sparse: the size is there without the disk space.
    ResizeFile(ArchiveFile(root, "archives\\many", ".index"),
        uintmax_t(cZipArchive::MAX_INDEX_RECORDS + 1) * cZipIndexRecord::BYTES);
    cWarningCounter warnings;
    VSmartPtr<cCustomFileSystem> files = new cCustomFileSystem;
    ASSERT_TRUE(files->AddZipFile("archives\\many", true, false, ""));
    EXPECT_EQ(files->GetArchive(0)->GetEntryCount(), 0u);
    EXPECT_TRUE(Contains(warnings.GetTexts(), "archives\\many"));
}

struct cToolRun
{
    // Stays -1 when the tool did not exit normally, a value no real exit status (0 to 255) can
    // have.
    int exitCode = -1;
    std::string errors;
};

// Runs the built archive tool; its stderr comes back, its stdout is dropped.
cToolRun RunTool(const std::string& arguments, const cTempDataDirectory& root)
{
    // Each run in the same root reuses this file, and the shell's redirection empties it first, so
    // the text of a list run never shows up in the extract run that follows.
    const std::string errorsFile = (root.GetRoot() / "tool-errors.txt").string();
    // The shell splits this line at spaces, so the paths inside arguments must not contain spaces
    // or characters special to the shell.
    const std::string command = std::string(VALDRAKE_BIN_DIR) + "/valdrake-archive " + arguments + " >/dev/null 2>" +
                                errorsFile;
    cToolRun run;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be unpacked. If the
    // shell cannot find the tool it exits with 127, which matches neither 0 nor 1 and fails the
    // case.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errorsFile);
    run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

TEST(HostileFiles, ArchiveToolNamesEveryEntryItCannotHandleAndFails)
{
    // One guard spans all twelve tool runs: a list and an extract for each of six cases.
    cHangGuard guard(120);
    const std::vector<uint8_t> bytes = MakeEntryBytes(64 * 1024, 3, false);
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas below can capture nothing and receive the root
        // as an argument.
        void (*damage)(const cTempDataDirectory& root);
        int listExit;
        int extractExit;
        const char* message;   // on stderr for both commands
    };
    // Listing and extracting can differ. A claim of 60 MiB (62914560) for a 64 KiB entry is within
    // deflate's limit of about 65536 * 1032 = 67633152, so list accepts it and only extract, which
    // inflates the data, fails. An index of 30 bytes is one 24-byte record and 6 bytes over.
    const Case cases[] = {
        {"whole archive", [](const cTempDataDirectory&) {}, 0, 0, ""},
        {"data cut short", [](const cTempDataDirectory& root) { ResizeFile(ArchiveFile(root, "archives\\t", ".data"), 100); },
         1, 1, "data\\b"},
        {"entry claims far more than it holds",
         [](const cTempDataDirectory& root) { PatchFirstRecord(ArchiveFile(root, "archives\\t", ".index"), 60u << 20); },
         0, 1, "data\\a"},
        {"index of part records",
         [](const cTempDataDirectory& root) { ResizeFile(ArchiveFile(root, "archives\\t", ".index"), 30); }, 1, 1,
         "24-byte records"},
        {"index is a named pipe",
         [](const cTempDataDirectory& root) {
             // The regular file has to go first, because a pipe cannot be created under a name
             // that exists.
             std::filesystem::remove(ArchiveFile(root, "archives\\t", ".index"));
             (void)MakeNamedPipe(ArchiveFile(root, "archives\\t", ".index").string());
         },
         1, 1, "named pipe"},
        {"data is a folder",
         [](const cTempDataDirectory& root) {
             std::filesystem::remove(ArchiveFile(root, "archives\\t", ".data"));
             std::filesystem::create_directories(ArchiveFile(root, "archives\\t", ".data"));
         },
         1, 1, "data\\a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cTempDataDirectory root;
        cArchiveWriter writer;
        ASSERT_TRUE(writer.AddEntry("data\\a", bytes.data(), bytes.size()));
        ASSERT_TRUE(writer.AddEntry("data\\b", bytes.data(), bytes.size()));
        WriteArchive(root, "archives\\t", writer);
        root.Write("names.txt", "data\\a\ndata\\b\n");
        // Damage comes after the archive is complete and before either command, so both see the
        // same broken files.
        c.damage(root);
        const std::string base = ArchiveFile(root, "archives\\t", "").string();
        const std::string names = (root.GetRoot() / "names.txt").string();

        const cToolRun list = RunTool("list " + base + " " + names, root);
        EXPECT_EQ(list.exitCode, c.listExit) << list.errors;
        const cToolRun extract = RunTool("extract " + base + " " + (root.GetRoot() / "out").string() + " " + names, root);
        EXPECT_EQ(extract.exitCode, c.extractExit) << extract.errors;
        if (c.extractExit != 0)
        {
            EXPECT_NE(extract.errors.find(c.message), std::string::npos) << extract.errors;
        }
        if (c.listExit != 0)
        {
            EXPECT_NE(list.errors.find(c.message), std::string::npos) << list.errors;
        }
        // Only the undamaged archive extracts with 0. Its empty message would be found in any
        // text, so it is checked for silence instead.
        if (c.extractExit == 0)
        {
            EXPECT_TRUE(extract.errors.empty()) << extract.errors;
        }
    }
}

// Each group after G00 names the one before it as its base, so n groups make n - 1 links. Values
// encode their origin as g * 10000 + k: ChainText(2, 1) gives G00.K00_0000 = 0, G01.base = G00 and
// G01.K01_0000 = 10000.
std::string ChainText(int groups, int keysPerGroup)
{
    std::string text;
    char line[128];
    for (int g = 0; g < groups; ++g)
    {
        if (g > 0)
        {
            std::snprintf(line, sizeof(line), "G%02d.base = G%02d\n", g, g - 1);
            text += line;
        }
        for (int k = 0; k < keysPerGroup; ++k)
        {
            std::snprintf(line, sizeof(line), "G%02d.K%02d_%04d = %d\n", g, g, k, g * 10000 + k);
            text += line;
        }
    }
    return text;
}

TEST(HostileFiles, SettingsBaseChainsAreLookedUpThroughAndRefusedWhenTheyLoopOrRunTooDeep)
{
    {
        // 65 groups: 64 links, the longest chain taken.
        const std::string text = ChainText(65, 3);
        cWarningCounter warnings;
        cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
        database.LoadText(text.data(), text.size(), "chain.txt");
        EXPECT_EQ(warnings.GetCount(), 0);
        EXPECT_STREQ(database.GetGroup("G64").GetString("K00_0002"), "2");
        // Key 1 of group 63 holds 63 * 10000 + 1, found one link up; the check before it goes
        // through all 64 links to G00.
        EXPECT_STREQ(database.GetGroup("G64").GetString("K63_0001"), "630001");
        EXPECT_STREQ(database.GetGroup("G64").GetString("base"), "G00");   // each base's own "base" came along
    }
    {
        // 66 groups need 65 links, one too many. Only the last base line is refused, so G65
        // inherits nothing and reads an empty string, while G64 still reaches G00.
        const std::string text = ChainText(66, 1);
        cWarningCounter warnings;
        cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
        database.LoadText(text.data(), text.size(), "chain.txt");
        ASSERT_EQ(warnings.GetCount(), 1);
        EXPECT_NE(warnings.GetTexts()[0].find("chain.txt:"), std::string::npos) << warnings.GetTexts()[0];
        EXPECT_NE(warnings.GetTexts()[0].find("G65"), std::string::npos) << warnings.GetTexts()[0];
        EXPECT_STREQ(database.GetGroup("G65").GetString("K00_0000"), "");
        EXPECT_STREQ(database.GetGroup("G64").GetString("K00_0000"), "0");
    }
    {
        const char* text = "A.x = 1\nB.base = A\nC.base = B\nA.base = C\nC.self = 1\nC.base = C\n";
        cWarningCounter warnings;
        cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
        database.LoadText(text, std::strlen(text), "loop.txt");
        ASSERT_EQ(warnings.GetCount(), 2);
        EXPECT_NE(warnings.GetTexts()[0].find("loop.txt:4"), std::string::npos) << warnings.GetTexts()[0];
        EXPECT_NE(warnings.GetTexts()[0].find("leads back to A"), std::string::npos) << warnings.GetTexts()[0];
        EXPECT_NE(warnings.GetTexts()[1].find("leads back to C"), std::string::npos) << warnings.GetTexts()[1];
        EXPECT_STREQ(database.GetGroup("C").GetString("x"), "1");
    }
    {
        // Inheriting the same group again and again piles up layers without a longer chain.
        std::string text = "A.x = 1\n";
        for (int i = 0; i < 200; ++i)
            text += "B.base = A\n";
        cWarningCounter warnings;
        cSettingsDatabase database(cSettingsDatabase::eFileSet::MAIN);
        database.LoadText(text.data(), text.size(), "pile.txt");
        // The exact number of repeats accepted is left open; what must hold is that the pile draws
        // a warning and the value inherited earlier survives it.
        EXPECT_GE(warnings.GetCount(), 1);
        EXPECT_STREQ(database.GetGroup("B").GetString("x"), "1");
    }
}
}
