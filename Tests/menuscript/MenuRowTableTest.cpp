// Every wrapper of the menu interface against its line in MenuRows.txt, written by hand and not
// taken from the row table: the row table holds each listed wrapper once, with
// the listed types, counts, defaults and result; and each wrapper, called through Lua on live
// menu objects with the operation replaced by a recorder, gives the count, type and conversion
// messages byte for byte (or the dispatcher's overload message), passes the listed defaults
// for a short form and pushes what its result kind says.
#include "menuscript/cMenuScriptFixture.h"
#include "Support/TableText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace
{
// The flags below come from the type text alone, through MakeParam, and choose the sample value,
// the wrong value and the recorded field a test reads. A parameter with none of them set is an
// integer.
struct cParam
{
    std::string mType;
    bool mOptional = false;
    // Means something only when mOptional is set. ParseLine lets through "null" for text, "true"
    // or "false" for a bool, a number for the numeric types, and "?" for any type.
    std::string mDefault;   // what a shorter form passes; "?" when nothing is fixed
    bool mObject = false;
    bool mText = false;
    bool mBool = false;
    bool mReal = false;
    std::string mClass;     // of an object parameter
};

// One line of MenuRows.txt.
struct cExpectedRow
{
    std::string mKey;         // as written: "game." before a module entry
    std::string mFullName;    // the name overload and conversion messages give
    std::string mClass;       // empty for a module entry
    std::string mLuaName;     // the method, attribute or module entry
    int mAccessor = 0;        // MENU_ROW_ATTRIBUTE_GET or _SET for an attribute's accessor
    int mMin = 0;
    int mMax = 0;
    std::vector<cParam> mParams;
    std::string mResult;
    // Set by the note "nil passes": a nil object must reach the operation as null instead of being
    // refused.
    bool mNilPasses = false;
    std::string mPlainName;   // the name count and type messages give
    std::string mPrototypes;  // a dispatcher's prototype lines when they are not the plain ones
};

using TableText::Split;
using TableText::Trim;

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Text types are settled first, because "char const *" also ends in '*' and would otherwise count
// as an object. For "cMenuObject *" the class is the part before the first space, "cMenuObject".
cParam MakeParam(const std::string& type)
{
    cParam param;
    param.mType = type;
    param.mText = type == "char const *" || type == "char [64]";
    param.mBool = type == "bool";
    param.mReal = type == "float" || type == "float const";
    param.mObject = !param.mText && !type.empty() && type.back() == '*';
    if (param.mObject)
        param.mClass = type.substr(0, type.find(' '));
    return param;
}

// The whole text must be consumed, so "2.5" is a number while "2x" and an empty text are not.
bool IsNumber(const std::string& text)
{
    char* end = nullptr;
    (void)std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

// Returns false in every case, so ParseLine can set its reason and leave in one statement.
bool Refuse(std::string& why, const std::string& reason)
{
    why = reason;
    return false;
}

// False with the reason when the line is not one the tests can read.
bool ParseLine(const std::string& line, cExpectedRow& row, std::string& why)
{
    const std::vector<std::string> cells = Split(line, "|");
    if (cells.size() != 4 && cells.size() != 5)
        return Refuse(why, "not four or five cells");
    row.mKey = cells[0];
    if (row.mKey.rfind("game.", 0) == 0)
    {
        // A module entry keeps one name for both uses: "game.cMenuSystem_Subtitle" gives
        // "cMenuSystem_Subtitle", with mClass left empty. That empty class is how the rest of the
        // tests tell a module entry from a method.
        row.mFullName = row.mLuaName = row.mKey.substr(5);
    }
    else
    {
        // The first underscore is the divider, since method names may hold more of them:
        // "cMenuSystem_Stats_GetNumRocketsShooted" splits into "cMenuSystem" and
        // "Stats_GetNumRocketsShooted".
        const size_t underscore = row.mKey.find('_');
        if (underscore == std::string::npos)
            return Refuse(why, "no class before the name");
        row.mFullName = row.mKey;
        row.mClass = row.mKey.substr(0, underscore);
        row.mLuaName = row.mKey.substr(underscore + 1);
        for (const auto& [suffix, flag] : {std::pair<const char*, int>{"_get", MENU_ROW_ATTRIBUTE_GET},
                                           std::pair<const char*, int>{"_set", MENU_ROW_ATTRIBUTE_SET}})
            if (EndsWith(row.mLuaName, suffix))
            {
                row.mAccessor = flag;
                // Both suffixes are four characters long. Only the Lua name loses its suffix;
                // mFullName keeps it, because conversion messages print the full name.
                row.mLuaName.resize(row.mLuaName.size() - 4);
            }
    }
    // The default for rows without a "called" note, which replaces it further down. It must follow
    // the suffix removal, or an accessor's messages would be expected with "_get" or "_set" in the
    // name.
    row.mPlainName = row.mLuaName;
    if (std::sscanf(cells[1].c_str(), "%d..%d", &row.mMin, &row.mMax) != 2)
        return Refuse(why, "no count range");
    // A lone "-" stands for an empty parameter list. A method still lists its object, so "-" only
    // gets past the object check below for a module entry.
    if (cells[2] != "-")
        for (const std::string& text : Split(cells[2], ", "))
        {
            // Without '=' the position is npos, and substr then takes the whole text as the type.
            const size_t equals = text.find('=');
            cParam param = MakeParam(Trim(text.substr(0, equals)));
            if (equals != std::string::npos)
            {
                param.mOptional = true;
                param.mDefault = Trim(text.substr(equals + 1));
                // No branch accepts a value for an object parameter, so an optional object can
                // only be listed with "?".
                const bool known = param.mDefault == "?" || (param.mText && param.mDefault == "null") ||
                                   (param.mBool && (param.mDefault == "true" || param.mDefault == "false")) ||
                                   (!param.mText && !param.mBool && !param.mObject && IsNumber(param.mDefault));
                if (!known)
                    return Refuse(why, "default '" + param.mDefault + "' does not suit " + param.mType);
            }
            else if (!row.mParams.empty() && row.mParams.back().mOptional)
                return Refuse(why, "a required parameter after an optional one");
            row.mParams.push_back(param);
        }
    // The range repeats what the parameter list already says, which catches a slip in either cell:
    // one required and two optional parameters must be written "1..3".
    int required = 0;
    for (const cParam& param : row.mParams)
        required += param.mOptional ? 0 : 1;
    if (row.mMin != required || row.mMax != static_cast<int>(row.mParams.size()))
        return Refuse(why, "the count range does not match the parameters");
    // Later code relies on this: the nil test overwrites argument 0 of every class row, and
    // Differences skips slot 0 when it looks up defaults.
    if (!row.mClass.empty() && (row.mParams.empty() || row.mParams[0].mClass != row.mClass))
        return Refuse(why, "the first parameter is not the object");
    row.mResult = cells[3];
    if (cells.size() == 5)
        for (const std::string& note : Split(cells[4], ";"))
        {
            // Each prototype is stored with four leading spaces and a newline, exactly as the
            // message prints it, so Differences can compare the text directly and OverloadText can
            // append it unchanged.
            if (note == "nil passes")
                row.mNilPasses = true;
            else if (note.rfind("called ", 0) == 0)
                row.mPlainName = note.substr(7);
            else if (note.rfind("prototypes ", 0) == 0)
                for (const std::string& prototype : Split(note.substr(11), "/"))
                    row.mPrototypes += "    " + prototype + "\n";
            else
                return Refuse(why, "unknown note '" + note + "'");
        }
    return true;
}

// Errors are kept rather than reported on loading, because AllRows reads the table while the
// parameterised tests are being registered, when no test is running that could fail.
struct cExpectedTable
{
    std::vector<cExpectedRow> mRows;
    std::vector<std::string> mErrors;
};

// Loaded once, on first use, and constant afterwards. Test parameters are indexes into mRows and
// some tests hold references to its elements, so both the order and the addresses must stay fixed.
const cExpectedTable& Expected()
{
    static const cExpectedTable table = [] {
        cExpectedTable loaded;
        std::ifstream file(std::string(VALDRAKE_SOURCE_DIR) + "/Tests/menuscript/MenuRows.txt");
        if (!file)
            loaded.mErrors.push_back("MenuRows.txt does not open");
        std::map<std::string, int> keys;
        std::string line;
        // Blank lines and comments are counted too, so the number in an error is the line's place
        // in the file.
        for (int number = 1; std::getline(file, line); ++number)
        {
            if (line.empty() || line[0] == '#')
                continue;
            cExpectedRow row;
            std::string why;
            if (!ParseLine(line, row, why))
                loaded.mErrors.push_back("line " + std::to_string(number) + ": " + why);
            else if (keys[row.mKey]++)
                loaded.mErrors.push_back("line " + std::to_string(number) + ": " + row.mKey + " twice");
            else
                loaded.mRows.push_back(row);
        }
        return loaded;
    }();
    return table;
}

// The code's row under the name its line in MenuRows.txt has.
std::string Key(const cMenuRow& row)
{
    // A null class marks a module entry. The text built here must match the first cell of the list
    // character for character, since it is the only link between a code row and its line.
    if (!row.mClass)
        return std::string("game.") + row.mName;
    std::string name = std::string(row.mClass) + "_" + row.mName;
    if (row.mFlags & MENU_ROW_ATTRIBUTE_GET)
        name += "_get";
    if (row.mFlags & MENU_ROW_ATTRIBUTE_SET)
        name += "_set";
    return name;
}

// Gives the first match, or null when the table has no such row, so callers must check before
// using the flags.
const cMenuRow* FindRow(const std::string& key)
{
    int count = 0;
    const cMenuRow* rows = ScriptModuleMenu_GetRows(count);
    for (int i = 0; i < count; ++i)
        if (Key(rows[i]) == key)
            return &rows[i];
    return nullptr;
}

// Defaults may be written as a word or as 1; everything else counts as false.
bool IsTrue(const std::string& token) { return token == "true" || token == "1"; }

// What the code's row disagrees with its line on, one text a difference.
std::vector<std::string> Differences(const cMenuRow& row, const cExpectedRow& expected)
{
    // Gathers every mismatch instead of stopping at the first, so one run shows all that is wrong
    // with a row. mTypes and mDefaults are read without a null check and must point at text, empty
    // when there is nothing to say.
    std::vector<std::string> found;
    std::vector<std::string> types;
    if (*row.mTypes)
        types = Split(row.mTypes, ", ");
    std::vector<std::string> expectedTypes;
    for (const cParam& param : expected.mParams)
        expectedTypes.push_back(param.mType);
    const auto join = [](const std::vector<std::string>& texts) {
        std::string joined;
        for (const std::string& text : texts)
            joined += (joined.empty() ? "" : ", ") + text;
        return "'" + joined + "'";
    };
    if (types != expectedTypes)
        found.push_back("types " + join(types) + ", listed " + join(expectedTypes));
    if (row.mMinCount != expected.mMin)
        found.push_back("shortest count " + std::to_string(row.mMinCount) + ", listed " +
                        std::to_string(expected.mMin));
    // The longest count is the number of types in the row, so a type added to the row also raises
    // the count it accepts.
    if (static_cast<int>(types.size()) != expected.mMax)
        found.push_back("longest count " + std::to_string(types.size()) + ", listed " + std::to_string(expected.mMax));
    // A constructor row stores the bare result kind plus a flag, while the list writes "new "
    // before it; the prefix is added so the two can be compared.
    const std::string result = std::string((row.mFlags & MENU_ROW_CONSTRUCTOR) ? "new " : "") + row.mResult;
    if (result != expected.mResult)
        found.push_back("result " + result + ", listed " + expected.mResult);
    const std::string plain = row.mPlainName ? row.mPlainName : row.mName;
    if (plain != expected.mPlainName)
        found.push_back("name in messages " + plain + ", listed " + expected.mPlainName);
    // Checked in one direction only. A row that lets nil pass without the note is no difference
    // here; the parameterised test then follows the row's own flag.
    if (expected.mNilPasses && !(row.mFlags & MENU_ROW_NO_OBJECT))
        found.push_back("refuses a nil object that its operation does not use");
    if ((row.mPrototypes ? row.mPrototypes : "") != expected.mPrototypes)
        found.push_back("prototype lines differ from the listed ones");
    // Defaults of the parameters a shorter form leaves out; the row names every parameter
    // after the object (a command's from its first).
    std::istringstream stream(row.mDefaults);
    std::vector<std::string> tokens;
    for (std::string token; stream >> token;)
        tokens.push_back(token);
    // Default tokens start after the object. For a method with counts 1..3, slots 1 and 2 read
    // tokens 0 and 1; for a module entry, slot and token numbers are the same.
    const int first = row.mClass ? 1 : 0;
    for (int slot = expected.mMin; slot < expected.mMax; ++slot)
    {
        const cParam& param = expected.mParams[slot];
        const std::string where = "argument " + std::to_string(slot + 1);
        // This comes before the "?" test, so even a default the list leaves open must have a token
        // in the row.
        if (slot - first >= static_cast<int>(tokens.size()))
        {
            found.push_back(where + " has no default");
            continue;
        }
        const std::string& token = tokens[slot - first];
        if (param.mDefault == "?")
            continue;   // whatever the row passes
        // Compared by value, not by spelling: "1" agrees with "1.0" for a number and with "true"
        // for a bool. Text is compared as written, which in a valid line means the word "null".
        bool same = false;
        if (param.mText)
            same = token == param.mDefault;
        else if (param.mBool)
            same = IsTrue(token) == IsTrue(param.mDefault);
        else
            same = IsNumber(token) &&
                   std::strtod(token.c_str(), nullptr) == std::strtod(param.mDefault.c_str(), nullptr);
        if (!same)
            found.push_back(where + " defaults to " + token + ", listed " + param.mDefault);
    }
    return found;
}

// Compares both ways: each code row is looked up in the list, then each listed key among the rows
// seen. Differences are non-fatal failures, so one run reports them all.
TEST(MenuRowTable, HoldsEveryListedWrapperOnceAsItsLineGivesIt)
{
    const cExpectedTable& expected = Expected();
    for (const std::string& error : expected.mErrors)
        ADD_FAILURE() << "MenuRows.txt " << error;
    // Stops here when nothing was loaded; going on would only report every code row as unlisted.
    ASSERT_FALSE(expected.mRows.empty());
    std::map<std::string, const cExpectedRow*> listed;
    for (const cExpectedRow& row : expected.mRows)
        listed[row.mKey] = &row;

    int count = 0;
    const cMenuRow* rows = ScriptModuleMenu_GetRows(count);
    std::map<std::string, int> seen;
    for (int i = 0; i < count; ++i)
    {
        const std::string key = Key(rows[i]);
        // The old count is tested, so the first row of a key is compared and each further one is
        // reported as a duplicate only.
        if (seen[key]++)
        {
            ADD_FAILURE() << key << ": more than one row";
            continue;
        }
        const auto line = listed.find(key);
        if (line == listed.end())
        {
            ADD_FAILURE() << key << ": a row that MenuRows.txt does not list";
            continue;
        }
        for (const std::string& difference : Differences(rows[i], *line->second))
            ADD_FAILURE() << key << ": " << difference;
    }
    for (const cExpectedRow& row : expected.mRows)
        if (!seen.count(row.mKey))
            ADD_FAILURE() << row.mKey << ": listed, but no row of the table";
}

// A value of the parameter's kind, written as Lua text.
std::string ValidValue(const cParam& param)
{
    if (param.mObject)
        return "valid." + param.mClass;
    if (param.mText)
        return "'x'";
    if (param.mBool)
        return "true";
    // 2.9 tells the conversions apart: a float keeps it, and an integer gets 2 by truncation where
    // rounding would give 3.
    return "2.9";
}
// A value every test of the kind refuses, with Lua's name for it.
std::pair<std::string, std::string> WrongValue(const cParam& param)
{
    // The wrong value must not be convertible. A number is accepted as text and a numeric string
    // as a number, so those two kinds need a table to be refused.
    if (param.mObject || param.mBool)
        return {"3", "number"};
    return {"{}", "table"};
}

std::string Callee(const cExpectedRow& row)
{
    if (row.mClass.empty())
        return "game." + row.mLuaName;
    // An accessor is reached through the class table (scripts reach it by field syntax).
    if (row.mAccessor)
        return "accessor";
    // Reached with a dot, not a colon, so the object is an ordinary first argument that the tests
    // can leave out or replace with nil or a wrong type.
    return "valid." + row.mClass + "." + row.mLuaName;
}

// The seven characters of "return " at the front are cut off again where a test needs the bare
// call expression, so the prefix must keep that length.
std::string CallText(const cExpectedRow& row, const std::vector<std::string>& arguments)
{
    std::string text = "return " + Callee(row) + "(";
    for (size_t i = 0; i < arguments.size(); ++i)
        text += (i ? ", " : "") + arguments[i];
    return text + ")";
}

// Builds the dispatcher's message with the longest form first. Counts 2..3 give two lines, one
// with three types and one with two, joined by a comma without a space. The heading uses the full
// name, the lines the Lua name.
std::string OverloadText(const cExpectedRow& row)
{
    std::string text =
        "Wrong arguments for overloaded function '" + row.mFullName + "'\n  Possible C/C++ prototypes are:\n";
    if (!row.mPrototypes.empty())
        return text + row.mPrototypes;
    for (int forms = row.mMax; forms >= row.mMin; --forms)
    {
        text += "    " + row.mLuaName + "(";
        for (int i = 0; i < forms; ++i)
            text += (i ? "," : "") + row.mParams[i].mType;
        text += ")\n";
    }
    return text;
}

// The maximum is printed at both ends, because this message is only expected from wrappers with a
// single count: two parameters and three arguments give "expected 2..2 args, got 3".
std::string CountText(const cExpectedRow& row, int given)
{
    return "Error in " + row.mPlainName + " expected " + std::to_string(row.mMax) + ".." + std::to_string(row.mMax) +
           " args, got " + std::to_string(given);
}

// Written by Record and read by the tests after each script. Nothing clears gLast between calls,
// so gCalls or gLastKey must show that a new call arrived before its values mean anything.
cMenuCall gLast;
std::string gLastKey;
int gCalls = 0;
// Takes the operation's place: returning false keeps the real one from running. It fills the bool,
// number and text results at once, and the wrapper pushes the one its result kind names.
bool Record(const cMenuRow& row, const cMenuCall& call, cMenuResult& result)
{
    gLast = call;
    gLastKey = Key(row);
    ++gCalls;
    result.mBool = true;
    // 2^24 + 1, the first whole number a float cannot hold; it arrives in Lua as 16777216 if the
    // result passes through a float.
    result.mNumber = 16777217.0;
    result.mText = "abc";
    return false;
}

// One menu system serves every row: the recorder keeps the operations from changing it.
class cSharedMenus : public cMenuScriptFixture
{
public:
    // The base leaves this pure virtual. It is defined only so that the class can be created by
    // hand; googletest never runs this object as a test.
    void TestBody() override {}
    void Start()
    {
        // googletest calls SetUp and TearDown only on tests it runs itself, so Start and Stop have
        // to do it for this object.
        SetUp();
        MakeWithHandles();
    }
    void Stop() { TearDown(); }
    using cMenuScriptFixture::mState;
    using cMenuScriptFixture::Number;
    using cMenuScriptFixture::Run;
    using cMenuScriptFixture::Text;
};

// The parameter is an index into Expected().mRows. The menus and their Lua state are built by the
// first test and shared by the rest, so globals set by one script remain visible to the next.
class MenuRows : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (!sShared)
        {
            sShared = new cSharedMenus();
            sShared->Start();
        }
        mState = sShared->mState;
        // Installed after Start, so the menus are built by the real operations and only the calls
        // under test are recorded.
        ScriptModuleMenu_SetObserver(&Record);
    }
    // The observer is global to the module; left in place, it would also intercept the calls of
    // tests that need the operations to run.
    void TearDown() override { ScriptModuleMenu_SetObserver(nullptr); }
    static void TearDownTestSuite()
    {
        // Null when no test of the suite got as far as creating the menus.
        if (sShared)
            sShared->Stop();
        delete sShared;
        sShared = nullptr;
    }
    std::string Run(const std::string& code) { return sShared->Run(code); }
    double Number(const std::string& expression) { return sShared->Number(expression); }
    std::string Text(const std::string& expression) { return sShared->Text(expression); }

    static inline cSharedMenus* sShared = nullptr;
    lua_State* mState = nullptr;
};

