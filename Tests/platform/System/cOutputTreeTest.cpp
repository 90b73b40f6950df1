/*
 * Checks that writing through an output tree stays inside the folder the tree was opened on. Each
 * test lays out real files and links in a temporary folder, opens a cOutputTree on a folder there
 * and then asks WriteWhole for a path relative to it. Open comes first and can itself fail; both
 * calls report through the same error text.
 */
#include "System/cOutputTree.h"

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
// Two folders deep, so a case can put its obstacle at data or at data/sound. With out/data linked
// to elsewhere, this path would lead to elsewhere/sound/a.wav, where PRECIOUS lies.
constexpr const char* ENTRY = "data/sound/a.wav";

TEST(cOutputTree, EveryFolderBelowTheGivenOneIsARealFolderOfTheTree)
{
    struct Case
    {
        const char* name;
        std::function<void(const cTempFolder&)> place;   // in "out", beside "elsewhere/sound/a.wav"
        const char* refused;                              // the folder named and why; null: written
    };
    const Case cases[] = {
        {"nothing there: the folders are made", [](const cTempFolder&) {}, nullptr},
        {"the folders already there", [](const cTempFolder& temp) { temp.WriteFile("out/data/sound/old.wav", "o"); },
         nullptr},
        {"a link to a folder elsewhere",
         [](const cTempFolder& temp) {
             ASSERT_EQ(symlink((temp / "elsewhere").c_str(), (temp / "out/data").c_str()), 0);
         },
         "out/data: a link, not a folder of the tree"},
        {"a link deeper down, to a folder of the tree itself",
         [](const cTempFolder& temp) {
             temp.WriteFile("out/other/keep", "k");
             ASSERT_TRUE(std::filesystem::create_directories(temp / "out/data"));
             // A relative link is read from the folder it stands in, so ../other in out/data means
             // out/other. That is inside the tree and still refused: being a link decides, not
             // where it leads.
             ASSERT_EQ(symlink("../other", (temp / "out/data/sound").c_str()), 0);
         },
         "out/data/sound: a link, not a folder of the tree"},
        {"a link to nothing",
         [](const cTempFolder& temp) { ASSERT_EQ(symlink((temp / "gone").c_str(), (temp / "out/data").c_str()), 0); },
         "out/data: a link, not a folder of the tree"},
        {"a file", [](const cTempFolder& temp) { temp.WriteFile("out/data", "f"); }, "out/data: a file, not a folder"},
        {"a named pipe", [](const cTempFolder& temp) { ASSERT_EQ(mkfifo((temp / "out/data").c_str(), 0600), 0); },
         "out/data: a named pipe, not a regular file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cTempFolder temp;
        temp.WriteFile("elsewhere/sound/a.wav", PRECIOUS);
        ASSERT_TRUE(std::filesystem::create_directory(temp / "out"));
        c.place(temp);
        cOutputTree tree;
        std::string error;
        ASSERT_TRUE(tree.Open((temp / "out").c_str(), error)) << error;
        const bool written = tree.WriteWhole(ENTRY, WRITTEN, std::strlen(WRITTEN), error);
        // Checked before the outcome is looked at, since the other file must keep its bytes
        // whether the write succeeds or is refused.
        EXPECT_EQ(cTempFolder::ReadFile(temp / "elsewhere/sound/a.wav"), PRECIOUS);
        if (!c.refused)
        {
            ASSERT_TRUE(written) << error;
            EXPECT_EQ(cTempFolder::ReadFile(temp / "out/data/sound/a.wav"), WRITTEN);
            continue;
        }
        EXPECT_FALSE(written);
        // The refusal is joined to the temporary folder like a file name, which gives the whole
        // message: full path of the entry in the way, colon, reason.
        EXPECT_EQ(error, temp / c.refused);
        // This file would appear if the write had followed the data/sound link to out/other.
        EXPECT_FALSE(std::filesystem::exists(temp / "out/other/a.wav"));
    }
}

TEST(cOutputTree, TheGivenFolderIsTheUsersEvenThroughALinkAndNothingLeavesIt)
{
    cTempFolder temp;
    ASSERT_TRUE(std::filesystem::create_directory(temp / "real"));
    ASSERT_EQ(symlink((temp / "real").c_str(), (temp / "given").c_str()), 0);
    cOutputTree tree;
    std::string error;
    ASSERT_TRUE(tree.Open((temp / "given").c_str(), error)) << error;
    ASSERT_TRUE(tree.WriteWhole(ENTRY, WRITTEN, std::strlen(WRITTEN), error)) << error;
    EXPECT_EQ(cTempFolder::ReadFile(temp / "real/data/sound/a.wav"), WRITTEN);
    // The second name goes down one folder and up two, so like the first it would end beside the
    // opened folder. The rest are an absolute path, one with an empty part between two slashes,
    // and an empty name.
    for (const char* outside : {"../escape.wav", "data/../../escape.wav", "/tmp/escape.wav", "data//a.wav", ""})
    {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(tree.WriteWhole(outside, WRITTEN, std::strlen(WRITTEN), error));
        EXPECT_NE(error.find("no file name below the folder"), std::string::npos) << error;
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "escape.wav"));
    // A folder the tool could not make is named.
    cOutputTree blocked;
    // A regular file where a parent folder is needed makes file/out impossible to create.
    temp.WriteFile("file", "f");
    EXPECT_FALSE(blocked.Open((temp / "file/out").c_str(), error));
    EXPECT_EQ(error, temp / "file/out: Not a directory");
}
}
