/*
 * Runs small Lua scripts through VScriptManager and checks what they can reach, what they are
 * passed and how their failures are reported. Each test has its own manager; a script is loaded
 * into an instance, given an owner where self matters, then called by function name or by a string
 * of code. Results come back through the global exported, which lies in the table the instances
 * share and which the C++ side reads off the Lua stack and pops. Because that slot is shared, it
 * has to be read before the next script writes it.
 */
#include "Vision/VScriptManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" {
#include <lua.h>
}

namespace
{
struct cOwner
{
    int mValue = 7;
};

// Leaves exactly one value on the stack, the owner as the script sees it. A plain number instead
// of an object lets a test tell from tostring(self) which owner arrived.
void PushOwner(lua_State* state, void* owner)
{
    lua_pushinteger(state, static_cast<cOwner*>(owner)->mValue);
}

class VScriptManagerTest : public ::testing::Test
{
protected:
    VScriptManager::cInstance* Load(const char* text, const char* file = "test_mission.lua")
    {
        // strlen ends at the first zero byte, so a chunk holding zero bytes cannot be loaded
        // through this helper.
        return mManager.LoadScript(file, text, std::strlen(text));
    }
    // An expression's value as text, evaluated inside the instance.
    std::string Read(VScriptManager::cInstance* instance, const char* expression)
    {
        // Writing through _G puts the result in the shared table, where lua_getglobal looks; a
        // bare assignment would stay among the instance's own globals. tostring turns a missing
        // name into the text "nil", which the sandbox test relies on.
        const std::string code = std::string("_G.exported = tostring(") + expression + ")";
        if (!mManager.RunString(instance, code.c_str(), "read"))
            return "<error>";
        lua_State* state = mManager.GetLuaState();
        lua_getglobal(state, "exported");
        std::string value = lua_tostring(state, -1) ? lua_tostring(state, -1) : "<nil>";
        lua_pop(state, 1);
        return value;
    }
    // googletest builds a new fixture for each test, so limits, error counts and globals do not
    // carry over from one test to the next.
    VScriptManager mManager;
};

constexpr const char* EXPORT = "x = 1\n";
}

TEST_F(VScriptManagerTest, SandboxHasOnlyBaseStringTableAndMath)
{
    auto* instance = Load(EXPORT);
    ASSERT_NE(instance, nullptr);
    struct cCase
    {
        const char* expression;
        const char* expected;
    };
    // The rows expecting "nil" are names a script must not find. string.dump is absent although
    // string.format in the same table works, so a library can be present with a single function
    // taken out.
    const cCase cases[] = {
        {"io", "nil"},           {"os", "nil"},           {"package", "nil"},    {"debug", "nil"},
        {"require", "nil"},      {"dofile", "nil"},       {"loadfile", "nil"},   {"load", "nil"},
        {"loadstring", "nil"},   {"string.dump", "nil"},  {"module", "nil"},
        {"string.format('%d', 3)", "3"},                  {"table.concat({1, 2}, ',')", "1,2"},
        {"math.floor(2.7)", "2"}, {"type(pairs)", "function"}, {"type(pcall)", "function"},
    };
    for (const cCase& test : cases)
        EXPECT_EQ(Read(instance, test.expression), test.expected) << test.expression;
}

TEST_F(VScriptManagerTest, EachInstanceHasItsOwnGlobalsAndSelf)
{
    cOwner first{11}, second{22};
    // Both scripts use the global name count. Bump runs in the first alone, taking it from 1 to 2,
    // while the second must keep its 100.
    auto* a = Load("count = 1\nfunction Bump() count = count + 1 end\n" "function Export() _G.exported = tostring(count) .. ':' .. tostring(self) end\n");
    auto* b = Load("count = 100\nfunction Export() _G.exported = tostring(count) .. ':' .. tostring(self) end\n");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    mManager.SetOwner(a, &first, &PushOwner);
    mManager.SetOwner(b, &second, &PushOwner);
    EXPECT_TRUE(mManager.CallFunction(a, "Bump", ""));
    lua_State* state = mManager.GetLuaState();
    // Both Export functions write the same shared slot, so the value is copied out right after
    // each call.
    const auto exported = [&](VScriptManager::cInstance* instance) {
        EXPECT_TRUE(mManager.CallFunction(instance, "Export", ""));
        lua_getglobal(state, "exported");
        std::string value = lua_tostring(state, -1);
        lua_pop(state, 1);
        return value;
    };
    EXPECT_EQ(exported(a), "2:11");
    EXPECT_EQ(exported(b), "100:22");
    EXPECT_TRUE(mManager.HasFunction(a, "Bump"));
    EXPECT_FALSE(mManager.HasFunction(b, "Bump"));
    // The name exists in this instance but holds a number, and only a function counts.
    EXPECT_FALSE(mManager.HasFunction(b, "count"));
    // A missing function is no error.
    const int errors = mManager.GetErrorCount();
    EXPECT_FALSE(mManager.CallFunction(b, "Bump", ""));
    EXPECT_EQ(mManager.GetErrorCount(), errors);
}

