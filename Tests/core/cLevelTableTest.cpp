/*
 * Checks which row arrays the level table takes, what it answers for an index and how it ends text
 * fields. Rows go in through SetLevels and are read back through GetLevelCount and GetLevelInfo.
 * The table is static state, so the fixture empties it after each test.
 */
#include "mission/cLevelTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
class cLevelTableTest : public ::testing::Test
{
protected:
    void TearDown() override { cLevelTable::Clear(); }
};

TEST_F(cLevelTableTest, RefusesRowsItCannotHoldAndKeepsWhatItHad)
{
    cLevelInfo kept;
    std::strcpy(kept.mName, "afg1");
    ASSERT_TRUE(cLevelTable::SetLevels(&kept, 1));

    // The vector really holds this many rows, so the refusal rests on the count alone.
    const std::vector<cLevelInfo> tooMany(cLevelTable::MAX_LEVELS + 1);
    EXPECT_FALSE(cLevelTable::SetLevels(tooMany.data(), cLevelTable::MAX_LEVELS + 1));
    EXPECT_FALSE(cLevelTable::SetLevels(&kept, -1));
    // Null is refused with a count of 2 but accepted below with a count of 0, which empties the
    // table.
    EXPECT_FALSE(cLevelTable::SetLevels(nullptr, 2));
    ASSERT_EQ(GetLevelCount(), 1);
    EXPECT_STREQ(GetLevelInfo(0)->mName, "afg1");

    EXPECT_TRUE(cLevelTable::SetLevels(tooMany.data(), cLevelTable::MAX_LEVELS)) << "exactly full fits";
    EXPECT_EQ(GetLevelCount(), cLevelTable::MAX_LEVELS);
    EXPECT_TRUE(cLevelTable::SetLevels(nullptr, 0));
    EXPECT_EQ(GetLevelCount(), 0);
}

TEST_F(cLevelTableTest, AnswersNullOutsideTheRows)
{
    const cLevelInfo levels[2];
    ASSERT_TRUE(cLevelTable::SetLevels(levels, 2));
    for (int index : {-1, 2, 64, 1 << 30})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(GetLevelInfo(index), nullptr);
    }
    EXPECT_NE(GetLevelInfo(1), nullptr);
}

TEST_F(cLevelTableTest, EndsEveryTextFieldInsideItsArray)
{
    cLevelInfo full;
    // Fills the whole array and leaves no terminator, so the lengths below hold only if the table
    // ends the text itself.
    for (char* text : {full.mName, full.mDisplayName, full.mScenePath, full.mAmbientMusic, full.mActionMusic,
                       full.mBriefingImage})
        std::memset(text, 'x', cLevelInfo::TEXT_CHARS);
    ASSERT_TRUE(cLevelTable::SetLevels(&full, 1));

    const cLevelInfo* row = GetLevelInfo(0);
    for (const char* text : {row->mName, row->mDisplayName, row->mScenePath, row->mAmbientMusic, row->mActionMusic,
                             row->mBriefingImage})
        EXPECT_EQ(std::strlen(text), static_cast<size_t>(cLevelInfo::TEXT_CHARS - 1));
}
}
