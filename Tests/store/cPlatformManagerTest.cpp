/*
 * Exercises the platform manager against a real store database in a temporary folder: boards,
 * achievements, score posting, quick match, lobby summary and the choice of profile file. Work is
 * asked for through the manager and mostly completes when Update is pumped, so the tests alternate
 * requests, pumps and checks. Results are read from three sides: the platform's own answers, a
 * separate connection to the database, and the statements the menu system was made to execute.
 * User name and id come from environment variables, which have to be set before the manager signs
 * in.
 */
#include "net/cPlatformManager.h"

#include "MyGameManager.h"
#include "store/cStoreTestFolder.h"
#include "core/cProfile.h"
#include "core/cWarningCounter.h"
#include "mission/LevelBoards.h"
#include "mission/cLevelTable.h"
#include "net/cLeaderboardManager.h"
#include "net/cNetwork.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkSessionSettings.h"
#include "net/cPlatform.h"
#include "net/cPlatformSteam.h"
#include "net/cRakNetConnection.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"

#include "Store/cStoreDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Stands in for the level table in the quick match test, so a level index drawn there has to be 0,
// 1 or 2.
int ThreeLevels() { return 3; }

class PlatformManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("VALDRAKE_USER_NAME", "pilot", 1);
        mPreviousMode = MyGameManager::GlobalManager().GetPlayerMode();
    }
    // The mode, the environment and the level count source all outlive a single test, so they are
    // reset here even for tests that did not change them. Test bodies have ended by now, and their
    // local managers are gone.
    void TearDown() override
    {
        MyGameManager::GlobalManager().SetCoopMode(mPreviousMode);
        unsetenv("VALDRAKE_USER_NAME");
        cPlatformManager::SetLevelCountSource(nullptr);
    }

    // Signs in and lets every board find itself.
    void Start(cPlatformManager& platform)
    {
        // Init alone leaves the boards without handles, and an upload is refused until they have
        // them. The pumps after it let those lookups finish.
        platform.Init();
        platform.Update();
        platform.Update();
    }
    static cPlatform& PlatformOf(cPlatformManager& manager) { return *manager.GetNetwork()->GetPlatform(); }
    // Whether the store keeps the achievement of the index unlocked for this user, as the next
    // run reads it back.
    bool Achieved(int index) const
    {
        // An index outside the name table answers false before the table is read, which lets tests
        // ask about indexes such as 20 directly.
        if (index < 0 || index >= cPlatformManager::ACHIEVEMENT_COUNT)
            return false;
        // A connection of its own reads what has really been written to the file, not what the
        // manager remembers. Callers therefore pump the manager first, and a store that cannot be
        // opened reads as not achieved.
        cStoreDatabase store;
        if (!store.Open((mFolder.StoreFolder() + "/store.db").c_str(), cStoreClient::StoreSchema()))
            return false;
        cStoreStatement achieved(store, "SELECT name FROM achievements");
        while (achieved.Step())
            if (achieved.ColumnText(0) == cPlatformManager::ACHIEVEMENT_NAMES[index])
                return true;
        return false;
    }
    // Looks for the whole statement, character for character, anywhere in the list the menus keep,
    // so neither its position nor its number of repeats matters.
    bool Executed(const char* statement) const
    {
        const auto& all = mMenus.GetExecutedStatements();
        return std::find(all.begin(), all.end(), statement) != all.end();
    }

    cStoreTestFolder mFolder;
    cMenuSystem mMenus;
    int mPreviousMode = 0;
};
}

