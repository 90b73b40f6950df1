/*
 * Checks height maps baked from terrain, areas and tall objects against numbers worked out by
 * hand. A test places terrain in the scene, offers objects through the shared cHeightMapRegistry,
 * calls Generate on a map and reads back its samples, heights and obstacle sectors. Further tests
 * carry a baked map through saving and loading, query it for obstacles, and collect maps under a
 * helper. The fixture starts each test on one flat sector, which some tests replace with terrain
 * of their own before generating.
 */
#include "world/HeightMapWorldFixture.h"

#include "ai/nav/cAiArea.h"
#include "entities/cVornHelper.h"
#include "entities/cStaticBaseEntity.h"
#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"

#include "Vision/VModelTable.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisScene_cl.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
class HeightMapFixture : public cHeightMapWorldFixture
{
protected:
    void SetUp() override
    {
        cHeightMapWorldFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        // The only model in the table, and the one MakeMast names. Its box is what the expected
        // radii and tops in the tests rest on.
        mData.Write("data\\models.json", R"({"models":[
            {"path":"data\\mast.Model","boundingBox":{"min":[-20,-20,0],"max":[20,20,150]}}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        ASSERT_NO_FATAL_FAILURE(PlaceFlatSector(false));
    }

    cHeightMap* MakeMap(int type)
    {
        auto* map = Create<cHeightMap>("Editor_Heightmap");
        // Four cells along a 400 wide sector make cells of 100 and 5 x 5 samples.
        map->mDetailInSector = 4;
        map->mType = type;
        return map;
    }

    // A 40 x 40 x 150 mast standing at (x, y) on the ground at 10, offered to the objects pass.
    cStaticBaseEntity* MakeMast(float x, float y)
    {
        auto* mast = Create<cStaticBaseEntity>("cStaticBaseEntity", VisVector_cl(x, y, 10.0f));
        mast->SetModelFileName("data\\mast.Model");
        mast->OnSceneVariablesApplied();
        // The objects pass works from this list, so a mast that is merely created would not be
        // baked. Tests may replace the list to change which masts count and in what order.
        cHeightMapRegistry::Instance()->mEntities.push_back(mast->GetHandle());
        return mast;
    }
};
} // namespace

TEST_F(HeightMapFixture, TerrainAreasAndATallObjectBakeAsWorkedByHand)
{
    cHeightMap* map = MakeMap(cHeightMap::TYPE_TREES_AND_SMALL_BUILDINGS);
    // A platform 30 high, 120 around (200, 200): the middle sample and its four neighbours.
    auto* area = Create<cAiArea>("Area_Circle", VisVector_cl(200.0f, 200.0f, 30.0f));
    ASSERT_NE(area, nullptr);
    // The radius must be in place before OnSceneVariablesApplied, as it would be when a level is
    // loaded.
    ASSERT_TRUE(area->SetVariable("mRadius", "120"));
    area->OnSceneVariablesApplied();
    ASSERT_TRUE(area->AttachToParent(map));
    // Its top (150 x 0.55 + 85 = 167.5) stands 157.5 over the ground, above the 100 allowed:
    // its 3 x 3 window (radius 40) rises by 100 and it becomes an obstacle of radius 50.
    cStaticBaseEntity* mast = MakeMast(100.0f, 300.0f);
    ASSERT_TRUE(map->Generate());
    EXPECT_EQ(map->GetWidth(), 4);
    EXPECT_FLOAT_EQ(map->GetCellSizeX(), 100.0f);
    // Without water the ground at 10, the terrain's floor, is sample 0.
    std::vector<uint16_t> expected(25, 0);
    // Samples are indexed ix * 5 + iy, with x as the slow index. The neighbours lie 100 from the
    // centre, inside the radius of 120, and the diagonal ones about 141 away, outside it. The
    // platform is 20 above the floor, and at 8 steps a unit that makes 160.
    for (int index : {2 * 5 + 2, 1 * 5 + 2, 3 * 5 + 2, 2 * 5 + 1, 2 * 5 + 3})
        expected[static_cast<size_t>(index)] = 160;
    // The rise of 100 is 800 steps, added on top of what is there. The window around sample (1, 3)
    // shares (1, 2), (2, 2) and (2, 3) with the platform, and those three end at 960.
    for (int ix = 0; ix <= 2; ++ix)
        for (int iy = 2; iy <= 4; ++iy)
            expected[static_cast<size_t>(ix * 5 + iy)] += 800;
    EXPECT_EQ(map->GetSamples(), expected);
    ASSERT_EQ(map->GetSectors().size(), 1u);
    ASSERT_EQ(map->GetSectors()[0].mObjects.size(), 1u);
    EXPECT_EQ(map->GetSectors()[0].mObjects[0].mEntity, mast->GetHandle());
    EXPECT_FLOAT_EQ(map->GetSectors()[0].mObjects[0].mRadius, 50.0f);
    // 85 is the middle of the mast's box, 10 + 75, and 0.55 of its height is a little more than
    // the half above that middle.
    EXPECT_FLOAT_EQ(map->GetSectors()[0].mObjects[0].mTop, 167.5f);
    // The sector's bounds are the obstacle's centre less and plus its radius: 100 - 50 here and
    // 300 + 50 below.
    EXPECT_FLOAT_EQ(map->GetSectors()[0].mMinX, 50.0f);
    EXPECT_FLOAT_EQ(map->GetSectors()[0].mMaxY, 350.0f);
    // A second pass over the same object makes no second obstacle.
    ASSERT_TRUE(map->Generate());
    EXPECT_EQ(map->GetSectors().size(), 1u);
    // A landscape map holds the ground and areas only.
    cHeightMap* landscape = MakeMap(cHeightMap::TYPE_LANDSCAPE);
    ASSERT_TRUE(landscape->Generate());
    // The area is attached to the first map and not to this one, so not even the platform appears.
    // Sample 0 then reads back as the floor's own height of 10.
    EXPECT_EQ(landscape->GetSamples(), std::vector<uint16_t>(25, 0));
    EXPECT_FLOAT_EQ(landscape->GetHeight(50.0f, 50.0f, cHeightMap::NO_HEIGHT, true), 10.0f);
    EXPECT_TRUE(landscape->GetSectors().empty());
}

