// Every method of the script class cMission against its row in MissionMethods.txt: the
// count, argument and overload messages byte for byte, the defaults the game function
// receives, and the kind of value pushed back.
#include "mission/cMissionScriptFixture.h"
#include "Support/TableText.h"

#include "script/ScriptModuleGame.h"

#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

namespace
{
// One argument cell of the table, written either as a bare type or as type=default.
struct cParam
{
    std::string mType;
    bool mOptional = false;
    // Stays empty for a required parameter; ExpectDefault is meant only for parameters with
    // mOptional set.
    std::string mDefault;
};

// One method: its forms (DebugKeyPress has two of one count), each with self first.
struct cMethodRow
{
    std::string mName;
    // The accepted argument counts, self included: a call with self and two more arguments counts
    // as three.
    int mMin = 0;
    int mMax = 0;
    // The first form is the one MatchesItsRow treats as the longest, so the table has to list the
    // longest form of a method first.
    std::vector<std::vector<cParam>> mForms;
    // "nothing", "number", "boolean", or the name of the class whose pointer is pushed.
    std::string mResult;
    std::string mFunction;
};

using TableText::Split;
using TableText::Trim;

// GoogleTest finds this by name and prints the method instead of the raw bytes of the row when a
// test fails.
void PrintTo(const cMethodRow& row, std::ostream* out) { *out << row.mName; }

std::vector<cMethodRow> LoadRows()
{
    std::vector<cMethodRow> rows;
    // If the file can't be opened the loop reads no line and the list stays empty; the count in
    // HoldsEveryMethodOnce then fails.
    std::ifstream file(std::string(VALDRAKE_SOURCE_DIR) + "/Tests/script/MissionMethods.txt");
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> cells = Split(line, "|");
        // A line without exactly five cells is dropped silently. A method lost this way lowers the
        // total that HoldsEveryMethodOnce checks.
        if (cells.size() != 5)
            continue;
        std::vector<cParam> params;
        // The separator is a comma followed by a blank, so a vector default such as (1,2,3), with
        // bare commas, stays in one piece.
        for (const std::string& text : Split(cells[2], ", "))
        {
            cParam param;
            const size_t equals = text.find('=');
            // Without an equals sign the position is npos, and substr then takes the whole text as
            // the type.
            param.mType = Trim(text.substr(0, equals));
            if (equals != std::string::npos)
            {
                param.mOptional = true;
                param.mDefault = Trim(text.substr(equals + 1));
            }
            params.push_back(param);
        }
        // Neighbouring lines with the same name are further forms of one method. Only their
        // parameters are taken; the counts, result and function stay those of the first line.
        if (!rows.empty() && rows.back().mName == cells[0])
        {
            rows.back().mForms.push_back(params);
            continue;
        }
        cMethodRow row;
        row.mName = cells[0];
        // The dots are matched literally, so "3..4" gives mMin 3 and mMax 4. A cell of another
        // shape leaves the fields it didn't reach at 0.
        std::sscanf(cells[1].c_str(), "%d..%d", &row.mMin, &row.mMax);
        row.mForms.push_back(params);
        row.mResult = cells[3];
        row.mFunction = cells[4];
        rows.push_back(row);
    }
    return rows;
}

const std::vector<cMethodRow>& Rows()
{
    // Parsed on the first call and then kept, so the parameterised tests and the file test work
    // from the same rows.
    static const std::vector<cMethodRow> rows = LoadRows();
    return rows;
}

bool IsSelf(const std::string& type) { return type == "cMission *" || type == "cMission const *"; }
bool IsText(const std::string& type) { return type == "char const *"; }
bool IsBool(const std::string& type) { return type == "bool" || type == "bool const"; }
// A prefix test, so it covers the plain type as well as its const and reference spellings.
bool IsVector(const std::string& type) { return type.rfind("VisVector_cl", 0) == 0; }
bool IsFloat(const std::string& type) { return type == "float" || type == "float const"; }

