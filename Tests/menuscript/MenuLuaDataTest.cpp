// The game's own Data/data/gui/menu/Menu.lua on the menu classes: every statement the game
// runs is there, the main menu shows its items, and the options screen changes and saves
// the profile.
#include "menuscript/cMenuScriptFixture.h"

#include "MyGameManager.h"
#include "core/cProfile.h"
#include "net/cLobbyInfo.h"
#include "player/cPlayer.h"
#include "ui/cMenuText.h"

#include "Vision/VisionApp_cl.h"
#include "Vision/Vision.h"

#include <string>
#include <vector>

namespace
{
class MenuLuaData : public cMenuScriptFixture
{
protected:
    void SetUp() override
    {
        cMenuScriptFixture::SetUp();
        mProfile = std::make_unique<cProfile>(nullptr, nullptr);
        // No Menu.lua of the test's own: the game's is read.
        Make();
        ASSERT_TRUE(mMenus->HasScript());
    }
    void TearDown() override
    {
        mProfile.reset();
        cMenuScriptFixture::TearDown();
    }
    std::unique_ptr<cProfile> mProfile;
};

TEST_F(MenuLuaData, EveryStatementTheGameRunsIsAFunctionThatRuns)
{
    for (const char* statement :
         {"ResetScreenIndex()", "Set_Options_From_Profile()", "Set_Controller_Layout_From_Profile()",
          "Set_Controller_Layout_From_Profile2()", "StartMainMenu()", "StartMissionsMenu()", "StartCampaignMenu()",
          "StartPauseMenu()", "StartWinMenu()", "StartLoseMenu()", "StartNextLevel()", "RestartLevel()",
          "StartFinalCredits()", "MissionsMenu_OnSelect()", "ChangeLanguage()", "SessionsFound()",
          "JoinToSessionFailed()", "UpdateLobbyInfo()", "UpdateLeaderboardQueryResult()",
          "WriteScoreToLeaderboardFinished()", "SubSigninCanceled();", "SubSigninSuccessful();",
          "StartKeyboardPressMenu(0)", "KeyboardPressMenu_SecondControl()", "KeyboardPressMenu_End()",
          "StartLobbyMenu()", "StartLeaderboardMenu()", "StartOptionsMenu()", "JoinedToSession()",
          "SocketConnectionFailed()", "CreateQuickMatchSession()", "JoinQuickMatchSession()"})
        EXPECT_EQ(mMenus->ExecuteScript(statement), cMenuSystem::STATEMENT_RAN) << statement;
}

TEST_F(MenuLuaData, TheMainMenuListsTheStartItemFirstAndFocusesIt)
{
    ASSERT_EQ(mMenus->ExecuteScript("StartMainMenu()"), cMenuSystem::STATEMENT_RAN);
    Frame(0.02f);
    ASSERT_NE(mMenus->GetScene(), nullptr);
    EXPECT_STREQ(mMenus->GetCurrentSceneName(), "MainMenu");
    const auto* start = dynamic_cast<cMenuText*>(mMenus->GetScene()->GetControl());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetTextId(), 1431);
    EXPECT_EQ(mMenus->GetScene()->GetControlCount(), 6) << "start, missions, options, leaderboards, profile, exit";
    // Down moves the focus to the next item.
    mMenus->GetScene()->Navigate(NAV_DOWN);
    Frame(0.02f);
    EXPECT_NE(mMenus->GetScene()->GetControl(), start);
}

TEST_F(MenuLuaData, TheOptionsScreenLowersTheMusicAndSavesIt)
{
    ASSERT_EQ(Run("game.cMenuSystem_MainMenu():Profile_SetMusic(7)"), "");
    ASSERT_EQ(mMenus->ExecuteScript("StartOptionsMenu()"), cMenuSystem::STATEMENT_RAN);
    Frame(0.02f);
    // The first line is the music volume; its click takes one step down and saves.
    mMenus->GetScene()->GetControl()->Navigate(NAV_CLICK);
    Frame(0.02f);
    EXPECT_EQ(mProfile->Get(cProfile::Field::Music), 6);
    cProfile saved(nullptr, nullptr);
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.Get(cProfile::Field::Music), 6);
    // The line names the music (its text in the player's language); its value shows the new level.
    const auto* line = static_cast<cMenuText*>(mMenus->GetScene()->GetControl());
    EXPECT_EQ(line->GetTextId(), 1556) << "MENU_MUSIC_VOLUME";
    int shown = 0;
    for (int i = 0; i < mMenus->GetScene()->GetControlCount(); ++i)
        if (const auto* text = dynamic_cast<const cMenuText*>(mMenus->GetScene()->GetControlAt(i)))
            shown += text->GetText().ToUtf8() == VString("[||||||....]");
    EXPECT_EQ(shown, 1);
}

