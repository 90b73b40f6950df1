/*
 * Checks how a list of resource paths is read, how those resources are then made over several
 * updates, and what a reloaded model table reports. The fixture mounts a temporary folder as the
 * data directory, so the files a test writes there are found through the engine's own file system.
 * A list goes from text to file to stream into the snapshot; ScheduleResources then supplies the
 * creator, and later VirtualUpdate calls ask it for the next entries. The data directories and the
 * global model table outlive a single test, so TearDown resets both.
 */
#include "Vision/VResourceSnapshot.h"

#include "platform/cTempFolder.h"

#include "Vision/IVFileInStream.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VResourceManager.h"
#include "Vision/VisFile_cl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records what it was asked to make; fails the names that start with "bad".
class cRecordingCreator : public IVResourceCreator
{
public:
    // The name is recorded before it is judged, so a refused one still shows up in mMade. rfind
    // with position 0 can match only at the start: "bad3.png" fails, "notbad.png" would pass.
    bool CreateResource(const char* path, IVFileStreamManager*) override
    {
        mMade.emplace_back(path);
        return std::string(path).rfind("bad", 0) != 0;
    }
    std::vector<std::string> mMade;
};

class VResourceSnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Directories left from elsewhere could answer a lookup first, so the temporary folder has
        // to be the only one.
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
    }
    void TearDown() override
    {
        // The engine creator's test fills this global table; its models would otherwise still be
        // known to the next test.
        VModelTable::Global().Clear();
        VisFile_cl::Get().RemoveAllDataDirectories();
    }

    bool Load(const std::string& text)
    {
        mFolder.WriteFile("data/list.vres", text);
        // A failed open is passed on as null instead of being asserted here, because
        // LoadFromBinaryFile answers null with false.
        IVFileInStream* in = VisFile_cl::Get().GetManager()->Open("data\\list.vres");
        const bool read = mSnapshot.LoadFromBinaryFile(in);
        if (in)
            in->Close();
        return read;
    }

    cTempFolder mFolder;
    VResourceSnapshot mSnapshot{1};
};
}

