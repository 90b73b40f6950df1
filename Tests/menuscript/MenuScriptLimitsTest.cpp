// What a hostile menu script can throw at the menus: extreme numbers through every integer
// parameter of every row of the menu interface (the operations running), and objects made
// in a loop past the menus' capacities.
#include "menuscript/cMenuScriptFixture.h"

#include "ui/cMenuGroup.h"
#include "ui/cMenuImage.h"
#include "ui/cMenuText.h"

#include "Vision/VScriptBinding.h"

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

namespace
{
// The integer a widget's animator writes: the image's order or the text's capital mode.
double AnimatedInteger(lua_State* state, const char* global)
{
    lua_getglobal(state, global);
    const VScriptObject* object = VScriptBinding_ToObject(state, -1);
    lua_pop(state, 1);
    if (!object || !object->mPointer)
        return 0.0;
    auto* control = static_cast<cMenuControl*>(object->mPointer);
    if (auto* image = dynamic_cast<cMenuImage*>(control))
        return image->GetOrder();
    if (auto* text = dynamic_cast<cMenuText*>(control))
        return text->GetCapital();
    return 0.0;
}
}

// Integer properties animate between script values anywhere in the int range: the distance
// between start and target and the sum of parallel loops stay inside it, a frame later
// and after many.
TEST_F(MenuScriptLimits, IntegerAnimationsOverTheWholeIntRangeStayInIt)
{
    MakeWithHandles();
    ASSERT_EQ(Run("ms:SetScene(sc); sc:SetVisible(true); img = sc:NewImage(); txt = sc:NewText()"), "");
    constexpr double LOWEST = -2147483648.0;
    constexpr double HIGHEST = 2147483647.0;
    struct cCase
    {
        const char* mName;
        const char* mSet;      // run after an update, so it starts a new chain
        const char* mWidget;
        double mAfterOneFrame; // a frame of 0.02 s; within 256 (the float's step up there)
    };
    const cCase cases[] = {
        {"lowest to highest, looping", "img:SetOrder(-2^31, 0); img:SetOrder(2^31 - 1, 1, nil, game.LOOP_LOOP)", "img",
         LOWEST + 0.02 * (HIGHEST - LOWEST)},
        {"highest to lowest, swinging", "img:SetOrder(2^31, 0); img:SetOrder(-2^40, 1, nil, game.LOOP_PONG)", "img",
         HIGHEST - 0.02 * (HIGHEST - LOWEST)},
        {"two loops at the top add past it",
         "img:SetOrder(2^31 - 1, 0); img:SetOrder(2^31 - 1, 1, nil, game.LOOP_LOOP);"
         "img:SetOrder(2^31 - 1, 1, nil, game.LOOP_LOOP)",
         "img", HIGHEST},
        {"three loops at the bottom add past it",
         "txt:SetCapital(-2^31, 0); for i = 1, 3 do txt:SetCapital(-2^31, 2, nil, game.LOOP_PONG) end", "txt",
         LOWEST},
        {"a chain from the top to the bottom and back",
         "txt:SetCapital(2^31 - 1, 0); txt:SetCapital(-2^31, 0.5); txt:SetCapital(2^31 - 1, 0.5)", "txt",
         HIGHEST - 0.04 * (HIGHEST - LOWEST)},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Frame(0.02f);
        ASSERT_EQ(Run(c.mSet), "");
        Frame(0.02f);
        EXPECT_NEAR(AnimatedInteger(mState, c.mWidget), c.mAfterOneFrame, 256.0);
        for (int frame = 0; frame < 120; ++frame)
            Frame(0.02f);
        const double later = AnimatedInteger(mState, c.mWidget);
        EXPECT_GE(later, LOWEST);
        EXPECT_LE(later, HIGHEST);
    }
}