TEST_P(MenuRows, ChecksCountTypesObjectsDefaultsAndResultAsItsLineSays)
{
    const cExpectedRow& row = Expected().mRows[GetParam()];
    const std::vector<cParam>& params = row.mParams;
    const int full = row.mMax;
    // A wrapper with more than one accepted count answers both a wrong count and a wrong type with
    // the overload message; one with a single count has a separate message for each.
    const bool dispatcher = row.mMin != row.mMax;
    SCOPED_TRACE(row.mKey);
    // Whether a nil object passes where the list leaves it open is the code row's promise.
    const cMenuRow* codeRow = FindRow(row.mKey);
    ASSERT_NE(codeRow, nullptr) << "no row of the table";
    // Takes the function from the "getters" or "setters" table of the class's metatable and stores
    // it as the global "accessor", the name Callee uses. Clearing the stack afterwards drops the
    // tables left by the lookups.
    if (row.mAccessor)
    {
        lua_getglobal(mState, "valid");
        lua_getfield(mState, -1, row.mClass.c_str());
        ASSERT_TRUE(lua_getmetatable(mState, -1));
        lua_getfield(mState, -1, row.mAccessor == MENU_ROW_ATTRIBUTE_GET ? "getters" : "setters");
        lua_getfield(mState, -1, row.mLuaName.c_str());
        ASSERT_TRUE(lua_isfunction(mState, -1));
        lua_setglobal(mState, "accessor");
        lua_settop(mState, 0);
    }

    std::vector<std::string> valid;
    for (const cParam& param : params)
        valid.push_back(ValidValue(param));

    // Count: one argument too many, and one too few.
    std::vector<std::string> tooMany = valid;
    // A trailing nil still counts as an argument in Lua, so the wrapper must report full + 1.
    tooMany.push_back("nil");
    gCalls = 0;
    EXPECT_EQ(Run(CallText(row, tooMany)), dispatcher ? OverloadText(row) : CountText(row, full + 1));
    // With a shortest count of 0 there is no call with too few arguments. Otherwise the first mMin
    // - 1 valid values are passed.
    if (row.mMin > 0)
    {
        EXPECT_EQ(Run(CallText(row, std::vector<std::string>(valid.begin(), valid.begin() + row.mMin - 1))),
                  dispatcher ? OverloadText(row) : CountText(row, row.mMin - 1));
    }
    EXPECT_EQ(gCalls, 0);

    // Types: each argument in turn refused.
    for (int slot = 0; slot < full; ++slot)
    {
        // Starts again from the valid values, so only the argument in this slot can be the cause
        // of the message.
        std::vector<std::string> arguments = valid;
        const auto wrong = WrongValue(params[slot]);
        arguments[slot] = wrong.first;
        const std::string error = Run(CallText(row, arguments));
        if (dispatcher)
            EXPECT_EQ(error, OverloadText(row)) << "argument " << slot + 1;
        else
            EXPECT_EQ(error, "Error in " + row.mPlainName + " (arg " + std::to_string(slot + 1) + "), expected '" +
                                 params[slot].mType + "' got '" + wrong.second + "'");
    }
    // A negative number where an unsigned one is declared, after the checks.
    for (int slot = 0; slot < full; ++slot)
        if (params[slot].mType == "unsigned int const")
        {
            // -1 passes the type check as a number and fails only in conversion, so plain wrappers
            // and dispatchers give the same message.
            std::vector<std::string> arguments = valid;
            arguments[slot] = "-1";
            EXPECT_EQ(Run(CallText(row, arguments)), "number must not be negative") << "argument " << slot + 1;
        }
    EXPECT_EQ(gCalls, 0);

    // A nil object: refused with the conversion message and the full name where the operation
    // uses its object, else it reaches the operation as null.
    if (!row.mClass.empty())
    {
        std::vector<std::string> arguments = valid;
        arguments[0] = "nil";
        if (row.mNilPasses || (codeRow->mFlags & MENU_ROW_NO_OBJECT))
        {
            EXPECT_EQ(Run(CallText(row, arguments)), "");
            EXPECT_EQ(gCalls, 1);
            EXPECT_EQ(gLast.mObject[0], nullptr);
            // Reset because the longest form below expects exactly two calls, counted from zero.
            gCalls = 0;
        }
        else
        {
            // nil gets through the type check and is refused in conversion, so a dispatcher gives
            // this message too, not its overload text.
            EXPECT_EQ(Run(CallText(row, arguments)),
                      "Error in " + row.mFullName + " (arg 1), expected '" + params[0].mClass + " *' got 'nil'");
            EXPECT_EQ(gCalls, 0);
        }
    }

    // The longest form reaches this row's operation, integers truncated toward zero.
    gLastKey.clear();
    // The call is made twice: once to keep its result and once inside select('#') to count it,
    // since a table cannot tell a pushed nil from no result at all. Hence two recorded calls.
    ASSERT_EQ(Run("results = {" + CallText(row, valid).substr(7) + "}; resultCount = select('#', " +
                  CallText(row, valid).substr(7) + ")"),
              "");
    EXPECT_EQ(gCalls, 2);
    EXPECT_EQ(gLastKey, row.mKey);
    EXPECT_EQ(gLast.mCount, full);
    for (int slot = 0; slot < full; ++slot)
    {
        const cParam& param = params[slot];
        if (param.mText)
            EXPECT_STREQ(gLast.mText[slot], "x");
        else if (param.mReal)
            EXPECT_FLOAT_EQ(gLast.mFloat[slot], 2.9f);
        else if (param.mBool)
            EXPECT_TRUE(gLast.mBool[slot]);
        else if (param.mObject)
            EXPECT_NE(gLast.mObject[slot], nullptr);
        else
            EXPECT_EQ(gLast.mInt[slot], 2) << param.mType;
    }

    // The result as its kind pushes it (an integer result of 16,777,217 arrives as 16,777,216);
    // the recorder hands back no object, so a handle result is nil.
    EXPECT_EQ(Number("resultCount"), row.mResult == "none" ? 0 : 1);
    if (row.mResult == "number")
    {
        EXPECT_EQ(Number("results[1]"), 16777216.0);
    }
    else if (row.mResult == "bool")
    {
        EXPECT_EQ(Text("results[1]"), "true");
    }
    else if (row.mResult == "string")
    {
        EXPECT_EQ(Text("results[1]"), "abc");
    }
    else if (row.mResult != "none")
    {
        // A nil handle is still one pushed value, so resultCount is 1 here as well.
        EXPECT_EQ(Text("results[1]"), "nil");
    }

    // Each shorter form passes the listed defaults for what it leaves out.
    for (int form = row.mMin; form < full; ++form)
    {
        gCalls = 0;
        gLastKey.clear();
        ASSERT_EQ(Run(CallText(row, std::vector<std::string>(valid.begin(), valid.begin() + form))), "");
        ASSERT_EQ(gCalls, 1);
        EXPECT_EQ(gLastKey, row.mKey);
        // mCount holds the number of arguments given, not the number after defaults are filled in;
        // the left-out slots are filled all the same.
        EXPECT_EQ(gLast.mCount, form);
        for (int slot = form; slot < full; ++slot)
        {
            const cParam& param = params[slot];
            SCOPED_TRACE("form of " + std::to_string(form) + ", argument " + std::to_string(slot + 1));
            if (param.mDefault == "?")
                continue;
            if (param.mText)
                EXPECT_EQ(gLast.mText[slot], nullptr);
            else if (param.mBool)
                EXPECT_EQ(gLast.mBool[slot], IsTrue(param.mDefault));
            else if (param.mReal)
                EXPECT_FLOAT_EQ(gLast.mFloat[slot], std::strtof(param.mDefault.c_str(), nullptr));
            else
                EXPECT_EQ(gLast.mInt[slot], std::strtoll(param.mDefault.c_str(), nullptr, 10));
        }
    }
}