TEST_F(PlatformManagerFixture, BoardsAndAchievementsAreRegisteredInTableOrder)
{
    cPlatformManager manager;
    Start(manager);
    cStoreDatabase store;
    ASSERT_TRUE(store.Open((mFolder.StoreFolder() + "/store.db").c_str(), cStoreClient::StoreSchema()));
    cStoreStatement boards(store, "SELECT name FROM boards ORDER BY id");
    std::vector<std::string> names;
    while (boards.Step())
        names.push_back(boards.ColumnText(0));
    // Rows come back ordered by id, so the position in this list is the board index used by
    // uploads: 0 to 13 hold the single player set, 14 to 27 the co-op set, and 28 and 29 the two
    // Outpost boards. Index 29 is the last one an upload accepts.
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names[0], "Overall Campaign - Single Player");
    EXPECT_EQ(names[5], "Single Mission 01 - \"Takeoff (Tutorial)\"");
    EXPECT_EQ(names[14], "Overall Campaign - Local Co-op");
    EXPECT_EQ(names[27], "Co-op Mission 07 - \"Serpent Siege\"");
    EXPECT_EQ(names[28], "Single Mission - \"Outpost\"");
    EXPECT_EQ(names[29], "Co-op Mission - \"Outpost\"");

    cPlatform& platform = PlatformOf(manager);
    EXPECT_TRUE(platform.UploadScore(29, 10, 1));
    EXPECT_FALSE(platform.UploadScore(30, 10, 1));
    // Index 19 is expected to unlock and 20 to be ignored. With nothing else unlocked, the first
    // row read below has to carry the name of 19.
    manager.UnlockAchievement(19);
    manager.UnlockAchievement(20);
    manager.Update();
    EXPECT_TRUE(Achieved(19));
    EXPECT_FALSE(Achieved(0));
    EXPECT_FALSE(Achieved(20));

    cStoreStatement achieved(store, "SELECT name FROM achievements");
    ASSERT_TRUE(achieved.Step());
    EXPECT_EQ(achieved.ColumnText(0), "ACHIEVEMENT_HERO");
}

TEST_F(PlatformManagerFixture, EventsCountInTheProfileAndUnlockAtTheirThreshold)
{
    cPlatformManager manager;
    Start(manager);
    // One report each is too few for these events, and -1 and 99 belong to no achievement, so
    // nothing may unlock. Events 1, 6, 7, 12 and 15 are left out because their achievements are
    // checked separately below.
    for (int event : {2, 3, 4, 5, 8, 9, 10, 11, 13, 14, -1, 99})
        manager.ReportAchievementEvent(event, 1);
    manager.Update();
    for (int i = 0; i < cPlatformManager::ACHIEVEMENT_COUNT; ++i)
        EXPECT_FALSE(Achieved(i)) << i;

    // Brings event 6 to one short of its threshold: 99 reports leave it locked, the next makes 100
    // and unlocks it, and one more is still counted as 101. The same number is visible as
    // HeliKillCount in the profile.
    for (int report = 1; report <= 99; ++report)
        manager.ReportAchievementEvent(6, 1);
    manager.Update();
    EXPECT_EQ(manager.GetAchievementCount(6), 99);
    EXPECT_EQ(manager.GetProfile()->Get(cProfile::Field::HeliKillCount), 99);
    EXPECT_FALSE(Achieved(6));
    manager.ReportAchievementEvent(6, 1);
    manager.Update();
    EXPECT_TRUE(Achieved(6)) << "ACHIEVEMENT_BUILDER on the 100th";
    manager.ReportAchievementEvent(6, 1);
    EXPECT_EQ(manager.GetAchievementCount(6), 101) << "counting goes on past the threshold";

    manager.ReportAchievementEvent(1, 1);
    manager.ReportAchievementEvent(12, 1);
    // A single report is enough for events 1 and 12, while 15 is given ten. Event 7 has had no
    // report at all, so its achievement has to stay locked.
    for (int report = 0; report < 10; ++report)
        manager.ReportAchievementEvent(15, 1);
    manager.Update();
    EXPECT_TRUE(Achieved(1));
    EXPECT_TRUE(Achieved(12));
    EXPECT_TRUE(Achieved(15));
    EXPECT_FALSE(Achieved(7));

    // Kept by the store: the next run knows them.
    cPlatformManager next;
    Start(next);
    EXPECT_TRUE(Achieved(6));
}

// The counters are unsigned 16-bit, as the menus keep them: 40000 buildings are past the
// threshold of 5000, not a negative count below it; at 65535 the count stops.
TEST_F(PlatformManagerFixture, CountersPast32767CountOnAndUnlockNeverWrapping)
{
    cPlatformManager manager;
    Start(manager);
    struct cCase { int event; cProfile::Field counter; uint16_t stored; int counted; int achievement; };
    // Each row gives the event, its counter, the value put in beforehand, the count expected after
    // one report and the achievement that must unlock. The last row steps from 32767 to 32768,
    // exactly where a signed 16-bit reading would turn negative.
    const cCase cases[] = {
        {7, cProfile::Field::BuildingKillCount, 40000, 40001, 7},
        {6, cProfile::Field::HeliKillCount, 65535, 65535, 6},
        {15, cProfile::Field::SmashCount, 32767, 32768, 15},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.event);
        // The cast keeps the 16 bits but changes their reading: 40000 goes in as -25536 and 65535
        // as -1. The count comes out right only if the manager reads the field back as unsigned.
        ASSERT_TRUE(manager.GetProfile()->Set(c.counter, static_cast<int16_t>(c.stored)));
        manager.ReportAchievementEvent(c.event, 1);
        manager.Update();
        EXPECT_EQ(manager.GetAchievementCount(c.event), c.counted);
        EXPECT_TRUE(Achieved(c.achievement));
    }
}