TEST_F(HeightMapFixture, OverlappingObstaclesEndInOneSectorWhateverTheirOrder)
{
    cStaticBaseEntity* a = MakeMast(100.0f, 100.0f);
    cStaticBaseEntity* b = MakeMast(280.0f, 100.0f);    // 180 from a: beyond 50 + 50
    cStaticBaseEntity* c = MakeMast(190.0f, 100.0f);    // 90 from each: links both
    // With c last, a and b already stand in sectors of their own, and adding c has to merge the
    // two. With c first, the sector grows as the others join it.
    for (const std::vector<cEntityHandle>& order :
         {std::vector<cEntityHandle>{a->GetHandle(), b->GetHandle(), c->GetHandle()},
          std::vector<cEntityHandle>{c->GetHandle(), b->GetHandle(), a->GetHandle()},
          std::vector<cEntityHandle>{b->GetHandle(), a->GetHandle(), c->GetHandle()}})
    {
        cHeightMapRegistry::Instance()->mEntities = order;
        // A new map for each order, so no sectors are left over from the order before.
        cHeightMap* map = MakeMap(cHeightMap::TYPE_TREES_AND_SMALL_BUILDINGS);
        ASSERT_TRUE(map->Generate());
        ASSERT_EQ(map->GetSectors().size(), 1u);
        EXPECT_EQ(map->GetSectors()[0].mObjects.size(), 3u);
        EXPECT_FLOAT_EQ(map->GetSectors()[0].mMinX, 50.0f);
        // From a's 100 - 50 to b's 280 + 50, so the merged sector spans all three masts.
        EXPECT_FLOAT_EQ(map->GetSectors()[0].mMaxX, 330.0f);
    }
    // Without c the two stand apart.
    cHeightMapRegistry::Instance()->mEntities = {a->GetHandle(), b->GetHandle()};
    cHeightMap* apart = MakeMap(cHeightMap::TYPE_TREES_AND_SMALL_BUILDINGS);
    ASSERT_TRUE(apart->Generate());
    EXPECT_EQ(apart->GetSectors().size(), 2u);
}

