// The instruction budget and the memory cap have no way round them: every hostile script
// here ends within the budget with one error naming the script and the function, and the
// state carries on.
#include "Vision/VScriptManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
constexpr long long BUDGET = 2000000;
constexpr const char* OVER_BUDGET = "instruction budget of 2000000 exceeded";

// The owner stands for one of the game's objects: a userdata with a metatable of the game's.
void PushGameObject(lua_State* state, void*)
{
    lua_newuserdata(state, 16);
    luaL_newmetatable(state, "test.GameObject");
    lua_setmetatable(state, -2);
}

int sOwner = 0;

class VScriptBudget : public ::testing::Test
{
protected:
    void SetUp() override { mManager.SetLimits(BUDGET, size_t(64) << 20); }

    // Loads the script as hostile.lua with a game object as `self`, calls Run; the error text
    // (or "<ran>" when it ran).
    std::string RunHostile(const char* script)
    {
        auto* instance = mManager.LoadScript("hostile.lua", script, std::strlen(script));
        if (!instance)
            return "<did not load: " + std::string(mManager.GetLastError().AsChar()) + ">";
        mManager.SetOwner(instance, &sOwner, &PushGameObject);
        const int errors = mManager.GetErrorCount();
        const bool ran = mManager.CallFunction(instance, "Run", "*");
        const int reported = mManager.GetErrorCount() - errors;
        mManager.DestroyInstance(instance);
        if (ran)
            return "<ran>";
        if (reported != 1)
            return "<" + std::to_string(reported) + " errors>";
        return mManager.GetLastError().AsChar();
    }
    // A fresh script still loads and runs.
    void ExpectStateCarriesOn(const char* name)
    {
        const char* text = "function Init() local t = {} for i = 1, 100 do t[i] = ('%d'):format(i) end _G.done = #t end\n";
        auto* after = mManager.LoadScript("after.lua", text, std::strlen(text));
        ASSERT_NE(after, nullptr) << name;
        EXPECT_TRUE(mManager.CallFunction(after, "Init", "")) << name << ": " << mManager.GetLastError().AsChar();
        EXPECT_EQ(lua_gettop(mManager.GetLuaState()), 0) << name;
        mManager.DestroyInstance(after);
    }

    VScriptManager mManager;
};
}

// Each way round the count hook: the script is stopped by the budget, with one error whose
// first line names the script and the function.
TEST_F(VScriptBudget, EveryWayRoundTheBudgetEndsInTheBudgetError)
{
    const struct
    {
        const char* mName;
        const char* mScript;
    } cases[] = {
        {"message handler of an error", "function Run() xpcall(function() error('x') end, function() while true do end end) end\n"},
        {"message handler of the budget error",
         "function Run() xpcall(function() while true do end end, function(e) while true do end end) end\n"},
        {"handlers in a loop",
         "function Run() while true do xpcall(function() while true do end end, function() while true do end end) end end\n"},
        {"error object with an endless __tostring",
         "function Run()\n local e = setmetatable({}, {__tostring = function() while true do end end})\n"
         " local ok, m = pcall(error, e)\n local s = tostring(m)\nend\n"},
        {"backtracking find", "function Run() string.find(string.rep('a', 3000), string.rep('a*', 12) .. 'b') end\n"},
        {"backtracking match", "function Run() string.match(string.rep('a', 3000), string.rep('.-', 12) .. 'b') end\n"},
        {"backtracking gmatch",
         "function Run() for x in string.gmatch(string.rep('a', 3000), string.rep('a?', 12) .. 'a*b') do end end\n"},
        {"backtracking gsub", "function Run() string.gsub(string.rep('a', 3000), string.rep('a*', 12) .. 'b', '') end\n"},
        {"plain find of a long near-miss",
         "function Run() string.find(string.rep('a', 2^22), string.rep('a', 2^19) .. 'b', 1, true) end\n"},
        {"patterns in a loop", "function Run() local s = string.rep('ab', 1000) while true do s:gsub('%w', '%0') end end\n"},
        {"shifting a long table in C",
         "function Run() local t = {} for i = 1, 1e5 do t[i] = i end while true do table.insert(t, 1, 0) table.remove(t, 1) end end\n"},
        {"sorting a long table in a loop",
         "function Run() local t = {} for i = 1, 1e5 do t[i] = -i end while true do table.sort(t) end end\n"},
        {"walking a wide table", "function Run() local t = {} for i = 1, 1e5 do t[-i] = i end while true do table.maxn(t) end end\n"},
        {"collecting in a loop",
         "function Run() local t = {} for i = 1, 1e5 do t[i] = {} end while true do collectgarbage('collect') end end\n"},
        {"joining big new strings", "function Run() local s = string.rep('x', 2^20) local n = 0 while true do n = n + 1 local t = s .. n end end\n"},
        {"repeating in a loop", "function Run() while true do local s = string.rep('x', 2^24) end end\n"},
        {"endless coroutine", "function Run() coroutine.wrap(function() while true do end end)() end\n"},
        {"coroutines swallowing the error",
         "function Run() while true do coroutine.resume(coroutine.create(function() while true do end end)) end end\n"},
    };
    for (const auto& test : cases)
    {
        const std::string error = RunHostile(test.mScript);
        EXPECT_EQ(error.rfind("hostile.lua, function Run: ", 0), 0u) << test.mName << ": " << error;
        EXPECT_NE(error.find(OVER_BUDGET), std::string::npos) << test.mName << ": " << error;
        ExpectStateCarriesOn(test.mName);
    }
}

