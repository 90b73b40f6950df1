#include "world/FlatTestSector.h"
#include "entities/StaticEntityTestSupport.h"

#include "entities/cStaticBaseEntity.h"
#include "entities/cVornHelper.h"
#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"
#include "render/cWireNode.h"

#include "Vision/VModelTable.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisScene_cl.h"

#include <memory>
#include <vector>

namespace
{
constexpr const char* SETTINGS = "Pole.WireNode_1 = 0/0/300\n";

// The height map's and the wire node's editor paths: buttons, saving and debug drawing.
class WorldEditorFixture : public StaticEntityFixture
{
protected:
    WorldEditorFixture() : StaticEntityFixture(SETTINGS) {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        if (HasFatalFailure())
            return;
        mData.Write("data\\models.json", R"({"models":[
            {"path":"data\\mast.Model","boundingBox":{"min":[-20,-20,0],"max":[20,20,150]}}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        std::unique_ptr<VTerrainSectorManager> terrain = MakeFlatTestSector(false);
        ASSERT_NE(terrain, nullptr);
        VisScene_cl::Get().SetTerrain(std::move(terrain));
        cHeightMapRegistry::Instance()->Clear();
        VisDrawList_cl::Frame().Clear();
    }

    void TearDown() override
    {
        Vision::SetEditorState(false, 0);
        VisDrawList_cl::Frame().Clear();
        VisScene_cl::Get().SetTerrain(nullptr);
        cHeightMapRegistry::Instance()->Clear();
        VModelTable::Global().Clear();
        StaticEntityFixture::TearDown();
    }

    cHeightMap* MakeMap(int type)
    {
        auto* map = Create<cHeightMap>("Editor_Heightmap");
        map->mDetailInSector = 4;
        map->mType = type;
        return map;
    }

    static int Lines() { return VisDrawList_cl::Frame().GetLineCount(); }
};
} // namespace

TEST_F(WorldEditorFixture, TheGenerateButtonAndSavingBakeAMapThatHasNoSamples)
{
    Vision::SetEditorState(true, 0);
    cHeightMap* pressed = MakeMap(cHeightMap::TYPE_LANDSCAPE);
    // A change to False, or of another variable, generates nothing.
    Vision::Game().SendMsg(pressed, VIS_MSG_EDITOR_PROPERTY_CHANGED, reinterpret_cast<intptr_t>("mGenerateNow"),
                           reinterpret_cast<intptr_t>("False"));
    Vision::Game().SendMsg(pressed, VIS_MSG_EDITOR_PROPERTY_CHANGED, reinterpret_cast<intptr_t>("mHeightAddon"),
                           reinterpret_cast<intptr_t>("True"));
    EXPECT_TRUE(pressed->GetSamples().empty());
    ASSERT_TRUE(pressed->SetVariable("mGenerateNow", "TRUE"));
    Vision::Game().SendMsg(pressed, VIS_MSG_EDITOR_PROPERTY_CHANGED, reinterpret_cast<intptr_t>("mgeneratenow"),
                           reinterpret_cast<intptr_t>("true"));
    // The flat ground at 10 is the terrain's floor, the map's base: sample 0 everywhere.
    EXPECT_EQ(pressed->GetSamples(), std::vector<uint16_t>(25, 0));
    EXPECT_FLOAT_EQ(pressed->GetHeight(50.0f, 50.0f, cHeightMap::NO_HEIGHT, true), 10.0f);
    EXPECT_FALSE(pressed->mGenerateNow);   // the button springs back

    // Saving generates a map without samples unless its type is NONE.
    struct Case
    {
        int type;
        bool generated;
    };
    for (const Case& c : {Case{cHeightMap::TYPE_LANDSCAPE, true}, Case{cHeightMap::TYPE_ALL, true},
                          Case{cHeightMap::TYPE_NONE, false}})
    {
        SCOPED_TRACE(c.type);
        cHeightMap* saved = MakeMap(c.type);
        (void)Save(*saved);
        EXPECT_EQ(saved->GetSamples().empty(), !c.generated);
    }
}

TEST_F(WorldEditorFixture, TheMapDrawsItsGridAndObstaclesWhenShownOrForced)
{
    auto* mast = Create<cStaticBaseEntity>("cStaticBaseEntity", VisVector_cl(100.0f, 300.0f, 10.0f));
    mast->SetModelFileName("data\\mast.Model");
    mast->OnSceneVariablesApplied();
    cHeightMapRegistry::Instance()->mEntities.push_back(mast->GetHandle());
    cHeightMap* map = MakeMap(cHeightMap::TYPE_TREES_AND_SMALL_BUILDINGS);
    ASSERT_TRUE(map->Generate());
    ASSERT_EQ(map->GetSectors().size(), 1u);
    map->DebugDraw(false);
    EXPECT_EQ(Lines(), 0);   // not shown
    map->DebugDraw(true);
    // Two lines a cell of the 4 x 4 grid, then the obstacle's star: a = 0, 0.4 .. 6.0.
    ASSERT_EQ(Lines(), 2 * 16 + 16);
    const VisDebugLine& first = *VisDrawList_cl::Frame().GetLine(0);
    EXPECT_FLOAT_EQ(first.mEnd.x, 100.0f);
    const VisDebugLine& star = *VisDrawList_cl::Frame().GetLine(32);
    EXPECT_FLOAT_EQ(star.mStart.y, 300.0f + 50.0f);   // radius 50 at a = 0
    EXPECT_EQ(star.mColor, VColorRef(128, 64, 255, 255));   // one member: odd

    // In the game the shown grid draws only while the level's helper shows its debug drawing.
    VisDrawList_cl::Frame().Clear();
    map->mDisplayHeightmap = true;
    map->ThinkFunction();
    EXPECT_EQ(Lines(), 0);   // no helper
    auto* helper = Create<cVornHelper>("Editor_Helper");
    map->ThinkFunction();
    EXPECT_EQ(Lines(), 0);   // its drawing is off
    helper->ToggleDebugDraw();
    map->ThinkFunction();
    EXPECT_EQ(Lines(), 48);
    // A loaded map starts hidden.
    map->OnDeserializationCallback();
    EXPECT_FALSE(map->mDisplayHeightmap);
}

TEST_F(WorldEditorFixture, AWireNodeDrawsALineToEachLivingLinkInTheEditorOnly)
{
    auto* a = Create<cWireNode>("Wire_Node", VisVector_cl(0.0f, 0.0f, 10.0f));
    auto* b = Create<cWireNode>("Wire_Node", VisVector_cl(250.0f, 0.0f, 10.0f));
    auto* c = Create<cWireNode>("Wire_Node", VisVector_cl(0.0f, 120.0f, 10.0f));
    a->AddLink(b);
    a->AddLink(c);
    a->DebugDraw();
    EXPECT_EQ(Lines(), 0);   // outside the editor
    Vision::SetEditorState(true, 0);
    a->DebugDraw();
    // 1 + 250 / 100 = 3 pieces to b, 1 + 120 / 100 = 2 to c.
    EXPECT_EQ(Lines(), 5);
    Destroy(c);
    VisDrawList_cl::Frame().Clear();
    a->DebugDraw();
    EXPECT_EQ(Lines(), 3);   // the destroyed neighbour is not followed
}
