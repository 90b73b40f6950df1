/*
 * Checks the console that turns a typed line into an action and keeps what the action prints.
 * Actions are listed in a module, and the module is registered with both the engine and the
 * console; Execute splits the line, finds the action by name, runs its Do and returns its answer.
 * The module and the action records are globals shared by the tests, so the fixture registers them
 * before each test and takes them out again afterwards.
 */
#include "Vision/VActionManager.h"

#include "Vision/VAction.h"
#include "Vision/VActionType.h"
#include "Vision/VArgList.h"
#include "Vision/VModule.h"
#include "Vision/VType.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
VModule gTestModule(0x01000000u, "ConsoleTestModule", "Tests", "Console tests", nullptr);

// Prints its arguments back, one line with all of them, then the count on its own line.
class cEchoTestAction : public VAction
{
    V_DECLARE_DYNCREATE(cEchoTestAction)

public:
    int Do(const VArgList& args) override
    {
        std::string line;
        // Argument 0 is the command word itself, so the loop starts at 1 and the printed count is
        // one less. Echo one "two words" 3 has four arguments and prints one|two words|3, then 3.
        for (int i = 1; i < args.GetArgCount(); ++i)
            line += std::string(i > 1 ? "|" : "") + args.GetArg(i);
        Print("%s\n%d", line.c_str(), args.GetArgCount() - 1);
        return 7;
    }
};
V_IMPLEMENT_DYNCREATE(cEchoTestAction, VAction, &gTestModule)

constinit VActionType gEcho("echo", &cEchoTestAction::classcEchoTestAction);
// Differs from gEcho only in case, to provoke a name clash.
constinit VActionType gEchoAgain("ECHO", &cEchoTestAction::classcEchoTestAction);
// Names a class that is not an action, so the record can be found but not run.
constinit VActionType gTypeless("typeless", &VTypedObject::classVTypedObject);

// A module registered with the engine and the console for one test.
class ConsoleManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order follows the chain a lookup needs: engine knows the module, module lists the
        // action, console knows the module.
        ASSERT_TRUE(VModule::RegisterModule(&gTestModule));
        ASSERT_TRUE(gTestModule.RegisterScriptAction(&gEcho));
        ASSERT_TRUE(mConsole.RegisterModule(&gTestModule));
    }

    void TearDown() override
    {
        gTestModule.UnregisterScriptAction(&gEcho);
        // Only one test registers this record, but the call is made after each. The module
        // outlives the fixture, so a record left in it would carry over into the next test.
        gTestModule.UnregisterScriptAction(&gTypeless);
        VModule::UnregisterModule(&gTestModule);
    }

    std::string Line(int index) const { return mConsole.GetOutputLine(index); }

    VActionManager mConsole;
};
}

TEST_F(ConsoleManagerFixture, RunsTheActionWithItsArgumentsAndKeepsEachPrintedLine)
{
    // The capital E also shows that lookup ignores case, as the record is named echo.
    EXPECT_EQ(mConsole.Execute("Echo one \"two words\" 3"), 7) << "the action's own answer";
    ASSERT_EQ(mConsole.GetOutputLineCount(), 2);
    EXPECT_EQ(Line(0), "one|two words|3");
    EXPECT_EQ(Line(1), "3");
    EXPECT_EQ(Line(2), "") << "outside the output";
    mConsole.ClearOutput();
    EXPECT_EQ(mConsole.GetOutputLineCount(), 0);
}

TEST_F(ConsoleManagerFixture, LinesThatRunNothingSayWhy)
{
    struct Case
    {
        const char* line;
        const char* printed;   // null: silent
    };
    const Case cases[] = {
        {"", nullptr},
        {"   ", nullptr},
        {"nosuch 1", "unknown command nosuch"},
        {"echo \"open", "Invalid command line (unterminated quote, control character, or too long)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Empties the output so that the line count below belongs to this case alone.
        mConsole.ClearOutput();
        EXPECT_EQ(mConsole.Execute(c.line), 0);
        ASSERT_EQ(mConsole.GetOutputLineCount(), c.printed ? 1 : 0);
        if (c.printed)
        {
            EXPECT_EQ(Line(0), c.printed);
        }
    }
    EXPECT_EQ(mConsole.Execute(nullptr), 0);
}

TEST_F(ConsoleManagerFixture, ARecordThatIsNoActionIsNotRun)
{
    ASSERT_TRUE(gTestModule.RegisterScriptAction(&gTypeless));
    EXPECT_EQ(mConsole.Execute("typeless"), 0);
    ASSERT_EQ(mConsole.GetOutputLineCount(), 1);
    EXPECT_EQ(Line(0), "Command typeless could not be created");
}

TEST_F(ConsoleManagerFixture, ModuleRefusesASecondActionOfTheSameNameInAnyCase)
{
    EXPECT_FALSE(gTestModule.RegisterScriptAction(&gEchoAgain));
    EXPECT_FALSE(gTestModule.RegisterScriptAction(&gEcho)) << "already listed";
    EXPECT_FALSE(gTestModule.RegisterScriptAction(nullptr));
    // A refused record must stay unattached, without a pointer to the module that turned it down.
    EXPECT_EQ(gEchoAgain.GetModule(), nullptr);
    EXPECT_EQ(mConsole.FindAction("ECHO"), &gEcho);
    EXPECT_FALSE(mConsole.RegisterModule(&gTestModule)) << "registered once";
    EXPECT_FALSE(mConsole.RegisterModule(nullptr));
}

TEST_F(ConsoleManagerFixture, ActionsOfAModuleTheEngineDroppedAreNotOffered)
{
    VModule::UnregisterModule(&gTestModule);
    // The console still has the module in its own list here; the engine's list decides whether its
    // actions are offered.
    EXPECT_EQ(mConsole.FindAction("echo"), nullptr);
    EXPECT_EQ(mConsole.Execute("echo"), 0);
    // With the engine knowing the module again, the null found below can only come from the
    // console having dropped it.
    ASSERT_TRUE(VModule::RegisterModule(&gTestModule));
    EXPECT_TRUE(mConsole.UnregisterModule(&gTestModule));
    EXPECT_EQ(mConsole.FindAction("echo"), nullptr);
    EXPECT_FALSE(mConsole.UnregisterModule(&gTestModule));
}

TEST_F(ConsoleManagerFixture, OutputKeepsTheNewestLinesAndCutsLongOnes)
{
    for (int i = 0; i < VActionManager::MAX_OUTPUT_LINES + 5; ++i)
        mConsole.Print(std::to_string(i).c_str());
    ASSERT_EQ(mConsole.GetOutputLineCount(), VActionManager::MAX_OUTPUT_LINES);
    EXPECT_EQ(Line(0), "5");
    EXPECT_EQ(Line(VActionManager::MAX_OUTPUT_LINES - 1), std::to_string(VActionManager::MAX_OUTPUT_LINES + 4));

    mConsole.ClearOutput();
    mConsole.Print(std::string(VActionManager::MAX_LINE_CHARS + 50, 'x').c_str());
    // A null text adds no line, not even an empty one, so the count stays at 1.
    mConsole.Print(nullptr);
    ASSERT_EQ(mConsole.GetOutputLineCount(), 1);
    EXPECT_EQ(Line(0).size(), static_cast<size_t>(VActionManager::MAX_LINE_CHARS));
}
