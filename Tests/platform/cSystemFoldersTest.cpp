/*
 * Checks how the program picks, creates and changes its folders, and how it turns a user's name
 * into a file name. The folder tests set the environment through scoped guards and work in
 * temporary folders, so the real home folder is untouched. The file name tests need no disk: they
 * compare the strings that MakeFileName and MakeOldFileName return. A name part has room for 216
 * bytes; longer names, and those just short of it, are told apart by a digest.
 */
#include "System/cSystemFolders.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/cScopedEnv.h"
#include "platform/cTempFolder.h"

namespace
{
bool IsFolder(const std::string& path)
{
    struct stat info;
    // A missing path gives false, and a link to a folder counts as a folder because stat follows
    // links.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string RealPath(const char* path)
{
    // With a null buffer realpath allocates the result, which must be freed here; it returns null
    // when the path cannot be resolved, and the caller then gets an empty string.
    char* resolved = realpath(path, nullptr);
    std::string result = resolved ? resolved : "";
    free(resolved);
    return result;
}
}

TEST(cSystemFolders, ApplicationDataFolderFollowsXdgThenHome)
{
    cTempFolder temp;
    const std::string xdgData = temp / "xdg-data";
    const std::string home = temp / "home";
    struct Case { const char* dataHome; std::string expected; };
    // An empty or relative XDG_DATA_HOME is treated as unset, so the last three cases all end
    // under HOME.
    const Case cases[] = {
        {xdgData.c_str(),  xdgData},
        {nullptr,          home + "/.local/share"},
        {"",               home + "/.local/share"},
        {"relative/data",  home + "/.local/share"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        cScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        cScopedEnv homeEnv("HOME", home.c_str());
        VString folder;
        ASSERT_TRUE(cSystemFolders::GetApplicationDataFolder(folder));
        EXPECT_EQ(std::string(folder.AsChar()), c.expected);
        EXPECT_TRUE(IsFolder(c.expected));   // created on the way
    }
}

TEST(cSystemFolders, ApplicationDataFolderFailsWhenItCannotBeMade)
{
    cTempFolder temp;
    temp.WriteFile("a-file", "x");
    // A regular file stands where a parent folder is needed, which stops even root, whom
    // permission bits would not.
    cScopedEnv dataHome("XDG_DATA_HOME", (temp / "a-file/data").c_str());
    VString folder;
    EXPECT_FALSE(cSystemFolders::GetApplicationDataFolder(folder));
}

TEST(cSystemFolders, RuntimeFolderFallsBackToTheTemporaryFolder)
{
    struct Case { const char* runtime; const char* tmpdir; const char* expected; };
    // A relative path counts as unset for both variables: "run/relative" falls through to TMPDIR,
    // and a TMPDIR of "tmp" falls through to /tmp.
    const Case cases[] = {
        {"/run/user/1000", "/var/tmp/x", "/run/user/1000"},
        {nullptr,          "/var/tmp/x", "/var/tmp/x"},
        {"run/relative",   "/var/tmp/x", "/var/tmp/x"},
        {nullptr,          nullptr,      "/tmp"},
        {nullptr,          "tmp",        "/tmp"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        cScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        cScopedEnv tmpdir("TMPDIR", c.tmpdir);
        EXPECT_STREQ(cSystemFolders::GetRuntimeFolder().AsChar(), c.expected);
    }
}

TEST(cSystemFolders, CreateFolderMakesParentsAndRefusesFiles)
{
    cTempFolder temp;
    EXPECT_TRUE(cSystemFolders::CreateFolder((temp / "a/b/c/").c_str()));
    EXPECT_TRUE(IsFolder(temp / "a/b/c"));
    EXPECT_TRUE(cSystemFolders::CreateFolder((temp / "a/b").c_str()));   // existing is fine
    temp.WriteFile("file", "x");
    // A file is refused both as the folder itself and, on the next line, as a parent of it.
    EXPECT_FALSE(cSystemFolders::CreateFolder((temp / "file").c_str()));
    EXPECT_FALSE(cSystemFolders::CreateFolder((temp / "file/sub").c_str()));
    EXPECT_FALSE(cSystemFolders::CreateFolder(""));
}

TEST(cSystemFolders, CurrentFolderChangesAndExecutableFolderIsFound)
{
    cTempFolder temp;
    // The current folder belongs to the whole process, so it is saved here and put back at the end
    // for the tests that follow.
    VString original;
    ASSERT_TRUE(cSystemFolders::GetCurrentFolder(original));
    ASSERT_TRUE(cSystemFolders::SetCurrentFolder(temp.Path().c_str()));
    VString now;
    ASSERT_TRUE(cSystemFolders::GetCurrentFolder(now));
    // Both sides are resolved first, since the temporary folder may be reached through a link and
    // the system may report the current folder by its real path.
    EXPECT_EQ(RealPath(now.AsChar()), RealPath(temp.Path().c_str()));
    EXPECT_FALSE(cSystemFolders::SetCurrentFolder((temp / "missing").c_str()));

    // The test programs are built into the bin folder.
    VString executable;
    ASSERT_TRUE(cSystemFolders::GetExecutableFolder(executable));
    EXPECT_EQ(RealPath(executable.AsChar()), RealPath(VALDRAKE_BIN_DIR));
    ASSERT_TRUE(cSystemFolders::MakeExecutableFolderCurrent());
    ASSERT_TRUE(cSystemFolders::GetCurrentFolder(now));
    EXPECT_EQ(RealPath(now.AsChar()), RealPath(VALDRAKE_BIN_DIR));

    ASSERT_TRUE(cSystemFolders::SetCurrentFolder(original.AsChar()));
}

namespace
{
// What every user's file name must be: one name within the file system's room, never a
// folder's climb, and the same for every run of the name.
void ExpectFitsItsFolder(const std::string& name, const std::string& file)
{
    // 216 bytes for the name and 7 for ".userid".
    EXPECT_LE(file.size(), 223u);
    EXPECT_EQ(file.find('/'), std::string::npos);
    // Without a leading dot the name can be neither "." nor "..", nor a hidden file.
    EXPECT_NE(file.front(), '.');
    EXPECT_EQ(file.substr(file.size() - 7), ".userid");
    EXPECT_EQ(cSystemFolders::MakeFileName(name.c_str(), ".userid"), file);
}
}

TEST(cSystemFolders, NamesThatAgreeUpToTheCutStillGetFilesOfTheirOwn)
{
    const std::string longStart(300, 'x');
    // 150 characters of two bytes each, 300 bytes in all, so the cut falls among them.
    const std::string accents = [] {
        std::string text;
        for (int i = 0; i < 150; ++i)
            text += "\xC3\xA9";
        return text;
    }();
    // Pairs that the file name's room cuts to one start.
    struct Pair
    {
        const char* label;
        std::string first;
        std::string second;
    };
    // Each pair differs only at or beyond the 216-byte cut. 217 times 'n' and 216 times 'n' plus
    // "m" share their first 216 bytes; 100 slashes grow to 300 bytes as "%2F"; 214 times 'q' and a
    // four-byte character make 218, so the cut falls inside that character.
    const Pair pairs[] = {
        {"long plain names", longStart + "alpha", longStart + "bravo"},
        {"one byte past the room", std::string(217, 'n'), std::string(216, 'n') + "m"},
        {"a whole name and a longer one cut to it", std::string(216, 'n'), std::string(216, 'n') + "tail"},
        {"two-byte characters", accents + "a", accents + "b"},
        {"escaped characters", std::string(100, '/') + "a", std::string(100, '/') + "b"},
        {"a four-byte character across the cut", std::string(214, 'q') + "\xF0\x9F\x9A\x81" + "1",
         std::string(214, 'q') + "\xF0\x9F\x9A\x81" + "2"},
    };
    for (const Pair& pair : pairs)
    {
        SCOPED_TRACE(pair.label);
        const std::string firstFile = cSystemFolders::MakeFileName(pair.first.c_str(), ".userid");
        const std::string secondFile = cSystemFolders::MakeFileName(pair.second.c_str(), ".userid");
        EXPECT_NE(firstFile, secondFile);
        ExpectFitsItsFolder(pair.first, firstFile);
        ExpectFitsItsFolder(pair.second, secondFile);
    }
    // A name spelled as another's file, digest and all, is another name.
    const std::string taken = cSystemFolders::MakeFileName((longStart + "alpha").c_str(), ".userid");
    // Dropping the 7 bytes of ".userid" leaves a 216-byte name that looks like a finished one; it
    // is over the 212 bytes a name may keep whole, so it must get a digest of its own.
    const std::string impostor = taken.substr(0, taken.size() - 7);
    EXPECT_NE(cSystemFolders::MakeFileName(impostor.c_str(), ".userid"), taken);

    // Every length about the room, and each with its last byte changed: all apart.
    std::set<std::string> files;
    int names = 0;
    // 71 lengths with two endings give 142 names, on both sides of the 212-byte limit and the
    // 216-byte cut.
    for (int length = 190; length <= 260; ++length)
        for (char last : {'a', 'b'})
        {
            const std::string name = std::string(length - 1, 'n') + last;
            const std::string file = cSystemFolders::MakeFileName(name.c_str(), ".userid");
            ExpectFitsItsFolder(name, file);
            files.insert(file);
            ++names;
        }
    // A set drops duplicates, so equal counts mean that no two names share a file.
    EXPECT_EQ(static_cast<int>(files.size()), names);
}

TEST(cSystemFolders, ALongNamesFileKeepsItsReadableStartAndShortNamesKeepTheirFiles)
{
    struct Case
    {
        std::string name;
        std::string file;   // whole, or the start before the digest
        std::string old;    // the file the name had before, when it was another
    };
    // Escapes are '%' and two hex digits, as in "a%2Fb", so "%~" cannot be read as one.
    const std::string digestStart = "%~";
    // A digest name is 182 bytes of start, 2 of marker and 32 of digest, again 216. In the last
    // case the two-byte character would fill bytes 182 and 183, so it is dropped whole and the
    // start ends at 181.
    const Case cases[] = {
        {"pilot", "pilot.userid", ""},
        {"a/b", "a%2Fb.userid", ""},
        {std::string(212, 'a'), std::string(212, 'a') + ".userid", ""},
        // 213 bytes fitted whole before but may be another name's cut: it takes a digest.
        {std::string(213, 'a'), std::string(182, 'a') + digestStart, std::string(213, 'a') + ".userid"},
        {std::string(300, 'x') + "alpha", std::string(182, 'x') + digestStart, std::string(216, 'x') + ".userid"},
        {std::string(181, 'x') + "\xC3\xA9" + std::string(80, 'x'), std::string(181, 'x') + digestStart,
         std::string(181, 'x') + "\xC3\xA9" + std::string(33, 'x') + ".userid"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.size());
        const std::string file = cSystemFolders::MakeFileName(c.name.c_str(), ".userid");
        // An expected file ending in the marker gives only the start; the digest is then checked
        // for length and lower-case hex digits, not for its value.
        if (c.file.substr(c.file.size() - 2) == digestStart)
        {
            ASSERT_EQ(file.substr(0, c.file.size()), c.file);
            // What remains between the marker and the 7-byte extension.
            const std::string digest = file.substr(c.file.size(), file.size() - c.file.size() - 7);
            EXPECT_EQ(digest.size(), 32u);
            EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
        }
        else
            EXPECT_EQ(file, c.file);
        // Empty when the name's file has not changed, so there is no older file to look for.
        EXPECT_EQ(cSystemFolders::MakeOldFileName(c.name.c_str(), ".userid"), c.old);
    }
}