TEST_F(PlatformManagerFixture, CoopPostingGoesToTheCoopBoardsAndSumsTheirBest)
{
    cPlatformManager manager;
    Start(manager);
    cPlatform& platform = PlatformOf(manager);
    ASSERT_TRUE(platform.UploadScore(15, 100, 1));
    ASSERT_TRUE(platform.UploadScore(27, 200, 1));
    ASSERT_TRUE(platform.UploadScore(2, 5000, 1));   // single player: not part of the co-op sum
    manager.Update();

    MyGameManager::GlobalManager().SetCoopMode(1);
    // Gives the level both of its boards, 3 for single player and 17 for co-op. The mode set just
    // above decides which one gets the score, so 17 ends at 1500 and 3 stays at 0.
    manager.SetLevelIndex("ira2", 3, 17);
    // The false returned here does not mean that the post was dropped: it is under way, as
    // IsPostingScores shows, and the next Update completes it and tells the menus.
    EXPECT_FALSE(manager.WriteScoreToLeaderboard(1500, 0, 0, 0));
    EXPECT_TRUE(manager.IsPostingScores());
    EXPECT_FALSE(Executed("WriteScoreToLeaderboardFinished()"));
    manager.Update();
    EXPECT_FALSE(manager.IsPostingScores());
    EXPECT_TRUE(Executed("WriteScoreToLeaderboardFinished()"));
    EXPECT_EQ(platform.GetBestScore(17), 1500);
    EXPECT_EQ(platform.GetBestScore(3), 0);
    // The co-op sum is 100 from board 15, 200 from board 27 and the new 1500 on board 17, which
    // makes 1800. The 5000 on board 2 belongs to the single player set and stays out.
    EXPECT_EQ(platform.GetBestScore(14), 1800) << "the sum counts this mission's 1500 at once";
    float skill = 0.0f;
    ASSERT_TRUE(platform.GetStat("Skill", skill));
    EXPECT_EQ(skill, 1.0f);

    // Keep-best against the stored 900; forced replaces it.
    ASSERT_TRUE(platform.UploadScore(5, 900, 1));
    // Each upload is pumped through before the next, so the 700 is compared with a stored 900.
    // With a last argument of 1 the better score stays; with 0 the 700 overwrites it.
    manager.Update();
    ASSERT_TRUE(platform.UploadScore(5, 700, 1));
    manager.Update();
    EXPECT_EQ(platform.GetBestScore(5), 900);
    ASSERT_TRUE(platform.UploadScore(5, 700, 0));
    manager.Update();
    EXPECT_EQ(platform.GetBestScore(5), 700);

    manager.QueryBestScore(17);
    EXPECT_TRUE(Executed("UpdateBestScore()"));
    // In the row of a best score query, column 1 holds the score and column 0 is empty. A negative
    // column gives an empty text too, while a column past these or a row that does not exist gives
    // a dash.
    EXPECT_STREQ(manager.GetLeaderboardQueryResult(0, 0), "");
    EXPECT_STREQ(manager.GetLeaderboardQueryResult(0, 1), "1500");
    EXPECT_STREQ(manager.GetLeaderboardQueryResult(0, -1), "");
    EXPECT_STREQ(manager.GetLeaderboardQueryResult(0, 2), "-");
    EXPECT_STREQ(manager.GetLeaderboardQueryResult(5, 0), "-");
}

