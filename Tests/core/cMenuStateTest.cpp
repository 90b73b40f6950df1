/*
 * Drives the menu state through real game state changes and watches the outcome from outside:
 * recorded scene loads, the current state id, the application's wish to quit and the warning
 * count. SwitchTo comes first in each test, because the menu state is fetched or used only once a
 * menu id is current.
 */
#include "states/cMenuState.h"

#include "core/GameWalkFixture.h"

#include "ui/cMainMenu.h"
#include "ui/cMenuSystem.h"
#include "ui/cStatistics.h"

#include "Vision/VRecorder.h"

#include <string>

namespace
{
using cMenuWalk = GameWalkFixture;

int RecordedSceneLoads()
{
    int count = 0;
    // rfind with position 0 can match only at the start, so an entry that merely mentions
    // LoadScene later on is not counted.
    for (int i = 0; i < VRecorder::GetCount(); ++i)
        count += std::string(VRecorder::GetEntry(i)).rfind("LoadScene ", 0) == 0;
    return count;
}

void SwitchTo(eGameState id)
{
    cGameState::RequestGameState(id);
    cGameState::UpdateGameStateChanges();
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(cGameState::GetCurrentGameState(), id);
}
}

TEST_F(cMenuWalk, MenuScenesLoadOnceAndTheFirstAfterTheTitleIsAdopted)
{
    VRecorder::SetEnabled(true);
    VRecorder::Clear();
    SwitchTo(cGameState::MENU_MAIN);
    cMenuState* menu = cMenuState::Instance();
    ASSERT_NE(menu, nullptr);

    // Sets the flag that makes the next load adopt the title's scene. Adopting uses the flag up
    // and records no load, so the second call with the empty scene is a real one and brings the
    // count from 0 to 1.
    cMenuState::SetMainMenuSceneLoaded();
    EXPECT_TRUE(menu->LoadMenuScene("data\\level\\empty\\empty.vscene"));
    EXPECT_STREQ(menu->GetMenuScene(), cTitleScreenState::MAIN_MENU_SCENE) << "any name adopts the title's scene";
    EXPECT_FALSE(cMenuState::IsMainMenuSceneLoaded());
    EXPECT_FALSE(menu->LoadMenuScene(cTitleScreenState::MAIN_MENU_SCENE)) << "already loaded";
    EXPECT_EQ(RecordedSceneLoads(), 0);

    EXPECT_TRUE(menu->LoadMenuScene("data\\level\\empty\\empty.vscene"));
    EXPECT_EQ(RecordedSceneLoads(), 1);
    EXPECT_EQ(cNetworkManager::Instance()->GetState(), cNetworkManager::STATE_NO_SESSION);
    EXPECT_FALSE(mApp.WantsToQuit());
    VRecorder::SetEnabled(false);
    VRecorder::Clear();
}

TEST_F(cMenuWalk, AMenuSceneAfterACommandLineLevelQuitsTheApplication)
{
    // The command line must name the level before the menu is entered. The load still answers
    // true; the quit shows only in the application.
    MyGameManager::GlobalManager().SetCommandLine("outpost");
    ASSERT_EQ(MyGameManager::GlobalManager().GetStartLevel(), OutpostRow());
    SwitchTo(cGameState::MENU_MAIN);
    ASSERT_TRUE(cMenuState::Instance()->LoadMenuScene(cTitleScreenState::MAIN_MENU_SCENE));
    EXPECT_TRUE(mApp.WantsToQuit());
}

TEST_F(cMenuWalk, ModesActivateTheirContextAndChangeTheIdInPlace)
{
    SwitchTo(cGameState::MENU_STATISTICS);
    cMenuState* menu = cMenuState::Instance();
    ASSERT_EQ(menu->GetMenuMode(), cMenuState::MODE_STATISTICS);
    EXPECT_TRUE(menu->GetStatisticsScreen()->IsActive());
    EXPECT_FALSE(menu->GetQuickStartMenu()->IsActive());

    menu->SetMenuMode(cMenuState::MODE_MAIN);
    EXPECT_FALSE(menu->GetStatisticsScreen()->IsActive());
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_MAIN);
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    EXPECT_FALSE(cGameState::IsChangePending()) << "the live menu state already is the main menu";
    cGameState::UpdateGameStateChanges();
    EXPECT_EQ(cMenuState::Instance(), menu);

    menu->SetMenuMode(cMenuState::MODE_QUICK_START);
    EXPECT_TRUE(menu->GetQuickStartMenu()->IsActive());
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_QUICK_START);
    // 7 is not a mode: the old one stays and one warning is added. A count of 1 also proves that
    // the switches above gave none.
    menu->SetMenuMode(7);
    EXPECT_EQ(menu->GetMenuMode(), cMenuState::MODE_QUICK_START);
    EXPECT_EQ(mWarnings.GetCount(), 1);
}

TEST_F(cMenuWalk, MenuSystemLeavesTheLevelAndStatisticsScreensAlone)
{
    SwitchTo(cGameState::MENU_STATISTICS);
    cMenuState::SetMainMenuSceneLoaded();
    EXPECT_FALSE(cMenuSystem::MainMenu()->LoadMenuScene(cTitleScreenState::MAIN_MENU_SCENE));
    EXPECT_TRUE(cMenuState::IsMainMenuSceneLoaded()) << "the statistics screen loads no menu scene";
}
