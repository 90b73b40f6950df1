/*
 * Checks how level scene names lead to level numbers and archive names, and how a level's archive
 * is laid over the system archive. A scene name goes through FindLevel to a number, Mount turns
 * that number into an archive in the shared file system, and UnmountAll takes it out again. The
 * file system must be installed before the mounting test can use it, and it is uninstalled at the
 * end.
 */
#include "core/cLevelArchiveList.h"

#include "core/cCustomFileSystem.h"
#include "core/cZipArchive.h"
#include "core/cZipTestArchives.h"

#include <gtest/gtest.h>

namespace
{
TEST(cLevelArchiveList, FindsLevelsByTheExactSceneFileName)
{
    // Level numbers start at 1, so 0 stands for no match. Names are compared as exact text:
    // forward slashes fail just as a different letter case does, and an empty or null name also
    // gives 0.
    struct Case { const char* scene; int level; };
    const Case cases[] = {
        {"data\\level\\afg1\\afg1.vscene", 1},
        {"data\\level\\col4\\col4.vscene", 7},
        {"data\\level\\ira3\\ira3.vscene", 13},
        {"data\\level\\outpost\\outpost.vscene", 14},
        {"Data\\level\\afg1\\afg1.vscene", 0},   // letter case counts here
        {"data/level/afg1/afg1.vscene", 0},
        {"unknown", 0},
        {"data\\level\\empty\\empty.vscene", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene ? c.scene : "null");
        EXPECT_EQ(cLevelArchiveList::FindLevel(c.scene), c.level);
    }
    EXPECT_STREQ(cLevelArchiveList::GetArchiveName(5), "archives\\col1");
    EXPECT_STREQ(cLevelArchiveList::GetArchiveName(14), "archives\\outpost");
    EXPECT_STREQ(cLevelArchiveList::GetArchiveName(cLevelArchiveList::LEVEL_COUNT + 1), "");
}

TEST(cLevelArchiveList, NextLevelUnmountsThePreviousLevelsArchiveBeforeMountingItsOwn)
{
    cTempDataDirectory root;
    cArchiveWriter system;
    // Both archives hold the same path with different text, so the text read back tells which
    // archive answered.
    ASSERT_TRUE(system.AddEntry("data\\x.txt", "system", 6));
    WriteArchive(root, "archives\\system", system);
    cArchiveWriter afg1;
    ASSERT_TRUE(afg1.AddEntry("data\\x.txt", "afg1", 4));
    WriteArchive(root, "archives\\afg1", afg1);

    cLevelArchiveList::CreateInstance();   // as the plug-in's load makes it; an earlier test may have unloaded it
    cCustomFileSystem::Install();
    cCustomFileSystem* files = cCustomFileSystem::Instance();
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(files->AddZipFile("archives\\system", true, false, ""));
    cLevelArchiveList* list = cLevelArchiveList::Instance();
    ASSERT_NE(list, nullptr);

    ASSERT_TRUE(list->Mount(cLevelArchiveList::FindLevel("data\\level\\afg1\\afg1.vscene")));
    EXPECT_EQ(files->GetArchiveCount(), 2u);
    // The archive mounted last sits at index 0 and is asked first, so x.txt now reads "afg1"
    // instead of "system".
    EXPECT_EQ(files->GetArchive(0)->GetName(), "archives\\afg1");
    IVFileInStream* stream = files->Open("data\\x.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadToEnd(stream), TextBytes("afg1"));
    stream->Close();

    list->UnmountAll();
    // No afg2 archive was written above, yet Mount must still succeed and list it in front. It has
    // no x.txt to give, so the read below falls through to the system archive.
    ASSERT_TRUE(list->Mount(2));
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_STREQ(list->GetName(0), "archives\\afg2");
    EXPECT_EQ(files->GetArchiveCount(), 2u);
    EXPECT_EQ(files->GetArchive(0)->GetName(), "archives\\afg2");
    EXPECT_EQ(files->GetArchive(1)->GetName(), "archives\\system");
    stream = files->Open("data\\x.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadToEnd(stream), TextBytes("system"));
    stream->Close();

    // The 0 that FindLevel gives for an unknown scene is refused here, as is a number past the
    // last level.
    EXPECT_FALSE(list->Mount(0));
    EXPECT_FALSE(list->Mount(cLevelArchiveList::LEVEL_COUNT + 1));
    list->UnmountAll();
    EXPECT_EQ(list->GetCount(), 0);
    // The system archive was added directly to the file system, not through the list, so
    // UnmountAll leaves it in place.
    EXPECT_EQ(files->GetArchiveCount(), 1u);
    cCustomFileSystem::Uninstall();
}
}
