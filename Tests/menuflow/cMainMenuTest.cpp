/*
 * Steers the quick-start menu with simulated key presses and checks the selection, the mission
 * options, the requested game state, the network session and what is drawn. Each test starts on
 * row 0 of an activated menu over the game's level table. Press gives the menu one tick with the
 * key down and one with it up, and DrawnTexts collects the texts that ticks have queued. Level,
 * game state and game manager are shared by the whole process, so the fixture and the network
 * tests put them back.
 */
#include "menu/cMenuFixture.h"

#include "states/cGameState.h"
#include "mission/cLevelTable.h"
#include "mission/cMission.h"
#include "net/cNetTestOptions.h"
#include "net/cNetworkManager.h"
#include "net/cRakNetConnection.h"
#include "ui/cMainMenu.h"

#include "Vision/VInputControl.h"
#include "Vision/VisScreenMask_cl.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A UDP port nothing listens on now.
int FreeUdpPort()
{
    // The address leaves its port at 0, so bind lets the system pick a free one and getsockname
    // reads it back. Closing the socket releases the port for the test to use. If any step fails
    // the result stays 0, which callers must check.
    const int socketId = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (socketId >= 0 && ::bind(socketId, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(socketId, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (socketId >= 0)
        ::close(socketId);
    return port;
}
}

class QuickStartMenu : public cMenuFixture
{
protected:
    void SetUp() override
    {
        cMenuFixture::SetUp();
        // The table is filled before the menu exists, because the menu's rows come from it.
        ASSERT_TRUE(cLevelTable::SetGameLevels());
        Make(false);
        mMenu = std::make_unique<cMainMenu>();
        mMenu->SetActivate(true);
    }
    void TearDown() override
    {
        // The menu goes first, while the level table and the base fixture's objects still exist.
        // The requested state and the current level are static and would otherwise carry over into
        // the next test.
        mMenu.reset();
        cGameState::SetCurrentLevel(nullptr);
        cGameState::RequestGameState(cGameState::NONE);
        cLevelTable::Clear();
        cMenuFixture::TearDown();
    }
    // One press and release of the key, a tick each.
    void Press(int key)
    {
        // The release needs a tick of its own so that the next press of the same key counts as
        // new. One Press therefore advances the menu by 0.2 s. A failed ASSERT here leaves only
        // Press, not the calling test.
        ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(key, true));
        mMenu->OnTickFunction(0.1f);
        ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(key, false));
        mMenu->OnTickFunction(0.1f);
    }
    // The texts the tick queued, with the masks shown.
    static std::vector<std::string> DrawnTexts()
    {
        // The frame's list is shared, so it is emptied before the queued text entries are flushed
        // into it. A text drawn with an outline gives two entries, one for each pass.
        VisDrawList_cl& list = VisDrawList_cl::Frame();
        list.Clear();
        VisFont_cl::FlushAllTextEntries(list);
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItem(i)->mKind == VisDrawItem2D::KIND_TEXT)
                texts.emplace_back(list.GetItem(i)->mText.AsChar());
        return texts;
    }

    std::unique_ptr<cMainMenu> mMenu;
};

TEST_F(QuickStartMenu, UpDownLeftAndRightWrapOverEveryRowOfTheTable)
{
    const eGameState before = cGameState::GetRequestedGameState();
    const int rows = GetLevelCount();
    ASSERT_EQ(rows, 17) << "the table and the outpost";
    struct cStep
    {
        int key;
        int row;
    };
    // Up and down move one row, left and right six, all modulo the 17 rows. From 16, right gives
    // 22 - 17 = 5; from 5, left gives -1, which wraps to 16; from 0, left gives 11, and right from
    // there gives 17, which wraps to 0.
    const cStep steps[] = {{CT_KB_UP, 16},  {CT_KB_RIGHT, 5}, {CT_KB_LEFT, 16}, {CT_KB_DOWN, 0},
                           {CT_KB_LEFT, 11}, {CT_KB_RIGHT, 0}, {CT_KB_DOWN, 1},  {CT_KB_UP, 0}};
    for (const cStep& step : steps)
    {
        Press(step.key);
        EXPECT_EQ(mMenu->GetSelection(), step.row) << "after key " << step.key;
    }
    EXPECT_EQ(cGameState::GetRequestedGameState(), before) << "moving starts nothing";
}