// Each option line names its option and reads its value in words: switches on or off, the
// language by its name, levels as a scale of ten marks; a value outside its line's range shows
// as the nearest end, and the language steps through the table's two languages only. Names and
// words are text ids (MENU_MUSIC_VOLUME 1556 ... MENU_ON 1573, MENU_OFF 1574, MENU_ENGLISH 1662,
// MENU_RUSSIAN 1668), so the player's language shows them; only the marks are the script's own.
TEST_F(MenuLuaData, EachOptionLineReadsInWords)
{
    struct cCase
    {
        const char* mSet;
        int mLine;
        int mName;
        const char* mShown;
    };
    const cCase cases[] = {
        {"Music(3)", 1, 1556, "'[|||.......]'"},    {"Sound(0)", 2, 1557, "'[..........]'"},
        {"Language(1)", 3, 1661, "1662"},           {"Language(2)", 3, 1661, "1668"},
        {"Language(5)", 3, 1661, "1668"},           {"Subtitle(0)", 4, 1555, "1574"},
        {"Vibration(1)", 5, 1554, "1573"},          {"Antialias(0)", 6, 1560, "1574"},
        {"MouseSpeed(10)", 7, 1559, "'[||||||||||]'"}, {"Vsync(1)", 8, 1561, "1573"},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mSet);
        ASSERT_EQ(Run(std::string("game.cMenuSystem_MainMenu():Profile_Set") + c.mSet), "");
        const std::string line = "OPTION_LINES[" + std::to_string(c.mLine) + "]";
        const std::string check = "assert(" + line + "[1] == " + std::to_string(c.mName) + " and OptionValue(" +
                                  line + ") == " + c.mShown + ")";
        EXPECT_EQ(mMenus->ExecuteScript(check.c_str()), cMenuSystem::STATEMENT_RAN);
    }
    ASSERT_EQ(Run("game.cMenuSystem_MainMenu():Profile_SetLanguage(2)"), "");
    ASSERT_EQ(mMenus->ExecuteScript("StartOptionsMenu()"), cMenuSystem::STATEMENT_RAN);
    ASSERT_EQ(mMenus->ExecuteScript("ChangeOption(3)"), cMenuSystem::STATEMENT_RAN);
    EXPECT_EQ(mProfile->Get(cProfile::Field::Language), 1) << "after the last language comes the first";
    ASSERT_EQ(mMenus->ExecuteScript("ToggleInvertY()"), cMenuSystem::STATEMENT_RAN);
    EXPECT_EQ(mProfile->Get(cProfile::Field::InvertY), 1);
    EXPECT_EQ(mMenus->ExecuteScript("assert(OptionWords('switch', Menus():Profile_GetInvertY() - 1, 0, 1) == 1573)"),
              cMenuSystem::STATEMENT_RAN);
}

// The lobby screen plays a command-line session through the session rows; the recorder
// stands in for the platform: its lobby record, the sessions it lists.
class MenuLuaLobby : public MenuLuaData
{
protected:
    void SetUp() override
    {
        MenuLuaData::SetUp();
        if (HasFatalFailure())
            return;
        sCalls.clear();
        sListed = 0;
        sLobby.Reset();
        ScriptModuleMenu_SetObserver(&Record);
    }
    static bool Record(const cMenuRow& row, const cMenuCall& call, cMenuResult& result)
    {
        const std::string name = row.mName;
        if (name == "GetLobbyInfo")
            result.mObject = &sLobby;
        else if (name == "GetNumSessions")
            result.mNumber = sListed;
        else if (name == "CreateSession")
            sCalls.push_back(name + " " + std::to_string(call.mInt[1]) + " " + std::to_string(call.mInt[2]) + " " +
                             std::to_string(call.mInt[3]) + " " + std::to_string(call.mInt[4]));
        else if (name == "SearchSessions" || name == "UpdateReadyStatus")
            sCalls.push_back(name + (call.mBool[1] ? " true" : " false"));
        else if (name == "HostStartGame" || name == "DestroyMultiplayer")
            sCalls.push_back(name);
        else
            return true;
        return false;
    }
    // Steps of the lobby (the game runs one every half second); the session calls they made.
    std::vector<std::string> Steps(int count)
    {
        sCalls.clear();
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(mMenus->ExecuteScript("LobbyStep()"), cMenuSystem::STATEMENT_RAN);
        return sCalls;
    }

    static inline std::vector<std::string> sCalls;
    static inline int sListed = 0;
    static inline cLobbyInfo sLobby;
};

TEST_F(MenuLuaLobby, TheHostOpensTheSessionAndStartsTheLevelOnceTheOtherPlayerIsReady)
{
    ASSERT_EQ(mMenus->ExecuteScript("HostSessionLobby(16)"), cMenuSystem::STATEMENT_RAN);
    EXPECT_STREQ(mMenus->GetCurrentSceneName(), "LobbyMenu");
    ASSERT_EQ(sCalls, std::vector<std::string>{"CreateSession 1 16 2 1"});
    sLobby.mIsHost = true;
    EXPECT_TRUE(Steps(3).empty());
    sLobby.mIsOtherReady = true;
    EXPECT_EQ(Steps(3), std::vector<std::string>{"HostStartGame"});
    EXPECT_EQ(sLobby.mMapIndex, 16);
}