TEST_F(HeightMapFixture, ObstaclesTravelWithTheRecordAndTruncatedOnesAreRefused)
{
    cStaticBaseEntity* mast = MakeMast(100.0f, 300.0f);
    cHeightMap* map = MakeMap(cHeightMap::TYPE_TREES_AND_SMALL_BUILDINGS);
    ASSERT_TRUE(map->Generate());
    const std::vector<uint8_t> saved = Save(*map);
    // The target starts empty and without a type, so what it holds afterwards came from the
    // record.
    cHeightMap* loaded = MakeMap(cHeightMap::TYPE_NONE);
    Load(*loaded, saved);
    ASSERT_TRUE(loaded->WantsDeserializationCallback());
    loaded->OnDeserializationCallback();
    EXPECT_EQ(loaded->GetSamples(), map->GetSamples());
    ASSERT_EQ(loaded->GetSectors().size(), 1u);
    EXPECT_EQ(loaded->GetSectors()[0].mObjects[0].mEntity, mast->GetHandle());
    EXPECT_FLOAT_EQ(loaded->GetSectors()[0].mMinY, 250.0f);
    // Saving the loaded map gives the same bytes, so the record loses nothing on the way through.
    EXPECT_EQ(Save(*loaded), saved);
    // Every cut of the obstacle part leaves the map as it was.
    for (size_t cut = 1; cut <= 16; ++cut)
    {
        cHeightMap* target = MakeMap(cHeightMap::TYPE_NONE);
        // The archive is told of fewer bytes than were saved, so reading runs out inside the
        // obstacle data at the record's end.
        VArchive in(saved.data(), saved.size() - cut);
        target->Serialize(in);
        EXPECT_TRUE(in.HasError()) << cut;
        EXPECT_TRUE(target->GetSectors().empty()) << cut;
        // The samples must stay empty too, although only obstacle bytes are cut: a map takes over
        // a record whole or not at all.
        EXPECT_TRUE(target->GetSamples().empty()) << cut;
    }
}

TEST_F(HeightMapFixture, GroundBelowZeroBakesAtItsOwnDepth)
{
    // A slope from -300 at x 0 up to -100 at x 400, the same along y.
    std::vector<float> heights(25);
    // The terrain's heights run row by row, iy * 5 + ix, the other way round from the map's
    // samples.
    for (int iy = 0; iy <= 4; ++iy)
        for (int ix = 0; ix <= 4; ++ix)
            heights[static_cast<size_t>(iy * 5 + ix)] = -300.0f + 50.0f * static_cast<float>(ix);
    auto terrain = std::make_unique<VTerrainSectorManager>();
    ASSERT_TRUE(terrain->SetGrid(0.0f, 0.0f, 400.0f, 1, 1, 4, heights));
    // Replaces the flat sector placed by SetUp, and has to happen before Generate reads the
    // scene's terrain.
    VisScene_cl::Get().SetTerrain(std::move(terrain));
    cHeightMap* map = MakeMap(cHeightMap::TYPE_LANDSCAPE);
    ASSERT_TRUE(map->Generate());
    for (int ix = 0; ix <= 4; ++ix)
    {
        SCOPED_TRACE(ix);
        const float x = 100.0f * static_cast<float>(ix);
        EXPECT_FLOAT_EQ(map->GetHeight(x, 200.0f, cHeightMap::NO_HEIGHT, true), -300.0f + 50.0f * ix);
    }
    // Halfway between the samples at x 100 and 200, which are -250 and -200, so the height is
    // interpolated.
    EXPECT_FLOAT_EQ(map->GetHeight(150.0f, 20.0f, cHeightMap::NO_HEIGHT, true), -225.0f);
}

TEST_F(HeightMapFixture, ADetailPastWhatAMapHoldsGeneratesNothingAndKeepsTheGrid)
{
    // 2 x 2 sectors: the largest int's sides, 2^32 cells each, multiply past 64 bits.
    auto terrain = std::make_unique<VTerrainSectorManager>();
    ASSERT_TRUE(terrain->SetGrid(0.0f, 0.0f, 400.0f, 2, 2, 1, std::vector<float>(9, 10.0f)));
    VisScene_cl::Get().SetTerrain(std::move(terrain));
    cHeightMap* map = MakeMap(cHeightMap::TYPE_LANDSCAPE);
    ASSERT_TRUE(map->Generate());
    const std::vector<uint16_t> kept = map->GetSamples();
    // Two sectors of four cells each along x.
    ASSERT_EQ(map->GetWidth(), 8);
    // 2048 gives (2 x 2048 + 1)^2 samples, just past the 2^24 a map holds.
    for (const char* detail : {"2147483647", "1073741824", "16777216", "2048", "0", "-1", "-2147483648"})
    {
        SCOPED_TRACE(detail);
        ASSERT_TRUE(map->SetVariable("mDetailInSector", detail));
        // 1073741824 over two sectors is 2^31 cells a side, one more than an int can hold. Zero
        // and negative details are refused as well, and a refusal must come before the earlier
        // grid is touched.
        EXPECT_FALSE(map->Generate());
        EXPECT_EQ(map->GetWidth(), 8);
        EXPECT_EQ(map->GetSamples(), kept);
    }
}

