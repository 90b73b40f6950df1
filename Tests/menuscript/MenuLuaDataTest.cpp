// The game's own Data/data/gui/menu/Menu.lua on the menu classes: every statement the game
// runs is there, the main menu shows its items, and the options screen changes and saves
// the profile.
#include "menuscript/cMenuScriptFixture.h"

#include "MyGameManager.h"
#include "core/cProfile.h"
#include "player/cPlayer.h"
#include "ui/cMenuText.h"

#include "Vision/VisionApp_cl.h"
#include "Vision/Vision.h"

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
          "StartLobbyMenu()", "StartLeaderboardMenu()", "StartOptionsMenu()"})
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
    EXPECT_EQ(mMenus->GetScene()->GetControlCount(), 5);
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
    const auto* line = static_cast<cMenuText*>(mMenus->GetScene()->GetControl());
    EXPECT_EQ(line->GetText().ToUtf8(), VString("MUSIC 6"));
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
