/*
 * Checks how level table data is picked and guarded. The first test builds null-ended preload
 * lists of known sizes and tells by the length which list a checkpoint gets. The second starts a
 * real level, then asks for rows outside the table by network message and by menu, and expects a
 * warning each time and no change of level.
 */
#include "core/GameWalkFixture.h"

#include "msggen/msGenStartLevelLoading.h"
#include "ui/cMenuSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Preload lists of the given sizes, as the level table holds them.
class cPreloadLists
{
public:
    explicit cPreloadLists(const std::vector<int>& sizes)
    {
        for (int size : sizes)
        {
            std::vector<const char*> list(static_cast<size_t>(size), "data\\level\\asset\\objects\\fuel_box.model");
            list.push_back(nullptr);
            mEntries.push_back(std::move(list));
        }
        // The addresses are taken once mEntries is complete, so no later growth can disturb them.
        // They point into this object, which must outlive any cLevelInfo given Get().
        for (const std::vector<const char*>& list : mEntries)
            mLists.push_back(list.data());
        mLists.push_back(nullptr);
    }
    const char* const* const* Get() const { return mLists.data(); }

private:
    std::vector<std::vector<const char*>> mEntries;
    std::vector<const char* const*> mLists;
};

// Counts up to the closing null; no list at all counts as 0.
int CountEntries(const char* const* list)
{
    int count = 0;
    while (list && list[count])
        ++count;
    return count;
}

class LevelTableChecks : public GameWalkFixture
{
};
}

TEST(LevelTablePreload, AStartCheckpointPicksItsListOrNone)
{
    // The sizes all differ, so a count names its list. Checkpoint n takes list n + 1: -1 gives
    // list 0 with 161 entries, 3 gives list 4 with 77. With four lists, index 4 is the closing
    // null.
    const cPreloadLists afg2({161, 85, 122, 129, 77});
    const cPreloadLists ira1({129, 197, 202, 206});
    const cLevelInfo afg2Level("afg2", "Afghan 2", "data\\level\\afg2\\afg2", "a", "c", "", 71, afg2.Get());
    const cLevelInfo ira1Level("ira1", "Iraq 1", "data\\level\\ira1\\ira1", "a", "c", "", 766, ira1.Get());
    EXPECT_EQ(CountEntries(cLevelLoadingState::GetCheckpointAssets(afg2Level, 3)), 77) << "checkpoint 3: list 4";
    EXPECT_EQ(CountEntries(cLevelLoadingState::GetCheckpointAssets(afg2Level, -1)), 161) << "the level's start";
    EXPECT_EQ(cLevelLoadingState::GetCheckpointAssets(ira1Level, 3), nullptr) << "four lists: none for checkpoint 3";
    EXPECT_EQ(cLevelLoadingState::GetCheckpointAssets(afg2Level, -2), nullptr);
    const cLevelInfo host("HOST", "HOST", "data\\level\\afg1\\afg1", "a", "c", "", 1706, nullptr);
    EXPECT_EQ(cLevelLoadingState::GetCheckpointAssets(host, -1), nullptr);
}

// Rows outside the table, from the network message and from the menu script, are refused
// and the current level stays.
TEST_F(LevelTableChecks, RowsOutsideTheTableAreRefusedAndTheLevelKept)
{
    BecomeHost();
    StartLevelLoading(OutpostRow());
    // A valid level has to be current first, or "unchanged" would prove nothing.
    const cLevelInfo* outpost = cGameState::GetCurrentLevel();
    ASSERT_EQ(outpost, GetLevelInfo(OutpostRow()));
    cMenuSystem* menus = cMenuSystem::MainMenu();
    ASSERT_NE(menus, nullptr);
    for (int row : {-1, 17, 99})
    {
        SCOPED_TRACE(row);
        mWarnings.Clear();
        cMsgStartLevelLoading msg;
        msg.mLevelIndex = static_cast<decltype(msg.mLevelIndex)>(row);
        msg.Execute();
        EXPECT_EQ(cGameState::GetCurrentLevel(), outpost);
        EXPECT_FALSE(menus->StartLevel(row));
        EXPECT_EQ(cGameState::GetCurrentLevel(), outpost);
        // One warning from the message and one from the menu; clearing them for each row keeps the
        // count at 2.
        EXPECT_EQ(mWarnings.GetCount(), 2);
        for (const std::string& text : mWarnings.GetTexts())
            EXPECT_NE(text.find("Level " + std::to_string(row)), std::string::npos) << text;
    }
}