TEST_F(VScriptManagerTest, FormatLettersPassOwnerStringsNumbersAndBooleans)
{
    cOwner owner{5};
    auto* instance = Load("function F(m, s, n, e, b, x) _G.exported = table.concat({tostring(m), s, tostring(n), '[' .. e .. ']', tostring(b), tostring(x)}, ' ') end\n");
    ASSERT_NE(instance, nullptr);
    mManager.SetOwner(instance, &owner, &PushOwner);
    // The star takes the owner set above and uses up no C++ argument, so six letters go with five
    // values. The null string must arrive as an empty one: joining nil between the brackets would
    // raise an error.
    ASSERT_TRUE(mManager.CallFunction(instance, "F", "*sisbf", "abc", -42, nullptr, 1, 0.5));
    lua_State* state = mManager.GetLuaState();
    lua_getglobal(state, "exported");
    EXPECT_STREQ(lua_tostring(state, -1), "5 abc -42 [] true 0.5");
    lua_pop(state, 1);
    EXPECT_FALSE(mManager.CallFunction(instance, "F", "*q"));
    EXPECT_NE(std::string(mManager.GetLastError().AsChar()).find("unknown argument format"), std::string::npos);
    // The refused format must leave nothing on the stack either, though the star before the bad
    // letter was already valid.
    EXPECT_EQ(lua_gettop(state), 0);
}

// Every failure is reported with what ran, where, and why; the state stays usable.
TEST_F(VScriptManagerTest, FailuresAreReportedAndTheStateCarriesOn)
{
    // Small limits, 2,000,000 instructions and 16 MiB, let the endless loops and the memory hog
    // end quickly.
    mManager.SetLimits(2000000, size_t(16) << 20);
    struct cCase
    {
        const char* name;
        const char* script;           // loaded as outpost_mission.lua
        const char* call;             // then called, if not null
        bool loads;
        // Up to three pieces the error must contain; null slots are skipped.
        const char* expectedParts[3];
    };
    const cCase cases[] = {
        {"syntax", "function Init(\n x = ", nullptr, false, {"outpost_mission.lua:2:", nullptr, nullptr}},
        {"precompiled", "\x1bLuaQ\x00\x01\x04", nullptr, false, {"precompiled chunks are not loaded", nullptr, nullptr}},
        {"error at load", "\n\nlocal x = nil + 1\n", nullptr, false, {"outpost_mission.lua:3:", "stack traceback", nullptr}},
        {"error in Init", "function Helper()\n  error('no such unit')\nend\nfunction Init(m)\n  Helper()\nend\n", "Init", true,
         {"outpost_mission.lua:2: no such unit", "outpost_mission.lua(2): in function Helper (lineDefined 1)",
          "outpost_mission.lua(5): in function Init (lineDefined 4)"}},
        {"endless loop", "function Init(m) while true do end end\n", "Init", true,
         {"instruction budget of 2000000 exceeded", "function Init", nullptr}},
        {"loop swallowing errors", "function Init(m) while true do pcall(function() while true do end end) end end\n", "Init", true,
         {"instruction budget", nullptr, nullptr}},
        {"memory hog", "function Init(m) local t = {} for i = 1, 1e8 do t[i] = string.rep('x', 100) .. i end end\n", "Init", true,
         {"out of script memory", nullptr, nullptr}},
        {"file library", "function Init(m) io.open('/etc/passwd') end\n", "Init", true,
         {"attempt to index global 'io'", nullptr, nullptr}},
        {"huge repeat", "function Init(m) local s = string.rep('ab', 1e9) end\n", "Init", true,
         {"string.rep: result over", nullptr, nullptr}},
        {"empty repeats in a loop", "function Init(m) while true do string.rep('', 2^31 - 1) end end\n", "Init", true,
         {"instruction budget", nullptr, nullptr}},
    };
    // The cases share one manager, so anything a failure leaves behind would show up in the cases
    // after it.
    for (const cCase& test : cases)
    {
        const int errors = mManager.GetErrorCount();
        auto* instance = mManager.LoadScript("outpost_mission.lua", test.script, std::strlen(test.script) +
                                             (std::strcmp(test.name, "precompiled") == 0 ? 7 : 0));
        EXPECT_EQ(instance != nullptr, test.loads) << test.name;
        if (instance && test.call)
        {
            EXPECT_FALSE(mManager.CallFunction(instance, test.call, "*")) << test.name;
        }
        // One failure gives one report, whether it happened on loading or in the call. That holds
        // for the loop whose pcall keeps catching the budget error as well.
        EXPECT_EQ(mManager.GetErrorCount(), errors + 1) << test.name;
        const std::string error = mManager.GetLastError().AsChar();
        for (const char* part : test.expectedParts)
            if (part)
            {
                EXPECT_NE(error.find(part), std::string::npos) << test.name << ": " << error;
            }
        // The state carries on.
        auto* after = Load("function Init(m) _G.exported = 'fine' end\n");
        ASSERT_NE(after, nullptr) << test.name;
        // No owner was set on this instance, and a call with the star must work all the same.
        EXPECT_TRUE(mManager.CallFunction(after, "Init", "*")) << test.name;
        EXPECT_EQ(lua_gettop(mManager.GetLuaState()), 0) << test.name;
        mManager.DestroyInstance(after);
        if (instance)
            mManager.DestroyInstance(instance);
    }
    // With the instances destroyed, use must fall well below the 16 MiB cap, which shows that the
    // hog's table was given back.
    EXPECT_LT(mManager.GetMemoryUsed(), size_t(4) << 20);
}