TEST_F(PlatformManagerFixture, TheOutpostPostsToItsOwnBoardsAndABoardTheStoreLacksIsLogged)
{
    ASSERT_TRUE(cLevelTable::SetGameLevels());
    const cLevelInfo* outpost = GetLevelInfo(cLevelTable::FindLevel("outpost"));
    ASSERT_NE(outpost, nullptr);
    cPlatformManager manager;
    Start(manager);
    cPlatform& platform = PlatformOf(manager);
    ASSERT_TRUE(platform.UploadScore(1, 200, 1));   // a campaign mission's best counts toward the sum
    manager.Update();

    int board = -1, coopBoard = -1;
    GetLevelBoards(outpost, board, coopBoard);
    // Hands the manager the same pair of boards that GetLevelBoards returned, so the post below
    // can be checked by board index. The overall board then holds 200 from board 1 plus 450, which
    // is 650.
    SetPlatformLevelBoards(&manager, outpost);
    (void)manager.WriteScoreToLeaderboard(450, 0, 0, 0);
    manager.Update();
    EXPECT_STREQ(cPlatformManager::LEADERBOARD_NAMES[board], "Single Mission - \"Outpost\"");
    EXPECT_EQ(platform.GetBestScore(board), 450);
    EXPECT_EQ(platform.GetBestScore(0), 650) << "the overall board has the sum";
    EXPECT_EQ(platform.GetBestScore(16), 0) << "not the row's index";

    // The boards are not set again: the pair given earlier still holds, and the mode at the time
    // of posting selects the co-op one. Its sum is 300 alone, since the 200 and 450 were single
    // player scores.
    MyGameManager::GlobalManager().SetCoopMode(1);
    (void)manager.WriteScoreToLeaderboard(300, 0, 0, 0);
    manager.Update();
    EXPECT_STREQ(cPlatformManager::LEADERBOARD_NAMES[coopBoard], "Co-op Mission - \"Outpost\"");
    EXPECT_EQ(platform.GetBestScore(coopBoard), 300);
    EXPECT_EQ(platform.GetBestScore(14), 300);

    // A board past the store's, or one of the other set, keeps nothing and says so.
    struct Case
    {
        int board;
        int coopBoard;
        const char* logged;
    };
    // Co-op mode is still on, so 28, the Outpost's single player board, is in the wrong set even
    // though it exists. The space that ends each expected text makes sure the whole number is
    // matched.
    const Case cases[] = {{30, 30, "leaderboard 30 "}, {-1, -1, "leaderboard -1 "}, {28, 28, "leaderboard 28 "}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.board);
        // A fresh counter for each case lets the check demand exactly one warning, which must name
        // both the level and the board.
        cWarningCounter warnings;
        manager.SetLevelIndex("faraway", c.board, c.coopBoard);
        (void)manager.WriteScoreToLeaderboard(999, 0, 0, 0);
        // The refusal is immediate, with no post left pending for a later Update. Had a 999 gone
        // through, the co-op sum checked after the loop would have risen from 300 to 1299.
        EXPECT_FALSE(manager.IsPostingScores());
        ASSERT_EQ(warnings.GetCount(), 1);
        EXPECT_NE(warnings.GetTexts()[0].find("'faraway'"), std::string::npos) << warnings.GetTexts()[0];
        EXPECT_NE(warnings.GetTexts()[0].find(c.logged), std::string::npos) << warnings.GetTexts()[0];
    }
    manager.Update();
    EXPECT_EQ(platform.GetBestScore(14), 300) << "nothing was posted";
    // The level table was filled through static calls and would stay filled for later tests. The
    // outpost pointer is not used after this.
    cLevelTable::Clear();
}

TEST_F(PlatformManagerFixture, TheStoresTextShowsOnScreenInWhite)
{
    cGuiOverlay overlay;
    cPlatformManager manager;
    // Eleven filler lines and one last line make twelve, two more than are kept. The oldest are
    // dropped, so the newest text ends up at index 9.
    for (int i = 0; i < 12; ++i)
        manager.ShowText(i < 11 ? "older" : "HOST: VALAMELYIK PEER SZAKADT LE...");
    ASSERT_EQ(overlay.GetDebugMessageCount(), 10) << "the screen keeps ten lines";
    EXPECT_STREQ(overlay.GetDebugMessage(9), "HOST: VALAMELYIK PEER SZAKADT LE...");
    EXPECT_EQ(overlay.GetDebugMessageColour(9), VColorRef(255, 255, 255, 255));
}

TEST_F(PlatformManagerFixture, PostingBeforeTheBoardsAreFoundDoesNothing)
{
    cPlatformManager manager;
    manager.Init();   // no pump yet: no board has its handle
    EXPECT_FALSE(PlatformOf(manager).UploadScore(3, 100, 1));
    EXPECT_EQ(PlatformOf(manager).GetBestScore(3), 0);
}