// A Lua value that passes the parameter's test.
std::string Sample(const std::string& type)
{
    // The mission, text and vector tests have to stand before the general pointer test below,
    // which would otherwise turn "cMission *" and "char const *" into nil.
    if (IsSelf(type))
        return "self";
    if (IsText(type))
        return "'x'";
    if (type == "char")
        return "'A'";
    if (IsBool(type))
        return "true";
    if (IsVector(type))
        return "Vision.VisVector_cl(1, 2, 3)";
    // A colour parameter is given here as a text of three comma-separated numbers.
    if (type == "VColorRef const")
        return "'10,20,30'";
    // The remaining pointer types get nil, so no object of their class has to be made.
    if (type.back() == '*')
        return "nil";
    // What is left is taken to be a number or an enum, which a Lua number satisfies.
    return "7";
}

// Builds the Lua source of the first count arguments, self among them. The argument at index
// tableAt becomes an empty table, and -1 matches no index. For a mission, a text and an int with
// tableAt 2 the result is: self, 'x', {}
std::string ArgList(const std::vector<cParam>& params, size_t count, int tableAt = -1)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += (i ? ", " : "") + (static_cast<int>(i) == tableAt ? std::string("{}") : Sample(params[i].mType));
    return text;
}

// Formats one line of the overload message: four blanks, then the types joined by commas without
// blanks, cut off after count parameters.
std::string Prototype(const std::string& name, const std::vector<cParam>& params, size_t count)
{
    std::string text = "    " + name + "(";
    for (size_t i = 0; i < count; ++i)
        text += (i ? "," : "") + params[i].mType;
    return text + ")\n";
}

// Counts the parameters without a default. Callers use the result as the index of the first
// optional one, which holds only while optional parameters stand at the end.
size_t Required(const std::vector<cParam>& params)
{
    return static_cast<size_t>(std::count_if(params.begin(), params.end(), [](const cParam& p) { return !p.mOptional; }));
}

// Several forms, or one form with trailing defaults. Such a method answers every wrong call with
// its list of prototypes; the others name the count or the argument that was wrong.
bool IsOverloaded(const cMethodRow& row) { return row.mForms.size() > 1 || row.mMin != row.mMax; }

// The overload message: every form, the longest first; forms of one length in table order.
std::string OverloadMessage(const cMethodRow& row)
{
    std::string text = "Wrong arguments for overloaded function 'cMission_" + row.mName +
                       "'\n  Possible C/C++ prototypes are:\n";
    // Separate forms are listed whole and in table order; trailing defaults are not expanded for
    // them.
    if (row.mForms.size() > 1)
    {
        for (const std::vector<cParam>& form : row.mForms)
            text += Prototype(row.mName, form, form.size());
        return text;
    }
    const std::vector<cParam>& params = row.mForms[0];
    // The condition means count >= Required(params). With five parameters of which three are
    // required, it lists the prototypes of 5, 4 and 3 parameters.
    for (size_t count = params.size(); count + 1 > Required(params); --count)
    {
        text += Prototype(row.mName, params, count);
        // Leaves the loop before the unsigned count would step below zero.
        if (count == 0)
            break;
    }
    return text;
}

// What the observer saw of the last call.
struct cSeen
{
    // Counts calls since gSeen was last replaced by a fresh cSeen, so a test can tell one call
    // from none or several.
    int mCalls = 0;
    std::string mMethod;
    std::string mKinds;
    // The number of slots, self being slot 0; the vectors below all have this length after a call.
    int mCount = 0;
    std::vector<std::string> mText;
    // Tells a null text from an empty one, as mText holds "" for both.
    std::vector<bool> mTextNull;
    std::vector<int> mInt;
    std::vector<float> mFloat;
    std::vector<bool> mBool;
    std::vector<VisVector_cl> mVector;
};
// The observer is a free function without a context argument, so its findings have to live at file
// scope. Each fixture that installs it clears them in SetUp.
cSeen gSeen;
// What Record returns to its caller. MatchesItsRow sets it for methods that have a result, whose
// pushed value it then inspects, and leaves it false for the others.
bool gLetThrough = false;