TEST_F(QuickStartMenu, OptionKeysCycleTheCheckpointDifficultyModeAndType)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cMission& mission = *game.GetMission();
    std::vector<int> checkpoints;
    for (int press = 0; press < 6; ++press)
    {
        Press(CT_KB_C);
        checkpoints.push_back(mission.mCheckpointIndex);
    }
    // The cycle has six stops and starts at -1, so the sixth press is back where it began. The
    // menu's own selection is 0 at that stop, while the mission's index is -1.
    EXPECT_EQ(checkpoints, (std::vector<int>{0, 1, 2, 3, 4, -1}));
    EXPECT_EQ(mMenu->GetCheckpointSelection(), 0);

    EXPECT_EQ(mission.mDifficulty, 2) << "activation sets Normal";
    std::vector<int> difficulties;
    for (int press = 0; press < 3; ++press)
    {
        Press(CT_KB_D);
        difficulties.push_back(mission.mDifficulty);
    }
    // From 2 the key goes to 3 and then wraps to 1; 0 is not part of the cycle.
    EXPECT_EQ(difficulties, (std::vector<int>{3, 1, 2}));

    std::vector<int> modes, types;
    for (int press = 0; press < 4; ++press)
    {
        Press(CT_KB_M);
        modes.push_back(game.GetPlayerMode());
        Press(CT_KB_T);
        types.push_back(game.GetGameType());
    }
    // The mode key has three stops, so the fourth press gives 1 again. It does not reach mode 3,
    // which the HOST and PEER rows set. The type key has four stops and ends on 0.
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 0}));
    // The presses ended on mode 1, and the game manager outlives this test.
    game.SetCoopMode(0);

    Press(CT_KB_E);
    EXPECT_TRUE(mMenu->IsEasyMode());
    Press(CT_KB_E);
    EXPECT_FALSE(mMenu->IsEasyMode());
}

TEST_F(QuickStartMenu, ConfirmOnTheOutpostRequestsLevelLoadingWithTheLevelSet)
{
    // Up from row 0 wraps to the last row, 16, which is the outpost.
    Press(CT_KB_UP);
    Press(CT_KB_ENTER);
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::LEVEL_LOADING);
    EXPECT_EQ(GetLevelIndex(cGameState::GetCurrentLevel()), 16);
    EXPECT_EQ(MyGameManager::GlobalManager().GetNetworkManager()->GetLevelIndex(), 16);
    EXPECT_FALSE(mMenu->IsActive());
    EXPECT_FALSE(mMenu->GetHighlightMask()->IsVisible());
}

TEST_F(QuickStartMenu, TheFirstRowOpensTheScriptedMenusAndStartsNoLevel)
{
    // No move comes first, so row 0 is confirmed; space confirms just as enter does.
    Press(CT_KB_SPACE);
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::MENU_MAIN);
    EXPECT_EQ(cGameState::GetCurrentLevel(), nullptr);
    EXPECT_FALSE(mMenu->IsActive());
    EXPECT_TRUE(mMenus->IsMenuActive());
}

TEST_F(QuickStartMenu, PeerJoinsTheSettingsHostAddressOnPort60000)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cNetworkManager& network = *game.GetNetworkManager();
    cNetTestOptions options;
    // A port that was free a moment ago keeps the test away from a session running on this
    // machine.
    options.mHostPort = FreeUdpPort();
    options.mPeerPort = 0;
    ASSERT_GT(options.mHostPort, 0);
    network.SetTestOptions(options);
    game.GetSettings()->GetGroup("MultiTest").SetString("HostIP", "127.0.0.1");
    for (int row = 0; row < cLevelTable::PEER_ROW; ++row)
        Press(CT_KB_DOWN);
    Press(CT_KB_ENTER);
    EXPECT_STREQ(network.GetHostAddress(), "127.0.0.1");
    // The menu's constant is reported here, although the test options name a different host port.
    EXPECT_EQ(network.GetHostPort(), cMainMenu::PEER_HOST_PORT);
    EXPECT_TRUE(network.IsPeerStarted());
    EXPECT_EQ(game.GetPlayerMode(), 3) << "network play";
    EXPECT_EQ(cGameState::GetCurrentLevel(), nullptr) << "the peer starts no level";
    // Unlike a confirmed level, joining as a peer leaves the menu active.
    EXPECT_TRUE(mMenu->IsActive());
    // The session and the network play mode live in the global game manager, so both are ended
    // here for the tests that follow.
    network.LeaveSession();
    game.SetCoopMode(0);
}