TEST_F(PlatformManagerFixture, LeaderboardAnswersBecomeRows)
{
    cLeaderboardManager view(nullptr);
    const uint64_t ids[] = {77};
    // The answer is split at the # signs: first the total number of rows, then five fields for
    // each row. The third field is replaced by the user id passed alongside, so "third" reads as
    // 77. The total of 12 may exceed the single row delivered.
    view.OnAsyncResult("12#first#second#third#fourth#fifth", ids, 1);
    EXPECT_EQ(view.GetTotalNumberOfRows(), 12);
    ASSERT_EQ(view.GetRowCount(), 1);
    const char* expected[] = {"first", "second", "77", "fourth", "fifth"};
    for (int column = 0; column < 5; ++column)
        EXPECT_STREQ(view.GetLeaderboardQueryResult(0, column), expected[column]) << column;
    uint64_t user = 0;
    EXPECT_TRUE(view.RowUserId(0, user));
    EXPECT_EQ(user, 77u);
    EXPECT_FALSE(view.RowUserId(1, user));

    // Four fields are one short of a row. The total of 3 is still taken over, and the row from the
    // previous answer is gone.
    view.OnAsyncResult("3#a#b#c#d", nullptr, 0);   // an incomplete group makes no row
    EXPECT_EQ(view.GetTotalNumberOfRows(), 3);
    EXPECT_EQ(view.GetRowCount(), 0);
    // A number with no separator after it does not count as an answer, so the total becomes 0, not
    // 12.
    view.OnAsyncResult("12", nullptr, 0);
    EXPECT_EQ(view.GetTotalNumberOfRows(), 0);
    EXPECT_STREQ(view.GetLeaderboardQueryResult(0, 0), "-");
}

TEST_F(PlatformManagerFixture, QuickMatchHostsARankedGameOnATableLevelOrJoinsOne)
{
    cPlatformManager::SetLevelCountSource(&ThreeLevels);
    // The host's settings are drawn at random, so several fixed seeds give repeatable but
    // different draws. The checks below therefore test ranges, not exact values.
    for (unsigned seed : {1u, 7u, 12345u, 99u})
    {
        SCOPED_TRACE(seed);
        cNetworkManager network;
        network.CreatePlatformManager();
        cPlatformManager& manager = *network.GetPlatformManager();
        std::srand(seed);
        network.FindQuickMatch(true);
        // With no lobby to find, this pump ends the search and turns it into hosting. The session
        // itself is reached only with the second pump further down.
        manager.Update();
        EXPECT_FALSE(manager.IsQuickMatchPending());
        EXPECT_TRUE(Executed("CreateQuickMatchSession()"));
        const cNetworkSessionSettings& settings = network.GetSessionSettings();
        EXPECT_TRUE(settings.mRole == 1 || settings.mRole == 2);
        EXPECT_GE(settings.mLevelIndex, 0);
        EXPECT_LT(settings.mLevelIndex, 3);
        EXPECT_GE(settings.mDifficulty, 1);
        EXPECT_LE(settings.mDifficulty, 3);
        EXPECT_EQ(settings.mGameType, 1);
        manager.Update();
        EXPECT_EQ(manager.GetNetwork()->GetState(), cNetwork::STATE_IN_SESSION);
        // Leaving and pumping once more lets the session close before this network is destroyed,
        // so that the next seed again finds no lobby and has to host.
        network.LeaveSession();
        manager.Update();
    }

    // With a lobby listed, the quick match joins it.
    cNetworkManager hostNetwork;
    // Both players live in one process and share its environment, so the name is switched before
    // each platform manager is created.
    setenv("VALDRAKE_USER_NAME", "host", 1);
    hostNetwork.CreatePlatformManager();
    hostNetwork.CreateSession(1, 2, 2, 1);
    hostNetwork.GetPlatformManager()->Update();
    {
        // The inner scope destroys the joiner before the host, whose lobby has to stay listed for
        // the whole search and join.
        setenv("VALDRAKE_USER_NAME", "joiner", 1);
        cNetworkManager joinerNetwork;
        joinerNetwork.CreatePlatformManager();
        cPlatformManager& joiner = *joinerNetwork.GetPlatformManager();
        joinerNetwork.FindQuickMatch(true);
        joiner.Update();
        EXPECT_TRUE(Executed("JoinQuickMatchSession()"));
        joiner.Update();
        EXPECT_EQ(joiner.GetNetwork()->GetState(), cNetwork::STATE_IN_SESSION);
        EXPECT_TRUE(joinerNetwork.IsPeerStarted());
        EXPECT_STREQ(joinerNetwork.GetHostAddress(), "127.0.0.1");
        EXPECT_EQ(joinerNetwork.GetHostPort(), hostNetwork.GetConnection()->GetBoundPort())
            << "the port the host listens on, as its lobby publishes it";
    }
}