// Copies each slot in every representation, and the test reads the one that fits the parameter's
// type. The texts are copied into strings, so they stay readable after the call whatever becomes
// of the record's pointers.
bool Record(const cScriptCallRecord& record)
{
    ++gSeen.mCalls;
    gSeen.mMethod = record.mMethod;
    gSeen.mKinds = record.mKinds;
    gSeen.mCount = record.mCount;
    // assign both resizes and overwrites, so nothing of an earlier, longer call remains in the
    // vectors.
    gSeen.mText.assign(record.mCount, std::string());
    gSeen.mTextNull.assign(record.mCount, false);
    gSeen.mInt.assign(record.mCount, 0);
    gSeen.mFloat.assign(record.mCount, 0.0f);
    gSeen.mBool.assign(record.mCount, false);
    gSeen.mVector.assign(record.mCount, VisVector_cl(0, 0, 0));
    for (int i = 0; i < record.mCount; ++i)
    {
        gSeen.mTextNull[i] = record.mText[i] == nullptr;
        // A std::string must not be built from a null pointer; the entry in mTextNull keeps the
        // difference.
        gSeen.mText[i] = record.mText[i] ? record.mText[i] : "";
        gSeen.mInt[i] = record.mInt[i];
        gSeen.mFloat[i] = record.mFloat[i];
        gSeen.mBool[i] = record.mBool[i];
        gSeen.mVector[i] = record.mVector[i];
    }
    return gLetThrough;
}

// Runs once for each row of the table, with GetParam() giving the row. Each run loads a small
// script of its own and records the calls through the observer.
class MissionMethodTable : public MissionScript, public testing::WithParamInterface<cMethodRow>
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        // pack stores the number of values from select('#', ...), which counts nil values too. A
        // call returning nil gives n = 2 with pcall's flag, a call returning nothing gives n = 1.
        ASSERT_TRUE(Load("function Init() end\n"
                         "function pack(...) return {n = select('#', ...), ...} end\n"));
        gSeen = cSeen();
        gLetThrough = false;
        // Installed after the script is loaded, so calls made while loading are not recorded.
        ScriptModule_SetCallObserver(&Record);
    }
    void TearDown() override
    {
        // Taken out before the base fixture winds down, so later script calls no longer reach
        // Record.
        ScriptModule_SetCallObserver(nullptr);
        MissionScript::TearDown();
    }

    // Calls the method with the argument list; "" when it raised none, else its message.
    std::string Error(const std::string& args)
    {
        // The method is fetched with a dot and handed to pcall, so self has to be part of args.
        // With no arguments the comma is dropped as well, otherwise the chunk wouldn't compile.
        const std::string code = "_G.r = pack(pcall(self." + GetParam().mName + (args.empty() ? "" : ", ") + args + "))";
        if (!Run(code.c_str()))
            return "<script failed: " + LastError() + ">";
        lua_State* state = VScriptManager::Global().GetLuaState();
        lua_getglobal(state, "r");
        if (!lua_istable(state, -1))
        {
            lua_pop(state, 1);
            return "<no result table>";
        }
        // Element 1 is pcall's success flag; element 2 is the error message, or the first result
        // if the call succeeded.
        lua_rawgeti(state, -1, 1);
        const bool ok = lua_toboolean(state, -1) != 0;
        // The flag now lies on top, so the table has moved to -2.
        lua_rawgeti(state, -2, 2);
        // lua_tostring gives null for an error value that is neither a string nor a number, hence
        // the replacement text.
        std::string text = ok ? "" : (lua_tostring(state, -1) ? lua_tostring(state, -1) : "<not a string>");
        // Removes the second element, the flag and the table, leaving the stack as it was found.
        lua_pop(state, 3);
        return text;
    }
    // The Lua type of result i of the last call (after pcall's own flag), and how many.
    std::string ResultType(int i)
    {
        // Result i sits at r[i + 2], because Lua counts from 1 and r[1] is pcall's flag. The same
        // chunk also sets the globals that ResultCount and ResultClass read.
        const std::string code = "_G.resultType = type(r[" + std::to_string(i + 2) + "]); _G.resultCount = r.n - 1;"
                                 " _G.resultClass = swig_type(r[" + std::to_string(i + 2) + "])";
        if (!Run(code.c_str()))
            return "<script failed>";
        lua_State* state = VScriptManager::Global().GetLuaState();
        lua_getglobal(state, "resultType");
        std::string text = lua_tostring(state, -1);
        lua_pop(state, 1);
        return text;
    }
    // Valid only after ResultType, which computes the count from the last call.
    int ResultCount()
    {
        lua_State* state = VScriptManager::Global().GetLuaState();
        lua_getglobal(state, "resultCount");
        const int count = static_cast<int>(lua_tonumber(state, -1));
        lua_pop(state, 1);
        return count;
    }
    // Also depends on a preceding ResultType; gives "" when swig_type returned no string for the
    // value.
    std::string ResultClass()
    {
        lua_State* state = VScriptManager::Global().GetLuaState();
        lua_getglobal(state, "resultClass");
        std::string text = lua_tostring(state, -1) ? lua_tostring(state, -1) : "";
        lua_pop(state, 1);
        return text;
    }
};

