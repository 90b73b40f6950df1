/*
 * Checks that a named lock admits one holder at a time, and where and under what name its file is
 * made. The tests point XDG_RUNTIME_DIR, and where needed TMPDIR, at fresh folders, so they never
 * meet the lock of a running game. Locks are declared after the folder and the variables, so they
 * are destroyed first and the folder last.
 */
#include "System/cSingleInstanceLock.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/cScopedEnv.h"
#include "platform/cTempFolder.h"

namespace
{
const char* const GAME_LOCK_NAME = "Global\\{3C5A91E2-7B40-4f1d-A6E8-Harbour-lantern}";
}

TEST(cSingleInstanceLock, SecondLockOfTheSameNameReportsAlreadyRunning)
{
    cTempFolder runtime;
    cScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().c_str());
    {
        cSingleInstanceLock first(GAME_LOCK_NAME);
        ASSERT_EQ(first.GetState(), cSingleInstanceLock::STATE_HELD);
        EXPECT_FALSE(first.IsAlreadyRunning());

        // Both locks live in one process, where POSIX fcntl record locks alone would not conflict.
        cSingleInstanceLock second(GAME_LOCK_NAME);
        EXPECT_EQ(second.GetState(), cSingleInstanceLock::STATE_ALREADY_RUNNING);
        EXPECT_TRUE(second.IsAlreadyRunning());

        cSingleInstanceLock other("Global\\another game");
        EXPECT_EQ(other.GetState(), cSingleInstanceLock::STATE_HELD);
    }
    // Released with its holder.
    cSingleInstanceLock again(GAME_LOCK_NAME);
    EXPECT_EQ(again.GetState(), cSingleInstanceLock::STATE_HELD);
}

TEST(cSingleInstanceLock, FileNameKeepsOnlySafeCharacters)
{
    struct Case { const char* name; const char* fileName; };
    // The name is cut to 200 characters before ".lock" is added; the 205 that result fit the 255
    // bytes common file systems allow.
    const std::string longName(300, 'n');
    const std::string longFileName = std::string(200, 'n') + ".lock";
    // Each unsuitable character becomes one '_' and runs are not merged: "../../" has six, hence
    // six underscores before "etc". Empty and null names both become "_", so the file always has a
    // name before its extension.
    const Case cases[] = {
        {GAME_LOCK_NAME,        "Global__3C5A91E2-7B40-4f1d-A6E8-Harbour-lantern_.lock"},
        {"../../etc/passwd",    "______etc_passwd.lock"},
        {"a b\tc",              "a_b_c.lock"},
        {"",                    "_.lock"},
        {nullptr,               "_.lock"},
        {longName.c_str(),      longFileName.c_str()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        EXPECT_STREQ(cSingleInstanceLock::MakeLockFileName(c.name).AsChar(), c.fileName);
    }
}

TEST(cSingleInstanceLock, LivesInTheRuntimeFolderElseTheTemporaryFolder)
{
    cTempFolder runtime;
    cTempFolder temp;
    cScopedEnv tmpdir("TMPDIR", temp.Path().c_str());
    {
        cScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().c_str());
        cSingleInstanceLock lock("game");
        EXPECT_EQ(std::string(lock.GetLockFilePath()), runtime / "game.lock");
        EXPECT_EQ(access((runtime / "game.lock").c_str(), F_OK), 0);
    }
    struct Case { const char* runtimeDir; };
    // Unset, empty and relative values all send the lock to TMPDIR.
    const Case fallbacks[] = {{nullptr}, {""}, {"relative/run"}};
    for (const Case& c : fallbacks)
    {
        SCOPED_TRACE(c.runtimeDir ? c.runtimeDir : "(unset)");
        cScopedEnv env("XDG_RUNTIME_DIR", c.runtimeDir);
        // Every pass uses the same path, so this lock must be gone before the next pass or that
        // one would report STATE_ALREADY_RUNNING.
        cSingleInstanceLock lock("game");
        EXPECT_EQ(lock.GetState(), cSingleInstanceLock::STATE_HELD);
        EXPECT_EQ(std::string(lock.GetLockFilePath()), temp / "game.lock");
    }
}

TEST(cSingleInstanceLock, UnusableFolderFailsWithoutClaimingAnotherCopyRuns)
{
    cTempFolder runtime;
    cScopedEnv env("XDG_RUNTIME_DIR", (runtime / "missing").c_str());
    cSingleInstanceLock lock("game");
    EXPECT_EQ(lock.GetState(), cSingleInstanceLock::STATE_FAILED);
    EXPECT_FALSE(lock.IsAlreadyRunning());
}

TEST(cSingleInstanceLock, NeverFollowsALinkPlantedAtTheLockPath)
{
    cTempFolder runtime;
    cScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().c_str());
    // The link's target does not exist, so an open that followed the link and was allowed to
    // create would make "victim".
    ASSERT_EQ(symlink((runtime / "victim").c_str(), (runtime / "game.lock").c_str()), 0);
    cSingleInstanceLock lock("game");
    EXPECT_EQ(lock.GetState(), cSingleInstanceLock::STATE_FAILED);
    EXPECT_NE(access((runtime / "victim").c_str(), F_OK), 0);
}