TEST_F(VResourceSnapshotTest, OnlyRelativePathsWithinTheLimitAreListed)
{
    struct Case
    {
        std::string path;
        bool accepted;
    };
    // The limit is 255 characters. Only a whole ".." component is refused, wherever it stands, so
    // "..x" counts as an ordinary folder name.
    const Case cases[] = {
        {"data\\a\\shed.Model", true},
        {"data/a/roof.png", true},
        {"data\\..x\\ok.png", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"", false},
        {"\\data\\a.png", false},
        {"/etc/passwd", false},
        {"c:\\data\\a.png", false},
        {"data\\..\\..\\secret", false},
        {"..", false},
        {"data/../x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VResourceSnapshot::IsDataRootPath(c.path), c.accepted) << c.path;
}

TEST_F(VResourceSnapshotTest, AListIsReadWholeOrNotAtAll)
{
    ASSERT_TRUE(Load("a.png\r\n\nb.png\nc.Model"));   // blank lines skipped, the last line unended
    ASSERT_EQ(mSnapshot.GetEntryCount(), 3);
    EXPECT_STREQ(mSnapshot.GetEntry(0), "a.png");
    EXPECT_STREQ(mSnapshot.GetEntry(2), "c.Model");
    EXPECT_STREQ(mSnapshot.GetEntry(3), "");

    std::string full;
    for (int i = 0; i < VResourceSnapshot::MAX_ENTRIES; ++i)
        full += "x.png\n";
    EXPECT_TRUE(Load(full));
    EXPECT_EQ(mSnapshot.GetEntryCount(), VResourceSnapshot::MAX_ENTRIES);
    // One line past the maximum fails the whole list, and the full list loaded just before is
    // dropped as well, not kept as a fallback.
    EXPECT_FALSE(Load(full + "x.png\n"));
    EXPECT_EQ(mSnapshot.GetEntryCount(), 0);
    EXPECT_FALSE(Load("a.png\n../b.png\n"));
    EXPECT_EQ(mSnapshot.GetEntryCount(), 0);
    EXPECT_FALSE(mSnapshot.LoadFromBinaryFile(nullptr));
}

TEST_F(VResourceSnapshotTest, UpdatesMakeTheEntriesInOrderAtTheirRate)
{
    std::string list;
    for (int i = 0; i < 10; ++i)
        list += (i == 3 ? "bad" : "good") + std::to_string(i) + ".png\n";
    ASSERT_TRUE(Load(list));
    cRecordingCreator creator;
    // No creator is known yet, so the update must leave the list untouched.
    mSnapshot.VirtualUpdate(0.05f);
    EXPECT_EQ(mSnapshot.GetHandledCount(), 0) << "nothing is made before it is scheduled";

    mSnapshot.ScheduleResources(&creator, VisFile_cl::Get().GetManager());
    mSnapshot.VirtualUpdate(0.05f);   // 160 a second: 8 in a fixed step
    // 0.05 s at 160 a second is 8. The failed "bad3.png" is among them: a failure counts as
    // handled and does not stop the entries after it.
    EXPECT_EQ(mSnapshot.GetHandledCount(), 8);
    EXPECT_EQ(mSnapshot.GetFailedCount(), 1);
    ASSERT_GE(creator.mMade.size(), 4u);
    EXPECT_EQ(creator.mMade[3], "bad3.png");
    mSnapshot.VirtualUpdate(0.0f);    // at least one an update
    EXPECT_EQ(mSnapshot.GetHandledCount(), 9);
    // A whole second would allow 160 entries, but one is left, so the count stops at 10.
    mSnapshot.VirtualUpdate(1.0f);
    EXPECT_EQ(mSnapshot.GetHandledCount(), 10);
    EXPECT_EQ(creator.mMade.size(), 10u);
}

TEST_F(VResourceSnapshotTest, TheEngineCreatorMakesModelsAndPicturesThatExist)
{
    // The doubled backslash in the raw string is JSON's escape, so the table holds
    // data\shed.Model. The request below differs in case and slashes and must still match.
    mFolder.WriteFile("data/models.json",
                      R"({"models":[{"path":"data\\shed.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]}}]})");
    ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    mFolder.WriteFile("data/notes.txt", "x");
    VisionResourceCreator_cl creator;
    IVFileStreamManager* files = VisFile_cl::Get().GetManager();
    EXPECT_TRUE(creator.CreateResource("DATA/SHED.model", files));
    // A model has to be in the table, while another file only has to exist: notes.txt succeeds
    // though it is no picture.
    EXPECT_FALSE(creator.CreateResource("data\\barn.Model", files));
    EXPECT_TRUE(creator.CreateResource("data\\notes.txt", files));
    EXPECT_FALSE(creator.CreateResource("data\\missing.png", files));
    EXPECT_FALSE(creator.CreateResource("", files));
}

TEST_F(VResourceSnapshotTest, AReloadedModelTableTellsOfEveryFileOfBothTables)
{
    struct cListener : IVisCallbackHandler_cl
    {
        void OnHandleCallback(IVisCallbackDataObject_cl* data) override
        {
            const auto* event = static_cast<VisResourceCallbackData_cl*>(data);
            mFiles.emplace_back(event->mFileName);
            EXPECT_EQ(event->mEventCode, VRESOURCE_EVENT_FILE_CHANGED);
        }
        std::vector<std::string> mFiles;
    } listener;
    mFolder.WriteFile("data/a.json",
                      R"({"models":[{"path":"data\\Shed.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},
                                     "sideFiles":["parts"]}]})");
    mFolder.WriteFile("data/b.json",
                      R"({"models":[{"path":"data\\shed.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]}},
                                    {"path":"data\\barn.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]}}]})");
    VModelTable table;
    ASSERT_TRUE(table.Load("data\\a.json"));
    // Registered after the first load, so that only the reload's events are collected.
    ASSERT_TRUE(VResourceManager::OnResourceEvent().RegisterCallback(&listener));
    ASSERT_TRUE(table.Load("data\\b.json"));
    (void)VResourceManager::OnResourceEvent().DeregisterCallback(&listener);
    // Names arrive in lower case with forward slashes, sorted. The shed is in both tables but is
    // told once; shed_parts comes from the "parts" side file, which only the first table lists.
    const std::vector<std::string> expected = {"data/barn.model", "data/shed.model", "data/shed_parts.model"};
    EXPECT_EQ(listener.mFiles, expected);
}