TEST_F(VScriptManagerTest, CodeStringsNameWhereTheyWereScheduled)
{
    auto* instance = Load("function Reinforce(n) _G.exported = n end\n");
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(mManager.RunString(instance, "Reinforce(3)", "DelayedCall at outpost_mission.lua:12"));
    EXPECT_FALSE(mManager.RunString(instance, "Reinforce(", "DelayedCall at outpost_mission.lua:12"));
    // rfind with start 0 can match only at the very beginning, so this asks that the error open
    // with the name given to RunString.
    EXPECT_EQ(std::string(mManager.GetLastError().AsChar()).rfind("DelayedCall at outpost_mission.lua:12", 0), 0u)
        << mManager.GetLastError().AsChar();
    // The escape byte opens a precompiled Lua chunk; strings of code are held to source text just
    // as loaded files are.
    EXPECT_FALSE(mManager.RunString(instance, "\x1bLua", "remote"));
    EXPECT_TRUE(mManager.RunString(instance, "", "empty"));
}

// Repeating stays what scripts expect within its bounds.
TEST_F(VScriptManagerTest, RepeatAnswersAsBeforeWithinItsBounds)
{
    auto* instance = Load(EXPORT);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(Read(instance, "string.rep('ab', 3)"), "ababab");
    EXPECT_EQ(Read(instance, "('x'):rep(2)"), "xx");
    EXPECT_EQ(Read(instance, "string.rep('ab', 0)"), "");
    EXPECT_EQ(Read(instance, "string.rep('ab', -4)"), "");
    // Over two billion copies of nothing are still nothing, so the count alone must not trigger
    // the size refusal.
    EXPECT_EQ(Read(instance, "string.rep('', 2^31 - 1)"), "");
    mManager.DestroyInstance(instance);
}

// A call by name from another peer reaches only the script's own functions, never the
// shared libraries behind its environment.
TEST_F(VScriptManagerTest, CallsByNameReachOnlyTheScriptsOwnFunctions)
{
    auto* instance = Load("function Reinforce(n, side) _G.exported = side .. n end\n");
    ASSERT_NE(instance, nullptr);
    VScriptValue count;
    count.mType = VScriptValue::NUMBER;
    count.mNumber = 2;
    VScriptValue side;
    side.mType = VScriptValue::STRING;
    side.mText = "north";
    // The values are passed in list order, so n is 2 and side is "north"; side .. n then gives
    // "north2", as Lua writes a whole number without a decimal point.
    EXPECT_TRUE(mManager.CallFunctionValues(instance, "Reinforce", {count, side}, "RemoteCall"));
    EXPECT_EQ(Read(instance, "exported"), "north2");
    // Scripts can use these base functions, yet a call by name must not find them. Unlike
    // CallFunction, where a missing function is silent, each refusal here counts as an error.
    for (const char* library : {"collectgarbage", "print", "error", "setmetatable"})
    {
        const int errors = mManager.GetErrorCount();
        EXPECT_FALSE(mManager.CallFunctionValues(instance, library, {}, "RemoteCall")) << library;
        EXPECT_EQ(mManager.GetErrorCount(), errors + 1) << library;
    }
    mManager.DestroyInstance(instance);
}