// C work that allocates nothing new and no counter sees (joining into a string that exists
// already, comparing long strings) ends at the entry's time limit.
TEST_F(VScriptBudget, CWorkNoCounterSeesEndsAtTheTimeLimit)
{
    mManager.SetLimits(VScriptManager::DEFAULT_INSTRUCTION_BUDGET, size_t(64) << 20);
    mManager.SetTimeLimit(0.25);
    const struct
    {
        const char* mName;
        const char* mScript;
    } cases[] = {
        {"joining into an existing string",
         "function Run() local s = string.rep('x', 2^20) local u = s .. 'y' while true do local t = s .. 'y' end end\n"},
        {"comparing long strings",
         "function Run() local a, b = string.rep('x', 2^20) .. 'a', string.rep('x', 2^20) .. 'b' while true do local c = a < b end end\n"},
    };
    for (const auto& test : cases)
    {
        const std::string error = RunHostile(test.mScript);
        EXPECT_EQ(error.rfind("hostile.lua, function Run: ", 0), 0u) << test.mName << ": " << error;
        EXPECT_NE(error.find("run time limit of 0.25 s exceeded"), std::string::npos) << test.mName << ": " << error;
        ExpectStateCarriesOn(test.mName);
    }
}

// Finalizers: a script makes no userdata of its own and reaches no metatable of the game's
// objects, so no collection runs script code; what the game's metatables hold is untouched.
TEST_F(VScriptBudget, ScriptsMakeNoFinalizers)
{
    const struct
    {
        const char* mName;
        const char* mScript;
        const char* mError;   // null: runs
    } cases[] = {
        {"own proxy", "function Run() local p = newproxy(true) getmetatable(p).__gc = function() while true do end end end\n",
         "attempt to call global 'newproxy'"},
        {"the game's object", "function Run() getmetatable(self).__gc = function() while true do end end end\n",
         "attempt to index a nil value"},
        {"strings' metatable", "function Run() getmetatable('').__index = nil end\n", "attempt to index a nil value"},
        {"a table's metatable still answers",
         "function Run() local mt = {__metatable = 'locked'} assert(getmetatable(setmetatable({}, mt)) == 'locked')\n"
         " local open = {} assert(getmetatable(setmetatable({}, open)) == open) assert(getmetatable(self) == nil) end\n",
         nullptr},
    };
    for (const auto& test : cases)
    {
        const std::string error = RunHostile(test.mScript);
        if (test.mError)
            EXPECT_NE(error.find(test.mError), std::string::npos) << test.mName << ": " << error;
        else
            EXPECT_EQ(error, "<ran>") << test.mName;
    }
    lua_State* state = mManager.GetLuaState();
    luaL_getmetatable(state, "test.GameObject");
    lua_getfield(state, -1, "__gc");
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 2);
    lua_gc(state, LUA_GCCOLLECT, 0);
    ExpectStateCarriesOn("after collecting");
}

// The pattern functions answer as Lua's own within their bounds.
TEST_F(VScriptBudget, PatternsAnswerAsBefore)
{
    const char* script =
        "function Run()\n"
        " local r = {}\n"
        " local function add(...) local t = {...} for i = 1, select('#', ...) do t[i] = tostring(t[i]) end\n"
        "   r[#r + 1] = table.concat(t, ',') end\n"
        " add(string.find('hello world', 'o w'))\n"
        " add(string.find('hello world', 'l+'))\n"
        " add(string.find('a.b', '.', 1, true))\n"
        " add(string.find('abc', 'b', -1))\n"
        " add(string.match('key = value', '(%w+)%s*=%s*(%w+)'))\n"
        " add(string.match('  trim  ', '^%s*(.-)%s*$'))\n"
        " add(string.match('f(a(b)c)', '%b()'))\n"
        " add(string.match('THE (quick) fox', '%f[%a]%a+'))\n"
        " add(string.match('hello', '()ll()'))\n"
        " add(string.gsub('hello world', '(%w+)', '<%1>'))\n"
        " add(string.gsub('abc', '%w', {a = 'A'}))\n"
        " add(string.gsub('abc', '', '-'))\n"
        " add(string.gsub('x = 1, y = 2', '(%w+) = (%w+)', function(k, v) return v .. '=' .. k end, 1))\n"
        " local words = {} for w in string.gmatch('one two  three', '%a+') do words[#words + 1] = w end\n"
        " add(table.concat(words, '|'))\n"
        " add(string.match('aaa', '(a)%1'))\n"
        " add(pcall(string.find, 'x', '[a'))\n"
        " add(pcall(string.match, string.rep('a', 300), string.rep('a?', 300)))\n"
        " add(xpcall(function() error('boom', 0) end, function(m) return 'handled ' .. m end))\n"
        " add(xpcall(function() return 1, 2 end, print))\n"
        " _G.exported = table.concat(r, ';')\n"
        "end\n";
    ASSERT_EQ(RunHostile(script), "<ran>") << mManager.GetLastError().AsChar();
    lua_State* state = mManager.GetLuaState();
    lua_getglobal(state, "exported");
    EXPECT_STREQ(lua_tostring(state, -1),
                 "5,7;3,4;2,2;nil;key,value;trim;(a(b)c);THE;3,5;<hello> <world>,2;Abc,3;-a-b-c-,4;1=x, y = 2,1;"
                 "one|two|three;a;false,malformed pattern (missing ']');false,pattern too complex;false,handled boom;"
                 "true,1,2");
    lua_pop(state, 1);
}

