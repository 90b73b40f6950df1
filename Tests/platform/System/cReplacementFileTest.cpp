/*
 * Checks a writer that puts a whole new file in the place of an old one. The normal path is Open,
 * Write, Commit, and the static WriteWhole does the job in one call; until Commit succeeds the
 * target keeps its old content. The tests look at the target, at files that links lead to and at
 * the number of entries left in the folder, which shows whether a temporary file stayed behind.
 */
#include "System/cReplacementFile.h"

#include "platform/cTempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace
{
constexpr const char* PRECIOUS = "somebody else's bytes";
constexpr const char* WRITTEN = "the tool's bytes";

// What else stands in the target's folder: only the target and what the case put there.
int EntriesIn(const std::string& folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(cReplacementFile, ReplacesAFileOrALinkAndNeverWritesThroughOne)
{
    struct Case
    {
        const char* name;
        std::function<void(const cTempFolder&, const std::string&)> place;
        int entriesAfter;    // in the output folder
    };
    const Case cases[] = {
        {"nothing there", [](const cTempFolder&, const std::string&) {}, 1},
        {"an old file", [](const cTempFolder& temp, const std::string&) { temp.WriteFile("out/target", "old"); }, 1},
        {"a link to another's file",
         [](const cTempFolder& temp, const std::string& target) { ASSERT_EQ(symlink((temp / "precious").c_str(), target.c_str()), 0); },
         1},
        {"a link to nothing",
         [](const cTempFolder& temp, const std::string& target) { ASSERT_EQ(symlink((temp / "gone").c_str(), target.c_str()), 0); },
         1},
        {"a link at the old fixed temporary name",
         [](const cTempFolder& temp, const std::string& target) {
             // Writing to a temporary file at this predictable name would go through the link into
             // precious. The link is not the target, so it stays, which is why two entries are
             // expected afterwards.
             ASSERT_EQ(symlink((temp / "precious").c_str(), (target + ".tmp").c_str()), 0);
         },
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cTempFolder temp;
        temp.WriteFile("precious", PRECIOUS);
        ASSERT_TRUE(std::filesystem::create_directory(temp / "out"));
        const std::string target = temp / "out/target";
        c.place(temp, target);
        std::string error;
        ASSERT_TRUE(cReplacementFile::WriteWhole(target.c_str(), WRITTEN, std::strlen(WRITTEN), error)) << error;
        struct stat info;
        // lstat looks at the entry itself. With stat, a link left in place and leading to a
        // regular file would pass the next check too.
        ASSERT_EQ(lstat(target.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(cTempFolder::ReadFile(target), WRITTEN);
        EXPECT_EQ(cTempFolder::ReadFile(temp / "precious"), PRECIOUS);
        EXPECT_EQ(EntriesIn(temp / "out"), c.entriesAfter);   // no temporary file left
    }
}

TEST(cReplacementFile, RefusesWhatIsNoFileInOneLineAndLeavesItAsItWas)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> place;
        const char* reason;
    };
    // The device case shows that a link is judged by what it leads to: /dev/null is named as the
    // reason, not the link. A link to a regular file or to nothing is replaced instead, as the
    // test above has it.
    const Case cases[] = {
        {"a named pipe", [](const std::string& target) { ASSERT_EQ(mkfifo(target.c_str(), 0600), 0); },
         "a named pipe, not a regular file"},
        {"a folder", [](const std::string& target) { ASSERT_EQ(mkdir(target.c_str(), 0700), 0); },
         "a folder, not a regular file"},
        {"a link to a device", [](const std::string& target) { ASSERT_EQ(symlink("/dev/null", target.c_str()), 0); },
         "a character device, not a regular file"},
        {"a missing folder", [](const std::string&) {}, "its folder does not exist"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cTempFolder temp;
        // The case's name selects the path here and the expected count below, so renaming this
        // case means changing both comparisons.
        const std::string target = std::string(c.name) == "a missing folder" ? temp / "none/target" : temp / "target";
        c.place(target);
        // Zeroed because lstat fails in the missing folder case and leaves the structure alone;
        // both modes are then 0 and compare equal.
        struct stat before = {};
        (void)lstat(target.c_str(), &before);
        cReplacementFile file;
        EXPECT_FALSE(file.Open(target.c_str()));
        // Write and Commit after a failed Open must fail as well and leave the first reason in
        // GetError, which is read only after them.
        EXPECT_FALSE(file.Write(WRITTEN, std::strlen(WRITTEN)));
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.GetError(), target + ": " + c.reason);
        struct stat after = {};
        (void)lstat(target.c_str(), &after);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // One entry is the obstacle the case placed; a second would be a leftover temporary file.
        EXPECT_EQ(EntriesIn(temp.Path()), std::string(c.name) == "a missing folder" ? 0 : 1);
    }
}

TEST(cReplacementFile, AFileNeverCommittedLeavesTheOldOneWhole)
{
    cTempFolder temp;
    temp.WriteFile("target", "old");
    {
        // The inner scope destroys the writer without a Commit, which must drop the new bytes and
        // leave no temporary file.
        cReplacementFile file;
        ASSERT_TRUE(file.Open((temp / "target").c_str()));
        ASSERT_TRUE(file.Write(WRITTEN, std::strlen(WRITTEN)));
    }
    EXPECT_EQ(cTempFolder::ReadFile(temp / "target"), "old");
    EXPECT_EQ(EntriesIn(temp.Path()), 1);

    // A folder put in the file's place while it is written is not replaced either.
    cReplacementFile file;
    ASSERT_TRUE(file.Open((temp / "target").c_str()));
    ASSERT_TRUE(file.Write(WRITTEN, std::strlen(WRITTEN)));
    // Open saw a regular file here, so only a second look at the target during Commit can notice
    // the folder.
    ASSERT_EQ(unlink((temp / "target").c_str()), 0);
    ASSERT_EQ(mkdir((temp / "target").c_str(), 0700), 0);
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.GetError(), (temp / "target") + ": a folder, not a regular file");
    // The writer still exists at this point, so the failed Commit itself must leave nothing
    // behind, not just the destructor.
    EXPECT_EQ(EntriesIn(temp.Path()), 1);
}

TEST(cReplacementFile, KeepsTheModeOfTheFileItReplaces)
{
    cTempFolder temp;
    temp.WriteFile("script.sh", "old");
    // Has execute bits and nothing for others, so a new file made with common default permissions
    // would not match by chance.
    ASSERT_EQ(chmod((temp / "script.sh").c_str(), 0750), 0);
    std::string error;
    ASSERT_TRUE(cReplacementFile::WriteWhole((temp / "script.sh").c_str(), "new", 3, error)) << error;
    struct stat info;
    ASSERT_EQ(stat((temp / "script.sh").c_str(), &info), 0);
    // The mask removes the file type bits and keeps the permissions along with the set-id and
    // sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0750u);
}
}