// The value a default names, as the observer reports it in slot i.
void ExpectDefault(const cParam& param, size_t i, const std::string& method)
{
    SCOPED_TRACE(method + " slot " + std::to_string(i) + " default " + param.mDefault);
    const std::string& value = param.mDefault;
    if (IsText(param.mType))
    {
        // Two text defaults are told apart: null, and anything else, which is expected to arrive
        // as an empty text.
        if (value == "null")
            EXPECT_TRUE(gSeen.mTextNull[i]);
        else
        {
            EXPECT_FALSE(gSeen.mTextNull[i]);
            EXPECT_EQ(gSeen.mText[i], "");
        }
    }
    else if (IsBool(param.mType))
        EXPECT_EQ(gSeen.mBool[i], value == "true");
    else if (IsVector(param.mType))
    {
        float x = 0, y = 0, z = 0;
        // A failed assertion returns from this helper only; the calling test goes on with the next
        // slot.
        ASSERT_EQ(std::sscanf(value.c_str(), "(%f,%f,%f)", &x, &y, &z), 3);
        EXPECT_EQ(gSeen.mVector[i].x, x);
        EXPECT_EQ(gSeen.mVector[i].y, y);
        EXPECT_EQ(gSeen.mVector[i].z, z);
    }
    else if (IsFloat(param.mType))
        EXPECT_FLOAT_EQ(gSeen.mFloat[i], std::stof(value));
    else
        EXPECT_EQ(gSeen.mInt[i], std::stoi(value));
}

