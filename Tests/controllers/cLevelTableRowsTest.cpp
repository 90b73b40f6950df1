/*
 * Pins the rows of the level table and the lookups by index, name and pointer, then the ways a
 * running game picks a row. The first fixture fills the table for each test and clears it again,
 * while the second walks the real game through command lines, a level message and a load that
 * fails. Rows are identified by their address in the table, so current-level checks compare
 * pointers.
 */
#include "core/GameWalkFixture.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "mission/cLevelTable.h"
#include "msggen/msGenStartLevelLoading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
class LevelTableRows : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(cLevelTable::SetGameLevels()); }
    void TearDown() override
    {
        // The current level points into the table, so it is dropped before the rows are cleared.
        cGameState::SetCurrentLevel(nullptr);
        cLevelTable::Clear();
    }
};
}

TEST_F(LevelTableRows, SixteenFixedRowsThenTheLevelsThisGameShips)
{
    ASSERT_EQ(GetLevelCount(), 17);
    struct Row
    {
        int row;
        const char* name;
        const char* scene;
        int briefingText;
        int campaign;
    };
    // Campaign numbers do not follow row order: rows 1 to 13 hold 1 to 13 once each, with afg1 in
    // row 5 as number 1. The remaining rows have 0, including HOST and PEER, which reuse the afg1
    // scene.
    const Row rows[] = {
        {0, "debug_menu", "debug_menu", 1706, 0},       {1, "afg2", "data\\level\\afg2\\afg2", 71, 2},
        {2, "ira1", "data\\level\\ira1\\ira1", 766, 9},  {3, "som3", "data\\level\\som3\\som3", 1023, 12},
        {4, "ira2", "data\\level\\ira2\\ira2", 847, 10}, {5, "afg1", "data\\level\\afg1\\afg1", 1, 1},
        {6, "afg3", "data\\level\\afg3\\afg3", 461, 6},  {7, "afg4", "data\\level\\afg4\\afg4", 369, 5},
        {8, "ira3", "data\\level\\ira3\\ira3", 1121, 13}, {9, "som1", "data\\level\\som1\\som1", 160, 3},
        {10, "som2", "data\\level\\som2\\som2", 663, 8}, {11, "col1", "data\\level\\col1\\col1", 277, 4},
        {12, "col2", "data\\level\\col2\\col2", 919, 11}, {13, "col4", "data\\level\\col4\\col4", 560, 7},
        {14, "HOST", "data\\level\\afg1\\afg1", 1706, 0}, {15, "PEER", "data\\level\\afg1\\afg1", 1706, 0},
        {16, "outpost", "data\\level\\outpost\\outpost", 2219, 0},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        const cLevelInfo* level = GetLevelInfo(r.row);
        ASSERT_NE(level, nullptr);
        EXPECT_STREQ(level->mName, r.name);
        EXPECT_STREQ(level->mScenePath, r.scene);
        EXPECT_EQ(level->mBriefingTextId, r.briefingText);
        EXPECT_EQ(GetLevelCampaignNumber(level), r.campaign);
        // The index comes back from the pointer and the next check finds it by name, so a second
        // row of the same name would fail one of them.
        EXPECT_EQ(GetLevelIndex(level), r.row);
        EXPECT_EQ(cLevelTable::FindLevel(r.name), r.row);
    }
    for (int row : {cLevelTable::HOST_ROW, cLevelTable::PEER_ROW})
    {
        EXPECT_EQ(GetLevelInfo(row)->mPreloadLists, nullptr) << row;
        EXPECT_STREQ(GetLevelInfo(row)->mBriefingImage, "data\\gui\\briefing\\afg1_briefing.dds") << row;
    }
    EXPECT_STREQ(GetLevelInfo(0)->mAmbientMusic, "debug_menu");
    EXPECT_STREQ(GetLevelInfo(7)->mActionMusic, "TEST/MUSIC_AFG1_C");
    EXPECT_NE(GetLevelInfo(16)->mPreloadLists, nullptr) << "the outpost preloads its assets";
    // With 17 rows the last index is 16, so 17 is the first one refused.
    EXPECT_EQ(GetLevelInfo(17), nullptr);
    EXPECT_EQ(cLevelTable::FindLevel("AFG1"), 5) << "case ignored";
    EXPECT_EQ(cLevelTable::FindLevel("nowhere"), -1);
}

