#include "System/cSystemFolders.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/cScopedEnv.h"
#include "platform/cTempFolder.h"

namespace
{
bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string RealPath(const char* path)
{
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
    cScopedEnv dataHome("XDG_DATA_HOME", (temp / "a-file/data").c_str());
    VString folder;
    EXPECT_FALSE(cSystemFolders::GetApplicationDataFolder(folder));
}

TEST(cSystemFolders, RuntimeFolderFallsBackToTheTemporaryFolder)
{
    struct Case { const char* runtime; const char* tmpdir; const char* expected; };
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
    EXPECT_FALSE(cSystemFolders::CreateFolder((temp / "file").c_str()));
    EXPECT_FALSE(cSystemFolders::CreateFolder((temp / "file/sub").c_str()));
    EXPECT_FALSE(cSystemFolders::CreateFolder(""));
}

TEST(cSystemFolders, CurrentFolderChangesAndExecutableFolderIsFound)
{
    cTempFolder temp;
    VString original;
    ASSERT_TRUE(cSystemFolders::GetCurrentFolder(original));
    ASSERT_TRUE(cSystemFolders::SetCurrentFolder(temp.Path().c_str()));
    VString now;
    ASSERT_TRUE(cSystemFolders::GetCurrentFolder(now));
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