TEST_P(MissionMethodTable, MatchesItsRow)
{
    const cMethodRow& row = GetParam();
    // Checked first, so that a missing method gives one clear failure instead of a mismatch for
    // each message below.
    ASSERT_TRUE(Run(("_G.registered = self." + row.mName + " ~= nil").c_str()));
    lua_State* state = VScriptManager::Global().GetLuaState();
    lua_getglobal(state, "registered");
    const bool registered = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    ASSERT_TRUE(registered) << row.mName << " is not registered";
    const std::vector<cParam>& longest = row.mForms[0];
    // Self has no default, so this is at least 1 and required - 1 below doesn't wrap around.
    const size_t required = Required(longest);

    if (IsOverloaded(row))
    {
        // A wrong count and a wrong type give the same text for an overloaded method. The tables
        // are tried from place 1 on, which leaves self a real mission.
        const std::string expected = OverloadMessage(row);
        // One argument too few and one too many.
        EXPECT_EQ(Error(ArgList(longest, required - 1)), expected);
        EXPECT_EQ(Error(ArgList(longest, longest.size()) + ", 1"), expected);
        // A table in any place of any form.
        for (const std::vector<cParam>& form : row.mForms)
            for (size_t place = 1; place < form.size(); ++place)
                EXPECT_EQ(Error(ArgList(form, form.size(), static_cast<int>(place))), expected) << "table at " << place;
    }
    else
    {
        // The minimum equals the maximum in this branch, so a method of three arguments reports
        // "3..3".
        const std::string counts = std::to_string(row.mMax) + ".." + std::to_string(row.mMax);
        EXPECT_EQ(Error(ArgList(longest, longest.size()) + ", 1"),
                  "Error in " + row.mName + " expected " + counts + " args, got " + std::to_string(row.mMax + 1));
        // For a method that takes self alone this is an empty argument list, reported as got 0.
        EXPECT_EQ(Error(ArgList(longest, longest.size() - 1)),
                  "Error in " + row.mName + " expected " + counts + " args, got " + std::to_string(row.mMax - 1));
        // Every parameter's type text, a table given in its place.
        for (size_t place = 0; place < longest.size(); ++place)
            EXPECT_EQ(Error(ArgList(longest, longest.size(), static_cast<int>(place))),
                      "Error in " + row.mName + " (arg " + std::to_string(place + 1) + "), expected '" +
                          longest[place].mType + "' got 'table'");
    }
    // A self of another class converts to no mission: the wrapper name, with the class's
    // own type text.
    if (!IsOverloaded(row))
    {
        // Written by hand because ArgList would put the mission in the first place.
        std::string args = "Vision.VisVector_cl(1, 2, 3)";
        for (size_t i = 1; i < longest.size(); ++i)
            args += ", " + Sample(longest[i].mType);
        // An object of another class gets past the type test that stops a table and fails at the
        // conversion instead. That message carries the cMission_ prefix and the type without
        // const, even if the row's own self type is const.
        EXPECT_EQ(Error(args), "Error in cMission_" + row.mName + " (arg 1), expected 'cMission *' got 'VisVector_cl *'");
    }

    // The shortest form reaches the game function with every default filled in.
    gSeen = cSeen();
    gLetThrough = row.mResult != "nothing";
    EXPECT_EQ(Error(ArgList(longest, required)), "");
    // Has to stop the test: without a call the vectors in gSeen are empty and the checks below
    // would index into nothing.
    ASSERT_EQ(gSeen.mCalls, 1) << "no call reached the game function";
    EXPECT_EQ(gSeen.mMethod, row.mName);
    // The whole form is counted although only the required arguments were given.
    EXPECT_EQ(gSeen.mCount, static_cast<int>(longest.size()));
    // The second bound keeps the index inside the recorded vectors if the count check above
    // failed, as that check doesn't end the test.
    for (size_t i = required; i < longest.size() && i < static_cast<size_t>(gSeen.mCount); ++i)
        ExpectDefault(longest[i], i, row.mName);

    // The result, pushed with its Lua type.
    if (row.mResult == "nothing")
    {
        (void)ResultType(0);
        // ResultType was called only to set the count. r holds just pcall's flag, so r.n is 1 and
        // the count 0.
        EXPECT_EQ(ResultCount(), 0);
    }
    else
    {
        const std::string type = ResultType(0);
        EXPECT_EQ(ResultCount(), 1);
        if (row.mResult == "number" || row.mResult == "boolean")
        {
            EXPECT_EQ(type, row.mResult);
        }
        else
        {
            // Any other result is a class name. nil is accepted in place of an object, and only a
            // userdata has a class to compare.
            EXPECT_TRUE(type == "userdata" || type == "nil") << type;
            if (type == "userdata")
            {
                EXPECT_EQ(ResultClass(), row.mResult + " *");
            }
        }
    }
}

// GoogleTest requires unique test names made of letters, digits and underscores, which method
// names satisfy once the forms of a method share one row.
std::string RowName(const testing::TestParamInfo<cMethodRow>& info) { return info.param.mName; }

INSTANTIATE_TEST_SUITE_P(Rows, MissionMethodTable, testing::ValuesIn(Rows()), RowName);

// LoadRows merges only neighbouring lines of one name, so a method repeated further down the table
// shows up here as a duplicate.
TEST(MissionMethodTableFile, HoldsEveryMethodOnce)
{
    std::set<std::string> names;
    for (const cMethodRow& row : Rows())
        EXPECT_TRUE(names.insert(row.mName).second) << row.mName;
    // Has to be changed together with the table whenever a method is added or removed.
    EXPECT_EQ(names.size(), 300u);
}