TEST_F(LevelTableRows, TheCampaignNumberOfNoLevelIsTheCurrentLevels)
{
    EXPECT_EQ(GetLevelCampaignNumber(nullptr), 0) << "no level chosen";
    cGameState::SetCurrentLevel(GetLevelInfo(8));
    EXPECT_EQ(GetLevelCampaignNumber(nullptr), 13);
    // The copy has the same texts as row 8 but another address, so it gets 0 and not 13.
    const cLevelInfo stray = *GetLevelInfo(8);
    EXPECT_EQ(GetLevelCampaignNumber(&stray), 0) << "a copy is no row of the table";
}

TEST(LevelInfoRecord, EachTextIsClearedThenFilledAndANullSourceLeavesItEmpty)
{
    // A hundred characters do not fit the scene path: 63 are kept, with the terminator behind
    // them.
    const std::string tooLong(100, 'x');
    const cLevelInfo level("afg9", nullptr, tooLong.c_str(), "a", "c", nullptr, 42, nullptr);
    EXPECT_STREQ(level.mName, "afg9");
    EXPECT_STREQ(level.mDisplayName, "");
    EXPECT_EQ(std::strlen(level.mScenePath), 63u);
    EXPECT_STREQ(level.mBriefingImage, "") << "no stale image";
    EXPECT_EQ(level.mBriefingTextId, 42);
    // Each byte of the array is checked, since a string comparison would stop at the first zero
    // and miss leftovers behind it.
    for (char c : level.mBriefingImage)
        EXPECT_EQ(c, '\0');
}

namespace
{
class LevelTableInTheGame : public GameWalkFixture
{
};
}

// The command line picks a row by name (case ignored, the last match wins); a row index from
// a message outside the table is refused and the current level kept.
TEST_F(LevelTableInTheGame, CommandLineWordsAndMessagesPickRowsOfTheTable)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    // Both orders of the same two names are tried: "afg1 col2" gives 12 and "col2 afg1" gives 5,
    // so the choice follows word order and not row order.
    const struct
    {
        const char* line;
        int level;
    } cases[] = {{"AFG1", 5}, {"afg1 col2", 12}, {"col2 afg1", 5}, {"outpost", 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Cleared for each line, so a choice left by the previous case cannot pass for this one's.
        game.ClearStartLevel();
        game.SetCommandLine(c.line);
        EXPECT_EQ(game.GetStartLevel(), c.level);
    }
    game.ClearStartLevel();

    BecomeHost();
    StartLevelLoading(cLevelTable::FindLevel("outpost"));
    const cLevelInfo* outpost = cGameState::GetCurrentLevel();
    ASSERT_EQ(outpost, GetLevelInfo(16));
    // Warnings from loading the outpost are dropped here, so the count of one below belongs to the
    // message alone.
    mWarnings.Clear();
    cMsgStartLevelLoading msg;
    // Valid rows are 0 to 16. The refused index must also appear in the warning text.
    msg.mLevelIndex = 99;
    msg.Execute();
    EXPECT_EQ(cGameState::GetCurrentLevel(), outpost) << "the current level is kept";
    ASSERT_EQ(mWarnings.GetCount(), 1);
    EXPECT_NE(mWarnings.GetTexts()[0].find("Level 99"), std::string::npos) << mWarnings.GetTexts()[0];
}

TEST_F(LevelTableInTheGame, ARowWhoseDataIsNotShippedSaysSoWhenItLoads)
{
    BecomeHost();
    StartLevelLoading(5);
    RunFrame();
    // Other warnings may come in the same frame, so it is enough that one text names both the row
    // and the scene file.
    bool said = false;
    for (const std::string& text : mWarnings.GetTexts())
        said = said || (text.find("Level afg1 (row 5) cannot be played") != std::string::npos &&
                        text.find("afg1.vscene") != std::string::npos);
    EXPECT_TRUE(said);
    // The run's closing line: the level and its scene file.
    const std::string failure = cLevelLoadingState::GetLoadFailure();
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the phrase.
    EXPECT_EQ(failure.rfind("level afg1 cannot be played: ", 0), 0u) << failure;
    EXPECT_NE(failure.find("data\\level\\afg1\\afg1.vscene"), std::string::npos) << failure;
}