TEST_F(PlatformManagerFixture, ASearchWithoutQuickMatchTellsTheMenus)
{
    cPlatformManager manager;
    Start(manager);
    // Reports the end of a search directly, with no quick match asked for. The menus are then told
    // to show what was found, and no session is created or joined.
    manager.SessionSearchFinished(0);
    EXPECT_TRUE(Executed("SessionsFound()"));
    EXPECT_FALSE(manager.IsQuickMatchPending());
}

TEST_F(PlatformManagerFixture, LobbySummaryWithoutSettingsShowsOnlyTheLocalName)
{
    // Of these 100 characters the summary is expected to keep 63 in mMe, still as a terminated
    // text.
    setenv("VALDRAKE_USER_NAME", std::string(100, 'n').c_str(), 1);
    cPlatformManager manager;
    Start(manager);
    manager.FillLobbyInfo(false);
    const cLobbyInfo& info = manager.GetLobbyInfo();
    EXPECT_FALSE(info.mIsHost);
    EXPECT_EQ(std::string(info.mMe), std::string(63, 'n')) << "cut to its field";
    EXPECT_STREQ(info.mOther, "-= NOT CONNECTED =-");
    EXPECT_EQ(info.mGameType + info.mGameMode + info.mMapIndex + info.mRole + info.mDifficulty, 0);
    EXPECT_TRUE(Executed("UpdateLobbyInfo()"));
}