// Runs while tests are being registered. If the list could not be read it returns no rows, and the
// table test is the one that reports why.
std::vector<int> AllRows()
{
    std::vector<int> rows;
    for (int i = 0; i < static_cast<int>(Expected().mRows.size()); ++i)
        rows.push_back(i);
    return rows;
}

// googletest needs unique names made of letters, digits and underscores. "_new" keeps a
// constructor apart from another entry with the same full name, and the cast avoids passing a
// negative char to isalnum.
std::string RowName(const testing::TestParamInfo<int>& info)
{
    const cExpectedRow& row = Expected().mRows[info.param];
    std::string name = row.mFullName + (row.mResult.rfind("new ", 0) == 0 ? "_new" : "");
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryRow, MenuRows, testing::ValuesIn(AllRows()), RowName);

// The defaults of some short forms, worked by hand.
TEST_F(cMenuScriptFixture, ShortFormsPassTheDefaultsOfTheirMethods)
{
    MakeWithHandles();
    ScriptModuleMenu_SetObserver(&Record);
    // The colon passes the object as slot 0, so the method's own arguments are recorded from slot
    // 1.
    ASSERT_EQ(Run("valid.cMenuObject:SetScaleXY()"), "");
    EXPECT_EQ(gLast.mFloat[1], 1.0f);
    EXPECT_EQ(gLast.mFloat[2], 1.0f);
    // Only the first colour value is given; the slots after it must be filled with 255, not with
    // the 0 that was passed.
    ASSERT_EQ(Run("valid.cMenuObject:SetColorRGBA(0)"), "");
    EXPECT_EQ(gLast.mFloat[1], 0.0f);
    EXPECT_EQ(gLast.mFloat[2], 255.0f);
    EXPECT_EQ(gLast.mFloat[4], 255.0f);
    ASSERT_EQ(Run("valid.cMenuImage:SetOrder()"), "");
    EXPECT_EQ(gLast.mInt[1], 1000);
    ASSERT_EQ(Run("valid.cMenuSystem:Stats_GetNumRocketsShooted()"), "");
    EXPECT_EQ(gLast.mInt[1], -1);
    ASSERT_EQ(Run("valid.cMenuControl:Delete()"), "");
    EXPECT_EQ(gLast.mFloat[1], 0.0f);
    EXPECT_EQ(gLast.mText[2], nullptr);
    // A module entry has no object, so its first argument is already slot 0.
    ASSERT_EQ(Run("game.cMenuSystem_Subtitle(5)"), "");
    EXPECT_EQ(gLast.mInt[0], 5);
    EXPECT_EQ(gLast.mFloat[1], 0.0f);
    // "2", 2.9 and -2.9 reach an integer as 2, 2 and -2; "short" keeps the low 16 bits.
    ASSERT_EQ(Run("valid.cMenuObject:SetFlag('2')"), "");
    EXPECT_EQ(gLast.mInt[1], 2);
    ASSERT_EQ(Run("valid.cMenuObject:SetFlag(-2.9)"), "");
    EXPECT_EQ(gLast.mInt[1], -2);
    // 65537 is 65536 + 1, which leaves 1. Below, 40000 has the top bit of the 16 set and becomes
    // 40000 - 65536 = -25536.
    ASSERT_EQ(Run("valid.cMenuSystem:Profile_SetMusic(65537)"), "");
    EXPECT_EQ(gLast.mInt[1], 1);
    ASSERT_EQ(Run("valid.cMenuSystem:Profile_SetMusic(40000)"), "");
    EXPECT_EQ(gLast.mInt[1], -25536);
    ASSERT_EQ(Run("valid.cMenuSystem:LoadMenuScene(5)"), "");
    EXPECT_STREQ(gLast.mText[1], "5");
    ASSERT_EQ(Run("valid.cMenuSystem:SetCameraPath(game.MCP_MISSION)"), "");
    EXPECT_EQ(gLast.mInt[1], 2);
    EXPECT_TRUE(gLast.mBool[2]);
    ASSERT_EQ(Run("valid.cMenuSystem:GetLeaderboardQueryResult(3)"), "");
    EXPECT_EQ(gLast.mInt[1], 3);
    EXPECT_EQ(gLast.mInt[2], -1);
}

