// The glow sets read from our optional file when a level loads.
#include "postfx/PostFxFixture.h"

#include "render/cFakeLightSet.h"

#include <fstream>
#include <string>

namespace
{
// The table of sets outlives a test, so the tear-down empties it before the base fixture goes.
class FakeLightSetFile : public PostFxFixture
{
protected:
    void TearDown() override
    {
        FakeLightSets_Clear();
        PostFxFixture::TearDown();
    }

    void Write(const std::string& text)
    {
        // The stream is a temporary that closes at the end of the statement, so the text is fully
        // on disk before a load reads it. Binary mode keeps the bytes as written.
        std::ofstream(mData.GetRoot() / "data" / "fakelights.json", std::ios::binary) << text;
    }
};

TEST_F(FakeLightSetFile, WithoutTheFileTheTableIsEmptyAndNothingIsSaid)
{
    // A set is added first so that the count of 0 shows the load emptied the table, even with no
    // file to read.
    ASSERT_NE(FakeLightSets_Add(), nullptr);
    FakeLightSets_LoadFile(FAKE_LIGHT_SETS_FILE);
    EXPECT_EQ(FakeLightSets_GetCount(), 0);
    EXPECT_TRUE(mWarnings.empty());
}

TEST_F(FakeLightSetFile, SetsTheirModelsPicksAndPlacementsAreRead)
{
    // In this raw string the doubled backslashes reach the file as JSON escapes, and each pair is
    // read as one backslash.
    Write(R"({"sets": [
        {"name": "Glow", "models": ["data\\level\\asset\\objects\\pole.model", "data\\x.model"], "pick": 2,
         "placements": [{"position": [10, 20, 30], "direction": [0, 0, 1]}, {"position": [-5, 0, 7.5]}]},
        {"name": "Bare"}]})");
    FakeLightSets_LoadFile(FAKE_LIGHT_SETS_FILE);
    ASSERT_EQ(FakeLightSets_GetCount(), 2);
    const cFakeLightSet& glow = *FakeLightSets_Get(0);
    EXPECT_STREQ(glow.mName.AsChar(), "Glow");
    EXPECT_TRUE(glow.HasModelPath("data\\level\\asset\\objects\\pole.model"));
    EXPECT_TRUE(glow.HasModelPath("data\\x.model"));
    EXPECT_EQ(glow.mPickCount, 2);
    ASSERT_EQ(glow.mPlacementCount, 2);
    EXPECT_FLOAT_EQ(glow.mPlacements[0].mPosition.y, 20.0f);
    EXPECT_FLOAT_EQ(glow.mPlacements[0].mDirection.z, 1.0f);
    EXPECT_FLOAT_EQ(glow.mPlacements[1].mPosition.z, 7.5f);
    EXPECT_TRUE(glow.mPlacements[1].mDirection.IsZero()) << "no direction: the entity's own";
    const cFakeLightSet& bare = *FakeLightSets_Get(1);
    EXPECT_EQ(bare.mModelPathCount, 0);
    EXPECT_EQ(bare.mPickCount, -1) << "every placement";
    EXPECT_TRUE(mWarnings.empty());
}

// Anything of the wrong kind leaves no set at all and says so once, naming the file.
TEST_F(FakeLightSetFile, AMalformedFileLeavesTheTableEmptyWithOneWarning)
{
    // The cases run from broken JSON through wrong types to bad values, such as a pick of -2 or a
    // coordinate of 1e9. In the two-set case the first set is valid, yet it must be dropped with
    // the second. The empty text differs from a missing file: it does warn.
    const char* const cases[] = {
        "{\"sets\": [",
        "[]",
        "{\"sets\": {}}",
        "{\"sets\": [{\"models\": []}]}",
        "{\"sets\": [{\"name\": 3}]}",
        "{\"sets\": [{\"name\": \"A\", \"pick\": -2}]}",
        "{\"sets\": [{\"name\": \"A\", \"models\": [7]}]}",
        "{\"sets\": [{\"name\": \"A\", \"placements\": [{\"position\": [1, 2]}]}]}",
        "{\"sets\": [{\"name\": \"A\", \"placements\": [{\"position\": [1, 2, 1e9]}]}]}",
        "{\"sets\": [{\"name\": \"A\"}, {\"name\": \"B\", \"placements\": [7]}]}",
        "",
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        // Cleared for each case so that exactly one warning can be expected every time.
        mWarnings.clear();
        Write(text);
        FakeLightSets_LoadFile(FAKE_LIGHT_SETS_FILE);
        EXPECT_EQ(FakeLightSets_GetCount(), 0);
        ASSERT_EQ(mWarnings.size(), 1u);
        EXPECT_NE(mWarnings[0].find("fakelights.json"), std::string::npos) << mWarnings[0];
    }
}

// Past the table's sixteen sets, sixteen models or sixty-four placements the rest is left out,
// said once.
TEST_F(FakeLightSetFile, MoreThanTheTableHoldsIsLeftOutWithOneWarning)
{
    std::string models;
    std::string placements;
    // One entry more than fits; the comma is left out before the first so that the JSON stays
    // valid.
    for (int i = 0; i < cFakeLightSet::MAX_MODELS + 1; ++i)
        models += std::string(i ? "," : "") + "\"m" + std::to_string(i) + "\"";
    for (int i = 0; i < cFakeLightSet::MAX_PLACEMENTS + 1; ++i)
        placements += std::string(i ? "," : "") + "{\"position\": [" + std::to_string(i) + ", 0, 0]}";
    std::string sets = "{\"name\": \"Full\", \"models\": [" + models + "], \"placements\": [" + placements + "]}";
    // Starts at 1 because "Full" already takes place 0. The names run to S16, so the last set that
    // fits, at index 15, is S15.
    for (int i = 1; i < FAKE_LIGHT_SET_CAPACITY + 1; ++i)
        sets += ",{\"name\": \"S" + std::to_string(i) + "\"}";
    Write("{\"sets\": [" + sets + "]}");
    FakeLightSets_LoadFile(FAKE_LIGHT_SETS_FILE);
    ASSERT_EQ(FakeLightSets_GetCount(), FAKE_LIGHT_SET_CAPACITY);
    EXPECT_EQ(FakeLightSets_Get(0)->mModelPathCount, cFakeLightSet::MAX_MODELS);
    EXPECT_EQ(FakeLightSets_Get(0)->mPlacementCount, cFakeLightSet::MAX_PLACEMENTS);
    EXPECT_STREQ(FakeLightSets_Get(FAKE_LIGHT_SET_CAPACITY - 1)->mName.AsChar(), "S15");
    // Sets, models and placements all overflow here, and still there is one warning for the whole
    // file.
    EXPECT_EQ(mWarnings.size(), 1u);
}
}  // namespace