TEST_F(QuickStartMenu, HostStartsTheNetworkTestAndNoLevel)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cNetworkManager& network = *game.GetNetworkManager();
    cNetTestOptions options;
    options.mHostPort = FreeUdpPort();
    ASSERT_GT(options.mHostPort, 0);
    network.SetTestOptions(options);
    game.GetSettings()->GetGroup("MultiTest").SetString("HostIP", "127.0.0.1");
    // One press of down per row leads from row 0 to HOST_ROW.
    for (int row = 0; row < cLevelTable::HOST_ROW; ++row)
        Press(CT_KB_DOWN);
    Press(CT_KB_ENTER);
    ASSERT_NE(network.GetConnection(), nullptr);
    EXPECT_EQ(network.GetConnection()->GetMode(), cRakNetConnection::MODE_HOST);
    EXPECT_EQ(game.GetPlayerMode(), 3) << "network play";
    EXPECT_EQ(cGameState::GetCurrentLevel(), nullptr);
    network.LeaveSession();
    game.SetCoopMode(0);
}

TEST_F(QuickStartMenu, TheOpenConsoleBlocksTheKeysButTheHighlightKeepsBlinking)
{
    Vision::SetConsoleOpen(true);
    Press(CT_KB_DOWN);
    Press(CT_KB_C);
    // The timer is read while the console is still open, after two presses of two ticks each.
    const float blink = mMenu->GetBlinkTimer();
    Vision::SetConsoleOpen(false);
    EXPECT_EQ(mMenu->GetSelection(), 0);
    EXPECT_EQ(mMenu->GetCheckpointSelection(), 0);
    EXPECT_NEAR(blink, 0.8f, 1e-4f) << "four ticks of 0.1 s at twice the speed";
    // The top byte is the alpha, and it follows the blink timer: 0.8 * 255 = 204.
    EXPECT_EQ(mMenu->GetHighlightMask()->GetColor().GetARGB() >> 24, 204u);
}

TEST_F(QuickStartMenu, TheScreenListsTheLevelsTheOptionsAndTheDescription)
{
    // A tick queues the texts for drawing, and DrawnTexts then flushes them.
    mMenu->OnTickFunction(0.25f);
    const std::vector<std::string> texts = DrawnTexts();
    const auto drawn = [&texts](const char* text) { return std::count(texts.begin(), texts.end(), text); };
    for (const char* text : {"Kestova MS5", "TEST MENU", "OUTPOST", "AFGHAN 2", "HOST", "PEER", "[Single player]",
                             "Press (X) or M to change", "[Mission]", "[Checkpoint 0]", "Subtitles: Enabled",
                             "Normal mode", "Difficulty: Normal", "Description:"})
        EXPECT_GE(drawn(text), 1) << text;
    EXPECT_EQ(drawn("OUTPOST"), 2) << "outline and face";
    const VisScreenMask_cl& highlight = *mMenu->GetHighlightMask();
    EXPECT_TRUE(highlight.IsVisible());
    EXPECT_FLOAT_EQ(highlight.GetPosX(), 30.0f);
    // With row 0 selected the highlight sits at the first row's place.
    EXPECT_FLOAT_EQ(highlight.GetPosY(), 80.0f);
    EXPECT_TRUE(mMenu->GetBackgroundMask()->IsVisible());
    mMenu->SetActivate(false);
    EXPECT_FALSE(mMenu->GetBackgroundMask()->IsVisible());
}
