// The small classes of module "game" (refuel, wave, supply) and DebugBreak: wrong calls
// raise the wrapper messages, naming the method, or the class and method for a self of
// another class.
#include "mission/cMissionScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Runs Lua snippets against one loaded mission script and hands back the message each of them
// raised.
class ScriptSmallClasses : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        ASSERT_TRUE(Load("function Init() end\n"));
        // The snippets call on these three objects by name, so they must exist before the first
        // ErrorOf. ASSERT ends the test here if the mission cannot give them.
        ASSERT_TRUE(Run("refuel = self:GetRefuel() wave = self:GetWave() supply = self:GetSupply()")) << LastError();
    }
    std::string ErrorOf(const std::string& code)
    {
        // pcall catches the error inside the script, so Run itself succeeds and the message stays
        // a plain value. A snippet that raises nothing leaves e nil, which becomes '': an empty
        // result means the call went through.
        if (!Run(("local ok, e = pcall(function() " + code + " end); _G.err = e or ''").c_str()))
            return "<script failed: " + LastError() + ">";
        lua_State* state = VScriptManager::Global().GetLuaState();
        lua_getglobal(state, "err");
        // Copied before the pop, because Lua vouches for the pointer only while the value is on
        // the stack. An error value such as a table gives null, from which no std::string may be
        // built.
        std::string text = lua_tostring(state, -1) ? lua_tostring(state, -1) : "<not a string>";
        lua_pop(state, 1);
        return text;
    }
};

TEST_F(ScriptSmallClasses, WrongCallsRaiseTheWrapperMessages)
{
    // A colon call passes the object as argument 1, so wave:AddTime() counts as 1 argument of 2,
    // and the text in wave:AddTime('soon') is arg 2. A dot call takes whatever stands first as
    // self, which is how supply reaches a wave method. Messages are compared whole; an empty one
    // marks a snippet that must succeed.
    const struct
    {
        const char* mCode;
        const char* mMessage;
    } cases[] = {
        {"game.DebugBreak(1)", "Error in DebugBreak expected 0..0 args, got 1"},
        {"game.DebugBreak()", ""},
        {"game.cWave_Cast(1)", "Error in cWave::Cast (arg 1), expected 'VisTypedEngineObject_cl *' got 'number'"},
        {"game.cSupply_Cast(nil, nil)", "Error in cSupply::Cast expected 1..1 args, got 2"},
        {"assert(game.cEventActivator_Cast(nil) == nil)", ""},
        {"assert(game.cWave_Cast(supply) == nil)", ""},
        {"wave:AddTime()", "Error in AddTime expected 2..2 args, got 1"},
        {"wave:AddTime('soon')", "Error in AddTime (arg 2), expected 'int const' got 'string'"},
        {"wave.AddTime(supply, 1)", "Error in cWave_AddTime (arg 1), expected 'cWave *' got 'cSupply *'"},
        {"wave:SetUnits(0, 'a')", "Error in SetUnits expected 4..4 args, got 3"},
        {"wave:SetGates({}, 'a')", "Error in SetGates (arg 2), expected 'int const' got 'table'"},
        {"supply:Clear(1)", "Error in Clear expected 1..1 args, got 2"},
        {"supply.Clear(wave)", "Error in cSupply_Clear (arg 1), expected 'cSupply *' got 'cWave *'"},
        {"supply.Clear({})", "Error in Clear (arg 1), expected 'cSupply *' got 'table'"},
        {"supply:AddObjects('a', 'b', {})", "Error in AddObjects (arg 4), expected 'float const' got 'table'"},
        {"refuel:GetRefuelPercent(1)", "Error in GetRefuelPercent expected 1..1 args, got 2"},
        {"refuel.GetRefuelPercent({})", "Error in GetRefuelPercent (arg 1), expected 'cRefuel const *' got 'table'"},
        {"refuel.GetRefuelPercent(wave)", "Error in cRefuel_GetRefuelPercent (arg 1), expected 'cRefuel *' got 'cWave *'"},
        {"refuel.Stop(wave)", "Error in cRefuel_Stop (arg 1), expected 'cRefuel *' got 'cWave *'"},
        {"refuel:SetFuelOutTime(nil)", "Error in SetFuelOutTime (arg 2), expected 'float const' got 'nil'"},
        {"refuel:Start('tanker', 1, 1, 1)", "Error in Start (arg 5), expected 'bool const' got 'number'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.mCode), c.mMessage) << c.mCode;
}
}