// The overload messages as scripts read them, byte for byte.
class MissionOverloadMessages : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        ASSERT_TRUE(Load("function Init() end\n"));
    }
    // Runs a whole statement, unlike MissionMethodTable::Error, which builds the call itself. The
    // message goes into a global because the chunk's locals are gone when Run returns.
    std::string ErrorOf(const std::string& code)
    {
        if (!Run(("local ok, e = pcall(function() " + code + " end); _G.err = e or ''").c_str()))
            return "<script failed: " + LastError() + ">";
        lua_State* state = VScriptManager::Global().GetLuaState();
        lua_getglobal(state, "err");
        std::string text = lua_tostring(state, -1) ? lua_tostring(state, -1) : "<not a string>";
        lua_pop(state, 1);
        return text;
    }
};

TEST_F(MissionOverloadMessages, ListEveryFormLongestFirst)
{
    // The texts are spelled out instead of built by OverloadMessage, so an error in that helper
    // can't hide here. For DebugKeyPress neither 'AB' nor '' is a number or a single character, so
    // both forms refuse them.
    const struct
    {
        const char* mCode;
        const char* mMessage;
    } cases[] = {
        {"self:SetHealth('a', 10, 1)",
         "Wrong arguments for overloaded function 'cMission_SetHealth'\n  Possible C/C++ prototypes are:\n"
         "    SetHealth(cMission *,char const *,int const,bool const)\n"
         "    SetHealth(cMission *,char const *,int const)\n"},
        {"self:SetHealth('a')",
         "Wrong arguments for overloaded function 'cMission_SetHealth'\n  Possible C/C++ prototypes are:\n"
         "    SetHealth(cMission *,char const *,int const,bool const)\n"
         "    SetHealth(cMission *,char const *,int const)\n"},
        {"self:StartHeliMoveOnPath('h', 'a', 'b', 1)",
         "Wrong arguments for overloaded function 'cMission_StartHeliMoveOnPath'\n  Possible C/C++ prototypes are:\n"
         "    StartHeliMoveOnPath(cMission *,char const *,char const *,char const *,float const,float const,int const,float const,bool const,float const,float const,char const *)\n"
         "    StartHeliMoveOnPath(cMission *,char const *,char const *,char const *,float const,float const,int const,float const,bool const,float const,float const)\n"
         "    StartHeliMoveOnPath(cMission *,char const *,char const *,char const *,float const,float const,int const,float const,bool const,float const)\n"
         "    StartHeliMoveOnPath(cMission *,char const *,char const *,char const *,float const,float const,int const,float const,bool const)\n"
         "    StartHeliMoveOnPath(cMission *,char const *,char const *,char const *,float const,float const,int const,float const)\n"
         "    StartHeliMoveOnPath(cMission *,char const *,char const *,char const *,float const,float const,int const)\n"
         "    StartHeliMoveOnPath(cMission *,char const *,char const *,char const *,float const,float const)\n"},
        {"self:StartPathWalkerCamera('a', 'b')",
         "Wrong arguments for overloaded function 'cMission_StartPathWalkerCamera'\n  Possible C/C++ prototypes are:\n"
         "    StartPathWalkerCamera(cMission *,char const *,char const *,float const,bool const)\n"
         "    StartPathWalkerCamera(cMission *,char const *,char const *,float const)\n"},
        {"self:Hint(1)",
         "Wrong arguments for overloaded function 'cMission_Hint'\n  Possible C/C++ prototypes are:\n"
         "    Hint(cMission *,eText const,float const,bool const,char const *,eHintType const)\n"
         "    Hint(cMission *,eText const,float const,bool const,char const *)\n"
         "    Hint(cMission *,eText const,float const,bool const)\n"
         "    Hint(cMission *,eText const,float const)\n"},
        {"self:HealthIndicator('a')",
         "Wrong arguments for overloaded function 'cMission_HealthIndicator'\n  Possible C/C++ prototypes are:\n"
         "    HealthIndicator(cMission *,char const *,eText const,char const *,int const)\n"
         "    HealthIndicator(cMission *,char const *,eText const,char const *)\n"
         "    HealthIndicator(cMission *,char const *,eText const)\n"},
        {"self:DebugKeyPress('AB', 'Go')",
         "Wrong arguments for overloaded function 'cMission_DebugKeyPress'\n  Possible C/C++ prototypes are:\n"
         "    DebugKeyPress(cMission *,int,char const *)\n"
         "    DebugKeyPress(cMission *,char,char const *)\n"},
        {"self:DebugKeyPress('', 'Go')",
         "Wrong arguments for overloaded function 'cMission_DebugKeyPress'\n  Possible C/C++ prototypes are:\n"
         "    DebugKeyPress(cMission *,int,char const *)\n"
         "    DebugKeyPress(cMission *,char,char const *)\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.mCode), c.mMessage) << c.mCode;
}

// What the game function receives: numbers cut toward zero for integer parameters, texts
// for numbers, numbers read from texts, and the given value over a default.
class MissionCallConversions : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        ASSERT_TRUE(Load("function Init() end\n"));
        gSeen = cSeen();
        gLetThrough = false;
        ScriptModule_SetCallObserver(&Record);
    }
    void TearDown() override
    {
        ScriptModule_SetCallObserver(nullptr);
        MissionScript::TearDown();
    }
};