TEST_F(MenuLuaLobby, AJoinerSearchesJoinsAListedSessionGetsReadyAndAfterItOnlyWatches)
{
    const std::vector<std::string> search{"SearchSessions false"};
    ASSERT_EQ(mMenus->ExecuteScript("JoinSessionLobby(16)"), cMenuSystem::STATEMENT_RAN);
    EXPECT_STREQ(mMenus->GetCurrentSceneName(), "LobbyMenu");
    EXPECT_EQ(sCalls, search) << "the first search goes out at once";
    // An unanswered search is asked again after five steps; an empty answer at the next step.
    EXPECT_TRUE(Steps(4).empty());
    EXPECT_EQ(Steps(1), search);
    ASSERT_EQ(mMenus->ExecuteScript("SessionsFound()"), cMenuSystem::STATEMENT_RAN);
    EXPECT_EQ(Steps(1), search);
    // A listed session: the quick match joins it; joined, the joiner says it is ready at each step.
    sListed = 1;
    ASSERT_EQ(mMenus->ExecuteScript("SessionsFound()"), cMenuSystem::STATEMENT_RAN);
    EXPECT_EQ(Steps(1), std::vector<std::string>{"SearchSessions true"});
    EXPECT_TRUE(Steps(3).empty()) << "a join takes its time";
    ASSERT_EQ(mMenus->ExecuteScript("JoinedToSession()"), cMenuSystem::STATEMENT_RAN);
    EXPECT_EQ(Steps(2), (std::vector<std::string>{"UpdateReadyStatus true", "UpdateReadyStatus true"}));
    // A failed connection leaves the session; back in the menus after a session, the
    // joiner searches but joins no other.
    ASSERT_EQ(mMenus->ExecuteScript("SocketConnectionFailed()"), cMenuSystem::STATEMENT_RAN);
    EXPECT_EQ(Steps(1), std::vector<std::string>{"DestroyMultiplayer"});
    sCalls.clear();
    ASSERT_EQ(mMenus->ExecuteScript("JoinSessionLobby(16)"), cMenuSystem::STATEMENT_RAN);
    EXPECT_EQ(sCalls, search);
    ASSERT_EQ(mMenus->ExecuteScript("SessionsFound()"), cMenuSystem::STATEMENT_RAN);
    EXPECT_EQ(Steps(1), search) << "still listed, the session is not joined again";
}
}

// The mouse speed and vertical sync lines: a click steps the profile's value and hands it on,
// to the first player's mouse steering and to the application; the title applies the profile's.
TEST_F(MenuLuaData, TheMouseSpeedAndVerticalSyncLinesReachThePlayerAndTheApplication)
{
    VisionApp_cl app;
    IVisApp_cl* before = Vision::GetApplication();
    Vision::SetApplication(&app);
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    const float speedBefore = player.GetMouseSpeed();
    const char* lines = "assert(OPTION_LINES[7][2] == 'MouseSpeed' and OPTION_LINES[8][2] == 'Vsync')";
    ASSERT_EQ(mMenus->ExecuteScript(lines), cMenuSystem::STATEMENT_RAN);
    ASSERT_EQ(Run("local ms = game.cMenuSystem_MainMenu() ms:Profile_SetMouseSpeed(3) ms:Profile_SetVsync(1)"), "");
    ASSERT_EQ(mMenus->ExecuteScript("Set_Options_From_Profile()"), cMenuSystem::STATEMENT_RAN);
    EXPECT_FLOAT_EQ(player.GetMouseSpeed(), 0.3f);
    EXPECT_TRUE(app.mVideoConfig.mVSync);

    ASSERT_EQ(mMenus->ExecuteScript("StartOptionsMenu()"), cMenuSystem::STATEMENT_RAN);
    Frame(0.02f);
    const float slower = player.GetMouseSensitivity();
    ASSERT_EQ(mMenus->ExecuteScript("ChangeOption(7)"), cMenuSystem::STATEMENT_RAN);
    EXPECT_EQ(mProfile->Get(cProfile::Field::MouseSpeed), 4);
    EXPECT_FLOAT_EQ(player.GetMouseSpeed(), 0.4f);
    EXPECT_GT(player.GetMouseSensitivity(), slower) << "the steering reads the faster speed";
    ASSERT_EQ(mMenus->ExecuteScript("ChangeOption(8)"), cMenuSystem::STATEMENT_RAN);
    EXPECT_EQ(mProfile->Get(cProfile::Field::Vsync), 0);
    EXPECT_FALSE(app.mVideoConfig.mVSync);

    player.SetMouseSpeed(speedBefore);
    Vision::SetApplication(before);
}
