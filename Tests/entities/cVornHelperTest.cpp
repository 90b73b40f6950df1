/*
 * Exercises an editor helper that stores camera placements as text, flies the camera along paths,
 * collects height maps, writes an entity list and draws debug lines. The tests play the editor's
 * part: they send a property change through Press or call EditorThinkFunction or DrawDebug, then
 * look at the main camera, the recorded messages, the written file or the frame's lines. Camera,
 * editor state, draw list and height map registry are shared by the whole process, so they are put
 * into a known state before use and reset afterwards.
 */
#include "entities/cVornHelper.h"

#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"

#include "entities/StaticEntityTestSupport.h"

#include "core/Base64.h"

#include "Vision/VString.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace
{
// Holds one helper in editor mode, a camera at the origin and the texts of the messages reported
// during the test.
class VornHelperFixture : public StaticEntityFixture
{
protected:
    VornHelperFixture() : StaticEntityFixture("") {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        // The editor state is switched on before the helper is created, so that the helper lives
        // in editor mode from the start.
        Vision::SetEditorState(true, 0);
        mHelper = Create<cVornHelper>("Editor_Helper");
        ASSERT_NE(mHelper, nullptr);
        ASSERT_TRUE(VisError_cl::Get().AddCallback(&RecordMessage, this));
        PlaceCamera(VisVector_cl(0, 0, 0), VisMatrix3x3_cl());
    }

    void TearDown() override
    {
        // The callback was registered with this fixture as its user pointer, so it has to go
        // before the fixture does; a later message would reach a dead object.
        VisError_cl::Get().RemoveCallback(&RecordMessage, this);
        Vision::SetEditorState(false, 0);
        PlaceCamera(VisVector_cl(0, 0, 0), VisMatrix3x3_cl());
        StaticEntityFixture::TearDown();
    }

    // The engine takes a plain function, so this is static and finds the fixture through the user
    // pointer. The text is copied into a string and does not depend on the caller's buffer.
    static int RecordMessage(int, const char* text, void* user)
    {
        static_cast<VornHelperFixture*>(user)->mMessages.push_back(text);
        return 1;
    }

    static void PlaceCamera(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
    {
        Vision::SetMainCameraPosition(position);
        Vision::SetMainCameraRotation(rotation);
    }

    // Name and value travel as pointers inside integer parameters, so both must stay valid until
    // SendMsg returns. Press sends only the message and does not write the member; tests that need
    // the switch itself set it first.
    void Press(const char* name, const char* value = "True")
    {
        Vision::Game().SendMsg(mHelper, VIS_MSG_EDITOR_PROPERTY_CHANGED, reinterpret_cast<intptr_t>(name),
                               reinterpret_cast<intptr_t>(value));
    }

    cVornHelper* mHelper = nullptr;
    std::vector<std::string> mMessages;
};

// These coordinates have exact float values, so they can be compared with == after the trip
// through the text.
const VisVector_cl SAVED_POSITION(1200.5f, -300.25f, 480.0f);
// This is a quarter turn about z. It is not symmetric, so rows and columns swapped on the way
// would show up.
const VisMatrix3x3_cl SAVED_ROTATION(0, -1, 0, 1, 0, 0, 0, 0, 1);
}

TEST_F(VornHelperFixture, ASavedSlotComesBackExactlyThroughTheLevelText)
{
    PlaceCamera(SAVED_POSITION, SAVED_ROTATION);
    Press("mSaveCam2");
    EXPECT_EQ(mMessages.back(), "Camera SAVED to 2");
    // 284 bytes of slots as Base64: 380 characters with one padding "=".
    ASSERT_EQ(mHelper->mCameraData.GetLength(), 380);
    EXPECT_EQ(mHelper->mCameraData.AsChar()[379], '=');

    // The level is loaded again in the editor: a new helper reads the text.
    cVornHelper* loaded = Create<cVornHelper>("Editor_Helper");
    // Only the text is handed over; the slots of the new helper have to come from decoding it in
    // the callback.
    loaded->mCameraData = mHelper->mCameraData;
    loaded->OnDeserializationCallback();
    EXPECT_TRUE(loaded->IsInvulnerable());
    ASSERT_TRUE(loaded->GetCameraSlot(2).mValid);
    EXPECT_FALSE(loaded->GetCameraSlot(1).mValid);

    // The camera is moved away first, since otherwise the checks below would pass even if
    // LoadCamera did nothing.
    PlaceCamera(VisVector_cl(5, 5, 5), VisMatrix3x3_cl());
    loaded->LoadCamera(2);
    EXPECT_EQ(mMessages.back(), "Camera LOADED from 2");
    EXPECT_TRUE(Vision::GetMainCameraPosition() == SAVED_POSITION);
    EXPECT_TRUE(Vision::GetMainCameraRotation() == SAVED_ROTATION);
    // Loading a slot switches the reset on, which is what later allows a return to the earlier
    // placement.
    EXPECT_EQ(loaded->mResetCamera, 1);
}

TEST_F(VornHelperFixture, CameraDataOfAnyOtherSizeOrWithBrokenValuesIsRejected)
{
    PlaceCamera(SAVED_POSITION, SAVED_ROTATION);
    // One valid slot gives a block that would be accepted, so each case below fails for its single
    // change alone.
    mHelper->SaveCamera(0);
    uint8_t good[cVornHelper::CAMERA_SLOTS_BYTES];
    mHelper->EncodeCameraSlots(good);
    auto text = [](const uint8_t* bytes, size_t length) { return std::string(Base64Encode(bytes, length).AsChar()); };
    // The extra bytes are zeros after a complete good block, so nothing but the length is wrong.
    uint8_t longer[cVornHelper::CAMERA_SLOTS_BYTES + 64] = {};
    std::memcpy(longer, good, sizeof(good));
    uint8_t notFinite[sizeof(good)];
    std::memcpy(notFinite, good, sizeof(good));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(notFinite + 4, &nan, sizeof(nan));      // slot 0's y
    uint8_t wrongCount[sizeof(good)];
    std::memcpy(wrongCount, good, sizeof(good));
    // The slot count is stored in the last four bytes, low byte first; this turns 5 into 4.
    wrongCount[sizeof(good) - 4] = 4;

    struct cCase
    {
        const char* mWhat;
        std::string mText;
    };
    const cCase cases[] = {
        {"one byte short", text(good, sizeof(good) - 1)},
        {"one byte over", text(longer, sizeof(good) + 1)},
        {"far longer than the slots", text(longer, sizeof(longer))},
        {"not Base64 at all", "@@@@"},
        {"a placement that is not a number", text(notFinite, sizeof(notFinite))},
        {"a slot count other than five", text(wrongCount, sizeof(wrongCount))},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        cVornHelper* loaded = Create<cVornHelper>("Editor_Helper");
        PlaceCamera(VisVector_cl(1, 2, 3), VisMatrix3x3_cl());
        // Slot 4 is filled before the bad text arrives. If it keeps (1, 2, 3) and slot 0 stays
        // empty, the rejected text has changed no slot, not even in part.
        loaded->SaveCamera(4);
        // SaveCamera has just written its own text here, so the bad text must be set after it.
        loaded->mCameraData = c.mText.c_str();
        loaded->OnDeserializationCallback();
        EXPECT_FALSE(loaded->GetCameraSlot(0).mValid);
        EXPECT_TRUE(loaded->GetCameraSlot(4).mValid);
        EXPECT_TRUE(loaded->GetCameraSlot(4).mPosition == VisVector_cl(1, 2, 3));
    }
}

TEST_F(VornHelperFixture, EmptySlotsAndSlotsPastFourAreIgnored)
{
    PlaceCamera(SAVED_POSITION, SAVED_ROTATION);
    // Slots run from 0 to 4. An index on either side of that range gives no message and leaves the
    // text empty.
    mHelper->SaveCamera(5);
    mHelper->SaveCamera(-1);
    EXPECT_TRUE(mMessages.empty());
    EXPECT_TRUE(mHelper->mCameraData.IsEmpty());
    PlaceCamera(VisVector_cl(7, 8, 9), VisMatrix3x3_cl());
    Press("mLoadCam1");
    mHelper->LoadCamera(5);
    // Neither the empty slot 1 nor the missing slot 5 may move the camera or mark it as
    // overridden.
    EXPECT_TRUE(Vision::GetMainCameraPosition() == VisVector_cl(7, 8, 9));
    EXPECT_FALSE(mHelper->IsCameraOverridden());
    EXPECT_FALSE(mHelper->GetCameraSlot(5).mValid);
}

TEST_F(VornHelperFixture, MovingTheCameraAfterSlotLoadsReturnsItToWhereItWasBefore)
{
    PlaceCamera(VisVector_cl(100, 0, 0), SAVED_ROTATION);
    Press("msavecam0");                                  // names match without regard to case
    PlaceCamera(VisVector_cl(200, 0, 0), VisMatrix3x3_cl());
    Press("mSaveCam1");
    const VisVector_cl start(50, 60, 70);
    PlaceCamera(start, VisMatrix3x3_cl());
    // The first load remembers the start (50, 60, 70). The second must not replace it with (100,
    // 0, 0), the place the first load put the camera, or the return would end there.
    Press("mLoadCam0");
    Press("mLoadCam1");
    EXPECT_TRUE(Vision::GetMainCameraPosition() == VisVector_cl(200, 0, 0));
    mHelper->EditorThinkFunction();
    EXPECT_TRUE(mHelper->IsCameraOverridden());          // not moved: stays

    // A shift of one unit from the loaded placement counts as a move by hand. The next tick then
    // takes the camera to the start and not to 201.
    PlaceCamera(VisVector_cl(201, 0, 0), VisMatrix3x3_cl());
    mHelper->EditorThinkFunction();
    EXPECT_FALSE(mHelper->IsCameraOverridden());
    EXPECT_TRUE(Vision::GetMainCameraPosition() == start);
    EXPECT_EQ(mHelper->mResetCamera, 0);

    // Clearing the reset switch in the editor restores as well.
    Press("mLoadCam0");
    ASSERT_TRUE(Vision::GetMainCameraPosition() == VisVector_cl(100, 0, 0));
    Press("mResetCamera", "False");
    EXPECT_TRUE(Vision::GetMainCameraPosition() == start);
    EXPECT_TRUE(Vision::GetMainCameraRotation() == VisMatrix3x3_cl());
}

TEST_F(VornHelperFixture, AChosenSettingsResetStaysForThreeTicksThenReturnsToNone)
{
    mHelper->EditorThinkFunction();                     // the first tick clears what the level held
    mHelper->mResetSettings = cVornHelper::RESET_SETTINGS_DESTRUCTIBLE_STATIC;
    // The choice survives ticks one and two; the third, after the loop, sets it back to NONE and
    // the counter to 0.
    for (int tick = 0; tick < 2; ++tick)
    {
        mHelper->EditorThinkFunction();
        EXPECT_EQ(mHelper->mResetSettings, cVornHelper::RESET_SETTINGS_DESTRUCTIBLE_STATIC);
    }
    mHelper->EditorThinkFunction();
    EXPECT_EQ(mHelper->mResetSettings, cVornHelper::RESET_SETTINGS_NONE);
    EXPECT_EQ(mHelper->mResetSettingsTicks, 0);
}

TEST_F(VornHelperFixture, PhysicsEntitiesBuiltWithoutAModelGetTheMarkerOnTheNextTick)
{
    auto* bare = Create<cPhysXEntity>("Indestructible_Dynamic");
    ASSERT_NE(bare, nullptr);
    // The entity must really have no mesh, or the marker model below would prove nothing.
    ASSERT_EQ(bare->GetMesh(), nullptr);
    mHelper->EditorThinkFunction();
    EXPECT_STREQ(bare->GetModelFile().AsChar(), "data\\helper\\excl_mark.Model");
}

TEST_F(VornHelperFixture, HeightMapsAreCollectedOnceFromTheHelpersChildrenAndFoundByTypeAndRank)
{
    // A registry left by an earlier test is reused and one is created only if there is none. It
    // may still hold maps, so it is cleared either way.
    cHeightMapRegistry* list = cHeightMapRegistry::Instance();
    if (!list)
        list = new cHeightMapRegistry();
    list->Clear();
    auto* ground0 = Create<cHeightMap>("Editor_Heightmap");
    auto* water = Create<cHeightMap>("Editor_Heightmap");
    auto* ground1 = Create<cHeightMap>("Editor_Heightmap");
    auto* loose = Create<cHeightMap>("Editor_Heightmap");
    ASSERT_TRUE(ground0 && water && ground1 && loose);
    ground0->mType = 0;
    water->mType = 1;
    ground1->mType = 0;
    loose->mType = 0;
    // The order of attaching decides the rank within a type: ground0 becomes rank 0 and ground1
    // rank 1 of type 0, while water is rank 0 of type 1.
    for (cHeightMap* child : {ground0, water, ground1})
        ASSERT_TRUE(child->AttachToParent(mHelper));

    // The arguments after the list are type and rank. A rank past the end, a negative one, an
    // unknown type or a null list all give null.
    EXPECT_EQ(HeightMapList_Find(list, 0, 0), ground0) << "an empty list has the helper collect first";
    EXPECT_EQ(HeightMapList_Find(list, 0, 1), ground1);
    EXPECT_EQ(HeightMapList_Find(list, 1, 0), water);
    EXPECT_EQ(HeightMapList_Find(list, 0, 2), nullptr) << "a map that is no child of the helper is not listed";
    EXPECT_EQ(HeightMapList_Find(list, 2, 0), nullptr);
    EXPECT_EQ(HeightMapList_Find(list, 0, -1), nullptr);
    EXPECT_EQ(HeightMapList_Find(nullptr, 0, 0), nullptr);

    // The fourth map becomes a child only after the collection, so a second call must leave the
    // list at three.
    ASSERT_TRUE(loose->AttachToParent(mHelper));
    mHelper->CollectHeightMaps();
    EXPECT_EQ(list->mSearched.size(), 3u) << "collected once per helper";
    // The registry outlives this test's maps and must not keep pointers to them.
    list->Clear();
}

TEST_F(VornHelperFixture, TheEntityListButtonWritesKeyModelAndPositionInTabbedColumns)
{
    ASSERT_NE(Create<cPhysXEntity>("Indestructible_Dynamic", VisVector_cl(1.5f, -2.0f, 3.0f)), nullptr);
    ASSERT_NE(Create<cRefTargetEntity>("Area_Circle", VisVector_cl(0.0f, 0.0f, 0.5f)), nullptr);
    Press("mLogEntityModelsAndSettingsKeys");

    // Binary mode keeps the bytes as written, so tabs and line ends are compared without
    // conversion.
    std::ifstream file(mData.GetRoot() / "_entity_modell_settings_key.txt", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Either key text ends at column 20: four tabs reach 48 (past 44), six more 96; each
    // number then tabs to its stop (104 -> 112, 121 -> 128, 136 -> 144).
    const std::string physicsLine =
        "(\xc3\xbcres settings key)\t\t\t\t\t\t\t\t\t\t1.500000\t-2.000000\t3.000000\t\n";
    const std::string areaLine = "(nincs settings key)\t\t\t\t\t\t\t\t\t\t0.000000\t0.000000\t0.500000\t\n";
    // The lines are searched for and not compared with the whole file, as other entities may be
    // listed too.
    EXPECT_NE(text.find(physicsLine), std::string::npos) << text;
    EXPECT_NE(text.find(areaLine), std::string::npos) << text;
}

TEST_F(VornHelperFixture, TheEntityListShowsModelsWithoutTheirLeadingSlashOrAssetFolder)
{
    struct Case { const char* fileName; const char* listed; };
    // The first path loses its leading slash and the asset folder. The second has no asset folder,
    // so just the slash goes. The third begins with two slashes, which stay, while the asset
    // folder is cut out of the middle.
    const Case cases[] = {
        {"\\data\\level\\asset\\buildings\\hut.Model", "buildings\\hut.Model"},
        {"/data\\units\\tank.Model", "data\\units\\tank.Model"},
        {"\\\\server\\data\\level\\asset\\rock.Model", "\\\\server\\rock.Model"},
    };
    const VModelInfo model;
    for (const Case& c : cases)
    {
        cPhysXEntity* entity = Create<cPhysXEntity>("Indestructible_Dynamic");
        ASSERT_NE(entity, nullptr);
        entity->SetMesh(new VDynamicMesh(c.fileName, model));
    }
    Press("mLogEntityModelsAndSettingsKeys");
    std::ifstream file(mData.GetRoot() / "_entity_modell_settings_key.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        // The tabs on both sides make the name fill its whole column, so a leftover slash or
        // folder would not match.
        EXPECT_NE(text.find(std::string("\t") + c.listed + "\t"), std::string::npos) << text;
    }
}

// The path camera flies the main camera along one path; a hand move or a missing path ends
// it with the camera back where it was.
TEST_F(VornHelperFixture, ThePathCameraFliesAlongItsPathAndAHandMoveEndsIt)
{
    // Two parallel paths run from x 1000 to 2000 at height 300, the camera's at y 0 and the
    // target's at y 500. A camera looking at its target therefore faces roughly along +y.
    for (const char* key : {"cam_pos", "cam_target"})
    {
        auto* path = new VisPath_cl();
        VisScene_cl::Get().AddPath(path);
        path->SetObjectKey(key);
        const float y = std::string(key) == "cam_pos" ? 0.0f : 500.0f;
        ASSERT_TRUE(path->SetNodes({VisVector_cl(1000.0f, y, 300.0f), VisVector_cl(2000.0f, y, 300.0f)}, false));
    }
    const VisVector_cl start(5.0f, 6.0f, 7.0f);
    PlaceCamera(start, VisMatrix3x3_cl());

    mHelper->mCameraPathPos = "cam_pos";
    mHelper->mCameraPathTarget = "missing";
    // The switch is set by hand because Press does not write it; the editor would have done so
    // before sending the message.
    mHelper->mStartPathCamera = 1;
    Press("mStartPathCamera", "True");
    EXPECT_FALSE(mHelper->IsPathCameraRunning()) << "a path that is not there switches the request off";

    mHelper->mCameraPathTarget = "cam_target";
    Press("mStartPathCamera", "True");
    ASSERT_TRUE(mHelper->IsPathCameraRunning());
    // Starting the flight is not enough to check the position; a tick places the camera on the
    // path.
    mHelper->EditorThinkFunction();
    const VisVector_cl flown = Vision::GetMainCameraPosition();
    EXPECT_GE(flown.x, 1000.0f) << "the camera is on its path";
    EXPECT_NEAR(flown.y, 0.0f, 1e-3f);
    // Column 0 is the viewing direction. From (1000, 0, 300) to (1000, 500, 300) it would be
    // exactly +y, and the limit of 0.9 leaves room for the two being slightly apart along x.
    EXPECT_GT(Vision::GetMainCameraRotation().GetColumn(0).y, 0.9f) << "looking at the target path";

    // This position is far off the path, so the next tick takes it for a move by hand, stops the
    // flight and returns to the start.
    PlaceCamera(VisVector_cl(-50.0f, 0.0f, 0.0f), VisMatrix3x3_cl());
    mHelper->EditorThinkFunction();
    EXPECT_FALSE(mHelper->IsPathCameraRunning());
    EXPECT_TRUE(Vision::GetMainCameraPosition() == start);
    // The paths were added to the shared scene, so they are cleared before another test can find
    // them by key.
    VisScene_cl::Get().Clear();
}

// The rebuild buttons run once and switch themselves back off.
TEST_F(VornHelperFixture, TheRebuildButtonsRunAndSwitchBackOff)
{
    // The member is set to 1 first, as otherwise the 0 expected below would hold without the
    // button doing anything.
    mHelper->mRebuildTrafficLinks = 1;
    Press("mRebuildTrafficLinks", "TRUE");
    EXPECT_EQ(mHelper->mRebuildTrafficLinks, 0);
    mHelper->mRebuildWireLinks = 1;
    Press("mRebuildWireLinks", "TRUE");
    EXPECT_EQ(mHelper->mRebuildWireLinks, 0);
}

// The water grid: 100 lines each way within 5000 of the camera, only with both switches.
TEST_F(VornHelperFixture, TheWaterGridNeedsBothSwitchesAndSpans5000AroundTheCamera)
{
    PlaceCamera(VisVector_cl(300.0f, -200.0f, 50.0f), VisMatrix3x3_cl());
    struct cCase
    {
        int debugDraw;
        int water;
        int lines;
    };
    // Both switches on give 100 lines each way, 200 in all; with either one off, nothing may be
    // drawn.
    for (const cCase& c : {cCase{1, 1, 200}, cCase{0, 1, 0}, cCase{1, 0, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.debugDraw << " " << c.water);
        mHelper->mEnableDebugDraw = c.debugDraw;
        mHelper->mDrawWaterLevel = c.water;
        mHelper->mWaterLevel = 25.0f;
        // The frame's list is emptied in each round, so the count covers one DrawDebug call.
        VisDrawList_cl::Frame().Clear();
        mHelper->DrawDebug();
        ASSERT_EQ(VisDrawList_cl::Frame().GetLineCount(), c.lines);
        if (c.lines == 0)
            continue;
        const VisDebugLine* first = VisDrawList_cl::Frame().GetLine(0);
        // The grid starts 5000 below the camera on both axes: 300 - 5000 = -4700 and -200 - 5000 =
        // -5200. The line ends at y -200 + 5000 = 4800. Its height is the water level 25, not the
        // camera's 50.
        EXPECT_TRUE(first->mStart == VisVector_cl(-4700.0f, -5200.0f, 25.0f));
        EXPECT_TRUE(first->mEnd == VisVector_cl(-4700.0f, 4800.0f, 25.0f));
        EXPECT_EQ(first->mColor, VColorRef(255, 192, 0, 255));
    }
    VisDrawList_cl::Frame().Clear();
}

// "hm <type>" shows the grids of that type's maps: two lines a cell, the last row and
// column of cells left out, heights an eighth of a sample over the base.
TEST_F(VornHelperFixture, TheChosenHeightMapTypeDrawsItsGrid)
{
    cHeightMapRegistry* list = cHeightMapRegistry::Instance();
    if (!list)
        list = new cHeightMapRegistry();
    list->Clear();
    auto* map = Create<cHeightMap>("Editor_Heightmap");
    ASSERT_NE(map, nullptr);
    map->mType = 2;
    // A grid of 4 by 4 cells has 5 by 5 corner samples. A sample of 80 is 80 / 8 = 10 over the
    // base of 30, so flat ground lies at 40.
    std::vector<uint16_t> samples(5 * 5, 80);
    // The index is x * 5 + y, here 7, so y runs fastest. The corner lies at 100 + 1 * 10 = 110 and
    // 200 + 2 * 10 = 220, and its height is 30 + 160 / 8 = 50.
    samples[1 * 5 + 2] = 160;   // x 1, y 2
    ASSERT_TRUE(map->SetGrid(4, 4, 10.0f, 10.0f, 100.0f, 200.0f, 30.0f, samples));
    ASSERT_TRUE(map->AttachToParent(mHelper));
    // The map has to be attached before this call, which makes the helper collect its height maps.
    mHelper->OnSceneVariablesApplied();
    ASSERT_TRUE(mHelper->HasHeightMapList());

    VisDrawList_cl::Frame().Clear();
    mHelper->mHeightMapType = -1;
    mHelper->DrawDebug();
    EXPECT_EQ(VisDrawList_cl::Frame().GetLineCount(), 0);
    mHelper->mHeightMapType = 2;
    mHelper->DrawDebug();
    // Of the 4 by 4 cells the last row and column are left out; 3 * 3 cells with two lines each
    // make 18.
    ASSERT_EQ(VisDrawList_cl::Frame().GetLineCount(), 3 * 3 * 2);
    // Checks inside the loop run only for matching lines, so this flag makes the test fail if no
    // line starts at the raised corner.
    bool raised = false;
    for (int i = 0; i < VisDrawList_cl::Frame().GetLineCount(); ++i)
    {
        const VisDebugLine* line = VisDrawList_cl::Frame().GetLine(i);
        if (line->mStart.x == 110.0f && line->mStart.y == 220.0f)
        {
            EXPECT_FLOAT_EQ(line->mStart.z, 30.0f + 160 * 0.125f);
            raised = true;
        }
        else if (line->mStart == VisVector_cl(100.0f, 200.0f, 40.0f))
        {
            EXPECT_EQ(line->mColor, VColorRef(255, 255, 255, 255));
        }
    }
    EXPECT_TRUE(raised);
    VisDrawList_cl::Frame().Clear();
    list->Clear();
}
