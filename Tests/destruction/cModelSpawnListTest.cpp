// Leftover model lists: names to paths, the built-in ranges and random picks.
#include "physics/cModelSpawnList.h"

#include "core/cMersenneTwister.h"

#include <gtest/gtest.h>

#include <string>

// The first entry is checked in full for each row, so an odd second name must not disturb the one
// before it. Only the path and the upper scale of the second entry vary: 0.5 comes from the junk2
// ranges, 1.0 from the default.
TEST(cModelSpawnList, ListsTurnIntoPathsWithTheirRanges)
{
    struct Case
    {
        const char* list;
        const char* second;        // path of the second entry
        float secondScaleMax;
    };
    const Case cases[] = {
        {"junk1,junk2", "data\\level\\asset\\objects\\junk2.Model", 0.5f},
        {"junk1, junk2", "data\\level\\asset\\objects\\ junk2.Model", 1.0f},   // the space stays: default ranges
        {"junk1,,junk2,", "data\\level\\asset\\objects\\junk2.Model", 0.5f},   // empty names are skipped
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        cModelSpawnList list;
        list.Init();
        ParseModelSpawnList(c.list, list);
        ASSERT_EQ(list.GetCount(), 2u);
        EXPECT_STREQ(list.GetEntry(0).mPath, "data\\level\\asset\\objects\\junk1.Model");
        EXPECT_EQ(list.GetEntry(0).mRotationMin.x, -180.0f);
        EXPECT_EQ(list.GetEntry(0).mRotationMax.x, 180.0f);
        EXPECT_EQ(list.GetEntry(0).mScaleMin, 0.3f);
        EXPECT_EQ(list.GetEntry(0).mScaleMax, 0.5f);
        EXPECT_STREQ(list.GetEntry(1).mPath, c.second);
        EXPECT_EQ(list.GetEntry(1).mScaleMax, c.secondScaleMax);
    }
}

TEST(cModelSpawnList, ForwardSlashesAreLookedUpAsBackslashesButKept)
{
    cModelSpawnList list;
    list.Init();
    ParseModelSpawnList("sub/../tanktrap", list);
    ASSERT_EQ(list.GetCount(), 1u);
    // The path keeps the name as written, with its forward slash and its "..". Slashes are only
    // evened out for the lookup of the ranges.
    EXPECT_STREQ(list.GetEntry(0).mPath, "data\\level\\asset\\objects\\sub/../tanktrap.Model");
    // Addresses are compared, not values: both spellings must reach the very same table entry.
    EXPECT_EQ(&FindDebrisModelEntry("data/level/asset/objects/tanktrap"),
              &FindDebrisModelEntry("data\\level\\asset\\objects\\tanktrap"));
    EXPECT_EQ(FindDebrisModelEntry("data/level/asset/objects/tanktrap").mRotationMax.y, 90.0f);
    EXPECT_EQ(FindDebrisModelEntry("data\\level\\asset\\objects\\cave_metal_frame3").mRotationMin.x, -180.0f)
        << "no entry: the default";
    EXPECT_EQ(FindDebrisModelEntry("DATA\\LEVEL\\ASSET\\OBJECTS\\JUNK1").mScaleMax, 1.0f) << "case counts";
}

// The upper count is exclusive: 2 to 5 gives 2, 3 or 4 picks. Equal bounds are the exception, as 2
// to 2 gives exactly 2. The fixed seed keeps the 50 runs repeatable.
TEST(cModelSpawnList, PicksDrawBetweenTheCountsAndStopAtThirtyTwo)
{
    cMersenneTwister random(42u);
    for (int run = 0; run < 50; ++run)
    {
        cModelSpawnList exact;
        exact.Init();
        PickModelSpawnList("junk1,junk2", exact, 2, 2, random);
        EXPECT_EQ(exact.GetCount(), 2u);
        cModelSpawnList ranged;
        ranged.Init();
        PickModelSpawnList("junk1,junk2", ranged, 2, 5, random);
        EXPECT_GE(ranged.GetCount(), 2u);
        EXPECT_LE(ranged.GetCount(), 4u);
    }
    cModelSpawnList none;
    none.Init();
    // An empty list and a null one both add nothing, even though at least two picks are asked for.
    PickModelSpawnList("", none, 2, 5, random);
    PickModelSpawnList(nullptr, none, 2, 5, random);
    EXPECT_EQ(none.GetCount(), 0u);

    std::string forty;
    // Builds "junk0,junk1,...,junk39", with a comma before each name but the first.
    for (int i = 0; i < 40; ++i)
        forty += (i ? "," : "") + std::string("junk") + std::to_string(i);
    cModelSpawnList parsed;
    parsed.Init();
    ParseModelSpawnList(forty.c_str(), parsed);
    EXPECT_EQ(parsed.GetCount(), 32u);
    cModelSpawnList picked;
    picked.Init();
    // Asks for 60 picks from 40 names, more than the list can hold, so the limit of 32 decides the
    // count here as it does for parsing.
    PickModelSpawnList(forty.c_str(), picked, 60, 60, random);
    EXPECT_EQ(picked.GetCount(), 32u);
}

TEST(cModelSpawnList, ANameTooLongForAPathIsSkipped)
{
    // With the 25 characters of the folder and the 6 of ".Model" this makes a path of 151
    // characters. The name is dropped whole rather than cut short, and parsing goes on with junk2.
    const std::string longName(120, 'x');
    cModelSpawnList list;
    list.Init();
    ParseModelSpawnList(("junk1," + longName + ",junk2").c_str(), list);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_STREQ(list.GetEntry(1).mPath, "data\\level\\asset\\objects\\junk2.Model");
}
