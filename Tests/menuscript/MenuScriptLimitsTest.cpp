// What a hostile menu script can throw at the menus: extreme numbers through every integer
// parameter of every row of the menu interface (the operations running), and objects made
// in a loop past the menus' capacities.
#include "menuscript/cMenuScriptFixture.h"

#include "ui/cMenuGroup.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string> Types(const cMenuRow& row)
{
    std::vector<std::string> types;
    const std::string text = row.mTypes;
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find(", ", start);
        if (end == std::string::npos)
            end = text.size();
        types.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return types;
}

bool IsText(const std::string& type) { return type == "char const *" || type == "char [64]"; }
bool IsObject(const std::string& type) { return !IsText(type) && type.back() == '*'; }
bool IsInteger(const std::string& type)
{
    return !IsText(type) && !IsObject(type) && type != "bool" && type.rfind("float", 0) != 0;
}

std::string Sample(const std::string& type)
{
    if (IsText(type))
        return "'x'";
    if (IsObject(type))
        return "valid." + type.substr(0, type.find(' '));
    if (type == "bool")
        return "true";
    return "1";
}

const char* const EXTREMES[] = {"0/0",   "math.huge", "-math.huge", "2^31", "-2^31 - 1", "2^63", "-2^63",
                                "1e300", "-1e300",    "-0.5",       "2147483647", "-2147483648", "2^32"};

using MenuScriptLimits = cMenuScriptFixture;
}

TEST_F(MenuScriptLimits, EveryIntegerParameterTakesExtremeNumbersWithoutHarm)
{
    MakeWithHandles();
    int rowCount = 0;
    const cMenuRow* rows = ScriptModuleMenu_GetRows(rowCount);
    int calls = 0;
    for (int r = 0; r < rowCount; ++r)
    {
        const cMenuRow& row = rows[r];
        if (row.mFlags & (MENU_ROW_ATTRIBUTE_GET | MENU_ROW_ATTRIBUTE_SET))
            continue;
        const std::vector<std::string> types = Types(row);
        const std::string callee = row.mClass ? "valid." + std::string(row.mClass) + "." + row.mName
                                              : "game." + std::string(row.mName);
        for (size_t slot = 0; slot < types.size(); ++slot)
        {
            if (!IsInteger(types[slot]))
                continue;
            for (const char* extreme : EXTREMES)
            {
                std::string args;
                for (size_t i = 0; i < types.size(); ++i)
                    args += (i ? ", " : "") + (i == slot ? std::string(extreme) : Sample(types[i]));
                const std::string code = "pcall(" + callee + ", " + args + ")";
                SCOPED_TRACE(code);
                EXPECT_EQ(Run(code), "");
                ++calls;
            }
        }
    }
    // The lobby's integer fields, set by attribute.
    for (const char* field : {"mGameType", "mGameMode", "mMapIndex", "mRole", "mDifficulty"})
        for (const char* extreme : EXTREMES)
        {
            const std::string code = std::string("valid.cLobbyInfo.") + field + " = " + extreme;
            SCOPED_TRACE(code);
            EXPECT_EQ(Run(code), "");
            ++calls;
        }
    EXPECT_GT(calls, 600);
    // The menus still run a frame over what the calls left.
    mMenus->SetMenuActive(true);
    mMenus->UpdateInput();
    mMenus->Render();
}

// Each pool a script fills in a loop is refused at its capacity with an error naming the
// limit; what was made stays usable and the walks over it finish.
TEST_F(MenuScriptLimits, ObjectsMadeInALoopAreRefusedAtTheirCapacity)
{
    MakeWithHandles();
    struct cCase
    {
        const char* mName;
        const char* mMake;   // Lua run in a loop; `keep` holds what it makes
        int mLimit;
        const char* mWhat;   // in the refusal
    };
    const cCase cases[] = {
        {"constructed scenes", "keep[#keep + 1] = game.cMenuScene()", cMenuScene::MAX_LIVE, "scenes"},
        {"constructed widgets", "keep[#keep + 1] = game.cMenuImage()", cMenuControl::MAX_LIVE, "widgets"},
        {"widgets", "keep[#keep + 1] = sc:NewText()", cMenuControl::MAX_LIVE, "widgets"},
        {"nested groups", "deepest = deepest:NewGroup(); keep[#keep + 1] = deepest", cMenuControl::MAX_DEPTH,
         "deep"},
        {"delayed calls", "ms:DelayedCall(1000, 'x = 1'); keep[#keep + 1] = true", cMenuSystem::MAX_DELAYED_CALLS,
         "delayed calls"},
        {"menu systems", "keep[#keep + 1] = game.cMenuSystem()", cMenuSystem::MAX_SCRIPT_MENU_SYSTEMS,
         "menu systems"},
        // Last: a menu system keeps its scenes until it goes.
        {"scenes", "keep[#keep + 1] = ms:NewScene('s')", cMenuScene::MAX_LIVE, "scenes"},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const std::string loop = std::string("keep = {}; deepest = sc:NewGroup(); refusal = nil; for i = 1, ") +
                                 std::to_string(c.mLimit + 50) + " do local ok, e = pcall(function() " + c.mMake +
                                 " end); if not ok then refusal = e; break end end";
        ASSERT_EQ(Run(loop), "");
        const std::string refusal = Text("refusal");
        EXPECT_NE(refusal.find(std::to_string(c.mLimit)), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.mWhat), std::string::npos) << refusal;
        EXPECT_GT(Number("#keep"), 0.0);
        EXPECT_LE(cMenuScene::GetLiveCount(), cMenuScene::MAX_LIVE);
        EXPECT_LE(cMenuControl::GetLiveCount(), cMenuControl::MAX_LIVE);
        EXPECT_LE(static_cast<int>(mMenus->GetDelayedCalls().size()), cMenuSystem::MAX_DELAYED_CALLS);
        // The tree's walks: update, paint, texts, and the removal of everything.
        ASSERT_EQ(Run("ms:SetScene(sc); sc:SetVisible(true)"), "");
        mMenus->SetMenuActive(true);
        mMenus->UpdateInput();
        mMenus->Render();
        mMenus->RefreshMenuTexts();
        ASSERT_EQ(Run("for _, s in ipairs(keep) do if type(s) ~= 'boolean' and s.Delete then pcall(s.Delete, s) end end;"
                      "keep = nil; deepest = nil; ms:SetScene(nil); collectgarbage()"),
                  "");
        mMenus->UpdateInput();
        ASSERT_EQ(Run("sc:GetControl()"), "");
    }
    EXPECT_LT(cMenuControl::GetLiveCount(), 100) << "the widgets made went again";
}