TEST_F(MissionCallConversions, ArgumentsReachTheGameFunctionConverted)
{
    // Slot 0 is self, so the amount is in slot 2. Cutting toward zero makes -25.9 into -25, where
    // rounding down would give -26.
    ASSERT_TRUE(Run("self:ChangeHealth('guard', -25.9)")) << LastError();
    EXPECT_EQ(gSeen.mMethod, "ChangeHealth");
    EXPECT_EQ(gSeen.mInt[2], -25);
    // The number 12 arrives as the text "12", and the text '2.9' is read as a number first and
    // then cut to 2.
    ASSERT_TRUE(Run("self:SetUnitActionMode(12, '2.9')")) << LastError();
    EXPECT_EQ(gSeen.mText[1], "12");
    EXPECT_EQ(gSeen.mInt[2], 2);
    ASSERT_TRUE(Run("self:ClearPrimaryObjective(2.9)")) << LastError();
    EXPECT_EQ(gSeen.mInt[1], 2);
    ASSERT_TRUE(Run("self:StartTimer('t', '1.5')")) << LastError();
    EXPECT_FLOAT_EQ(gSeen.mFloat[2], 1.5f);
    // A given trailing value wins over the default; the count is always the whole form.
    ASSERT_TRUE(Run("self:SetHealth('guard', 10, true)")) << LastError();
    // Self, the name, the amount and the flag.
    EXPECT_EQ(gSeen.mCount, 4);
    EXPECT_TRUE(gSeen.mBool[3]);
    // Seven arguments with self, in slots 0 to 6; slots 7 to 12 are filled from the defaults.
    ASSERT_TRUE(Run("self:StartHeliMoveOnPathNew('h', 'move', 'look', 20, 300, 5)")) << LastError();
    EXPECT_EQ(gSeen.mCount, 13);
    EXPECT_FLOAT_EQ(gSeen.mFloat[5], 300.0f);   // the move distance
    EXPECT_FLOAT_EQ(gSeen.mFloat[6], 5.0f);     // the acceleration
    EXPECT_EQ(gSeen.mInt[7], 0);
    EXPECT_TRUE(gSeen.mBool[9]);
    EXPECT_TRUE(gSeen.mTextNull[12]);
    // 1.7 falls on an integer parameter and is cut to 1; slot 7 is the first one left to its
    // default.
    ASSERT_TRUE(Run("self:StartHeliMoveOnPath('h', 'move', 'look', 20, 5, 1.7)")) << LastError();
    EXPECT_EQ(gSeen.mInt[6], 1);   // the look mode
    EXPECT_FLOAT_EQ(gSeen.mFloat[7], 0.0f);
}
}
