// Every row of the menu interface called through Lua on live menu objects, with the
// operation replaced by a recorder: the count, type and conversion messages byte for byte
// (or the dispatcher's overload message), the defaults a short form passes, and what each
// result kind pushes.
#include "menuscript/cMenuScriptFixture.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace
{
struct cParam
{
    std::string mType;
    bool mObject = false;
    bool mText = false;
    bool mBool = false;
    bool mReal = false;
    std::string mClass;   // of an object parameter
};

std::vector<cParam> Params(const cMenuRow& row)
{
    std::vector<cParam> params;
    std::string types = row.mTypes;
    for (size_t start = 0; start < types.size();)
    {
        size_t end = types.find(", ", start);
        if (end == std::string::npos)
            end = types.size();
        cParam param;
        param.mType = types.substr(start, end - start);
        param.mText = param.mType == "char const *" || param.mType == "char [64]";
        param.mBool = param.mType == "bool";
        param.mReal = param.mType == "float" || param.mType == "float const";
        param.mObject = !param.mText && param.mType.back() == '*';
        if (param.mObject)
            param.mClass = param.mType.substr(0, param.mType.find(' '));
        params.push_back(param);
        start = end + 2;
    }
    return params;
}

std::string FullName(const cMenuRow& row)
{
    if (!row.mClass)
        return row.mName;
    std::string name = std::string(row.mClass) + "_" + row.mName;
    if (row.mFlags & MENU_ROW_ATTRIBUTE_GET)
        name += "_get";
    if (row.mFlags & MENU_ROW_ATTRIBUTE_SET)
        name += "_set";
    return name;
}

std::string OverloadText(const cMenuRow& row, const std::vector<cParam>& params)
{
    std::string text = "Wrong arguments for overloaded function '" + FullName(row) + "'\n  Possible C/C++ prototypes are:\n";
    if (row.mPrototypes)
        return text + row.mPrototypes;
    for (int forms = static_cast<int>(params.size()); forms >= row.mMinCount; --forms)
    {
        text += std::string("    ") + row.mName + "(";
        for (int i = 0; i < forms; ++i)
            text += (i ? "," : "") + params[i].mType;
        text += ")\n";
    }
    return text;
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
    return "2.9";
}
// A value every test of the kind refuses, with Lua's name for it.
std::pair<std::string, std::string> WrongValue(const cParam& param)
{
    if (param.mObject || param.mBool)
        return {"3", "number"};
    return {"{}", "table"};
}

std::string Callee(const cMenuRow& row)
{
    if (!row.mClass)
        return std::string("game.") + row.mName;
    // An accessor is reached through the class table (scripts reach it by field syntax).
    if (row.mFlags & (MENU_ROW_ATTRIBUTE_GET | MENU_ROW_ATTRIBUTE_SET))
        return "accessor";
    return std::string("valid.") + row.mClass + "." + row.mName;
}

std::string CallText(const cMenuRow& row, const std::vector<std::string>& arguments)
{
    std::string text = "return " + Callee(row) + "(";
    for (size_t i = 0; i < arguments.size(); ++i)
        text += (i ? ", " : "") + arguments[i];
    return text + ")";
}

cMenuCall gLast;
int gCalls = 0;
bool Record(const cMenuRow&, const cMenuCall& call, cMenuResult& result)
{
    gLast = call;
    ++gCalls;
    result.mBool = true;
    result.mNumber = 16777217.0;
    result.mText = "abc";
    return false;
}

// One menu system serves every row: the recorder keeps the operations from changing it.
class cSharedMenus : public cMenuScriptFixture
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        MakeWithHandles();
    }
    void Stop() { TearDown(); }
    using cMenuScriptFixture::mState;
    using cMenuScriptFixture::Number;
    using cMenuScriptFixture::Run;
    using cMenuScriptFixture::Text;
};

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
        ScriptModuleMenu_SetObserver(&Record);
    }
    void TearDown() override { ScriptModuleMenu_SetObserver(nullptr); }
    static void TearDownTestSuite()
    {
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

TEST_P(MenuRows, ChecksCountTypesObjectsDefaultsAndResultAsItsRowSays)
{
    int count = 0;
    const cMenuRow& row = ScriptModuleMenu_GetRows(count)[GetParam()];
    const std::vector<cParam> params = Params(row);
    const int full = static_cast<int>(params.size());
    const bool dispatcher = row.mMinCount != full;
    const std::string plain = row.mPlainName ? row.mPlainName : row.mName;
    SCOPED_TRACE(FullName(row));
    if (row.mFlags & (MENU_ROW_ATTRIBUTE_GET | MENU_ROW_ATTRIBUTE_SET))
    {
        lua_getglobal(mState, "valid");
        lua_getfield(mState, -1, row.mClass);
        ASSERT_TRUE(lua_getmetatable(mState, -1));
        lua_getfield(mState, -1, (row.mFlags & MENU_ROW_ATTRIBUTE_GET) ? "getters" : "setters");
        lua_getfield(mState, -1, row.mName);
        ASSERT_TRUE(lua_isfunction(mState, -1));
        lua_setglobal(mState, "accessor");
        lua_settop(mState, 0);
    }

    std::vector<std::string> valid;
    for (const cParam& param : params)
        valid.push_back(ValidValue(param));

    // Count: one argument too many.
    std::vector<std::string> tooMany = valid;
    tooMany.push_back("nil");
    gCalls = 0;
    const std::string countError = Run(CallText(row, tooMany));
    if (dispatcher)
        EXPECT_EQ(countError, OverloadText(row, params));
    else
        EXPECT_EQ(countError, "Error in " + plain + " expected " + std::to_string(full) + ".." + std::to_string(full) +
                                  " args, got " + std::to_string(full + 1));
    EXPECT_EQ(gCalls, 0);

    // Types: each argument in turn refused.
    for (int slot = 0; slot < full; ++slot)
    {
        std::vector<std::string> arguments = valid;
        const auto wrong = WrongValue(params[slot]);
        arguments[slot] = wrong.first;
        const std::string error = Run(CallText(row, arguments));
        if (dispatcher)
            EXPECT_EQ(error, OverloadText(row, params)) << "argument " << slot + 1;
        else
            EXPECT_EQ(error, "Error in " + plain + " (arg " + std::to_string(slot + 1) + "), expected '" +
                                 params[slot].mType + "' got '" + wrong.second + "'");
    }
    EXPECT_EQ(gCalls, 0);

    // A nil object where the operation uses one: the conversion message with the full name.
    if (row.mClass && !(row.mFlags & MENU_ROW_NO_OBJECT))
    {
        std::vector<std::string> arguments = valid;
        arguments[0] = "nil";
        EXPECT_EQ(Run(CallText(row, arguments)),
                  "Error in " + FullName(row) + " (arg 1), expected '" + params[0].mClass + " *' got 'nil'");
        EXPECT_EQ(gCalls, 0);
    }

    // The longest form reaches the operation, integers truncated toward zero.
    ASSERT_EQ(Run("results = {" + CallText(row, valid).substr(7) + "}; resultCount = select('#', " +
                  CallText(row, valid).substr(7) + ")"),
              "");
    EXPECT_EQ(gCalls, 2);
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

    // The result as its kind pushes it (an integer result of 16,777,217 arrives as 16,777,216).
    const std::string result = row.mResult;
    EXPECT_EQ(Number("resultCount"), result == "none" ? 0 : 1);
    if (result == "number")
        EXPECT_EQ(Number("results[1]"), 16777216.0);
    else if (result == "bool")
        EXPECT_EQ(Text("results[1]"), "true");
    else if (result == "string")
        EXPECT_EQ(Text("results[1]"), "abc");
    else if (result != "none")
        EXPECT_EQ(Text("results[1]"), "nil");

    // Each shorter form passes the row's defaults for what it leaves out.
    for (int form = row.mMinCount; form < full; ++form)
    {
        gCalls = 0;
        ASSERT_EQ(Run(CallText(row, std::vector<std::string>(valid.begin(), valid.begin() + form))), "");
        ASSERT_EQ(gCalls, 1);
        EXPECT_EQ(gLast.mCount, form);
        std::istringstream defaults(row.mDefaults);
        std::vector<std::string> tokens;
        for (std::string token; defaults >> token;)
            tokens.push_back(token);
        const int first = row.mClass ? 1 : 0;
        for (int slot = form; slot < full; ++slot)
        {
            ASSERT_LT(slot - first, static_cast<int>(tokens.size()));
            const std::string& token = tokens[slot - first];
            if (params[slot].mText)
                EXPECT_EQ(gLast.mText[slot], nullptr);
            else if (params[slot].mBool)
                EXPECT_EQ(gLast.mBool[slot], token == "true" || token == "1");
            else if (params[slot].mReal)
                EXPECT_FLOAT_EQ(gLast.mFloat[slot], std::stof(token));
            else
                EXPECT_EQ(gLast.mInt[slot], std::stoll(token));
        }
    }
}

std::vector<int> AllRows()
{
    int count = 0;
    (void)ScriptModuleMenu_GetRows(count);
    std::vector<int> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(i);
    return rows;
}

std::string RowName(const testing::TestParamInfo<int>& info)
{
    int count = 0;
    const cMenuRow& row = ScriptModuleMenu_GetRows(count)[info.param];
    std::string name = FullName(row) + (row.mClass || !(row.mFlags & MENU_ROW_CONSTRUCTOR) ? "" : "_new");
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryRow, MenuRows, testing::ValuesIn(AllRows()), RowName);

// The defaults the Parts give, read against the table so a wrong row cannot pass.
TEST_F(cMenuScriptFixture, ShortFormsPassTheDefaultsOfTheirMethods)
{
    MakeWithHandles();
    ScriptModuleMenu_SetObserver(&Record);
    ASSERT_EQ(Run("valid.cMenuObject:SetScaleXY()"), "");
    EXPECT_EQ(gLast.mFloat[1], 1.0f);
    EXPECT_EQ(gLast.mFloat[2], 1.0f);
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
    ASSERT_EQ(Run("game.cMenuSystem_Subtitle(5)"), "");
    EXPECT_EQ(gLast.mInt[0], 5);
    EXPECT_EQ(gLast.mFloat[1], 0.0f);
    // "2", 2.9 and -2.9 reach an integer as 2, 2 and -2; "short" keeps the low 16 bits.
    ASSERT_EQ(Run("valid.cMenuObject:SetFlag('2')"), "");
    EXPECT_EQ(gLast.mInt[1], 2);
    ASSERT_EQ(Run("valid.cMenuObject:SetFlag(-2.9)"), "");
    EXPECT_EQ(gLast.mInt[1], -2);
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
    MakeWithHandles();
    EXPECT_EQ(Run("ms:SetCameraPath(1, true, 3)"),
              "Wrong arguments for overloaded function 'cMenuSystem_SetCameraPath'\n  Possible C/C++ prototypes are:\n"
              "    SetCameraPath(cMenuSystem *,eMenuCameraPath,bool)\n    SetCameraPath(cMenuSystem *,eMenuCameraPath)\n");
    EXPECT_EQ(Run("ms:SetCameraPath('far')").rfind("Wrong arguments for overloaded function", 0), 0u);
    EXPECT_EQ(Text("ms:IsCameraPath(game.MCP_MAIN)"), Text("ms:IsCameraPath(game.MCP_MISSION)"));
    EXPECT_EQ(Text("ms:GetGraphicsResolution(800, 600)"), "800 X 600");
    ASSERT_EQ(Run("ms:SetGraphicsResolution('800 X 600')"), "");
    EXPECT_EQ(Number("ms:GetResolutionWidth()"), 800);
    EXPECT_EQ(Number("ms:GetResolutionHeight()"), 600);
    for (const char* unreadable : {"'wide'", "'0 X 600'", "nil"})
    {
        ASSERT_EQ(Run(std::string("ms:SetGraphicsResolution(") + unreadable + ")"), "") << unreadable;
        EXPECT_EQ(Number("ms:GetResolutionWidth()"), 1024) << unreadable;
        EXPECT_EQ(Number("ms:GetResolutionHeight()"), 768) << unreadable;
    }
    EXPECT_EQ(Text("ms:IsFinalBuild()"), "true");
    EXPECT_EQ(Text("ms:IsCheckpointSelectionEnabled()"), "false");
    EXPECT_EQ(Text("ms:GetLeaderboardQueryResult(99)"), "-");
    EXPECT_EQ(Text("ms:GetLeaderboardQueryResult(-1, 0)"), "-");
    EXPECT_EQ(Text("ms:GetFoundSessionInfo(99, 'role')"), "");
    EXPECT_EQ(Run("ms:JoinToSession(0); ms:JoinToSession(99); ms:UnlockAchievement(20)"), "");
    EXPECT_EQ(Text("ms:WriteScoreToLeaderboard(1, 2, 3, 4)"), "false");
    EXPECT_EQ(Text("ms:GetArmamentHeliStatWeapon(99, 1)"), Text("ms:GetArmamentHeliStatWeapon(1, 1)"));
    EXPECT_EQ(Text("ms:GetResolution(-1)"), "");
    EXPECT_EQ(Text("ms:GetResolution(999)"), "");
    // Resuming while nothing is paused still hides the screens and forgets the current one.
    ASSERT_EQ(Run("sc:SetVisible(true); ms:SetScene(sc); ms:PauseResume()"), "");
    EXPECT_EQ(Text("sc:IsVisible()"), "false");
    EXPECT_EQ(Text("ms:GetScene()"), "nil");
}
}