TEST_F(HeightMapFixture, TheHelperListsOnlySearchedTypesAndNamesTheUnnamed)
{
    auto* helper = Create<cVornHelper>("Editor_Helper");
    ASSERT_NE(helper, nullptr);
    struct cCase
    {
        int mType;
        const char* mKey;
        bool mListed;
        const char* mNamed;
    };
    // Only an empty key is filled in, so OwnGround stays. A raycast map is listed but gets no
    // name, and a map without a type gets neither.
    const cCase cases[] = {
        {cHeightMap::TYPE_LANDSCAPE, "", true, "hm_Landscape"},
        {cHeightMap::TYPE_TREES_AND_SMALL_BUILDINGS, "", true, "hm_Objects"},
        {cHeightMap::TYPE_RAYCAST, "", true, ""},
        {cHeightMap::TYPE_LANDSCAPE, "OwnGround", true, "OwnGround"},
        {cHeightMap::TYPE_NONE, "", false, ""},
    };
    std::vector<cHeightMap*> maps;
    for (const cCase& c : cases)
    {
        cHeightMap* map = MakeMap(c.mType);
        map->SetObjectKey(c.mKey);
        ASSERT_TRUE(map->AttachToParent(helper));
        maps.push_back(map);
    }
    helper->CollectHeightMaps();
    const std::vector<cHeightMap*>& listed = cHeightMapRegistry::Instance()->mSearched;
    for (size_t i = 0; i < maps.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Maps and cases were filled in the same order, so one index serves both.
        EXPECT_EQ(std::find(listed.begin(), listed.end(), maps[i]) != listed.end(), cases[i].mListed);
        EXPECT_STREQ(maps[i]->GetObjectKey(), cases[i].mNamed);
    }
    EXPECT_EQ(HeightMapList_Find(cHeightMapRegistry::Instance(), cHeightMap::TYPE_NONE, 0), nullptr);
}

TEST_F(HeightMapFixture, ADeadObjectIsNoLongerAnObstacle)
{
    cStaticBaseEntity* mast = MakeMast(100.0f, 300.0f);
    cHeightMap* map = MakeMap(cHeightMap::TYPE_TREES_AND_SMALL_BUILDINGS);
    ASSERT_TRUE(map->Generate());
    std::vector<cObstacleCluster> found;
    map->FindObstacles(VisVector_cl(100.0f, 250.0f, 50.0f), 500.0f, found);
    ASSERT_EQ(found.size(), 1u);
    // The map is not generated again after this, so the query itself has to leave out objects that
    // have died since the bake.
    mast->SetDeadSilently();
    ASSERT_FALSE(mast->IsAlive());
    // The vector still holds the first result, so FindObstacles must empty it and not just append.
    map->FindObstacles(VisVector_cl(100.0f, 250.0f, 50.0f), 500.0f, found);
    EXPECT_TRUE(found.empty()) << "the dead mast stands in no helicopter's way";
}

TEST(HeightMapSamples, TheHighestSampleIs52428)
{
    EXPECT_EQ(cHeightMap::QuantiseHeight(1.0e9f, -40.0f), 52428);
    // 6553.5 above the floor at 8 steps a unit is exactly 52428; the far greater height before it
    // is held to the same value.
    EXPECT_EQ(cHeightMap::QuantiseHeight(6553.5f - 40.0f, -40.0f), 52428);
    // 60 below the floor gives 0 and does not wrap round to a large unsigned value.
    EXPECT_EQ(cHeightMap::QuantiseHeight(-100.0f, -40.0f), 0);
}