// The game's own calls never run a script's function or metamethod outside a budgeted call.
TEST_F(VScriptBudget, TheGameRunsNoScriptCodeOutsideABudgetedCall)
{
    const char* script =
        "local loop = function() while true do end end\n"
        "setmetatable(_G, {__index = loop, __newindex = loop})\n"
        "setmetatable(getfenv(1), {__index = loop, __newindex = loop})\n";
    auto* instance = mManager.LoadScript("hostile.lua", script, std::strlen(script));
    ASSERT_NE(instance, nullptr) << mManager.GetLastError().AsChar();
    mManager.SetOwner(instance, &sOwner, &PushGameObject);
    EXPECT_FALSE(mManager.HasFunction(instance, "Missing"));
    EXPECT_FALSE(mManager.CallFunction(instance, "Missing", "*"));
    // A function of the script's own in the shared module table, where a game command stands.
    lua_State* state = mManager.GetLuaState();
    ASSERT_EQ(luaL_loadstring(state, "return function() while true do end end"), 0);
    lua_call(state, 0, 1);
    lua_newtable(state);
    lua_pushvalue(state, -2);
    lua_setfield(state, -2, "cMission_Cast");
    lua_pushliteral(state, "game");
    lua_insert(state, -2);
    lua_rawset(state, LUA_GLOBALSINDEX);
    lua_pop(state, 1);
    EXPECT_EQ(LUA_CallStaticFunction(state, "game", "cMission", "Cast", "i>O", 1), -1);
    EXPECT_EQ(lua_gettop(state), 0);
    mManager.DestroyInstance(instance);
}

// The cap filled and kept while the game keeps calling in: every allocation past it fails as a
// script memory error inside the call, the game's own pushes outside a call still succeed,
// nothing ends the program or touches freed memory (the sanitizer build checks), and freeing
// the hoard makes the state whole again.
TEST_F(VScriptBudget, MemoryCapKeptFullWhileTheGameCallsIn)
{
    constexpr size_t CAP = size_t(8) << 20;
    mManager.SetLimits(VScriptManager::DEFAULT_INSTRUCTION_BUDGET, CAP);
    const char* script =
        "hoard = {}\n"
        "function Fill() while true do hoard[#hoard + 1] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16} end end\n"
        "function Tick(s, n, v, b) local t = {s, n, v, b, {}} count = (count or 0) + 1 end\n";
    auto* instance = mManager.LoadScript("hoarder.lua", script, std::strlen(script));
    ASSERT_NE(instance, nullptr);
    mManager.SetOwner(instance, &sOwner, &PushGameObject);
    EXPECT_FALSE(mManager.CallFunction(instance, "Fill", ""));
    EXPECT_NE(std::string(mManager.GetLastError().AsChar()).find("out of script memory"), std::string::npos)
        << mManager.GetLastError().AsChar();
    const int errorsAtCap = mManager.GetErrorCount();
    for (int frame = 0; frame < 200; ++frame)
    {
        // Names and texts never seen before, so each push allocates.
        const std::string unique = "frame text " + std::to_string(frame) + std::string(200, 'y');
        const std::string name = "Missing" + std::to_string(frame);
        (void)mManager.CallFunction(instance, "Tick", "sifb", unique.c_str(), frame, 0.5, 1);
        (void)mManager.CallFunction(instance, "Fill", "");
        EXPECT_FALSE(mManager.CallFunction(instance, name.c_str(), "s", unique.c_str()));
        (void)mManager.HasFunction(instance, name.c_str());
        (void)mManager.RunString(instance, ("local x = '" + unique + "'").c_str(), "timed command");
        mManager.SetOwner(instance, &sOwner, &PushGameObject);
        auto* another = mManager.LoadScript("late.lua", "function F() end\n", 16);
        if (another)
            mManager.DestroyInstance(another);
        EXPECT_LE(mManager.GetMemoryUsed(), CAP + (size_t(1) << 20)) << frame;
    }
    EXPECT_GT(mManager.GetErrorCount(), errorsAtCap);
    EXPECT_EQ(lua_gettop(mManager.GetLuaState()), 0);
    mManager.DestroyInstance(instance);
    EXPECT_LT(mManager.GetMemoryUsed(), size_t(2) << 20);
    ExpectStateCarriesOn("after the hoard is freed");
}
