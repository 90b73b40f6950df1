#pragma once
// The game's menu system with module "game" opened in the shared Lua state, handles of every
// menu class in the global table `valid`, and helpers that run Lua text and read results.
#include "menu/cMenuFixture.h"

#include "script/ScriptModuleGame.h"
#include "script/ScriptModuleMenu.h"

#include <string>

class cMenuScriptFixture : public cMenuFixture
{
protected:
    void SetUp() override
    {
        cMenuFixture::SetUp();
        mState = VScriptManager::Global().GetLuaState();
        (void)ScriptModule_OpenGame(mState);
        (void)ScriptModule_OpenText(mState);
    }
    void TearDown() override
    {
        ScriptModuleMenu_SetObserver(nullptr);
        lua_settop(mState, 0);
        // Constructor handles go before the menus they may refer to.
        (void)Run("valid = nil; ms = nil; sc = nil");
        lua_gc(mState, LUA_GCCOLLECT, 0);
        cMenuFixture::TearDown();
    }
    // Makes the menu system (with an empty Menu.lua unless one was written) and `valid`.
    void MakeWithHandles(const std::string& script = "function Init() end")
    {
        WriteScript(script);
        Make();
        ASSERT_EQ(Run("ms = game.cMenuSystem_MainMenu(); sc = ms:NewScene('t');"
                      "valid = {cMenuSystem = ms, cMenuScene = sc, cMenuControl = game.cMenuControl(),"
                      " cMenuValue = sc:NewValue(), cMenuObject = game.cMenuObject(), cMenuText = sc:NewText(),"
                      " cMenuImage = sc:NewImage(), cMenuGroup = sc:NewGroup(), cMenuSubSignin = sc:NewSubSignin(),"
                      " cLobbyInfo = game.cLobbyInfo()}"),
                  "");
    }
    // "" when the text ran, else the error as raised.
    std::string Run(const std::string& code)
    {
        if (luaL_dostring(mState, code.c_str()) == 0)
            return "";
        std::string error = lua_tostring(mState, -1) ? lua_tostring(mState, -1) : "?";
        lua_pop(mState, 1);
        return error;
    }
    double Number(const std::string& expression)
    {
        EXPECT_EQ(Run("result = " + expression), "");
        lua_getglobal(mState, "result");
        const double value = lua_tonumber(mState, -1);
        lua_pop(mState, 1);
        return value;
    }
    std::string Text(const std::string& expression)
    {
        EXPECT_EQ(Run("result = tostring(" + expression + ")"), "");
        lua_getglobal(mState, "result");
        std::string value = lua_tostring(mState, -1) ? lua_tostring(mState, -1) : "";
        lua_pop(mState, 1);
        return value;
    }

    lua_State* mState = nullptr;
};
