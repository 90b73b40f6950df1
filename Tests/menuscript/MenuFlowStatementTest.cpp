// Menu commands that change the game's flow, run from inside a statement of the main menu
// system on the running game: the statement returns on a live menu system and the frames
// after it carry the change out (the sanitizers watch for freed memory).
#include "core/GameWalkFixture.h"

#include "ui/cMenuSystem.h"

#include <string>

namespace
{
struct cFlowCase
{
    const char* mName;
    const char* mStatement;   // `m` is the main menu system
    bool mQuits;
};


class MenuFlowStatement : public GameWalkFixture, public testing::WithParamInterface<cFlowCase>
{
};

void PrintTo(const cFlowCase& c, std::ostream* out) { *out << c.mName; }
}

TEST_P(MenuFlowStatement, RunsFromInsideAStatementAndTakesEffectAfterIt)
{
    const cFlowCase& c = GetParam();
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    cGameState::UpdateGameStateChanges();
    RunFrame();
    cMenuSystem* menus = cMenuSystem::MainMenu();
    ASSERT_NE(menus, nullptr);
    ASSERT_TRUE(menus->HasScript());
    const std::string statement = std::string("local m = game.cMenuSystem_MainMenu(); ") + c.mStatement;
    EXPECT_EQ(menus->ExecuteScript(statement.c_str()), cMenuSystem::STATEMENT_RAN);
    EXPECT_EQ(cMenuSystem::MainMenu(), menus) << "the menu system outlives its statement";
    for (int frame = 0; frame < 4; ++frame)
        RunFrame();
    EXPECT_EQ(mApp.WantsToQuit(), c.mQuits);
    EXPECT_NE(cMenuSystem::MainMenu(), nullptr) << "a scene load brings the menus back";
}

INSTANTIATE_TEST_SUITE_P(
    FlowCommands, MenuFlowStatement,
    testing::Values(cFlowCase{"LoadMenuScene", "m:LoadMenuScene('data\\\\level\\\\empty\\\\empty.vscene')", false},
                    cFlowCase{"QuitThenLoadMenuScene", "m:Quit(); m:LoadMenuScene('data\\\\level\\\\empty\\\\empty.vscene')",
                              true},
                    cFlowCase{"OptionsQuitThenLoadMenuScene",
                              "m:OptionsQuit(); m:LoadMenuScene('data\\\\level\\\\empty\\\\empty.vscene')", true},
                    cFlowCase{"Quit", "m:Quit()", true},
                    cFlowCase{"PauseQuit", "m:PauseQuit()", false},
                    cFlowCase{"StartMainMenu", "m:StartMainMenu()", false},
                    cFlowCase{"StartLevel", "m:StartLevel(1)", false},
                    cFlowCase{"OwnMenuSystemCollected", "local own = game.cMenuSystem(); own = nil; collectgarbage()",
                              false}),
    [](const testing::TestParamInfo<cFlowCase>& info) { return std::string(info.param.mName); });