TEST_F(PlatformManagerFixture, TheProfileIsNamedAfterTheUserIdAndTheOldOneMovesOver)
{
    setenv("VALDRAKE_USER_ID", "4242", 1);
    const std::string folder = mFolder.Root() + "/Valdrake";
    std::filesystem::create_directories(folder);
    {
        // The block closes the stream, so the old profile is fully on disk before the manager
        // looks for it.
        std::ofstream old(folder + "/pilot.profile", std::ios::binary);
        old << "old profile";
    }
    {
        cPlatformManager manager;
        Start(manager);
        EXPECT_EQ(manager.GetLocalUserId(), 4242u);
    }
    // The old name has to be gone as well as the new one present, which shows a move and not a
    // copy. The manager has already been destroyed at this point.
    EXPECT_FALSE(std::filesystem::exists(folder + "/pilot.profile"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/4242.profile"));
    // The fixture's TearDown clears only the user name, so a test that sets the id has to remove
    // it itself.
    unsetenv("VALDRAKE_USER_ID");
}

// A profile named after a long user name, as before ids, was named after the name cut to fit,
// which another player's name may share: it is never taken over, only pointed at.
TEST_F(PlatformManagerFixture, AProfileNamedAfterACutNameIsNeverTakenOver)
{
    setenv("VALDRAKE_USER_ID", "4242", 1);
    // The file name keeps only the first 215 characters, so the ending "bravo" is lost. A player
    // whose name has the same 300 letters but another ending would arrive at the same file.
    setenv("VALDRAKE_USER_NAME", (std::string(300, 'x') + "bravo").c_str(), 1);
    const std::string folder = mFolder.Root() + "/Valdrake";
    const std::string cutProfile = folder + "/" + std::string(215, 'x') + ".profile";
    std::filesystem::create_directories(folder);
    {
        std::ofstream old(cutProfile, std::ios::binary);
        old << "another player's profile";
    }
    {
        // Capturing starts before the manager exists, so messages from its construction and
        // sign-in are both included.
        testing::internal::CaptureStderr();
        cPlatformManager manager;
        Start(manager);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(manager.GetLocalUserId(), 4242u);
        EXPECT_NE(said.find("is not taken over"), std::string::npos) << said;
        EXPECT_NE(said.find("4242.profile"), std::string::npos) << said;
    }
    std::ifstream old(cutProfile, std::ios::binary);
    std::string kept;
    std::getline(old, kept);
    EXPECT_EQ(kept, "another player's profile");
    std::ifstream own(folder + "/4242.profile", std::ios::binary);
    std::string ownText((std::istreambuf_iterator<char>(own)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ownText.size(), static_cast<size_t>(cProfile::FILE_SIZE)) << "a profile of its own";
    unsetenv("VALDRAKE_USER_ID");
}

// A name that reads as a profile's file name writes a user id (or "unknown", the file of a run
// without a signed-in player) names a profile that may be another player's: it stays where it is,
// and the player is told in one line. A name no id is written as still takes its old profile over.
TEST_F(PlatformManagerFixture, AProfileNamedAsAnIdIsWrittenIsNeverTakenOver)
{
    setenv("VALDRAKE_USER_ID", "77", 1);
    const std::string folder = mFolder.Root() + "/Valdrake";
    // Ids are written as signed 64-bit decimals. 9223372036854775807 is the largest and so a
    // possible id, while one more is out of range and must be a plain name. "0042", "+42" and "-0"
    // read as numbers, but no number is ever written that way, so those profiles are taken over.
    const struct
    {
        const char* name;
        bool takenOver;
    } cases[] = {
        {"4242", false}, {"-4242", false}, {"0", false}, {"unknown", false}, {"9223372036854775807", false},
        {"-9223372036854775808", false}, {"0042", true}, {"+42", true}, {"42x", true}, {"-0", true},
        {"9223372036854775808", true}, {"pilot", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        setenv("VALDRAKE_USER_NAME", c.name, 1);
        // Starts each case from an empty folder. Otherwise the 77.profile of the case before would
        // already be there and the check for it would prove nothing.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string old = folder + "/" + c.name + ".profile";
        {
            std::ofstream file(old, std::ios::binary);
            file << "a profile named " << c.name;
        }
        testing::internal::CaptureStderr();
        {
            cPlatformManager manager;
            Start(manager);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::filesystem::exists(old), !c.takenOver);
        EXPECT_TRUE(std::filesystem::exists(folder + "/77.profile"));
        EXPECT_EQ(said.find("is not taken over") != std::string::npos, !c.takenOver) << said;
        if (c.takenOver)
            continue;
        std::ifstream file(old, std::ios::binary);
        std::string kept;
        std::getline(file, kept);
        EXPECT_EQ(kept, std::string("a profile named ") + c.name);
        // The first and the last occurrence being at the same place means that the notice appears
        // exactly once.
        EXPECT_EQ(said.find("is not taken over"), said.rfind("is not taken over")) << "one line: " << said;
        EXPECT_NE(said.find(old), std::string::npos) << said;
    }
    unsetenv("VALDRAKE_USER_ID");
}

TEST_F(PlatformManagerFixture, TwoRunsWithoutAStoreKeepOneProfileAndItsSettings)
{
    // A directory placed where the database file belongs keeps the store from being opened, so
    // both managers below have to run without one.
    ASSERT_TRUE(std::filesystem::create_directories(mFolder.StoreFolder() + "/store.db"));
    uint64_t id = 0;
    {
        cPlatformManager manager;
        Start(manager);
        id = manager.GetLocalUserId();
        ASSERT_NE(GetProfile(), nullptr);
        ASSERT_TRUE(GetProfile()->Set(cProfile::Field::MouseSpeed, 3));
        // The setting is saved explicitly and the first manager is destroyed before the second
        // starts, so the 3 read back later has come through the profile file.
        ASSERT_TRUE(GetProfile()->Save());
    }
    {
        cPlatformManager manager;
        Start(manager);
        // With no store to supply it, the id still has to be the same in both runs, because the
        // profile's file name is built from it.
        EXPECT_EQ(manager.GetLocalUserId(), id);
        ASSERT_NE(GetProfile(), nullptr);
        EXPECT_EQ(GetProfile()->Get(cProfile::Field::MouseSpeed), 3);
    }
    // Counting the files catches a second profile that the checks on the id and the setting would
    // not reveal.
    int profiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Root() + "/Valdrake"))
        if (entry.path().extension() == ".profile")
            ++profiles;
    EXPECT_EQ(profiles, 1);
    EXPECT_TRUE(std::filesystem::exists(mFolder.Root() + "/Valdrake/" + std::to_string(id) + ".profile"));
}
