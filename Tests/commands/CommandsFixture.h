#pragma once
// The outpost in play with module "game" open and the mission's handlers set: a mission
// script loaded from text commands the level's units; two-peer play is set up on demand.
#include "ai/units/OutpostAiFixture.h"

#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "player/cPlayer.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VScriptManager.h"
#include "Vision/VisError_cl.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}

class CommandsFixture : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        if (HasFatalFailure())
            return;
        EnterPlay();
        if (HasFatalFailure())
            return;
        (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        cMission::RegisterMissionHandlers();
    }
    void TearDown() override
    {
        if (mSeated)
            if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
                player->SetControlledUnit(nullptr);
        cMissionScript::sLocalOnly = 0;
        if (cNetworkManager* network = cNetworkManager::Instance())
        {
            network->ClearQueues();
            network->GetPlayerManager()->SetHostPlayer(true);
        }
        OutpostAiFixture::TearDown();
    }

    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }
    static cNetworkManager& Net() { return *cNetworkManager::Instance(); }

    // The script's trace: log(text) appends "text;" to the global `trace`.
    void Load(const std::string& body)
    {
        // A level with a script steps only while its driving player has a unit, as in play.
        cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
        if (player && !player->GetControlledUnit())
        {
            player->SetControlledUnit(Unit("player_heli"));
            mSeated = true;
        }
        const std::string text = "trace = ''\nfunction log(t) trace = trace .. tostring(t) .. ';' end\n" + body;
        ASSERT_TRUE(Mission().LoadScript("commands_mission.lua", text.c_str(), text.size()));
    }
    // Runs code in the loaded script; false when it raised an error.
    static bool Run(const std::string& code) { return Mission().GetScript()->Run(code.c_str(), "test"); }
    // A global of the script read as text ("nil" for nil).
    static std::string Global(const char* name)
    {
        lua_State* state = VScriptManager::Global().GetLuaState();
        if (!Run(std::string("_G.probed = ") + name))
            return "<error>";
        lua_getglobal(state, "probed");
        const char* text = lua_tostring(state, -1);
        std::string value = text ? text : (lua_isboolean(state, -1) ? (lua_toboolean(state, -1) ? "true" : "false") : "nil");
        lua_pop(state, 1);
        return value;
    }
    static double Number(const char* name)
    {
        lua_State* state = VScriptManager::Global().GetLuaState();
        if (!Run(std::string("_G.probed = ") + name))
            return -12345.0;
        lua_getglobal(state, "probed");
        const double value = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return value;
    }

    // Two peers in play; this one is the host (peer 0) or the joiner (peer 1).
    static void PlayAsPeer(uint32_t localPeer)
    {
        cNetworkPlayerManager& players = *Net().GetPlayerManager();
        players.SetHostPlayer(true);
        ASSERT_NE(players.AddPlayer(1), nullptr);
        players.SetLocalPlayer(localPeer);
        Net().SetState(cNetworkManager::STATE_IN_GAME);
        ASSERT_EQ(Net().IsHost(), localPeer == 0);
    }

    // Some warning since the last Clear holds the text.
    bool Warned(const char* fragment) const
    {
        for (const std::string& text : mWarnings.GetTexts())
            if (text.find(fragment) != std::string::npos)
                return true;
        return false;
    }

private:
    bool mSeated = false;
};