// The flow, options and services rows on the game's own menu system, operations running.
TEST_F(cMenuScriptFixture, FlowOptionsAndServicesAnswerAsTheMenusExpect)
{
    // No observer is set in this test, so each call reaches the real operation and the answers are
    // the menu system's own.
    MakeWithHandles();
    // The object counts as an argument, so this call has four where the forms take three or two.
    EXPECT_EQ(Run("ms:SetCameraPath(1, true, 3)"),
              "Wrong arguments for overloaded function 'cMenuSystem_SetCameraPath'\n  Possible C/C++ prototypes are:\n"
              "    SetCameraPath(cMenuSystem *,eMenuCameraPath,bool)\n    SetCameraPath(cMenuSystem *,eMenuCameraPath)\n");
    EXPECT_EQ(Run("ms:SetCameraPath('far')").rfind("Wrong arguments for overloaded function", 0), 0u);
    // Asks only that the two answers agree, whatever they are.
    EXPECT_EQ(Text("ms:IsCameraPath(game.MCP_MAIN)"), Text("ms:IsCameraPath(game.MCP_MISSION)"));
    EXPECT_EQ(Text("ms:GetGraphicsResolution(800, 600)"), "800 X 600");
    // Reads back the same "width X height" text that GetGraphicsResolution produces.
    ASSERT_EQ(Run("ms:SetGraphicsResolution('800 X 600')"), "");
    EXPECT_EQ(Number("ms:GetResolutionWidth()"), 800);
    EXPECT_EQ(Number("ms:GetResolutionHeight()"), 600);
    // Text without numbers, a zero width and nil all lead to 1024 by 768. As 800 by 600 was set
    // just before, the first round also shows that the old size is replaced, not kept.
    for (const char* unreadable : {"'wide'", "'0 X 600'", "nil"})
    {
        ASSERT_EQ(Run(std::string("ms:SetGraphicsResolution(") + unreadable + ")"), "") << unreadable;
        EXPECT_EQ(Number("ms:GetResolutionWidth()"), 1024) << unreadable;
        EXPECT_EQ(Number("ms:GetResolutionHeight()"), 768) << unreadable;
    }
    EXPECT_EQ(Text("ms:IsFinalBuild()"), "true");
    EXPECT_EQ(Text("ms:IsCheckpointSelectionEnabled()"), "false");
    // An index without an entry, too high or negative, answers "-" rather than raising a script
    // error.
    EXPECT_EQ(Text("ms:GetLeaderboardQueryResult(99)"), "-");
    EXPECT_EQ(Text("ms:GetLeaderboardQueryResult(-1, 0)"), "-");
    EXPECT_EQ(Text("ms:GetFoundSessionInfo(99, 'role')"), "");
    // Checks only that indexes without a session or achievement behind them raise no script error.
    EXPECT_EQ(Run("ms:JoinToSession(0); ms:JoinToSession(99); ms:UnlockAchievement(20)"), "");
    EXPECT_EQ(Text("ms:WriteScoreToLeaderboard(1, 2, 3, 4)"), "false");
    // An index of 99 is answered as if it were 1, so the two texts must match.
    EXPECT_EQ(Text("ms:GetArmamentHeliStatWeapon(99, 1)"), Text("ms:GetArmamentHeliStatWeapon(1, 1)"));
    EXPECT_EQ(Text("ms:GetResolution(-1)"), "");
    EXPECT_EQ(Text("ms:GetResolution(999)"), "");
    // Resuming while nothing is paused still hides the screens and forgets the current one.
    ASSERT_EQ(Run("sc:SetVisible(true); ms:SetScene(sc); ms:PauseResume()"), "");
    // The same script showed the scene and made it current first, so false and nil here can only
    // come from PauseResume.
    EXPECT_EQ(Text("sc:IsVisible()"), "false");
    EXPECT_EQ(Text("ms:GetScene()"), "nil");
}
}
