// A mission script's error reaches the developer: the error window (written to stderr without a
// desktop) holds the message and the script's call stack as it stood when the error was raised.
// The mission class's constructor makes script-owned objects.
#include "mission/cMissionScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using MissionScriptErrors = MissionScript;
}

TEST_F(MissionScriptErrors, AnErrorShowsItsWindowWithTheCallStackInnermostFirst)
{
    ASSERT_TRUE(Load("function Init(m) end\n"
                     "function Inner() error('the bridge is gone') end\n"
                     "function Outer() Inner() end\n"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Run("Outer()"));
    const std::string window = testing::internal::GetCapturedStderr();
    EXPECT_NE(window.find("*** Script error ***"), std::string::npos) << window;
    EXPECT_NE(window.find("the bridge is gone"), std::string::npos) << window;
    // Lines 1 and 2 of the loaded text are the fixture's prelude.
    const size_t inner = window.find("(4): in function Inner (lineDefined 4)");
    const size_t outer = window.find("(5): in function Outer (lineDefined 5)");
    ASSERT_NE(inner, std::string::npos) << window;
    ASSERT_NE(outer, std::string::npos) << window;
    EXPECT_LT(inner, outer) << "innermost first";
    EXPECT_LT(window.find("the bridge is gone"), inner) << "the message, then the call stack";
    EXPECT_TRUE(Mission().FormatScriptTraceback().IsEmpty()) << "no script runs once the error is over";
}

TEST_F(MissionScriptErrors, TheConstructorMakesANewMissionObjectOnEveryCall)
{
    ASSERT_TRUE(Load("function Init(m) end\n"));
    ASSERT_TRUE(Run("first = game.cMission() second = game.cMission()\n"
                    "assert(swig_type(first) == swig_type(self))\n"
                    "assert(not swig_equals(first, second), 'two objects')\n"
                    "assert(not swig_equals(first, self), 'not the game mission')\n"
                    "assert(first:GetDifficulty() ~= nil)\n"
                    "first = nil second = nil collectgarbage()"))
        << LastError();
    EXPECT_FALSE(Run("game.cMission(1)"));
    EXPECT_NE(LastError().find("Error in cMission::cMission expected 0..0 args, got 1"), std::string::npos)
        << LastError();
}
